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

bool ends_with_any_case(const std::string& name, const char* suffix) {
    std::string s = suffix;
    return name.size() >= s.size() && upper_copy(name.substr(name.size() - s.size())) == upper_copy(s);
}

std::string finding_line(const Finding& finding) {
    static const char* const KINDS[] = {"error", "warning", "note"};
    return finding.path + ":" + std::to_string(finding.line) + ": " + KINDS[finding.kind] + ": " + finding.text;
}

std::string normalised_path(const std::string& path) {
    return fs::path(path).lexically_normal().string();
}

std::string absolute_magazine_path(const std::string& name) {
    std::string resolved = resolve_magazine_path(name);
    if (!resolved.empty() && resolved[0] == '/') return normalised_path(resolved);
    return normalised_path(current_directory() + "/" + resolved);
}

std::string name_note(const std::string& name) {
    std::string resolved = resolve_magazine_path(name);
    if (resolved == name) return std::string();
    return "\"" + name + "\" only matches \"" + resolved +
           "\" when letter case or \"\\\" is ignored or the name is read as UTF-8: other readers may not find it";
}

namespace {

const char* picture_kind(const std::string& name) {
    if (ends_with_any_case(name, "gif")) return "GIF";
    if (ends_with_any_case(name, "bmp")) return "BMP";
    if (ends_with_any_case(name, "jpeg")) return "JPEG named .jpeg";
    return nullptr;
}

}  // namespace

