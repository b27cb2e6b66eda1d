// A new magazine in one step: the folder checked, the demo's skin copied,
// the settings, pages and README written.
//
// Contents
//   1. The new magazine's own files
//   2. Writing files that must not exist yet
//   3. make_new_magazine
#include "setup/new_magazine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/file_buffer.h"
#include "config/settings.h"
#include "platform/files.h"

namespace fs = std::filesystem;

// Makes a magazine folder in one call and reports the outcome as a value. The target is checked
// first, then the demo's skin files are read into memory, and only then are folders and files
// created, so a demo file that cannot be read is found before anything is made. The settings and
// pages come from constants and helpers here, the skin from the demo. The first failure ends the
// work and comes back as a NewMagazineReport with its path, which new_magazine_message turns into
// a sentence for the user.
const char* const NEW_MAGAZINE_SKIN_FILES[NEW_MAGAZINE_SKIN_FILE_COUNT] = {
    "psychedelic.skn", "psychedelic.png", "psychedelic_pressed.png", "font_sans.png",
    "font_mono.png",   "pointer.tga",     "pointer_link.tga",        "nebula.mod",
    "neonpulse.mod",   "lanterns.s3m",    "tidepool.s3m",            "DejaVu-LICENSE",
};

namespace {

// ---------------------------------------------------------------------------
// 1. The new magazine's own files
// ---------------------------------------------------------------------------

const char* const INDEX_PAGE = R"(<HTML>
<TITLE>My magazine</TITLE>
<BODY>
<CENTER><STRONG>My magazine</STRONG></CENTER>
<P>This is the first page of your new magazine, the file data/index.htm. Open it in a text editor, write your own words in place of these, save it, and press F5 in the reader: the page shows the change at once.<BR>
<P><STRONG>What to edit next</STRONG><BR>
- data/index.htm: this page. Every page is a small HTML file in the folder data.<BR>
- data/help.htm: the page that F1 and the help button show.<BR>
- zinbrel.ini: the skin, the window and the sound; zinbrel-setup changes it.<BR>
- skins/psychedelic.skn: the skin's pictures, fonts, colours and music.<BR>
<P>Pages link to each other with <EM>A HREF</EM>, and show pictures with <EM>IMG SRC</EM>; the command zinbrel-check reads the whole magazine as the reader does and names anything it cannot show.<BR>
<P><A HREF="help.htm">How to use the reader</A><BR>
</BODY>
</HTML>
)";

// This page and INDEX_PAGE link to each other by bare file name, so the names in the links and in
// the files table of make_new_magazine must change together.
const char* const HELP_PAGE = R"(<HTML>
<TITLE>Help</TITLE>
<BODY>
<CENTER><STRONG>How to use the reader</STRONG></CENTER>
<P>This is the help page of your magazine, the file data/help.htm: tell your readers here what they need to know.<BR>
<PRE>
  Page Up / Page Down    one window up / down
  Up / Down              one line up / down
  Home / End             top / end of the page
  Return or Space        auto-scroll down
  Escape                 back to the previous page
  F1                     this help page
  F4                     close the reader
  F5                     load the page again from disk
  0                      music on / off
  1 to 9                 play tune 1 to 9
</PRE>
<P><A HREF="index.htm">Back to the first page</A><BR>
</BODY>
</HTML>
)";

// Unlike the two pages, this text is written without with_cr_lf and keeps its plain LF line ends.
const char* const README_TEXT = R"(This folder is a Zinbrel magazine, made by "zinbrel-setup --new".

  zinbrel FOLDER                 read it (F5 shows a page again after an edit)
  zinbrel-check FOLDER           check it for anything the reader cannot show
  zinbrel-render FOLDER p.png    draw the first page into p.png
  zinbrel-setup FOLDER           choose the skin, the window size and the sound

The pages are in data/ (start with data/index.htm), the skin is in skins/.
The fonts are drawn from the DejaVu fonts; their licence is in
skins/DejaVu-LICENSE.
)";

// Pages are written with CR LF line ends, which every reader of such
// magazines reads alike.
std::string with_cr_lf(const char* text) {
    std::string out;
    // Each LF gets a CR put before it: "a\nb", three bytes, becomes the four bytes "a\r\nb". The
    // input must hold bare LF ends, since a CR already there would be doubled.
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') out += '\r';
        out += *p;
    }
    return out;
}

// Opens a window at the skin's own size, with sound and without the intro,
// in the skin and data folder the reader looks for by default.
SetupSettings new_magazine_settings() {
    // The skin and data names are taken from a default-constructed Settings, so they follow the
    // reader's defaults if those change. The "skins" and "data" folders that make_new_magazine
    // creates are literals and have to be kept in step by hand.
    const Settings reader_defaults;
    SetupSettings settings;
    settings.use_skin_size = true;
    // A width is stored although the skin's size is used: the setup dialog shows it in its
    // disabled screen box, and it is the value at hand once "Default" is unchecked.
    settings.screen_width = SETTINGS_DEFAULT_WIDTH_TEXT;
    settings.fullscreen = false;
    settings.no_true_color = false;
    settings.no_sound = false;
    settings.no_effects = true;
    settings.skin_file = reader_defaults.skin_file;
    settings.data_dir = reader_defaults.data_dir;
    settings.play_all_modules = false;
    return settings;
}

