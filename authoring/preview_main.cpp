// zinbrel-render: renders what the reader shows into a PNG, for magazine
// authors and for tests. It runs the reader's own start-up without window,
// console, sound or intro.
//
// usage: zinbrel-render [--page ADDRESS] [--scroll PIXELS] [--pointer X,Y]
//                       [--ids FILE.png] [--lines] [--targets] BASE_DIR [OUT.png]
//        zinbrel-render --all OUT_DIR BASE_DIR
// (OUT.png may be left out with --lines or --targets: their text alone,
// for which the pages are loaded and laid out but nothing of them is drawn)
// (--help describes each option and the formats of --lines, --targets and
// --ids). The pointer is drawn only with --pointer, so a preview shows the
// page alone.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/exit_codes.h"
#include "authoring/render_all.h"
#include "base/text.h"
#include "image/image.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "shell/application.h"
#include "shell/command_line.h"

namespace {

struct PreviewOptions {
    std::string page;
    bool has_page = false;
    float scroll = 0.0f;
    bool has_scroll = false;
    int32_t pointer_x = 0;
    int32_t pointer_y = 0;
    bool has_pointer = false;
    std::string ids_file;
    bool print_lines = false;
    bool print_targets = false;
    std::string base_dir;
    std::string out_file;
    bool has_out_file = false;  // false: printed text alone
    std::string all_dir;  // --all: the folder of every page's picture
};

enum PreviewOption {
    OPTION_PAGE = 0,
    OPTION_SCROLL = 1,
    OPTION_POINTER = 2,
    OPTION_IDS = 3,
    OPTION_LINES = 4,
    OPTION_TARGETS = 5,
    OPTION_ALL = 6,
};

const CommandSyntax PREVIEW_COMMAND = {
    "zinbrel-render",
    {
        {"--page", "ADDRESS",
         "show this page after index.htm; a page that cannot be\n"
         "loaded is an error (exit status 4, no picture written)"},
        {"--scroll", "PIXELS", "scroll the page to this position"},
        {"--pointer", "X,Y",
         "draw the skin's pointer at X,Y, with what the reader shows\n"
         "for the link or button under it; without it no pointer"},
        {"--ids", "FILE.png",
         "also write the target ids: an 8-bit grey PNG of the frame\n"
         "whose every pixel is the id of the link or button drawn\n"
         "there (1 to 254, the numbers --targets prints), 0 for\n"
         "none and 255 for the scroll thumb"},
        {"--lines", nullptr,
         "print the laid-out lines of the page, one per line:\n"
         "  FIRST END TOP INDENT EXTRA ANCHOR\n"
         "the line holds cells FIRST to END - 1 (one cell per\n"
         "character or picture), TOP is its top in page pixels,\n"
         "INDENT its offset from the text window's left edge,\n"
         "EXTRA the pixels added to every blank of a justified\n"
         "line (two decimals), ANCHOR its anchor in upper case or\n"
         "\"-\""},
        {"--targets", nullptr,
         "print the target table, one entry per line:\n"
         "  ID KIND ADDRESS TEXT\n"
         "ID as in the ids picture, KIND 0 free, 1 page link,\n"
         "2 external address, 3 skin button, 4 music link;\n"
         "ADDRESS the link address or button keyword, TEXT the\n"
         "ALT or TITLE text or the button's help (may be empty)"},
        {"--all", "OUT_DIR",
         "instead of OUT.png: every page reachable from index.htm\n"
         "and help.htm into OUT_DIR/PAGE.png (a page in a folder\n"
         "keeps its path), the text window's width and the whole\n"
         "page long (at most 32768 rows), and OUT_DIR/index.html\n"
         "showing them all: zinbrel-render --all OUT_DIR BASE_DIR"},
    },
    "BASE_DIR [OUT.png]",
    1,
    2,
    "Renders what the reader shows for the magazine in BASE_DIR into OUT.png:\n"
    "index.htm of the data directory, or ADDRESS (a link address relative to the\n"
    "data directory, with an optional #anchor), scrolled PIXELS down. With\n"
    "--lines or --targets OUT.png may be left out: their text alone, no picture.",
};

bool parse_pointer(const std::string& text, PreviewOptions& options) {
    char* end = nullptr;
    long x = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != ',') return false;
    const char* rest = end + 1;
    long y = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0') return false;
    options.pointer_x = int32_t(x);
    options.pointer_y = int32_t(y);
    options.has_pointer = true;
    return true;
}