std::string picture_problem(const std::string& name, int result, const std::string& what) {
    if (result == PICTURE_OK) return std::string();
    std::string named = what + " \"" + name + "\"";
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

std::string module_problem(const std::string& path) {
    if (!magazine_file_readable(path)) return "is missing";
    SoundReference* module = sound_reference_open(resolve_magazine_path(path).c_str());
    if (module == nullptr) return "is not a module libopenmpt can play";
    sound_reference_close(module);
    return std::string();
}

// ---------------------------------------------------------------------------
// 2. What the parser saw, pictures, characters, how the page reads
// ---------------------------------------------------------------------------

namespace {

// One page's check: what it reads and what it finds.
struct PageCheck {
    const Screen& screen;
    const PageReport& report;
    std::string path;  // absolute
    std::string base;  // absolute
    PageCheckResult& result;
    int32_t line(int32_t offset) const { return line_of_offset(report.text.data(), report.text.size(), offset); }
    void add(int32_t offset, int kind, const std::string& text) const {
        int32_t at = line(offset);
        result.findings.push_back(Finding{shown_path(base, path), at < 1 ? 1 : at, kind, text});
    }
};

// One finding for many occurrences of the same thing: the first place and a
// count.
struct Grouped {
    int32_t offset = 0;
    int32_t count = 0;
};

std::string times(int32_t count) {
    return count > 1 ? " (" + std::to_string(count) + " times on this page)" : std::string();
}

bool harmless_tag(const std::string& name) {
    return name == "HTML" || name == "HEAD" || name == "META" || (!name.empty() && name[0] == '!');
}

std::string unknown_tag_text(const std::string& name) {
    if (name.size() > 1 && name.back() == '/') {
        std::string plain = name.substr(0, name.size() - 1);
        return "<" + name + "> is not a tag here" + (plain == "BR" ? " and gives no line break" : "") + ": write <" +
               plain + ">";
    }
    return "unknown tag <" + name + "> has no effect";
}

std::string printable_name(const std::string& text) {
    std::string out;
    for (char ch : text) out += (uint8_t(ch) < 32) ? ' ' : ch;
    return out;
}

void check_tags_and_entities(const PageCheck& p) {
    std::map<std::string, Grouped> tags, entities;
    std::set<int32_t> dropped_lines;
    for (const PageNote& note : p.report.notes) {
        if (note.kind == PAGE_NOTE_UNKNOWN_TAG && !harmless_tag(note.text) &&
            note.text.find_first_of("\r\n") == std::string::npos) {
            Grouped& g = tags[note.text];
            if (g.count++ == 0) g.offset = note.offset;
        } else if (note.kind == PAGE_NOTE_UNKNOWN_ENTITY) {
            Grouped& g = entities[note.text];
            if (g.count++ == 0) g.offset = note.offset;
        } else if (note.kind == PAGE_NOTE_BROKEN_TAG && !harmless_tag(note.text)) {
            p.add(note.offset, FINDING_WARNING,
                  "tag <" + printable_name(note.text) +
                      "...> is broken over two lines: a tag must stay on one line, or it does not work");
        } else if (note.kind == PAGE_NOTE_DROPPED_TEXT && dropped_lines.insert(p.line(note.offset)).second) {
            p.add(note.offset, FINDING_WARNING, "text outside <BODY> is not shown");
        }
    }
    for (const auto& [name, g] : tags) p.add(g.offset, FINDING_WARNING, unknown_tag_text(name) + times(g.count));
    for (const auto& [name, g] : entities)
        p.add(g.offset, FINDING_WARNING,
              "unknown entity " + printable_name(name) +
                  " shows as \";\": the reader knows &auml; &ouml; &uuml; &Auml; &Ouml; &Uuml; &szlig; &amp; &lt; "
                  "&gt; &quot; &nbsp; only; write the character itself" +
                  times(g.count));
}

void check_pictures(const PageCheck& p) {
    for (const PageNote& note : p.report.notes) {
        if (note.kind == PAGE_NOTE_PICTURE) {
            std::string problem = picture_problem(note.text, note.value);
            if (!problem.empty()) {
                p.add(note.offset, FINDING_ERROR, problem);
                continue;
            }
            std::string name = name_note(note.text);
            if (!name.empty()) p.add(note.offset, FINDING_NOTE, name);
        } else if (note.kind == PAGE_NOTE_WIDE_PICTURE) {
            const ScreenRect& w = p.screen.windows[WINDOW_TEXT];
            p.add(note.offset, FINDING_WARNING,
                  "picture \"" + note.text + "\" is " + std::to_string(note.value) +
                      " pixels wide, wider than the text window (" + std::to_string(w.x2 - w.x1 - 2) +
                      "): it is shrunk to fit");
        }
    }
}

// Characters that the font of their style has no cell for are invisible.
void check_characters(const PageCheck& p) {
    const Screen& screen = p.screen;
    std::map<int, Grouped> missing;  // font * 256 + code
    for (size_t i = 0; i < screen.page().chars.size(); ++i) {
        const CharCell& cell = screen.page().chars[i];
        if ((cell.style & STYLE_PICTURE) || cell.code < 32) continue;
        int font = (cell.style & STYLE_TT) ? 1 : 0;
        if (screen.fonts[font].cells[cell.code].width != 0) continue;
        Grouped& g = missing[font * 256 + cell.code];
        if (g.count++ == 0 && i < p.report.cell_offsets.size()) g.offset = p.report.cell_offsets[i];
    }
    for (const auto& [key, g] : missing) {
        int code = key % 256;
        char shown[64];
        std::snprintf(shown, sizeof shown, "character %d (0x%02X)", code, code);
        p.add(g.offset, FINDING_WARNING,
              std::string(shown) + " has no cell in the " + (key >= 256 ? "TT" : "default") +
                  " font: it is invisible" + times(g.count));
    }
    std::map<uint32_t, Grouped> replaced;
    for (const PageReplacement& r : p.report.reading.replaced) {
        Grouped& g = replaced[r.code_point];
        if (g.count++ == 0) g.offset = r.offset;
    }
    for (const auto& [code_point, g] : replaced) {
        if (p.report.text[size_t(g.offset)] != '?') continue;  // an ASCII fallback shows fine
        char shown[32];
        std::snprintf(shown, sizeof shown, "U+%04X", unsigned(code_point));
        p.add(g.offset, FINDING_WARNING,
              std::string("character ") + shown + " is not in ISO 8859-1, the fonts' character set: it shows as \"?\"" +
                  times(g.count));
    }
}

// How the page reads: notes for other readers, a warning for a page meant as
// markup that is shown as plain text.
void check_reading(const PageCheck& p) {
    const PageReport& r = p.report;
    if (r.reading.utf8)
        p.add(0, FINDING_NOTE, "the page is UTF-8: it reads fine here, other readers show it as ISO 8859-1");
    if (r.reading.line_feeds)
        p.add(0, FINDING_NOTE,
              "lines end in line feeds alone: they read fine here, other readers join the lines (save with CR LF)");
    if (r.markup_start > 0 || (r.markup_start == 0 && r.reading.byte_order_mark))
        p.add(0, FINDING_NOTE,
              "something stands before <HTML> (a byte-order mark, blanks or <!DOCTYPE>): it reads fine here, other "
              "readers show the page as plain text");
    if (r.markup_start < 0 && (ends_with_any_case(p.path, ".htm") || ends_with_any_case(p.path, ".html"))) {
        std::string text(r.text.begin(), r.text.end());
        to_upper(text);
        if (text.find("<HTML") != std::string::npos || text.find("<BODY") != std::string::npos)
            p.add(0, FINDING_WARNING,
                  "the page is shown as plain text: markup must begin with <HTML> (after an optional <!DOCTYPE>)");
    }
}

// ---------------------------------------------------------------------------
// 3. Links
// ---------------------------------------------------------------------------

// The page a link names, resolved from the linking page's directory as
// load_page would: false (with a finding) when it leads nowhere.
bool resolve_link(const PageCheck& p, int32_t offset, const std::string& address, std::string& target) {
    std::string name = address;
    size_t hash = name.rfind('#');
    size_t slash = name.rfind('/');
    if (hash != std::string::npos && (slash == std::string::npos || hash > slash)) name.erase(hash);
    std::string here = current_directory();
    bool found = true;
    bool as_written = true;
    if (slash != std::string::npos) {
        std::string dir = name.substr(0, slash);
        as_written = resolve_magazine_path(dir) == dir;
        found = change_directory(dir);
        name.erase(0, slash + 1);
    }
    found = found && !name.empty() && magazine_file_readable(name);
    if (found) {
        target = absolute_magazine_path(name);
        if (!as_written || resolve_magazine_path(name) != name)
            p.add(offset, FINDING_NOTE,
                  "link \"" + address +
                      "\" only finds its page when letter case or \"\\\" is ignored or the name is read as UTF-8: "
                      "other readers may not find it");
    } else {
        p.add(offset, FINDING_ERROR, "link \"" + address + "\" leads nowhere: there is no such page");
    }
    change_directory(here);
    return found;
}

void check_links(const PageCheck& p) {
    for (const PageNote& note : p.report.notes) {
        if (note.kind == PAGE_NOTE_LINK_REFUSED) {
            p.add(note.offset, FINDING_ERROR,
                  "more links than the target table holds (" + std::to_string(TARGET_MAX_ID - SCREEN_BUTTONS) +
                      " besides the skin's buttons): \"" + note.text + "\" cannot be followed");
            continue;
        }
        if (note.kind != PAGE_NOTE_LINK) continue;
        const std::string& address = note.text;
        if (note.value == TARGET_MUSIC) {
            std::string problem = module_problem(p.base + "/skins/" + address);
            if (!problem.empty())
                p.add(note.offset, FINDING_ERROR, "music link \"" + address + "\": skins/" + address + " " + problem);
            continue;
        }
        if (note.value != TARGET_PAGE) continue;
        size_t hash = address.rfind('#');
        size_t slash = address.rfind('/');
        std::string anchor;
        if (hash != std::string::npos && (slash == std::string::npos || hash > slash)) anchor = address.substr(hash);
        std::string target = p.path;
        if (address[0] != '#' && !resolve_link(p, note.offset, address, target)) continue;
        p.result.links.push_back(CheckedLink{target, anchor, p.line(note.offset), address});
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// 4. check_loaded_page
// ---------------------------------------------------------------------------

PageCheckResult check_loaded_page(const Screen& screen, const PageReport& report, const std::string& path,
                                  const std::string& base) {
    PageCheckResult result;
    PageCheck p{screen, report, path, base, result};
    check_reading(p);
    check_tags_and_entities(p);
    check_pictures(p);
    check_characters(p);
    check_links(p);
    return result;
}
