// zinbrel-check: the magazine read with the reader's own loaders, each fault
// turned into a finding at the file and line where the author can mend it.
// What one page shows is found by check_loaded_page (shell/page_check.h);
// this walk reads the settings and the skin and finds every page.
//
// Contents
//   1. The checker's state
//   2. Settings and skin: keywords, files, fonts, backgrounds, buttons
//   3. Pages: each read and checked, links followed, anchors
//   4. The data directory: index, help, intro, every page file
//   5. check_magazine and printing
#include "authoring/magazine_check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "base/exit_codes.h"
#include "base/file_buffer.h"
#include "base/text.h"
#include "config/settings.h"
#include "document/document.h"
#include "image/image.h"
#include "platform/files.h"
#include "render/screen.h"
#include "setup/setup_model.h"
#include "shell/application.h"
#include "skin/skin.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// 1. State
// ---------------------------------------------------------------------------

// The words of zinbrel.ini (what the reader takes as values) with the line
// each stands on, read with the reader's bound.
struct SettingsWord {
    std::string text;
    int32_t line = 1;
};

// A link waiting for its target page to be read: the anchor must be on it.
struct PendingAnchor {
    std::string from;  // the linking page, absolute
    int32_t line = 1;
    std::string page;  // the target page, absolute
    std::string anchor;
    std::string address;
};

// What the steps of one run share. It fills up in order: base, then the settings, the skin and its
// screen, then data and the pages; a step may use only what an earlier one has set. The process's
// current directory is a further piece of shared state, since many of the calls below take
// relative names.
struct Checker {
    CheckResult result;
    std::string base;  // absolute
    std::string data;  // absolute data directory
    Settings settings;
    Skin skin;
    PointerSet pointers;
    // Null until check_fonts makes it; the background and page checks all work on this one screen.
    std::unique_ptr<Screen> screen;
    std::string skin_path;  // absolute path of the skin file
    // Kept only to turn the byte offsets of tags into line numbers; empty when the file could not
    // be read a second time.
    std::vector<uint8_t> skin_bytes;
    // Pages read or queued, absolute and normalised, with their anchors
    // ("#" and the upper-cased name; "#" for lines without one).
    std::map<std::string, std::set<std::string>> anchors;
    // The NAMEs each page gives, whether or not a line carries them.
    std::map<std::string, std::set<std::string>> names;
    // The id attributes each page has, "#" and upper-cased.
    std::map<std::string, std::set<std::string>> ids;
    // Pages that load_page accepted. Links into other pages are not tested for their anchors.
    std::set<std::string> read_ok;
    // Pages still to be read. A page gets its key in anchors before it is queued, and that key
    // keeps it from being queued twice.
    std::vector<std::string> queue;
    // Filled while pages are read and worked off by check_anchors once all of them are known.
    std::vector<PendingAnchor> pending;
    std::vector<SettingsWord> settings_words;

    // The path as the finding shows it: relative to the base directory.
    std::string shown(const std::string& absolute) const { return shown_path(base, absolute); }
    // Takes absolute paths and shortens them for display. Line numbers below 1 become 1, so every
    // finding made here points at a line that an editor can open.
    void add(const std::string& absolute, int32_t line, int kind, const char* code, const std::string& text) {
        result.findings.push_back(Finding{shown(absolute), line < 1 ? 1 : line, kind, code, text});
    }
    // For findings at a tag: offset counts bytes from the start of the skin file. skin_path must
    // be set before the first call.
    void skin_finding(int32_t offset, int kind, const char* code, const std::string& text) {
        add(skin_path, line_of_offset(skin_bytes.data(), skin_bytes.size(), offset), kind, code, text);
    }
};


// ---------------------------------------------------------------------------
// 2. Settings and skin
// ---------------------------------------------------------------------------

// The nine values in file order, as the reader reads them.
const char* const SETTINGS_VALUE_NAMES[SETTINGS_VALUE_COUNT] = {
    "use the skin's size (0 or 1)", "the screen width", "full screen (0 or 1)",
    "16-bit colour (0 or 1)",       "no sound (0 or 1)", "no effects (0 or 1)",
    "the skin file",                "the data directory", "play every module (0 or 1)",
};

// Splits the file at white space and counts lines as it goes. The position of a word in the result
// is the index of the setting it stands for, which settings_line and check_settings rely on.
std::vector<SettingsWord> settings_words(const std::string& bytes) {
    std::vector<SettingsWord> words;
    size_t size = bytes.size();
    const char* data = bytes.data();
    int32_t line = 1;
    for (size_t i = 0; i < size;) {
        char b = data[i];
        if (b == '\r' || b == '\n') {
            // Skips the first byte of a CR LF pair so that the pair counts as one line; a lone CR
            // or a lone LF counts as one too.
            if (b == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
            ++line;
            ++i;
        } else if (b == ' ' || b == '\t' || b == '\v' || b == '\f') {
            ++i;
        } else {
            // The byte at i is no white space here, so the word gets at least one byte and the
            // outer loop moves on. The range from tab to CR covers tab, LF, VT, FF and CR.
            SettingsWord word{"", line};
            while (i < size && !(data[i] == ' ' || (data[i] >= '\t' && data[i] <= '\r'))) word.text += char(data[i++]);
            words.push_back(word);
        }
    }
    return words;
}

// The line of value `index` in zinbrel.ini; for a value the file does not
// hold, the line after its last value (1 for an empty file).
int32_t settings_line(const Checker& c, int index) {
    const std::vector<SettingsWord>& words = c.settings_words;
    if (size_t(index) < words.size()) return words[size_t(index)].line;
    return words.empty() ? 1 : words.back().line + 1;
}

std::string quoted_list(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "\"" : ", \"") + name + "\"";
    return text;
}

