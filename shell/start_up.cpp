// Start-up phases shared by the reader and the preview tool, the
// Application's construction and its destruction.
//
// Contents
//   1. Construction, destruction and fatal errors
//   2. prepare_reader: settings, skin, Screen and fonts, backgrounds, screen size
//   3. assemble_screen: background, windows and buttons into the frame
//   4. find_first_page, load_first_page and open_first_page: "index.htm" and
//      the first pointer
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/file_buffer.h"
#include "document/document.h"
#include "image/image.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "shell/application.h"

// ---------------------------------------------------------------------------
// 1. Construction, destruction and fatal errors
// ---------------------------------------------------------------------------

Application::Application() {
    console_create(console);
    timer_create(sound.play_timer);
    timer_create(main_timer);
    std::srand(unsigned(std::time(nullptr)));
}

Application::~Application() { shut_down(*this); }

void shut_down(Application& app) {
    surface_destroy(app.surface);
    app.frame = nullptr;
    app.screen.reset();
    app.status_target = Target{};
    timer_destroy(app.main_timer);
    timer_destroy(app.sound.play_timer);
    console_destroy(app.console);
}

void fatal_error(const char* message, int exit_code) {
    show_message_box("Error", message, exit_code);
    std::exit(exit_code);
}

void end_on_failure(const StartUpResult& result) {
    if (result.exit_code == 0) return;
    if (!result.message.empty()) fatal_error(result.message.c_str(), result.exit_code);
    std::exit(result.exit_code);
}

// ---------------------------------------------------------------------------
// 2. prepare_reader
// ---------------------------------------------------------------------------

