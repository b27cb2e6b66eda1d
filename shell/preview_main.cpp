// zinbrel-render: renders what the reader shows into a PNG, for magazine
// authors and for tests. It runs the reader's own start-up without window,
// console, sound or intro.
//
// Usage: zinbrel-render [--page ADDRESS] [--scroll PIXELS] [--pointer X,Y]
//                       [--ids FILE.png] [--lines] [--targets] BASE_DIR OUT.png
// The output formats are those USAGE describes. The pointer is drawn only
// with --pointer, so a preview shows the page alone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/image.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "shell/application.h"

namespace {

// What the command line asked for, filled by parse_options and only read afterwards. The has_
// flags are kept apart from their values because 0 is a valid scroll position and 0,0 a valid
// pointer place, so the values alone cannot tell whether the option was given.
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
    bool show_help = false;
};

const char* const USAGE =
    "usage: zinbrel-render [--page ADDRESS] [--scroll PIXELS] [--pointer X,Y]\n"
    "                      [--ids FILE.png] [--lines] [--targets] BASE_DIR OUT.png\n"
    "\n"
    "Renders what the reader shows for the magazine in BASE_DIR into OUT.png:\n"
    "index.htm of the data directory, or ADDRESS (a link address relative to the\n"
    "data directory, with an optional #anchor), scrolled PIXELS down.\n"
    "\n"
    "  --page ADDRESS   show this page after index.htm; a page that cannot be\n"
    "                   loaded is an error (exit status 4, no picture written)\n"
    "  --scroll PIXELS  scroll the page to this position\n"
    "  --pointer X,Y    draw the skin's pointer at X,Y, with what the reader shows\n"
    "                   for the link or button under it; without it no pointer\n"
    "  --ids FILE.png   also write the target ids: an 8-bit grey PNG of the frame\n"
    "                   whose every pixel is the id of the link or button drawn\n"
    "                   there (1 to 254, the numbers --targets prints), 0 for\n"
    "                   none and 255 for the scroll thumb\n"
    "  --lines          print the laid-out lines of the page, one per line:\n"
    "                     FIRST END TOP INDENT EXTRA ANCHOR\n"
    "                   the line holds cells FIRST to END - 1 (one cell per\n"
    "                   character or picture), TOP is its top in page pixels,\n"
    "                   INDENT its offset from the text window's left edge,\n"
    "                   EXTRA the pixels added to every blank of a justified\n"
    "                   line (two decimals), ANCHOR its anchor in upper case or\n"
    "                   \"-\"\n"
    "  --targets        print the target table, one entry per line:\n"
    "                     ID KIND ADDRESS TEXT\n"
    "                   ID as in the ids picture, KIND 0 free, 1 page link,\n"
    "                   2 external address, 3 skin button, 4 music link;\n"
    "                   ADDRESS the link address or button keyword, TEXT the\n"
    "                   ALT or TITLE text or the button's help (may be empty)\n"
    "  --help           show this text\n";

void print_usage(FILE* out) { std::fputs(USAGE, out); }

// Takes two whole decimal numbers around one comma: for "12,34" the first strtol stops at the
// comma and the second must reach the end of the text. "12", "12," and "12,34x" are refused. The
// options are written only after both numbers have parsed, so a refused text leaves them
// untouched.
bool parse_pointer(const char* text, PreviewOptions& options) {
    char* end = nullptr;
    long x = std::strtol(text, &end, 10);
    if (end == text || *end != ',') return false;
    const char* rest = end + 1;
    long y = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0') return false;
    options.pointer_x = int32_t(x);
    options.pointer_y = int32_t(y);
    options.has_pointer = true;
    return true;
}

bool parse_scroll(const char* text, PreviewOptions& options) {
    char* end = nullptr;
    double value = std::strtod(text, &end);
    // No digits at all leave end at the start, and trailing characters leave it before the
    // terminator: "" and "40px" are both refused.
    if (end == text || *end != '\0') return false;
    options.scroll = float(value);
    options.has_scroll = true;
    return true;
}

// Returns false (after printing the usage) for anything it does not take.
bool parse_options(int argc, char** argv, PreviewOptions& options) {
    std::string positional[2];
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last, without its value, matches none of the value branches and is
        // refused further down as an unknown "-" argument.
        bool has_value = i + 1 < argc;
        if (arg == "--page" && has_value) {
            // The next argument is taken as the value whatever it looks like, so "--pointer -5,10"
            // works and "--page --lines" asks for a page named "--lines".
            options.page = argv[++i];
            options.has_page = true;
        } else if (arg == "--scroll" && has_value) {
            if (!parse_scroll(argv[++i], options)) return false;
        } else if (arg == "--pointer" && has_value) {
            if (!parse_pointer(argv[++i], options)) return false;
        } else if (arg == "--ids" && has_value) {
            options.ids_file = argv[++i];
        } else if (arg == "--lines") {
            options.print_lines = true;
        } else if (arg == "--targets") {
            options.print_targets = true;
        } else if (arg == "--help") {
            options.show_help = true;
            // Leaves before the count of directories is checked, so --help needs neither BASE_DIR
            // nor OUT.png, and later arguments are not read.
            return true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return false;
        } else if (count < 2) {
            positional[count++] = arg;
        } else {
            return false;
        }
    }
    if (count != 2) return false;
    options.base_dir = positional[0];
    options.out_file = positional[1];
    return true;
}