// Reads the file twice: read_settings yields the values that the rest of the check works with, and
// the raw bytes yield the words and lines for the findings. read_settings gets no path, and
// check_magazine has entered the magazine's directory before this call.
void check_settings(Checker& c) {
    std::string path = c.base + "/" + SETTINGS_FILE_NAME;
    if (!read_settings(c.settings)) {
        // Drops whatever the failed read may have left, so that the later steps go on with the
        // defaults.
        c.settings = Settings{};
        c.add(path, 1, FINDING_WARNING, "settings-unreadable",
              "zinbrel.ini cannot be read: the reader says so at every start and uses its defaults");
        return;
    }
    // Read with the reader's bound, so a file of any length costs no more.
    std::string bytes;
    bool longer = false;
    if (!read_settings_bytes(path, bytes, longer)) return;
    c.settings_words = settings_words(bytes);
    Settings scratch;
    // Only the count is wanted; the values go into scratch and c.settings stays as read_settings
    // left it.
    int values = parse_settings(bytes.data(), bytes.size(), scratch);
    // The count of values read is also the index of the first one that was not. With 6 read, the
    // finding names value 7, the skin file. If a word stands at that index it could not be read;
    // if none does, the file ended too early.
    if (values < SETTINGS_VALUE_COUNT) {
        std::string text = "only " + std::to_string(values) + " of the 9 values can be read: ";
        if (size_t(values) < c.settings_words.size())
            text += "value " + std::to_string(values + 1) + ", " + SETTINGS_VALUE_NAMES[values] + ", is \"" +
                    c.settings_words[size_t(values)].text + "\", which the reader cannot read; ";
        else
            text += "the file ends before " + std::string(SETTINGS_VALUE_NAMES[values]) + "; ";
        c.add(path, settings_line(c, values), FINDING_WARNING, "settings-short",
              text + "it and the values after it are the defaults");
    }
    if (longer)
        c.add(path, 1, FINDING_NOTE, "settings-long",
              "zinbrel.ini is longer than " + std::to_string(SETTINGS_MAX_BYTES / 1024) +
                  " KiB: the reader reads only its beginning");
}