bool parse_scroll(const std::string& text, PreviewOptions& options) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') return false;
    options.scroll = float(value);
    options.has_scroll = true;
    return true;
}

// BASE_DIR alone for --all; BASE_DIR and OUT.png otherwise, where printed
// text alone may leave OUT.png out.
bool operand_count_fits(const CommandLine& line, const PreviewOptions& options) {
    if (line.given[OPTION_ALL]) return line.operands.size() == 1;
    return line.operands.size() == 2 || (options.print_lines || options.print_targets);
}

// The options of a command line the helper took; a value that is no number
// or no X,Y pair gives a complaint instead.
bool take_options(const CommandLine& line, PreviewOptions& options, std::string& complaint) {
    options.has_page = line.given[OPTION_PAGE];
    options.page = line.values[OPTION_PAGE];
    options.ids_file = line.values[OPTION_IDS];
    options.print_lines = line.given[OPTION_LINES];
    options.print_targets = line.given[OPTION_TARGETS];
    bool all = line.given[OPTION_ALL];
    if (!operand_count_fits(line, options)) {
        complaint = all ? "--all takes BASE_DIR alone" : "too few arguments";
        return false;
    }
    options.base_dir = line.operands[0];
    if (all) options.all_dir = line.values[OPTION_ALL];
    options.has_out_file = !all && line.operands.size() == 2;
    if (options.has_out_file) options.out_file = line.operands[1];
    if (line.given[OPTION_SCROLL] && !parse_scroll(line.values[OPTION_SCROLL], options)) {
        complaint = "--scroll needs a number of pixels, not " + line.values[OPTION_SCROLL];
        return false;
    }
    if (line.given[OPTION_POINTER] && !parse_pointer(line.values[OPTION_POINTER], options)) {
        complaint = "--pointer needs X,Y, not " + line.values[OPTION_POINTER];
        return false;
    }
    return true;
}

// Output names are taken relative to the directory the tool was started in,
// since the start-up moves the working directory.
std::string absolute_from(const std::string& start, const std::string& name) {
    if (name.empty() || name[0] == '/') return name;
    return start + "/" + name;
}

// Text for stdout gathered in a small buffer that is written whenever it
// fills: a page of a million characters has tens of thousands of lines, and
// one buffer reused is touched once, where a string of the whole text would
// touch fresh memory all along.
struct TextOut {
    char buffer[16384];
    size_t used = 0;
};

void flush_text(TextOut& out) {
    std::fwrite(out.buffer, 1, out.used, stdout);
    out.used = 0;
}

// Room for `count` characters at the end of the buffer (count <= its size).
char* text_room(TextOut& out, size_t count) {
    if (sizeof out.buffer - out.used < count) flush_text(out);
    return out.buffer + out.used;
}

void put_text(TextOut& out, std::string_view text) {
    if (text.size() > sizeof out.buffer) {
        flush_text(out);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return;
    }
    std::memcpy(text_room(out, text.size()), text.data(), text.size());
    out.used += text.size();
}

// The four numbers, the share and their blanks of one line.
constexpr size_t LINE_NUMBERS_MAX_CHARS = 4 * 12 + FIXED_2_MAX_CHARS + 1;

// One line per LineRecord: "first end top indent space_extra anchor", the
// anchor "-" when there is none.
void print_lines(const Screen& screen) {
    TextOut out;
    for (const LineRecord& line : screen.page().lines) {
        char* start = text_room(out, LINE_NUMBERS_MAX_CHARS);
        char* end = start;
        for (int32_t v : {line.first, line.end, line.top, line.indent}) {
            end = std::to_chars(end, end + 11, v).ptr;
            *end++ = ' ';
        }
        end = put_fixed_2(end, line.space_extra);
        *end++ = ' ';
        out.used += size_t(end - start);
        std::string_view anchor = screen.page().anchor_name(line.anchor);
        put_text(out, anchor.empty() ? std::string_view("-") : anchor);
        put_text(out, "\n");
    }
    flush_text(out);
}

void print_targets(const Screen& screen) {
    for (size_t i = 0; i < screen.targets().size(); ++i) {
        const Target& t = screen.targets()[i];
        std::printf("%zu %d %s %s\n", i + 1, t.kind, t.address.c_str(), t.text.c_str());
    }
}