// Output names are taken relative to the directory the tool was started in,
// since the start-up moves the working directory.
std::string absolute_from(const std::string& start, const std::string& name) {
    // Absolute names stay as they are; with start "/home/a", "out.png" becomes "/home/a/out.png".
    if (name.empty() || name[0] == '/') return name;
    return start + "/" + name;
}

// An empty anchor is printed as "-", so that each line keeps its six columns.
void print_lines(const Screen& screen) {
    for (const LineRecord& line : screen.lines)
        std::printf("%d %d %d %d %.2f %s\n", line.first, line.end, line.top, line.indent,
                    double(line.space_extra), line.anchor.empty() ? "-" : line.anchor.c_str());
}

void print_targets(const Screen& screen) {
    for (size_t i = 0; i < screen.targets.size(); ++i) {
        const Target& t = screen.targets[i];
        // Ids are the table index plus one, because 0 in the ids picture means no target: the
        // first entry prints as 1.
        std::printf("%zu %d %s %s\n", i + 1, t.kind, t.address.c_str(), t.text.c_str());
    }
}

// The start-up drew the pointer over the first page; it is taken off first
// and drawn again only where --pointer puts it. Returns false when the page
// of --page does not load.
bool apply_actions(Application& app, const PreviewOptions& options) {
    app.frame = surface_lock(app.surface);
    // Must come before any page is drawn: the saved pixels belong to the first page and would
    // otherwise be put back over the new picture.
    restore_pointer_background(app);
    bool page_loaded = true;
    if (options.has_page) {
        // A failed load does not return here, so the surface is still unlocked below; main then
        // ends before anything is printed or written.
        page_loaded = load_page(*app.screen, options.page, app.frame) == PAGE_OK;
        app.screen->draw_page(app.frame);
    }
    if (options.has_scroll) {
        // Follows the page load, so that the position applies to the page of --page and not to
        // index.htm.
        app.screen->scroll_to_position(options.scroll);
        app.screen->draw_page(app.frame);
    }
    if (options.has_pointer) {
        // The pointer comes last, so that the pass finds the links where the final page and scroll
        // position have put them.
        app.pointers.x = options.pointer_x;
        app.pointers.y = options.pointer_y;
        draw_pass(app);
    }
    surface_unlock(app.surface);
    return page_loaded;
}

// Both pictures come from the same pixels: the colours go to OUT.png, the top byte, which carries
// the target ids, to the ids file. OUT.png is written first and stays when the ids file then
// fails.
int write_outputs(const Application& app, const PreviewOptions& options, const std::string& start) {
    const Pixel* pixels = app.surface.pixels.data();
    if (write_png_rgb(absolute_from(start, options.out_file).c_str(), pixels, ScreenWidth, ScreenHeight) != 0) {
        std::fprintf(stderr, "zinbrel-render: cannot write %s\n", options.out_file.c_str());
        return EXIT_TOOL_FAILED;
    }
    if (!options.ids_file.empty() &&
        write_png_top_byte(absolute_from(start, options.ids_file).c_str(), pixels, ScreenWidth, ScreenHeight) != 0) {
        std::fprintf(stderr, "zinbrel-render: cannot write %s\n", options.ids_file.c_str());
        return EXIT_TOOL_FAILED;
    }
    return EXIT_OK;
}

}  // namespace

int main(int argc, char** argv) {
    PreviewOptions options;
    if (!parse_options(argc, argv, options)) {
        print_usage(stderr);
        return EXIT_USAGE;
    }
    if (options.show_help) {
        print_usage(stdout);
        return EXIT_OK;
    }
    // Set before the start-up, which can show a message box, for instance when the settings cannot
    // be read.
    set_message_boxes_headless(true);
    // Read before the directory changes; write_outputs resolves relative output names against it.
    std::string start = current_directory();
    // prepare_reader takes the current directory as the magazine's base, so entering it is how
    // BASE_DIR reaches the start-up.
    if (!change_directory(options.base_dir)) {
        std::fprintf(stderr, "zinbrel-render: cannot enter %s\n", options.base_dir.c_str());
        return EXIT_TOOL_FAILED;
    }
    Application app;
    prepare_reader(app);
    // ScreenWidth and ScreenHeight are fixed by prepare_reader from the settings and the
    // background, so the surface is created after it, and before assemble_screen, which locks it.
    surface_create(app.surface, ScreenWidth, ScreenHeight);
    assemble_screen(app);
    // Also moves into the data directory, from which the address of --page is then resolved.
    open_first_page(app);
    if (!apply_actions(app, options)) {
        // Like a first page that does not load: exit status 4.
        std::fprintf(stderr, "zinbrel-render: cannot load page %s\n", options.page.c_str());
        return EXIT_FATAL_INDEX;
    }
    // The listings describe the state after all actions, and are printed even when a picture
    // cannot be written afterwards.
    if (options.print_lines) print_lines(*app.screen);
    if (options.print_targets) print_targets(*app.screen);
    // Runs while app is alive, since its destructor destroys the surface that holds the pixels.
    return write_outputs(app, options, start);
}