// A name shown with its control bytes as \xNN, so that a finding never
// sends them to the terminal.
std::string printable_name(const std::string& name) {
    static const char* const HEX = "0123456789ABCDEF";
    std::string out;
    for (char ch : name) {
        // Made unsigned before the comparison: where char is signed, the bytes of a UTF-8 letter
        // would be negative and pass as below 32. A tab comes out as \x09, while bytes from 0x80
        // up are kept.
        unsigned char b = static_cast<unsigned char>(ch);
        if (b < 32 || b == 127) {
            out += "\\x";
            out += HEX[b >> 4];
            out += HEX[b & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// Skins and data directories that zinbrel-setup leaves out of its lists,
// since zinbrel.ini cannot store their names.
void check_storable_names(Checker& c) {
    const char* const WHY = "zinbrel.ini cannot store a name with white space or control characters";
    // Both lists are given by relative names, so this must run while the base directory is
    // current, before check_skin enters skins.
    for (const std::string& name : list_files_with_suffix("skins", ".skn"))
        if (!is_storable_name(name))
            c.add(c.base + "/skins/" + printable_name(name), 1, FINDING_WARNING, "name-not-storable",
                  std::string("zinbrel-setup does not offer this skin: ") + WHY);
    // A subdirectory counts as a data directory only when it holds an index.htm; others may have
    // any name.
    for (const std::string& name : list_subdirectories("."))
        if (!is_storable_name(name) && file_exists(name + "/index.htm"))
            c.add(c.base + "/" + printable_name(name), 1, FINDING_WARNING, "name-not-storable",
                  std::string("zinbrel-setup does not offer this data directory: ") + WHY);
}

// Window and button tags need all four corners.
void check_corners(Checker& c, const SkinTagRecord& tag) {
    // The length test comes first, so that index 1 is read only in a keyword long enough to have
    // it.
    bool rectangle = tag.keyword.size() > 2 && (tag.keyword[0] == 'W' || tag.keyword[0] == 'B') &&
                     tag.keyword[1] == '_';
    if (!rectangle || !tag.keyword_known) return;
    // Each missing corner gives a finding of its own, so a tag with X1 and Y1 alone gets two, for
    // X2 and Y2.
    for (const char* corner : {"X1", "Y1", "X2", "Y2"}) {
        if (std::find(tag.names.begin(), tag.names.end(), corner) != tag.names.end()) continue;
        c.skin_finding(tag.offset, FINDING_WARNING, "skin-corner-missing",
                       tag.keyword + " has too few values: " + corner + " is missing and taken as 0");
    }
}

// Tells which attributes hold a file name that check_skin_file_names has to open. S_MUSIC PL is
// not among them because the caller deals with it before asking.
bool names_file(const std::string& keyword, const std::string& name) {
    if (keyword == "S_BACK") return name == "DEFAULT" || name == "ACTIVATED";
    if (keyword == "S_FONT") return name == "DEFAULT" || name == "TT";
    if (keyword == "S_MOUSE") return name == "DEFAULT" || name == "LINK";
    return false;
}

// Runs with skins as the current directory, so the values can be opened as they stand in the tag.
// names and values run in parallel: index k is one attribute.
void check_skin_file_names(Checker& c, const SkinTagRecord& tag) {
    for (size_t k = 0; k < tag.names.size(); ++k) {
        const std::string& value = tag.values[k];
        std::string what = tag.keyword + " " + tag.names[k];
        if (tag.keyword == "S_MUSIC" && tag.names[k] == "PL") {
            // With every module played, check_skin goes through the finished play list instead;
            // testing here too would report on modules twice.
            if (c.settings.play_all_modules) continue;
            std::string problem = module_problem(c.base + "/skins/" + value);
            if (!problem.empty())
                c.skin_finding(tag.offset, FINDING_ERROR, "module-unplayable", "module \"" + value + "\" " + problem + ": it is not played");
            // Asked only of a module that plays, so a module gets either the error or the warning
            // and not both.
            std::string web = problem.empty() ? module_web_problem(c.base + "/skins/" + value, "module \"" + value + "\"") : "";
            if (!web.empty()) c.skin_finding(tag.offset, FINDING_WARNING, "module-not-for-the-web", web);
            continue;
        }
        if (!names_file(tag.keyword, tag.names[k])) continue;
        // From the worst case down: no name, no file, then what is wrong with a file that opens. A
        // truncated picture and a note on its name can both be reported for the same file.
        if (value.empty()) {
            c.skin_finding(tag.offset, FINDING_ERROR, "skin-file-unnamed", what + " names no file");
        } else if (!magazine_file_readable(value)) {
            c.skin_finding(tag.offset, FINDING_ERROR, "skin-file-missing", what + " names \"" + value + "\", which is missing");
        } else {
            std::string truncated = truncation_problem(value, what);
            if (!truncated.empty()) c.skin_finding(tag.offset, FINDING_WARNING, "picture-truncated", truncated);
            std::string note = name_note(value);
            if (!note.empty()) c.skin_finding(tag.offset, FINDING_NOTE, "name-case", note);
        }
    }
}

void check_skin_tags(Checker& c, const SkinReport& report) {
    for (const SkinTagRecord& tag : report.tags) {
        // The attributes of an unknown keyword are not looked at, so one misspelt keyword gives
        // one finding.
        if (!tag.keyword_known) {
            c.skin_finding(tag.offset, FINDING_WARNING, "skin-unknown-keyword", "unknown keyword " + tag.keyword + " is ignored");
            continue;
        }
        bool broken = false;
        for (size_t k = 0; k < tag.names.size(); ++k)
            broken = broken || (tag.names[k] + tag.values[k]).find_first_of("\r\n") != std::string::npos;
        // One finding for the whole tag, however many of its names or values hold a line break.
        if (broken)
            c.skin_finding(tag.offset, FINDING_WARNING, "skin-tag-broken",
                           tag.keyword + " is broken over two lines: a tag must stay on one line");
        // Names with a line break in them are passed over, as the broken tag has been reported
        // just above; an empty name is passed over too.
        for (size_t k = 0; k < tag.names.size(); ++k)
            if (!tag.names_known[k] && !tag.names[k].empty() &&
                tag.names[k].find_first_of("\r\n") == std::string::npos)
                c.skin_finding(tag.offset, FINDING_WARNING, "skin-unknown-attribute",
                               tag.keyword + " has no attribute " + tag.names[k] + ": it is ignored");
        check_corners(c, tag);
        check_skin_file_names(c, tag);
    }
    // read_skin loads the pointers itself and records each failure with its result, so they are
    // reported from the record and not loaded again.
    for (const SkinPointerFailure& failure : report.pointer_failures) {
        if (!magazine_file_readable(failure.file)) continue;  // reported as missing
        c.skin_finding(failure.offset, FINDING_ERROR, "pointer-unusable",
                       picture_problem(failure.file, failure.result) + ": the reader cannot start");
    }
}

// The first tag with this keyword and attribute, for the line of a finding.
int32_t skin_offset_of(const SkinReport& report, const std::string& keyword, const std::string& name) {
    // An empty name accepts any tag with the keyword, which serves for the buttons and for S_BACK
    // as a whole.
    for (const SkinTagRecord& tag : report.tags)
        if (tag.keyword == keyword &&
            (name.empty() || std::find(tag.names.begin(), tag.names.end(), name) != tag.names.end()))
            return tag.offset;
    // When no such tag exists, the finding goes to the start of the skin file.
    return 0;
}

// Fonts: without both no page can be laid out, so the check ends there.
bool check_fonts(Checker& c, const SkinReport& report) {
    c.screen = std::make_unique<Screen>();
    bool ok = true;
    const std::string* files[2] = {&c.skin.font_file, &c.skin.tt_font_file};
    const char* names[2] = {"DEFAULT", "TT"};
    // Both fonts are tried even when the first fails, so that one run shows the author both
    // faults. Slot 0 is DEFAULT and slot 1 is TT.
    for (int i = 0; i < 2; ++i) {
        int result = c.screen->load_font(i, files[i]->c_str());
        if (result == FONT_OK) continue;
        ok = false;
        int32_t offset = skin_offset_of(report, "S_FONT", names[i]);
        // The order matters: an empty name and a missing file would also come back as a failed
        // load, but need other words than a damaged picture.
        if (files[i]->empty()) {
            c.skin_finding(offset, FINDING_ERROR, "font-missing", std::string("no font: S_FONT ") + names[i] + " is not given");
        } else if (!magazine_file_readable(*files[i])) {
            // The missing file is reported with the tag.
        } else if (result == FONT_TOO_FEW_CELLS || result == FONT_EMPTY_PICTURE) {
            c.skin_finding(offset, FINDING_ERROR, "font-too-few-cells",
                           "font \"" + *files[i] + "\" has fewer than 32 glyph cells in its marker row");
        } else {
            c.skin_finding(offset, FINDING_ERROR, "font-unusable", picture_problem(*files[i], result, "font"));
        }
    }
    return ok;
}

// Counts two things for each button: the pixels of its rectangle with alpha 0 in the activated
// picture, which are its shape, and those among them where the default picture's alpha is not 0.
// It needs the pictures in their own size, with the rectangles as the skin file gives them.
void check_buttons(Checker& c, const SkinReport& report) {
    const Picture& normal = c.screen->background(0);
    const Picture& active = c.screen->background(1);
    // A picture that did not load has no pixels to test; check_backgrounds has dealt with the
    // failed load.
    if (normal.empty() || active.empty()) return;
    int32_t activated_offset = skin_offset_of(report, "S_BACK", "ACTIVATED");
    // When both names are the same there is no separate pressed picture, and a finding about its
    // alpha would only say the same again.
    if (c.skin.activated_file == c.skin.background_file)
        c.skin_finding(skin_offset_of(report, "S_BACK", ""), FINDING_WARNING, "skin-no-activated",
                       "no activated picture (S_BACK ACTIVATED): buttons never show pressed");
    else if (!active.has_alpha)
        c.skin_finding(activated_offset, FINDING_WARNING, "skin-activated-no-alpha",
                       "the activated picture \"" + c.skin.activated_file +
                           "\" has no alpha: every button is its whole rectangle");
    for (int k = 0; k < SCREEN_BUTTONS; ++k) {
        const SkinRect& r = c.skin.buttons[k];
        // All four corners at 0 stand for a button that the skin does not have.
        if (r.x1 == 0 && r.y1 == 0 && r.x2 == 0 && r.y2 == 0) continue;
        // The corners may come in either order and are cut to the activated picture: 120 and 100
        // give 100 to 120. For a rectangle wholly outside, the start lies past the end, the loops
        // do not run and shape stays 0.
        int32_t x1 = std::max(0, std::min(r.x1, r.x2)), x2 = std::min(active.width - 1, std::max(r.x1, r.x2));
        int32_t y1 = std::max(0, std::min(r.y1, r.y2)), y2 = std::min(active.height - 1, std::max(r.y1, r.y2));
        int32_t shape = 0, stained = 0;
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x) {
                // Alpha is the top byte of a pixel. A pixel with any alpha here is not part of the
                // button.
                if ((active.pixels[size_t(y) * size_t(active.width) + size_t(x)] >> 24) != 0) continue;
                ++shape;
                // The default picture may be smaller than the activated one, so its bounds are
                // tested before its pixels are read; places outside it are not counted.
                if (x < normal.width && y < normal.height &&
                    (normal.pixels[size_t(y) * size_t(normal.width) + size_t(x)] >> 24) != 0)
                    ++stained;
            }
        int32_t offset = skin_offset_of(report, BUTTON_KEYWORDS[k], "");
        // Without any shape the count of stained pixels is 0 as well, so this case must be asked
        // first.
        if (shape == 0)
            c.skin_finding(offset, FINDING_ERROR, "button-unpressable",
                           std::string(BUTTON_KEYWORDS[k]) +
                               ": no pixel of its rectangle has alpha 0 in the activated picture, so it can be "
                               "neither seen pressed nor clicked");
        else if (stained > 0)
            c.skin_finding(offset, FINDING_ERROR, "button-stained",
                           std::string(BUTTON_KEYWORDS[k]) + ": the default picture's alpha is not 0 at " +
                               std::to_string(stained) +
                               " of the button's pixels, so clicks there reach the wrong target");
    }
}

// Backgrounds, screen size and the hand-over to the Screen, as start-up does.
void check_backgrounds(Checker& c, const SkinReport& report) {
    Screen& screen = *c.screen;
    // Both pictures are loaded before either result is judged, so faults in both show up in one
    // run.
    int results[2] = {screen.load_background(0, c.skin.background_file.c_str()),
                      screen.load_background(1, c.skin.activated_file.c_str())};
    bool normal_ok = results[0] == PICTURE_OK, active_ok = results[1] == PICTURE_OK;
    const std::string* files[2] = {&c.skin.background_file, &c.skin.activated_file};
    for (int i = 0; i < 2; ++i) {
        // Without ACTIVATED the default picture stands for both: one finding.
        if (results[i] == PICTURE_OK || (i == 1 && *files[1] == *files[0])) continue;
        int32_t offset = skin_offset_of(report, "S_BACK", i == 0 ? "DEFAULT" : "ACTIVATED");
        if (files[i]->empty())
            c.skin_finding(offset, FINDING_ERROR, "background-missing", "no background picture (S_BACK DEFAULT): the reader cannot start");
        else if (magazine_file_readable(*files[i]))
            c.skin_finding(offset, FINDING_ERROR, "background-unusable",
                           picture_problem(*files[i], results[i], "background picture") + ": the reader cannot start");
    }
    // Sizes are compared only when both pictures loaded; a failed one would add a second finding
    // for the same cause.
    if (normal_ok && active_ok &&
        (screen.background(0).width != screen.background(1).width ||
         screen.background(0).height != screen.background(1).height))
        c.skin_finding(skin_offset_of(report, "S_BACK", "ACTIVATED"), FINDING_WARNING, "skin-activated-size",
                       "the activated picture is not the size of the default picture");
    // Has to come before resize_backgrounds and scale_skin_rects, which change the pixels and the
    // rectangles it counts.
    check_buttons(c, report);
    apply_skin_looks(screen, c.skin);
    int32_t background_width = normal_ok ? screen.background(0).width : 0;
    int32_t width = chosen_screen_width(c.settings, background_width);
    if (width <= 0) width = 640;  // only for reading the pages
    screen.set_screen_size(width);
    if (normal_ok && width != background_width) {
        // The height follows from the width at 4 to 3: 800 gives 600. The rectangles are then
        // scaled from the default picture's width to the new one, so that they still fit the
        // pictures.
        screen.resize_backgrounds(width, width * 3 / 4);
        scale_skin_rects(c.skin, skin_scale_factor(width, background_width));
    }
    // Both calls are handed c.skin after the scaling, so they work with rectangles in screen size.
    apply_skin_windows(screen, c.skin);
    register_skin_buttons(screen, c.skin);
}

// Returns false when the reader cannot go on to the pages at all.
bool check_skin(Checker& c) {
    // Makes skins the current directory for the rest of this step and stays there on success;
    // check_data goes back to the base directory by itself.
    if (!change_directory("skins")) {
        c.add(c.base + "/skins", 1, FINDING_ERROR, "skins-missing", "there is no skins directory: the reader cannot start");
        return false;
    }
    // Made absolute while skins is current, so later changes of directory do not affect it.
    c.skin_path = absolute_magazine_path(c.settings.skin_file);
    SkinReport report;
    int result = read_skin(c.skin, c.pointers, c.settings.skin_file, c.settings.play_all_modules, c.base, &report);
    // Only a skin file that cannot be opened ends the check here; other results go on to the tag,
    // font and picture checks.
    if (result == SKIN_CANNOT_OPEN) {
        // Back to the base directory before the search, because list_skin_files is given no path.
        change_directory(c.base);
        std::vector<std::string> skins = list_skin_files();
        c.add(c.base + "/" + SETTINGS_FILE_NAME, settings_line(c, 6), FINDING_ERROR, "skin-missing",
              "the skin file \"" + c.settings.skin_file + "\" cannot be opened: the reader cannot start; " +
                  (skins.empty() ? std::string("the skins folder has no skin file (*.skn)")
                                 : "the skins there are " + quoted_list(skins)));
        return false;
    }
    // The file is read once more for its raw bytes, which skin_finding needs for line numbers;
    // this must be done before check_skin_tags makes its first finding.
    FileBuffer bytes;
    if (read_regular_file(resolve_magazine_path(c.settings.skin_file), bytes))
        c.skin_bytes.assign(bytes.data(), bytes.data() + bytes.size());
    check_skin_tags(c, report);
    // When a pointer was given but failed, its own finding is enough.
    if (c.skin.pointer_default < 0 && report.pointer_failures.empty())
        c.skin_finding(0, FINDING_WARNING, "skin-no-pointer", "the skin has no pointer (S_MOUSE DEFAULT): the reader shows none");
    if (!check_fonts(c, report)) return false;
    check_backgrounds(c, report);
    for (const std::string& entry : c.skin.play_list) {
        if (entry.empty() || !c.settings.play_all_modules) continue;
        std::string problem = module_problem(entry);
        if (!problem.empty()) c.add(entry, 1, FINDING_ERROR, "module-unplayable", "module " + problem + ": it is not played");
        std::string web = problem.empty() ? module_web_problem(entry, "the module") : "";
        if (!web.empty()) c.add(entry, 1, FINDING_WARNING, "module-not-for-the-web", web);
    }
    return true;
}


// ---------------------------------------------------------------------------
// 3. Pages
// ---------------------------------------------------------------------------

// Reads one page with load_page from its own directory, as a link reaches
// it, and checks it.
void check_page(Checker& c, const std::string& path) {
    // The page's directory becomes the current one and the page is loaded by its bare name, so
    // that relative names inside it start from where it lies.
    std::string dir = fs::path(path).parent_path().string();
    std::string name = fs::path(path).filename().string();
    // The subscript makes an empty entry, which marks the page as known even if it cannot be read.
    c.anchors[path];
    if (!change_directory(dir)) return;
    PageReport report;
    if (load_page(*c.screen, name, nullptr, &report) != PAGE_OK) {
        c.add(path, 1, FINDING_ERROR, "page-unreadable", "the page cannot be read");
        return;
    }
    // Counted only after a successful load; this is the number of pages in the summary.
    ++c.result.pages;
    c.read_ok.insert(path);
    std::set<std::string>& anchors = c.anchors[path];
    // Gathers the anchors that lines of the page carry. A page with an anchor TOP holds "#TOP",
    // and lines without an anchor all add the same "#".
    for (const LineRecord& line : c.screen->page().lines) {
        std::string name = "#";
        name.append(c.screen->page().anchor_name(line.anchor));
        anchors.insert(name);
    }
    // Gathers every NAME the page gives. One that is here but not in anchors was written, yet no
    // line carries it, and check_anchors words its finding accordingly.
    for (const PageNote& note : report.notes)
        if (note.kind == PAGE_NOTE_ANCHOR) c.names[path].insert("#" + note.text);
    PageCheckResult page = check_loaded_page(*c.screen, report, path, c.base);
    c.result.findings.insert(c.result.findings.end(), page.findings.begin(), page.findings.end());
    c.ids[path].insert(page.ids.begin(), page.ids.end());
    for (const CheckedLink& link : page.links) {
        // The key is set together with the queueing, so a page linked from many places is read
        // once and pages that link to each other do not go round for ever.
        if (!c.anchors.count(link.page)) {
            c.anchors[link.page];
            c.queue.push_back(link.page);
        }
        // The target may not have been read yet, so its anchor is only noted here along with the
        // place of the link.
        if (!link.anchor.empty()) c.pending.push_back(PendingAnchor{path, link.line, link.page, link.anchor, link.address});
    }
}

// Needs every page read, as it looks only at what check_page has collected. Each link is tried
// against the anchors on lines, then the names given, then the ids, and the first match settles
// the wording.
void check_anchors(Checker& c) {
    for (const PendingAnchor& a : c.pending) {
        if (!c.read_ok.count(a.page)) continue;  // the page itself is reported
        // Anchors are held in upper case, so "#Top" is looked up as "#TOP"; the finding keeps the
        // author's spelling.
        std::string wanted = upper_copy(a.anchor);
        if (c.anchors[a.page].count(wanted)) continue;
        if (c.names[a.page].count(wanted)) {
            c.add(a.from, a.line, FINDING_ERROR, "anchor-unreachable",
                  "link \"" + a.address + "\" leads nowhere: " + c.shown(a.page) + " names " + a.anchor.substr(1) +
                      " on its last line or before lines of one character only, where no jump finds it");
            continue;
        }
        std::string name = a.anchor.substr(1);
        // An id with the same name shows what the author meant, so the advice can speak of that
        // very place.
        std::string how = c.ids[a.page].count(wanted)
                              ? ": its id=\"" + name + "\" is not read here; write <A NAME=" + name + "> at that place"
                              : "; anchors are written <A NAME=" + name + ">";
        c.add(a.from, a.line, FINDING_ERROR, "anchor-missing",
              "link \"" + a.address + "\" leads nowhere: " + c.shown(a.page) + " has no anchor " + name + how);
    }
}

// ---------------------------------------------------------------------------
// 4. The data directory
// ---------------------------------------------------------------------------

// Without effects the reader shows no intro and waits for nothing, so a
// missing title picture matters only with effects on.
void check_intro(Checker& c) {
    // A relative name: check_data has made the data directory current before this call.
    if (!magazine_file_readable("title.jpg")) {
        if (!c.settings.no_effects)
            c.add(c.data + "/title.jpg", 1, FINDING_WARNING, "intro-missing",
                  "no intro picture: the reader shows the bare skin for 5 seconds before the first page");
        return;
    }
    std::string name = "title.jpg";
    // The letter runs one ahead of the picture: pass a tests title.jpg and names titlea.jpg, pass
    // b tests titlea.jpg and names titleb.jpg. The first name that cannot be read ends the run, so
    // titlec.jpg is not looked at when titleb.jpg is missing.
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        Picture picture;
        int result = load_picture(picture, name.c_str());
        if (result != PICTURE_OK)
            c.add(absolute_magazine_path(name), 1, FINDING_ERROR, "intro-picture-unusable", picture_problem(name, result) + ": the intro stops before it");
        else if (std::string truncated = truncation_problem(name, "intro picture"); !truncated.empty())
            c.add(absolute_magazine_path(name), 1, FINDING_WARNING, "picture-truncated", truncated);
        name = std::string("title") + letter + ".jpg";
        if (!magazine_file_readable(name)) break;
    }
}

// Every page file of the data directory and its sub-directories, sorted.
std::vector<std::string> page_files(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code error;
    // The error_code forms are used so that a directory that cannot be read ends the walk instead
    // of throwing. What was found up to then is kept.
    for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        // A separate code, so that an entry whose type cannot be told is skipped without ending
        // the walk.
        std::error_code type_error;
        if (!it->is_regular_file(type_error)) continue;
        std::string name = it->path().string();
        // Normalised because check_pages looks these paths up among the keys of anchors, where a
        // different spelling would pass for another page.
        if (ends_with_any_case(name, ".htm") || ends_with_any_case(name, ".html")) files.push_back(normalised_path(name));
    }
    // The order of a directory walk is unspecified; sorting gives the same order of findings on
    // every run.
    std::sort(files.begin(), files.end());
    return files;
}

void run_queue(Checker& c) {
    while (!c.queue.empty()) {
        // Copied before the erase, since check_page needs the path after the element is gone and
        // may itself add to the queue. Taking from the front reads pages in the order they were
        // found.
        std::string path = c.queue.front();
        c.queue.erase(c.queue.begin());
        check_page(c, path);
    }
}

// Queues the pages the reader opens by itself first, follows their links, and only then turns to
// files that nothing has led to. The findings keep this order, because check_magazine sorts files
// by when they were first met.
void check_pages(Checker& c) {
    std::string index = absolute_magazine_path("index.htm");
    c.queue.push_back(index);
    c.anchors[index];
    if (magazine_file_readable("help.htm")) {
        std::string help = absolute_magazine_path("help.htm");
        if (!c.anchors.count(help)) {
            c.anchors[help];
            c.queue.push_back(help);
        }
    } else {
        c.add(c.data + "/help.htm", 1, FINDING_WARNING, "help-missing", "there is no help page: the help button and F1 show nothing");
    }
    if (c.skin.music_disk) {
        // Made only for module_page_path, which reads just the two directory names; so the screen
        // can be null.
        SoundContext context{&c.skin, nullptr, c.base, c.settings.data_dir};
        for (const std::string& entry : c.skin.play_list) {
            if (entry.empty()) continue;
            std::string page = module_page_path(context, entry);
            change_directory(c.data);
            if (!magazine_file_readable(page)) {
                c.add(page, 1, FINDING_WARNING, "module-page-missing", "the page of module " + c.shown(entry) + " is missing");
                continue;
            }
            std::string absolute = absolute_magazine_path(page);
            if (!c.anchors.count(absolute)) {
                c.anchors[absolute];
                c.queue.push_back(absolute);
            }
        }
    }
    // Runs first for all that links can reach, so that the loop below is left with files no link
    // has led to.
    run_queue(c);
    for (const std::string& file : page_files(c.data)) {
        if (c.anchors.count(file)) continue;
        c.anchors[file];
        c.queue.push_back(file);
        // Emptied after each file, so that pages this one links to are known before the next file
        // is tested.
        run_queue(c);
    }
    // Last of all, when no further page can be added and every anchor has been collected.
    check_anchors(c);
}

// Returns false only when the pages cannot be reached at all; findings from the intro and the
// pages still give true.
bool check_data(Checker& c) {
    // check_skin has left skins as the current directory, while data_dir is relative to the base
    // directory.
    change_directory(c.base);
    if (!change_directory(c.settings.data_dir)) {
        std::vector<std::string> folders = list_data_directories();
        c.add(c.base + "/" + SETTINGS_FILE_NAME, settings_line(c, 7), FINDING_ERROR, "data-missing",
              "the data directory \"" + c.settings.data_dir + "\" is missing: the reader cannot start; " +
                  (folders.empty() ? std::string("no folder here holds an index.htm")
                                   : "the folders with an index.htm are " + quoted_list(folders)));
        return false;
    }
    // Asked for after entering, so it is the absolute path whatever form the setting has.
    c.data = current_directory();
    if (!magazine_file_readable("index.htm")) {
        c.add(c.data + "/index.htm", 1, FINDING_ERROR, "index-missing", "there is no index.htm: the reader cannot start");
        return false;
    }
    FileBuffer first_page;
    // Looked at apart from the page check: an empty index stops the check here, before any page is
    // read.
    if (!read_regular_file(resolve_magazine_path("index.htm"), first_page) || first_page.size() == 0) {
        c.add(c.data + "/index.htm", 1, FINDING_ERROR, "index-empty", "index.htm is empty: the reader cannot start");
        return false;
    }
    check_intro(c);
    check_pages(c);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// 5. check_magazine and printing
// ---------------------------------------------------------------------------

CheckResult check_magazine(const std::string& base_dir) {
    // The current directory belongs to the whole process, so it is noted here and restored at the
    // end. If base_dir cannot be entered there is nothing to restore.
    std::string start = current_directory();
    Checker c;
    if (!change_directory(base_dir)) {
        c.result.findings.push_back(Finding{base_dir, 1, FINDING_ERROR, "folder-unreadable", "the magazine's directory cannot be entered"});
        c.result.unreadable = true;
        return c.result;
    }
    c.base = current_directory();
    check_settings(c);
    check_storable_names(c);
    // check_data runs only after check_skin has succeeded, since pages need the screen and fonts
    // made there.
    bool readable = check_skin(c) && check_data(c);
    c.result.unreadable = !readable;
    // Findings of one file together, in the order the files were first met.
    std::map<std::string, size_t> order;
    // emplace leaves a path that is already present alone, so each keeps its first number: the
    // paths A, B, A give A 0 and B 1.
    for (const Finding& f : c.result.findings) order.emplace(f.path, order.size());
    // Stable, so findings on the same line of a file stay in the order they were made.
    std::stable_sort(c.result.findings.begin(), c.result.findings.end(), [&](const Finding& a, const Finding& b) {
        if (a.path != b.path) return order[a.path] < order[b.path];
        return a.line < b.line;
    });
    // The list of known entities is long: the first finding of an unknown
    // one gives it, once for the run.
    for (Finding& f : c.result.findings) {
        if (f.code != "unknown-entity") continue;
        f.text += std::string("; the reader knows ") + CHECK_KNOWN_ENTITIES + " only";
        break;
    }
    change_directory(start);
    return c.result;
}

// Leaves out notes for printing only. The result itself is not changed, so the summary and the
// exit status still see every finding.
std::vector<Finding> printed_findings(const CheckResult& result, bool notes) {
    std::vector<Finding> printed;
    for (const Finding& f : result.findings)
        if (notes || f.kind != FINDING_NOTE) printed.push_back(f);
    return printed;
}

std::string summary_line(const CheckResult& result, bool notes) {
    int32_t counts[3] = {0, 0, 0};
    // kind serves directly as the index, so the three FINDING_ constants must lie between 0 and 2.
    for (const Finding& f : result.findings) ++counts[f.kind];
    auto count = [](int32_t n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    std::string text = count(counts[FINDING_ERROR], "error") + ", " + count(counts[FINDING_WARNING], "warning");
    if (notes) text += ", " + count(counts[FINDING_NOTE], "note");
    text += " in " + count(result.pages, "page");
    // With one error, two warnings, three pages and one hidden note the line reads "1 error, 2
    // warnings in 3 pages (and 1 note about other readers: --notes shows them)".
    if (!notes && counts[FINDING_NOTE] > 0)
        text += " (and " + count(counts[FINDING_NOTE], "note") + " about other readers: --notes shows them)";
    if (result.unreadable) text += "; the magazine cannot be read";
    return text;
}

namespace {

// One string as JSON: quotes, backslashes and control bytes escaped, UTF-8
// kept, any other byte taken as the ISO 8859-1 character it is.
void append_json_string(std::string& out, const std::string& text) {
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t b = uint8_t(text[i]);
        // The lead byte gives the length of the sequence: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives
        // 4. Bytes from 0x80 to 0xC1 give 1, so they cannot begin one and are escaped.
        size_t length = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 1;
        bool utf8 = b >= 0x80 && length > 1 && i + length <= text.size();
        for (size_t k = 1; utf8 && k < length; ++k) utf8 = (uint8_t(text[i + k]) & 0xC0) == 0x80;
        if (utf8) {
            out.append(text, i, length);
            // One less than the length, because the loop adds the last step.
            i += length - 1;
        } else if (b == '"' || b == '\\') {
            out += '\\';
            out += char(b);
        } else if (b < 0x20 || b >= 0x7F) {
            // Room for the six characters of an escape and the closing zero; a byte never needs
            // more than the four digits.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(b));
            out += escaped;
        } else {
            out += char(b);
        }
    }
    out += '"';
}

}  // namespace

std::string json_findings(const std::vector<Finding>& findings) {
    // Indexed by kind, so the order must match the FINDING_ constants.
    static const char* const KINDS[] = {"error", "warning", "note"};
    std::string out = "[";
    for (size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        // The comma goes before each object but the first, so none is left behind the last one.
        out += i == 0 ? "\n  {\"file\": " : ",\n  {\"file\": ";
        append_json_string(out, f.path);
        out += ", \"line\": " + std::to_string(f.line) + ", \"severity\": \"" + KINDS[f.kind] + "\", \"code\": ";
        append_json_string(out, f.code);
        out += ", \"text\": ";
        append_json_string(out, f.text);
        out += "}";
    }
    // An empty list comes out as "[]" on one line, which is still a complete array.
    out += findings.empty() ? "]\n" : "\n]\n";
    return out;
}

// Unreadable outranks errors, though such a run has error findings too. Warnings and notes alone
// leave the status at EXIT_OK.
int check_exit_status(const CheckResult& result) {
    if (result.unreadable) return EXIT_CHECK_UNREADABLE;
    for (const Finding& f : result.findings)
        if (f.kind == FINDING_ERROR) return EXIT_CHECK_ERRORS;
    return EXIT_OK;
}
