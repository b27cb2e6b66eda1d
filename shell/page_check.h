// Findings for one loaded page, as zinbrel-check reports them: what the
// parser saw (unknown tags and entities, broken tags, dropped text), pictures,
// characters the fonts lack, how the page reads, and its links. The whole
// magazine walk (authoring/magazine_check.h) calls it for every page it reads;
// it needs only the Screen the page was loaded into and the page's report.
//
// Contents, in the order data flows through them
//   1. Findings and their kinds
//   2. check_loaded_page
//   3. Wording and paths shared with the magazine walk
//
// Kinds: an error is what the reader cannot show or follow; a warning shows,
// but likely not as meant; a note is about other readers, which read pages
// byte for byte as Windows editors save them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "render/screen.h"

// ---------------------------------------------------------------------------
// 1. Findings
// ---------------------------------------------------------------------------

constexpr int FINDING_ERROR = 0;
constexpr int FINDING_WARNING = 1;
constexpr int FINDING_NOTE = 2;

struct Finding {
    std::string path;  // relative to the base directory, "/" separated
    int32_t line = 1;  // 1-based; whole-file findings name line 1
    int kind = FINDING_ERROR;
    std::string code;  // what kind of finding, a short name for editors: "picture-unusable"
    std::string text;
};

// A link of the page to a page file that exists.
struct CheckedLink {
    std::string page;    // the target page, absolute and normalised
    std::string anchor;  // "#" and the name as written, or empty
    int32_t line = 1;    // the link's line on the linking page
    std::string address;
};

struct PageCheckResult {
    std::vector<Finding> findings;
    std::vector<CheckedLink> links;  // in the order of the page
    // The values of the page's id attributes, "#" and upper-cased: a web
    // author's anchors, which the reader does not know.
    std::vector<std::string> ids;
};

// The known entities, for the first finding of a run about an unknown one.
constexpr const char* CHECK_KNOWN_ENTITIES =
    "&auml; &ouml; &uuml; &Auml; &Ouml; &Uuml; &szlig; &amp; &lt; &gt; &quot; &nbsp;";

// ---------------------------------------------------------------------------
// 2. check_loaded_page
// ---------------------------------------------------------------------------

// The findings of the page that load_page has just put on `screen` with
// `report`. `path` is the page file, absolute; `base` the magazine's base
// directory, absolute, which findings' paths are relative to and music links
// are found from. The working directory is the page's own, as load_page left
// it, since links are resolved from there; it is the same afterwards.
PageCheckResult check_loaded_page(const Screen& screen, const PageReport& report, const std::string& path,
                                  const std::string& base);

// ---------------------------------------------------------------------------
// 3. Shared wording and paths
// ---------------------------------------------------------------------------

// The value of attribute NAME (upper case) of the tag that starts at
// `offset` of the report's text, as written; empty when the tag has none.
// A value in double quotes is taken without them.
std::string tag_value(const PageReport& report, int32_t offset, const char* name);
// "path:line: error: text", as compilers print their findings.
std::string finding_line(const Finding& finding);
// The 1-based line of `offset` in text whose lines end in CR LF, CR or LF.
int32_t line_of_offset(const uint8_t* data, size_t size, int32_t offset);
// A finding's path: `absolute` relative to `base`, "." for base itself.
std::string shown_path(const std::string& base, const std::string& absolute);
bool ends_with_any_case(const std::string& name, const char* suffix);
std::string normalised_path(const std::string& path);
// The absolute form of a name as the reader would open it from the working
// directory.
std::string absolute_magazine_path(const std::string& name);
// The note for a name that is found only because the letter case or "\" is
// ignored, or through its UTF-8 form; empty when it is found as written.
std::string name_note(const std::string& name);
// Why load_picture refused a picture, for an author, the picture called
// `what` ("picture", "font", ...); empty for PICTURE_OK.
std::string picture_problem(const std::string& name, int result, const std::string& what = "picture");
// The finding for a picture file that holds less than it declares
// (picture_length), empty for one that does not: `what` "name" is truncated,
// with its bytes against its header's for a TGA.
std::string truncation_problem(const std::string& name, const std::string& what = "picture");
// Opens a module with libopenmpt as the reader's sound layer does. Empty when
// it opens, else the reason.
std::string module_problem(const std::string& path);
// The warning for a module the web reader cannot play (an MO3 file with MP3
// or Vorbis samples), empty for one it can: `what` names the module.
std::string module_web_problem(const std::string& path, const std::string& what);
