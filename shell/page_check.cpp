// Findings for one loaded page: each fault the parser, the pictures, the
// fonts and the links show, at the line where the author can mend it.
//
// Contents
//   1. Lines, paths, pictures and modules
//   2. What the parser saw, pictures, characters, how the page reads
//   3. Links
//   4. check_loaded_page
#include "shell/page_check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "audio/module_codecs.h"
#include "base/text.h"
#include "image/image.h"
#include "platform/files.h"
#include "platform/sound_library.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// 1. Lines, paths, pictures and modules
// ---------------------------------------------------------------------------

int32_t line_of_offset(const uint8_t* data, size_t size, int32_t offset) {
    int32_t line = 1;
    size_t end = std::min(size, size_t(std::max(offset, 0)));
    for (size_t k = 0; k < end; ++k) {
        if (data[k] == 13) ++line;
        else if (data[k] == 10 && (k == 0 || data[k - 1] != 13)) ++line;
    }
    return line;
}

std::string shown_path(const std::string& base, const std::string& absolute) {
    if (absolute == base) return ".";
    if (absolute.compare(0, base.size() + 1, base + "/") == 0) return absolute.substr(base.size() + 1);
    return absolute;
}

// Both sides are upper-cased before they are compared. The suffix is taken literally: given
// without a dot, "gif" matches each name that ends in those three letters.
bool ends_with_any_case(const std::string& name, const char* suffix) {
    std::string s = suffix;
    return name.size() >= s.size() && upper_copy(name.substr(name.size() - s.size())) == upper_copy(s);
}

// Finds an attribute in the tag that starts at offset and returns its value, or an empty string
// when it is absent or empty. The name must be given in upper case, and in the page it must follow
// a blank and touch its "=". The search stops at the first ">", even one inside quotes.
std::string tag_value(const PageReport& report, int32_t offset, const char* name) {
    std::string tag;
    // The upper-cased copy keeps one byte for each byte of the page, so a position in tag plus
    // offset is the position in report.text. The return below relies on this to cut the value in
    // its original case.
    for (size_t i = size_t(std::max(offset, 0)); i < report.text.size() && report.text[i] != '>'; ++i)
        tag += char(upper_byte(report.text[i]));
    std::string key = std::string(" ") + name + "=";
    size_t at = tag.find(key);
    if (at == std::string::npos) return std::string();
    size_t from = at + key.size();
    size_t to = from;
    // For <A HREF="x.htm"> the key is found at 2 and ends at 8, the quote; from moves to 9 and to
    // stops at 14, the closing quote. Without a closing quote the value runs to the end of the
    // tag.
    if (from < tag.size() && tag[from] == '"') {
        to = tag.find('"', ++from);
        if (to == std::string::npos) to = tag.size();
    } else {
        while (to < tag.size() && tag[to] != ' ') ++to;
    }
    // The value as written, not upper-cased.
    return std::string(report.text.begin() + std::max(offset, 0) + int64_t(from),
                       report.text.begin() + std::max(offset, 0) + int64_t(to));
}

// The kind is used directly as an index, so the order of KINDS must follow the values of the
// FINDING_ constants, and a new kind needs an entry here.
std::string finding_line(const Finding& finding) {
    static const char* const KINDS[] = {"error", "warning", "note"};
    return finding.path + ":" + std::to_string(finding.line) + ": " + KINDS[finding.kind] + ": " + finding.text;
}

// Works on the text alone, without looking at the disk: pages/../art/./x.htm becomes art/x.htm,
// and symbolic links are not followed.
std::string normalised_path(const std::string& path) {
    return fs::path(path).lexically_normal().string();
}

// A relative name is completed with the current directory at the time of the call, so this must
// run while that directory is still the one the name was written for.
std::string absolute_magazine_path(const std::string& name) {
    std::string resolved = resolve_magazine_path(name);
    if (!resolved.empty() && resolved[0] == '/') return normalised_path(resolved);
    return normalised_path(current_directory() + "/" + resolved);
}

// Empty when the name resolves to itself, letter for letter; otherwise the text for a "name-case"
// note.
std::string name_note(const std::string& name) {
    std::string resolved = resolve_magazine_path(name);
    if (resolved == name) return std::string();
    return "\"" + name + "\" only matches \"" + resolved +
           "\" when letter case or \"\\\" is ignored or the name is read as UTF-8: other readers may not find it";
}