namespace {

// The narrowest frame that has a row: 2 x 1 (a width of 1 gives 1 x 0, a
// frame without pixels, on which every pointer position lies outside).
constexpr int32_t SMALLEST_FRAME_WIDTH = 2;

StartUpResult file_failure(const char* what, const std::string& file, int exit_code) {
    return {exit_code, std::string("Cannot load ") + what + " \"" + file + "\""};
}

// A skin that cannot be opened ends the start-up with the exit code it always
// had (its defaults name no background, which cannot load), now with a
// message that names the file, as does a pointer picture that does not load.
StartUpResult load_skin(Application& app) {
    int result = read_skin(app.skin, app.pointers, app.settings.skin_file, app.settings.play_all_modules,
                           app.base_dir);
    if (result == SKIN_CANNOT_OPEN) return file_failure("skin file", app.settings.skin_file, EXIT_FATAL_DIRECTORY);
    if (result == SKIN_POINTER_FAILED)
        return file_failure("pointer picture", app.skin.failed_pointer_file, EXIT_FATAL_POINTER);
    return {};
}

// The pixels a picture file declares, or -1 when its header does not read.
int64_t declared_pixels(const std::string& file) {
    PictureHeader header;
    if (probe_picture(file.c_str(), header) != PICTURE_OK) return -1;
    return int64_t(header.width) * int64_t(header.height);
}

// A font that cannot be loaded or used ends the start-up, naming the file,
// as does one that would take the fonts and pointers past
// SKIN_SMALL_PICTURES_MAX (its picture and its ink), judged from its header.
StartUpResult load_fonts(Application& app) {
    app.screen = std::make_unique<Screen>();
    int64_t held = pointer_pixels(app.pointers);
    const std::string* files[2] = {&app.skin.font_file, &app.skin.tt_font_file};
    for (int i = 0; i < 2; ++i) {
        int64_t declared = declared_pixels(*files[i]);
        held += 2 * (declared > 0 ? declared : 0);
        if (held > SKIN_SMALL_PICTURES_MAX || app.screen->load_font(i, files[i]->c_str()) != FONT_OK)
            return file_failure("font file", *files[i], EXIT_FATAL_FONT);
    }
    return {};
}

// The skin's pictures together, judged from the backgrounds' headers before
// they load: both backgrounds at their own size and, when the frame is of
// another width, at the frame's size too, with the fonts and pointers,
// within twice the frame and SKIN_SMALL_PICTURES_MAX. The frame is the
// width zinbrel.ini asks for, or the first background's own.
bool backgrounds_fit(const Application& app) {
    PictureHeader first;
    if (probe_picture(app.skin.background_file.c_str(), first) != PICTURE_OK) return true;  // fails as it loads
    int64_t second = declared_pixels(app.skin.activated_file);
    int64_t width = chosen_screen_width(app.settings, first.width);
    int64_t frame = width * (width * 3 / 4);
    int64_t held = int64_t(first.width) * first.height + (second > 0 ? second : 0);
    if (width != first.width) held += 2 * frame;
    for (int f = 0; f < SCREEN_FONTS; ++f)
        held += 2 * int64_t(app.screen->font(f).picture.width) * app.screen->font(f).picture.height;
    held += pointer_pixels(app.pointers);
    return held <= 2 * frame + SKIN_SMALL_PICTURES_MAX;
}

// Two rectangles given by corners in either order share a pixel; a part
// outside the frame counts too, so that the answer errs only towards
// "they meet".
bool rects_meet(const SkinRect& a, const SkinRect& b) {
    return std::min(a.x1, a.x2) <= std::max(b.x1, b.x2) && std::min(b.x1, b.x2) <= std::max(a.x1, a.x2) &&
           std::min(a.y1, a.y2) <= std::max(b.y1, b.y2) && std::min(b.y1, b.y2) <= std::max(a.y1, a.y2);
}

// Whether a button's rectangle meets a window's in the frame of `width`
// (the skin's rectangles scaled as fix_screen_size scales them).
bool buttons_meet_windows(const Application& app, int32_t width, int32_t background_width) {
    Skin scaled = app.skin;
    if (width != background_width) scale_skin_rects(scaled, skin_scale_factor(width, background_width));
    const SkinRect* windows[] = {&scaled.text_window, &scaled.scroll_window, &scaled.title_window, &scaled.url_window,
                                 &scaled.time_window};
    for (const SkinRect& button : scaled.buttons)
        for (const SkinRect* window : windows)
            if (rects_meet(button, *window)) return true;
    return false;
}

// The ACTIVATED background is decoded unless nothing shown needs it; it is
// then only judged by its header.
bool pressed_look_needed(const Application& app) {
    if (app.pressed_look_wanted) return true;
    int32_t background_width = app.screen->background(0).width;
    return buttons_meet_windows(app, chosen_screen_width(app.settings, background_width), background_width);
}

StartUpResult load_backgrounds(Application& app) {
    if (!backgrounds_fit(app) || app.screen->load_background(0, app.skin.background_file.c_str()) != 0)
        return {EXIT_FATAL_DIRECTORY, "Cannot load background image!"};
    bool loads = pressed_look_needed(app) ? app.screen->load_background(1, app.skin.activated_file.c_str()) == 0
                                          : declared_pixels(app.skin.activated_file) >= 0;
    if (!loads) return {EXIT_FATAL_DIRECTORY, "Cannot load background image (with activated buttons)"};
    return {};
}

// Fixes ScreenWidth and ScreenHeight; when the configured width differs from
// the skin's, the backgrounds are resampled and the skin's rectangles scaled
// by the single-precision factor (800 to 1024: 1.28f, so 100 becomes 127).
// A background too narrow to give a frame, used at its own size, is reported
// as a background that cannot be used.
StartUpResult fix_screen_size(Application& app) {
    int32_t background_width = app.screen->background(0).width;
    int32_t width = chosen_screen_width(app.settings, background_width);
    if (width < SMALLEST_FRAME_WIDTH) return {EXIT_FATAL_DIRECTORY, "Cannot load background image!"};
    app.console_width = width;
    app.console_height = width * 3 / 4;
    app.screen->set_screen_size(width);
    if (width != background_width) {
        app.screen->resize_backgrounds(app.console_width, app.console_height);
        scale_skin_rects(app.skin, skin_scale_factor(width, background_width));
    }
    return {};
}

}  // namespace

// A configured width below the smallest frame, or whose 4:3 frame would
// exceed the picture bound, cannot be shown; the skin's own width is used
// then instead of failing to allocate the frame.
int32_t chosen_screen_width(const Settings& settings, int32_t background_width) {
    if (settings.use_skin_size) return background_width;
    int64_t width = settings.screen_width;
    if (width < SMALLEST_FRAME_WIDTH || !picture_size_ok(width, width * 3 / 4)) return background_width;
    return int32_t(width);
}