// ---------------------------------------------------------------------------
// 2. Writing files that must not exist yet
// ---------------------------------------------------------------------------

NewMagazineReport failure(NewMagazineResult result, const std::string& path, int error) {
    return NewMagazineReport{result, path, error};
}

// Writes a file that must not exist: "x" opens it exclusively, so neither a
// file nor a link put there meanwhile is written through.
bool write_new_file(const std::string& path, const std::string& bytes, int& error) {
    // The "b" keeps the bytes as they are. In text mode a platform that translates line ends would
    // add a second CR to the pages and alter the pictures and modules.
    FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file) {
        error = errno;
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The C standard does not require fwrite to set errno, so EIO stands in when it is zero and
    // the message still has a cause to name.
    if (!written) error = errno ? errno : EIO;
    // Closing flushes what stdio still buffers, so a full disk may show only here. fclose stands
    // first in the condition so that the file is closed after a failed write too, while the test
    // of `written` keeps the earlier error from being replaced.
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    return written;
}

// On failure `bytes` is left as it was; the caller must go by the result.
bool read_whole_file(const std::string& path, std::string& bytes) {
    FileBuffer file;
    if (!read_regular_file(path, file)) return false;
    bytes.assign(reinterpret_cast<const char*>(file.data()), size_t(file.size()));
    return true;
}

// A missing folder, or an empty one, can take the new magazine.
bool folder_can_take_magazine(const std::string& folder) {
    std::error_code error;
    // symlink_status does not follow a link, so a path that is itself a link, even to an empty
    // folder, has the type symlink and is refused below.
    fs::file_status status = fs::symlink_status(folder, error);
    // A missing path is told by its type, not by `error`, which may be set in this case as well.
    if (status.type() == fs::file_type::not_found) return true;
    if (status.type() != fs::file_type::directory) return false;
    // is_empty runs first and sets `error`, so a folder that cannot be listed counts as not empty.
    return fs::is_empty(folder, error) && !error;
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. make_new_magazine
// ---------------------------------------------------------------------------

NewMagazineReport make_new_magazine(const std::string& folder, const std::string& demo_folder) {
    if (!folder_can_take_magazine(folder)) return failure(NEW_MAGAZINE_NOT_EMPTY, folder, 0);
    std::string skins[NEW_MAGAZINE_SKIN_FILE_COUNT];
    for (int i = 0; i < NEW_MAGAZINE_SKIN_FILE_COUNT; ++i) {
        std::string path = demo_folder + "/skins/" + NEW_MAGAZINE_SKIN_FILES[i];
        // ENOENT is passed whatever made the read fail; the message for this result names the path
        // and does not use the number.
        if (!read_whole_file(path, skins[i])) return failure(NEW_MAGAZINE_DEMO_MISSING, path, ENOENT);
    }
    for (const std::string& sub : {folder, folder + "/skins", folder + "/data"}) {
        std::error_code error;
        // The return value is no test here: it is false, without an error, for a folder that
        // already exists, such as the empty one the user named. Only `error` tells a failure.
        fs::create_directories(sub, error);
        if (error) return failure(NEW_MAGAZINE_WRITE_FAILED, sub, error.value());
    }
    // Paths and complete contents are put together before the first write, so the loop below needs
    // no special case for any of these files.
    const struct {
        std::string path;
        std::string bytes;
    } files[] = {
        {folder + "/" + SETTINGS_FILE_NAME, format_settings(new_magazine_settings())},
        {folder + "/data/index.htm", with_cr_lf(INDEX_PAGE)},
        {folder + "/data/help.htm", with_cr_lf(HELP_PAGE)},
        {folder + "/README.txt", README_TEXT},
    };
    int error = 0;
    for (const auto& file : files)
        if (!write_new_file(file.path, file.bytes, error)) return failure(NEW_MAGAZINE_WRITE_FAILED, file.path, error);
    // The index pairs each buffer with its name: skins[i] was filled from
    // NEW_MAGAZINE_SKIN_FILES[i] above, so both loops must walk the same array in the same way.
    for (int i = 0; i < NEW_MAGAZINE_SKIN_FILE_COUNT; ++i) {
        std::string path = folder + "/skins/" + NEW_MAGAZINE_SKIN_FILES[i];
        if (!write_new_file(path, skins[i], error)) return failure(NEW_MAGAZINE_WRITE_FAILED, path, error);
    }
    // The empty braces give the report's member defaults: NEW_MAGAZINE_OK, no path and error 0.
    return {};
}

std::string new_magazine_message(const NewMagazineReport& report) {
    // There is no default case, so a compiler can warn when a new result has no message. The
    // return after the switch serves a value outside the enumeration.
    switch (report.result) {
    case NEW_MAGAZINE_OK:
        return "";
    case NEW_MAGAZINE_NOT_EMPTY:
        return "Cannot make a new magazine in \"" + report.path +
               "\": it exists and is not an empty folder. Name a new folder.";
    case NEW_MAGAZINE_DEMO_MISSING:
        return "Cannot make a new magazine: the demo's file \"" + report.path +
               "\" cannot be read (is the demo installed?).";
    case NEW_MAGAZINE_WRITE_FAILED:
        return "Cannot make a new magazine: cannot write \"" + report.path + "\": " + std::strerror(report.error) +
               ".";
    }
    return "";
}