namespace {

// Names the kinds an author is likely to have used by mistake; nullptr for others, where the
// finding gives just the general advice.
const char* picture_kind(const std::string& name) {
    if (ends_with_any_case(name, "gif")) return "GIF";
    if (ends_with_any_case(name, "bmp")) return "BMP";
    if (ends_with_any_case(name, "jpeg")) return "JPEG named .jpeg";
    return nullptr;
}

}  // namespace

// Empty when the picture is complete. A declared length above 0 allows a message with both byte
// counts; without one there is nothing to compare, and the message speaks of the missing JPEG end
// marker instead.
std::string truncation_problem(const std::string& name, const std::string& what) {
    PictureLength length = picture_length(name.c_str());
    if (!length.truncated) return std::string();
    std::string named = what + " \"" + name + "\" is truncated: ";
    if (length.declared > 0)
        return named + std::to_string(length.bytes) + " bytes where its header asks for " +
               std::to_string(length.declared) + "; the reader shows the missing pixels as 0 (black, transparent)";
    return named + "it ends inside its picture data, before the JPEG end marker; the reader shows the rest grey";
}

// Turns a loader result into the text of a finding, empty for PICTURE_OK. A code with no branch of
// its own ends in the last line as "damaged", so a new result code needs its own branch here to be
// told apart.
std::string picture_problem(const std::string& name, int result, const std::string& what) {
    if (result == PICTURE_OK) return std::string();
    std::string named = what + " \"" + name + "\"";
    // The extension is judged before the file is looked for: photo.gif is reported as a kind that
    // cannot be shown even when no such file exists, as supplying the file would not help.
    if (result == PICTURE_CANNOT_OPEN) {
        bool known = ends_with_any_case(name, "tga") || ends_with_any_case(name, "png") ||
                     ends_with_any_case(name, "jpg");
        if (!known) {
            const char* kind = picture_kind(name);
            return named + " is of a kind the reader cannot show" +
                   (kind ? std::string(" (") + kind + ")" : std::string()) +
                   ": use TGA, PNG or JPEG with the extension .tga, .png or .jpg";
        }
        if (!magazine_file_readable(name)) return named + " is missing";
        return named + " cannot be opened";
    }
    if (result == PICTURE_TGA_UNSUPPORTED)
        return named + " is a TGA of a kind the reader cannot show (compressed, or not 32-bit colour or 8-bit grey)";
    if (result == PICTURE_TOO_LARGE) return named + " is too large to load";
    if (result == PICTURE_OVER_BUDGET)
        return named + " is too large for the picture budget of its page and is left out: a page holds at most "
                       "64 Mi pixels of pictures at their shown size, and one picture with its scaled copies at "
                       "most 64 Mi pixels while it is decoded; make it smaller or move it to a page of its own";
    if (result == PICTURE_TOO_MUCH_WORK)
        return named + " needs too much decoding work and is left out: a page decodes at most 128 Mi pixels, "
                       "each scan of a progressive JPEG counted again; save it as a baseline JPEG, smaller, or "
                       "spread the pictures over more pages";
    if (result == PICTURE_JPEG_CMYK) return named + " is a CMYK JPEG, which the reader cannot show: save it as RGB";
    if (result == PICTURE_TOO_TALL)
        return named + " is too tall (or too wide) for its decoder: JPEG takes at most 65,500 pixels a side, "
                       "PNG 1,000,000; split it into several pictures";
    return named + " is damaged: the reader cannot decode it";
}

// Returns a predicate without a subject, such as "is missing", and the caller puts the module's
// name in front; empty means the module opened. It is opened just as a test and closed again at
// once.
std::string module_problem(const std::string& path) {
    if (!magazine_file_readable(path)) return "is missing";
    SoundReference* module = sound_reference_open(resolve_magazine_path(path).c_str());
    if (module == nullptr) return "is not a module libopenmpt can play";
    sound_reference_close(module);
    return std::string();
}

// An unreadable file gives an empty string here, since module_problem has already reported it;
// check_links asks this question just for modules that passed that test.
std::string module_web_problem(const std::string& path, const std::string& what) {
    FileBuffer bytes;
    if (!read_regular_file(resolve_magazine_path(path), bytes)) return std::string();
    if (!mo3_has_coded_samples(bytes.data(), size_t(bytes.size())))
        return std::string();
    return what + " is an MO3 file with MP3 or Vorbis samples: it plays on the desktop, but not in a web browser "
                  "(zinbrel-publish), whose libopenmpt has neither codec; save its samples uncompressed or as "
                  "MO3's own lossless kind";
}