// The start-up drew the pointer over the first page; it is taken off first
// and drawn again only where --pointer puts it. Returns false when the page
// of --page does not load.
bool apply_actions(Application& app, const PreviewOptions& options) {
    app.frame = surface_lock(app.surface);
    restore_pointer_background(app);
    bool page_loaded = true;
    if (options.has_page) {
        page_loaded = load_page(*app.screen, options.page, app.frame) == PAGE_OK;
        app.screen->draw_page(app.frame);
    }
    if (options.has_scroll) {
        app.screen->scroll_to_position(options.scroll);
        app.screen->draw_page(app.frame);
    }
    if (options.has_pointer) {
        set_pointer_position(app.pointers, options.pointer_x, options.pointer_y);
        draw_preview_pass(app);
    }
    surface_unlock(app.surface);
    return page_loaded;
}

// The pictures the command line names: OUT.png, when given, and the ids.
int write_outputs(const Application& app, const PreviewOptions& options, const std::string& program,
                  const std::string& start) {
    const Pixel* pixels = app.surface.pixels.data();
    if (options.has_out_file &&
        write_png_rgb(absolute_from(start, options.out_file).c_str(), pixels, ScreenWidth, ScreenHeight) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", program.c_str(), options.out_file.c_str());
        return EXIT_TOOL_FAILED;
    }
    if (!options.ids_file.empty() &&
        write_png_top_byte(absolute_from(start, options.ids_file).c_str(), pixels, ScreenWidth, ScreenHeight) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", program.c_str(), options.ids_file.c_str());
        return EXIT_TOOL_FAILED;
    }
    return EXIT_OK;
}

// The output folder is made when missing; a file in its way is an error.
int render_all(Application& app, const std::string& out_dir, const std::string& program) {
    std::error_code error;
    std::filesystem::create_directories(out_dir, error);
    if (error) {
        std::fprintf(stderr, "%s: cannot make %s: %s\n", program.c_str(), out_dir.c_str(), error.message().c_str());
        return EXIT_TOOL_FAILED;
    }
    app.frame = surface_lock(app.surface);
    restore_pointer_background(app);
    int status = render_all_pages(app, out_dir, program);
    surface_unlock(app.surface);
    return status;
}

// The page of --page for the printed text alone: loaded and laid out, not
// drawn (scrolling and the pointer change nothing printed). False when it
// does not load.
bool load_asked_page(Application& app, const PreviewOptions& options) {
    return !options.has_page || load_page(*app.screen, options.page, nullptr) == PAGE_OK;
}

// Whether anything is drawn: a picture is written, or printed text alone.
bool draws_pictures(const PreviewOptions& options) {
    return options.has_out_file || !options.ids_file.empty() || !options.all_dir.empty();
}

}  // namespace

int main(int argc, char** argv) {
    install_out_of_memory_exit();
    CommandLine line;
    int exit_code = EXIT_OK;
    if (!read_command_line(PREVIEW_COMMAND, argc, argv, line, exit_code)) return exit_code;
    PreviewOptions options;
    std::string complaint;
    if (!take_options(line, options, complaint)) return command_line_wrong(PREVIEW_COMMAND, line, complaint);
    set_message_boxes_headless(true);
    std::string start = current_directory();
    if (int error = enter_directory(options.base_dir)) {
        std::fprintf(stderr, "%s: cannot enter %s: %s\n", line.program.c_str(), options.base_dir.c_str(),
                     std::strerror(error));
        return EXIT_TOOL_FAILED;
    }
    Application app;
    bool draws = draws_pictures(options);
    app.pressed_look_wanted = draws && (options.has_pointer || !options.ids_file.empty() || !options.all_dir.empty());
    end_on_failure(prepare_reader(app));
    surface_create(app.surface, ScreenWidth, ScreenHeight);
    assemble_screen(app);
    end_on_failure(draws ? open_first_page(app) : load_first_page(app));
    if (!(draws ? apply_actions(app, options) : load_asked_page(app, options))) {
        // Like a first page that does not load: exit status 4.
        std::fprintf(stderr, "%s: cannot load page %s\n", line.program.c_str(), options.page.c_str());
        return EXIT_FATAL_INDEX;
    }
    if (!options.all_dir.empty()) return render_all(app, absolute_from(start, options.all_dir), line.program);
    if (options.print_lines) print_lines(*app.screen);
    if (options.print_targets) print_targets(*app.screen);
    return write_outputs(app, options, line.program, start);
}