namespace {

// A folder with neither settings nor skins is not a magazine at all (the
// reader started in a home folder, say): one message that says how to open
// one instead of a box about the settings followed by one about the skins.
std::string not_a_magazine_message(const std::string& folder) {
    return "\"" + folder +
           "\" is not a magazine folder: it has neither zinbrel.ini nor a skins folder. "
           "Open a magazine with \"zinbrel FOLDER\", or the demo with \"zinbrel --demo\".";
}

bool has_skins_folder(const std::string& base_dir) {
    if (!change_directory("skins")) return false;
    change_directory(base_dir);
    return true;
}

}  // namespace

StartUpResult prepare_reader(Application& app) {
    app.base_dir = current_directory();
    if (app.base_dir.empty()) return {EXIT_FATAL_DIRECTORY, "Invalid base directory"};
    if (!read_settings(app.settings)) {
        app.settings = Settings{};
        if (!has_skins_folder(app.base_dir)) return {EXIT_FATAL_DIRECTORY, not_a_magazine_message(app.base_dir)};
        show_message_box("Error", "Cannot open config file, using default values...");
    }
    if (!change_directory("skins")) return {EXIT_FATAL_DIRECTORY, "Skin directory (\"skins\") not found!"};
    for (StartUpResult (*step)(Application&) : {load_skin, load_fonts, load_backgrounds}) {
        StartUpResult result = step(app);
        if (result.exit_code != 0) return result;
    }
    apply_skin_looks(*app.screen, app.skin);
    app.fullscreen = app.settings.fullscreen;
    StartUpResult size = fix_screen_size(app);
    change_directory(app.base_dir);
    return size;
}

// ---------------------------------------------------------------------------
// 3. assemble_screen
// ---------------------------------------------------------------------------

void assemble_screen(Application& app) {
    app.frame = surface_lock(app.surface);
    app.screen->draw_background(app.frame);
    apply_skin_windows(*app.screen, app.skin);
    register_skin_buttons(*app.screen, app.skin);
    app.screen->draw_all_buttons(app.frame);
    surface_unlock(app.surface);
}

// ---------------------------------------------------------------------------
// 4. find_first_page, load_first_page and open_first_page
// ---------------------------------------------------------------------------

// The file opens as the page load opens it, has a length the load can hold
// and holds a byte: a page without a single byte is no first page either.
// Only that byte is read here; the load reads the file whole, and a read
// that fails then fails the load.
StartUpResult find_first_page(const Application& app) {
    if (!change_directory(app.settings.data_dir)) return {EXIT_FATAL_DIRECTORY, "Cannot find data directory"};
    FILE* file = open_regular_file(resolve_magazine_path("index.htm"));
    bool has_byte = file && FileBuffer::readable_length(file) > 0 && std::fgetc(file) != EOF;
    if (file) std::fclose(file);
    if (!has_byte) return {EXIT_FATAL_INDEX, "Cannot load \"index.htm\""};
    return {};
}

namespace {

StartUpResult first_page_failed() { return {EXIT_FATAL_INDEX, "Cannot load \"index.htm\""}; }

}  // namespace

StartUpResult load_first_page(Application& app) {
    StartUpResult found = find_first_page(app);
    if (found.exit_code != 0) return found;
    if (load_page(*app.screen, "index.htm", nullptr) != PAGE_OK) return first_page_failed();
    return {};
}

StartUpResult open_first_page(Application& app) {
    StartUpResult found = find_first_page(app);
    if (found.exit_code != 0) return found;
    app.frame = surface_lock(app.surface);
    if (load_page(*app.screen, "index.htm", app.frame) != PAGE_OK) {
        surface_unlock(app.surface);
        return first_page_failed();
    }
    app.screen->draw_page(app.frame);
    surface_unlock(app.surface);
    app.frame = surface_lock(app.surface);
    app.pointer_mode = POINTER_DRAWN;
    if (save_under_pointer(app.pointers, app.skin.pointer_default, app.frame) == 0)
        draw_pointer(app.pointers, app.frame);
    surface_unlock(app.surface);
    app.hot_id = 0;
    app.last_hot_id = 0;
    app.hover_page = app.screen->page_serial();
    return {};
}
