// The demo generator's parts, in the order main runs them. Each writes its
// files below the given directory and returns 0, or 1 when a file could not
// be made (after printing which one).
#pragma once

#include <string>
#include <vector>

// skins/: the DEFAULT and TT font pictures.
int make_fonts(const std::string& skins_dir);
// skins/: psychedelic.skn's two background pictures (normal and pressed buttons).
int make_backgrounds(const std::string& skins_dir);
// skins/: musicdisk.skn's two background pictures.
int make_deck_backgrounds(const std::string& skins_dir);
// skins/: the normal and the link mouse pointer of each skin.
int make_pointers(const std::string& skins_dir);
// skins/: the tracker modules; `names` receives their file names.
int make_modules(const std::string& skins_dir, std::vector<std::string>& names);
// skins/: psychedelic.skn and musicdisk.skn naming everything above.
int write_skin_files(const std::string& skins_dir, const std::vector<std::string>& modules);
// data/authors.htm: the quotation of psychedelic.skn, made anew from the
// same text as the skin file.
int quote_skin_in_article(const std::string& data_dir, const std::vector<std::string>& modules);
// data/: the three intro pictures.
int make_title_pictures(const std::string& data_dir);
// data/: the pictures the articles show.
int make_page_pictures(const std::string& data_dir);

// The shared procedural colour field: a slowly folding plasma through a warm
// and cool palette; phase shifts the palette.
struct Rgb;
Rgb plasma_colour(float x, float y, float phase);

// The DejaVu files the generator renders from.
constexpr const char* DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* DEJAVU_SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* DEJAVU_MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