// ---------------------------------------------------------------------------
// 2. What the parser saw, pictures, characters, how the page reads
// ---------------------------------------------------------------------------

namespace {

// One page's check: what it reads and what it finds.
struct PageCheck {
    // The check borrows the screen, the report and the result by reference, so all three must
    // outlive it. Because result is a reference, the const method add can still append to it.
    const Screen& screen;
    const PageReport& report;
    std::string path;  // absolute
    std::string base;  // absolute
    PageCheckResult& result;
    // Counts from the start of the text on each call, so the cost grows with the offset; the
    // grouped findings call it once for each group, not for each occurrence.
    int32_t line(int32_t offset) const { return line_of_offset(report.text.data(), report.text.size(), offset); }
    void add(int32_t offset, int kind, const char* code, const std::string& text) const {
        int32_t at = line(offset);
        result.findings.push_back(Finding{shown_path(base, path), at < 1 ? 1 : at, kind, code, text});
    }
};

// One finding for many occurrences of the same thing: the first place and a
// count.
struct Grouped {
    // Means something only while count is above 0; before that the 0 is just a starting value.
    int32_t offset = 0;
    int32_t count = 0;
};

// A single occurrence adds nothing to the message; three add " (3 times on this page)".
std::string times(int32_t count) {
    return count > 1 ? " (" + std::to_string(count) + " times on this page)" : std::string();
}

// Tags that do nothing here but belong in a normal page, so a finding would be noise. The leading
// "!" covers <!DOCTYPE> and comments. Names are compared exactly, in upper case.
bool harmless_tag(const std::string& name) {
    return name == "HTML" || name == "HEAD" || name == "META" || (!name.empty() && name[0] == '!');
}

// What a web author reaches for, and how this reader's tags give it.
struct TagEquivalent {
    // Rows with fewer than seven names are filled up with null pointers, which tag_advice has to
    // skip before it compares. The TABLE row uses all seven places, so another name there needs a
    // larger array.
    const char* names[7];
    const char* advice;
};

const TagEquivalent TAG_EQUIVALENTS[] = {
    {{"H1", "H2", "H3", "H4", "H5", "H6"}, "for a heading use <CENTER><B>...</B></CENTER> or <FONT COLOR=...>"},
    {{"UL", "OL", "LI", "DL", "DT", "DD"},
     "for a list put each item on a line of its own after a <BR>, with a dash in front"},
    {{"CODE", "KBD", "SAMP", "VAR"}, "for code use <TT>"},
    {{"TABLE", "TR", "TD", "TH", "THEAD", "TBODY", "CAPTION"},
     "for a table use <PRE> with the columns lined up in blanks"},
    {{"HR"}, "for a rule use a line of dashes or a picture"},
};

const char* tag_advice(const std::string& name) {
    for (const TagEquivalent& e : TAG_EQUIVALENTS)
        for (const char* known : e.names)
            if (known && name == known) return e.advice;
    return nullptr;
}

// A name ending in "/" comes from a tag like <BR/>: the slash is cut off and the plain tag is
// advised, with a word on the lost line break for BR. A name that is just "/" is too short for
// this and goes the ordinary way.
std::string unknown_tag_text(const std::string& name) {
    if (name.size() > 1 && name.back() == '/') {
        std::string plain = name.substr(0, name.size() - 1);
        return "<" + name + "> is not a tag here" + (plain == "BR" ? " and gives no line break" : "") + ": write <" +
               plain + ">";
    }
    const char* advice = tag_advice(name);
    return "unknown tag <" + name + "> has no effect" + (advice ? std::string(": ") + advice : std::string());
}

// Blanks out control characters, so a name taken from a broken tag cannot split the finding over
// two lines. The cast to uint8_t matters: with a signed char, letters above 127 would count as
// less than 32 and be blanked too.
std::string printable_name(const std::string& text) {
    std::string out;
    for (char ch : text) out += (uint8_t(ch) < 32) ? ' ' : ch;
    return out;
}

// Two breaks that merge where a web author expects a blank line: <BR><BR>,
// and a paragraph after a paragraph (</P><P>, <P><P>). </CENTER><P ALIGN=...>
// also merges, but there one break is what is meant.
bool meant_as_blank_line(const std::string& pair) {
    // The pair holds two tag names with a blank between them.
    if (pair == "BR BR") return true;
    size_t blank = pair.find(' ');
    if (blank == std::string::npos) return false;
    auto paragraph = [](const std::string& name) { return name == "P" || name == "DIV"; };
    std::string first = pair.substr(0, blank), second = pair.substr(blank + 1);
    // Only the first name may be a closing tag: "/P P" becomes P and P and is reported, while "P
    // /P" keeps its slash in the second name and is not. "/CENTER P" fails because CENTER is no
    // paragraph.
    if (!first.empty() && first[0] == '/') first.erase(0, 1);
    return paragraph(first) && paragraph(second);
}

// An element is counted by its opening tags; closing tags count only where
// there are no opening ones, so <H1>x</H1> is one element, not two tags.
struct GroupedTag {
    Grouped opening;
    Grouped closing;
    const Grouped& shown() const { return opening.count > 0 ? opening : closing; }
};

// The offset is stored on the first call only, so the group points at the first place in the order
// the occurrences are counted.
void count_at(Grouped& g, int32_t offset) {
    if (g.count++ == 0) g.offset = offset;
}

// Walks the parser's notes once. Broken tags and dropped text become findings at once; unknown
// tags, unknown entities and merged breaks are collected and reported after the loop, one finding
// for each group with its count.
void check_tags_and_entities(const PageCheck& p) {
    std::map<std::string, GroupedTag> tags;
    std::map<std::string, Grouped> entities, merged;
    // Lines that already have a dropped-text finding. The insert in the condition below succeeds
    // once for each line, so several stray pieces on one line give a single warning.
    std::set<int32_t> dropped_lines;
    for (const PageNote& note : p.report.notes) {
        if (note.kind == PAGE_NOTE_UNKNOWN_TAG && !harmless_tag(note.text) &&
            note.text.find_first_of("\r\n") == std::string::npos) {
            GroupedTag& g = tags[note.text];
            // A nonzero value marks a closing tag. Two <H1>x</H1> give an opening count of 2 and a
            // closing count of 2, and the finding says 2 times.
            count_at(note.value ? g.closing : g.opening, note.offset);
        } else if (note.kind == PAGE_NOTE_MERGED_BREAK && meant_as_blank_line(note.text)) {
            // All merged breaks share the empty key, so the page gets at most one such finding,
            // whatever mixture of <BR><BR> and </P><P> it holds.
            count_at(merged[""], note.offset);
        } else if (note.kind == PAGE_NOTE_UNKNOWN_ENTITY) {
            Grouped& g = entities[note.text];
            if (g.count++ == 0) g.offset = note.offset;
        } else if (note.kind == PAGE_NOTE_BROKEN_TAG && !harmless_tag(note.text)) {
            p.add(note.offset, FINDING_WARNING, "tag-broken",
                  "tag <" + printable_name(note.text) +
                      "...> is broken over two lines: a tag must stay on one line, or it does not work");
        } else if (note.kind == PAGE_NOTE_DROPPED_TEXT && dropped_lines.insert(p.line(note.offset)).second) {
            p.add(note.offset, FINDING_WARNING, "text-outside-body", "text outside <BODY> is not shown");
        }
    }
    // The maps are sorted by key, so these findings come out in order of name rather than of line.
    for (const auto& [name, g] : tags)
        p.add(g.shown().offset, FINDING_WARNING, "unknown-tag", unknown_tag_text(name) + times(g.shown().count));
    for (const auto& [name, g] : entities)
        p.add(g.offset, FINDING_WARNING, "unknown-entity",
              "unknown entity " + printable_name(name) + " shows as \";\": write the character itself" +
                  times(g.count));
    for (const auto& [unused, g] : merged)
        p.add(g.offset, FINDING_WARNING, "breaks-merged",
              "two line breaks with nothing between them (<BR><BR>, </P><P>) give one break and no blank line: put "
              "the second on a line of its own" +
                  times(g.count));
}

bool single_quoted(const std::string& value) { return !value.empty() && value[0] == '\''; }

// The value must not be empty: callers test it with single_quoted first, and substr(1) would throw
// on an empty string. From 'a.htm' the bare text is a.htm; if the closing quote is missing, all
// after the first one is kept.
std::string single_quote_text(const char* attribute, const std::string& value) {
    std::string bare = value.substr(1, value.size() > 1 && value.back() == '\'' ? value.size() - 2 : std::string::npos);
    return std::string(attribute) + "=" + value + ": values in single quotes are not read (the quotes become part of "
           "the name): write " + attribute + "=\"" + bare + "\" or " + attribute + "=" + bare;
}

// WIDTH and HEIGHT are numbers of pixels; a web author's share of the page
// is read as pixels too.
void check_picture_sizes(const PageCheck& p, int32_t offset) {
    // tag_value needs the offset of the tag itself, which is what a picture note carries. A
    // missing attribute gives an empty value and is passed over before its last character is
    // looked at.
    for (const char* name : {"WIDTH", "HEIGHT"}) {
        std::string value = tag_value(p.report, offset, name);
        if (value.empty() || value.back() != '%') continue;
        p.add(offset, FINDING_WARNING, "picture-percent",
              std::string(name) + "=" + value + " is read as " + std::to_string(parse_number(value)) +
                  " pixels, not as a share of the page: give the size in pixels");
    }
}

// Runs after the picture itself has loaded, and reads the header again because the page's note
// does not carry this property. Files without a PNG name are left alone.
void check_transparency(const PageCheck& p, const PageNote& note) {
    if (!ends_with_any_case(note.text, "png")) return;
    PictureHeader header;
    if (probe_picture(note.text.c_str(), header) != PICTURE_OK || !header.unused_transparency) return;
    p.add(note.offset, FINDING_WARNING, "picture-transparency",
          "picture \"" + note.text +
              "\" has transparency the reader does not use (a palette or grey PNG with alpha): it is drawn opaque; "
              "save it as an RGBA PNG");
}

// A picture that cannot be shown gets one error and no further remarks on its file; one that loads
// may get several: truncated, unused transparency and a name that matches loosely. The names are
// looked up from the current directory, which must therefore be the page's own.
void check_pictures(const PageCheck& p) {
    for (const PageNote& note : p.report.notes) {
        if (note.kind == PAGE_NOTE_PICTURE) {
            // Done before the load result is looked at, so a wrong WIDTH or HEIGHT is reported
            // even for a picture that is missing.
            check_picture_sizes(p, note.offset);
            // Must come before the general message: the quotes are part of the file name here, and
            // the author would otherwise read that the picture is missing when its quoting is at
            // fault.
            if (note.value != PICTURE_OK && single_quoted(note.text)) {
                p.add(note.offset, FINDING_ERROR, "single-quotes", "picture not shown: " + single_quote_text("SRC", note.text));
                continue;
            }
            std::string problem = picture_problem(note.text, note.value);
            if (!problem.empty()) {
                p.add(note.offset, FINDING_ERROR, "picture-unusable", problem);
                continue;
            }
            std::string truncated = truncation_problem(note.text);
            if (!truncated.empty()) p.add(note.offset, FINDING_WARNING, "picture-truncated", truncated);
            check_transparency(p, note);
            std::string name = name_note(note.text);
            if (!name.empty()) p.add(note.offset, FINDING_NOTE, "name-case", name);
        } else if (note.kind == PAGE_NOTE_WIDE_PICTURE) {
            const ScreenRect& w = p.screen.window_rect(WINDOW_TEXT);
            p.add(note.offset, FINDING_WARNING, "picture-wide",
                  "picture \"" + note.text + "\" is " + std::to_string(note.value) +
                      " pixels wide, wider than the text window (" + std::to_string(w.x2 - w.x1 - 2) +
                      "): it is shrunk to fit");
        }
    }
}

// Characters that the font of their style has no cell for are invisible.
void check_characters(const PageCheck& p) {
    const Screen& screen = p.screen;
    // One key for font and character: code 228 in the TT font is 256 + 228 = 484, and below 484 %
    // 256 gives back 228 while 484 >= 256 selects "TT". This needs codes below 256.
    std::map<int, Grouped> missing;  // font * 256 + code
    for (size_t i = 0; i < screen.page().chars.size(); ++i) {
        const CharCell& cell = screen.page().chars[i];
        // Picture cells carry no letter, and codes below 32 are control codes that are not meant
        // to be seen, so neither can be a missing character.
        if ((cell.style & STYLE_PICTURE) || cell.code < 32) continue;
        int font = (cell.style & STYLE_TT) ? 1 : 0;
        if (screen.font(font).cells[cell.code].width != 0) continue;
        Grouped& g = missing[font * 256 + cell.code];
        if (g.count++ == 0 && i < p.report.cell_offsets.size()) g.offset = p.report.cell_offsets[i];
    }
    for (const auto& [key, g] : missing) {
        int code = key % 256;
        char shown[64];
        std::snprintf(shown, sizeof shown, "character %d (0x%02X)", code, code);
        p.add(g.offset, FINDING_WARNING, "character-missing",
              std::string(shown) + " has no cell in the " + (key >= 256 ? "TT" : "default") +
                  " font: it is invisible" + times(g.count));
    }
    // Grouped by code point, so a page with forty typographic quotes of one kind gets one finding
    // with a count, at the first of them.
    std::map<uint32_t, Grouped> replaced;
    for (const PageReplacement& r : p.report.reading.replaced) {
        Grouped& g = replaced[r.code_point];
        if (g.count++ == 0) g.offset = r.offset;
    }
    for (const auto& [code_point, g] : replaced) {
        // The text already holds the replacement at this offset, so the byte there tells how the
        // character came out. The first place decides for the whole group.
        if (p.report.text[size_t(g.offset)] != '?') continue;  // an ASCII fallback shows fine
        char shown[32];
        std::snprintf(shown, sizeof shown, "U+%04X", unsigned(code_point));
        p.add(g.offset, FINDING_WARNING, "character-not-latin1",
              std::string("character ") + shown + " is not in ISO 8859-1, the fonts' character set: it shows as \"?\"" +
                  times(g.count));
    }
}

// How the page reads: notes for other readers, a warning for a page meant as
// markup that is shown as plain text.
void check_reading(const PageCheck& p) {
    const PageReport& r = p.report;
    if (r.reading.utf8)
        p.add(0, FINDING_NOTE, "page-utf8", "the page is UTF-8: it reads fine here, other readers show it as ISO 8859-1");
    if (r.reading.line_feeds)
        p.add(0, FINDING_NOTE, "page-line-feeds",
              "lines end in line feeds alone: they read fine here, other readers join the lines (save with CR LF)");
    // A byte-order mark needs its own test because it can be there with markup_start at 0; a
    // position above 0 means something else comes first.
    if (r.markup_start > 0 || (r.markup_start == 0 && r.reading.byte_order_mark))
        p.add(0, FINDING_NOTE, "page-before-html",
              "something stands before <HTML> (a byte-order mark, blanks or <!DOCTYPE>): it reads fine here, other "
              "readers show the page as plain text");
    // A negative markup_start means the page was taken as plain text. That is normal for a text
    // file, so the warning needs both a name ending in .htm or .html and a markup tag somewhere in
    // the text.
    if (r.markup_start < 0 && (ends_with_any_case(p.path, ".htm") || ends_with_any_case(p.path, ".html"))) {
        std::string text(r.text.begin(), r.text.end());
        to_upper(text);
        if (text.find("<HTML") != std::string::npos || text.find("<BODY") != std::string::npos)
            p.add(0, FINDING_WARNING, "page-plain-text",
                  "the page is shown as plain text: markup must begin with <HTML> (after an optional <!DOCTYPE>)");
    }
}

// ---------------------------------------------------------------------------
// 3. Links
// ---------------------------------------------------------------------------

// The page a link names, resolved from the linking page's directory as
// load_page would: false (with a finding) when it leads nowhere.
bool resolve_link(const PageCheck& p, int32_t offset, const std::string& address, std::string& target) {
    // Follows the link by really changing directory, so the current directory must be the linking
    // page's on entry. It is put back before the return, whether the link was found or not.
    std::string name = without_anchor(address);
    size_t slash = name.rfind('/');
    std::string here = current_directory();
    bool found = true;
    bool as_written = true;
    if (slash != std::string::npos) {
        std::string dir = name.substr(0, slash);
        // Has to be asked before change_directory, since the directory part is relative to where
        // the page stands; afterwards the same text would be looked up from inside the target
        // directory.
        as_written = resolve_magazine_path(dir) == dir;
        found = change_directory(dir);
        name.erase(0, slash + 1);
    }
    // An address that ends in "/" leaves an empty name here and counts as leading nowhere, even if
    // the directory exists.
    found = found && !name.empty() && magazine_file_readable(name);
    if (found) {
        // Taken while still in the target's directory, because a bare file name is completed with
        // the current one. On failure target is left as the caller set it.
        target = absolute_magazine_path(name);
        if (!as_written || resolve_magazine_path(name) != name)
            p.add(offset, FINDING_NOTE, "name-case",
                  "link \"" + address +
                      "\" only finds its page when letter case or \"\\\" is ignored or the name is read as UTF-8: "
                      "other readers may not find it");
    } else if (single_quoted(address)) {
        p.add(offset, FINDING_ERROR, "single-quotes", "link leads nowhere: " + single_quote_text("HREF", address));
    } else {
        p.add(offset, FINDING_ERROR, "link-missing", "link \"" + address + "\" leads nowhere: there is no such page");
    }
    // Without this the next link of the page, and its pictures' names, would be looked up from the
    // wrong directory.
    change_directory(here);
    return found;
}

// Handles three kinds of note: refused links are errors, music links have their module tested, and
// page links are resolved and recorded in result.links. Links with other target kinds are passed
// over.
void check_links(const PageCheck& p) {
    for (const PageNote& note : p.report.notes) {
        if (note.kind == PAGE_NOTE_LINK_REFUSED) {
            p.add(note.offset, FINDING_ERROR, "link-refused",
                  "more links than the target table holds (" + std::to_string(TARGET_MAX_ID - SCREEN_BUTTONS) +
                      " besides the skin's buttons): \"" + note.text + "\" cannot be followed");
            continue;
        }
        if (note.kind != PAGE_NOTE_LINK) continue;
        const std::string& address = note.text;
        if (note.value == TARGET_MUSIC) {
            // Music links are looked up in the skins directory under the base, not beside the
            // page, so an absolute path is built and the current directory plays no part.
            std::string problem = module_problem(p.base + "/skins/" + address);
            if (!problem.empty())
                p.add(note.offset, FINDING_ERROR, "music-link-unplayable", "music link \"" + address + "\": skins/" + address + " " + problem);
            std::string web = problem.empty() ? module_web_problem(p.base + "/skins/" + address, "skins/" + address) : "";
            if (!web.empty()) p.add(note.offset, FINDING_WARNING, "module-not-for-the-web", "music link \"" + address + "\": " + web);
            continue;
        }
        if (note.value != TARGET_PAGE) continue;
        // A "#" starts an anchor only after the last slash: dir/c.htm#top gives "#top", while
        // a#b/c.htm has no anchor because its "#" belongs to a directory name.
        size_t hash = address.rfind('#');
        size_t slash = address.rfind('/');
        std::string anchor;
        if (hash != std::string::npos && (slash == std::string::npos || hash > slash)) anchor = address.substr(hash);
        // An address that begins with "#" stays on this page, so the page's own path is the target
        // and no file is looked up. An empty address is not such a link: it goes to resolve_link
        // and is reported as leading nowhere.
        std::string target = p.path;
        if (address[0] != '#' && !resolve_link(p, note.offset, address, target)) continue;
        // Only links whose page was found get here. The anchor keeps its case as written, while
        // page_ids stores upper case, so a comparison of the two has to upper-case the anchor
        // first.
        p.result.links.push_back(CheckedLink{target, anchor, p.line(note.offset), address});
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// 4. check_loaded_page
// ---------------------------------------------------------------------------

namespace {

// Every id="..." of the page's tags.
std::vector<std::string> page_ids(const PageReport& report) {
    // Each "<" is tried as the start of a tag. ID="top" is stored as "#TOP", with the "#" in front
    // so that it has the form of a link's anchor. Repeated ids are kept, in page order.
    std::vector<std::string> ids;
    const std::vector<uint8_t>& text = report.text;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<') continue;
        std::string id = tag_value(report, int32_t(i), "ID");
        if (!id.empty()) ids.push_back("#" + upper_copy(id));
    }
    return ids;
}

}  // namespace

// The screen must still hold the page the report describes, since characters and offsets are
// matched by index, and the current directory must be that page's. The findings come back in the
// order of the checks below, not sorted by line.
PageCheckResult check_loaded_page(const Screen& screen, const PageReport& report, const std::string& path,
                                  const std::string& base) {
    PageCheckResult result;
    result.ids = page_ids(report);
    // From here on the checks write through p into result, so result must be declared first and
    // stay in place until the last check is done.
    PageCheck p{screen, report, path, base, result};
    check_reading(p);
    check_tags_and_entities(p);
    check_pictures(p);
    check_characters(p);
    check_links(p);
    return result;
}
