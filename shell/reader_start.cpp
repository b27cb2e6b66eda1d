// The reader's own start-up steps around the shared phases: window, sound,
// console, then the first state of the frame loop; and what follows the
// intro: the first page behind its last picture and the final wait.
#include <vector>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "render/app_icon.h"
#include "shell/application.h"

namespace {

// No display and a window the display refuses end the reader alike, with a
// message; without a display there is nowhere to show a box, so standard
// error says it.
void open_window(Application& app, WindowHost& host) {
    int32_t result = host.create_window(app.console_width, app.console_height, app.fullscreen);
    if (result == WINDOW_OK) return;
    if (result == WINDOW_NO_DISPLAY) set_message_boxes_headless(true);
    fatal_error("Cannot open the display", EXIT_FATAL_WINDOW);
}

// The icon is given once the first frame is shown: drawing it takes
// milliseconds that the first frame need not wait for.
void give_icon(WindowHost& host) {
    std::vector<Pixel> icon = draw_icon(ICON_WINDOW_SIZE);
    host.set_icon(icon.data(), ICON_WINDOW_SIZE);
}

void open_console(Application& app) {
    if (app.fullscreen) {
        console_option(app.console, "DirectX");
        console_option(app.console, "fullscreen output");
        console_option(app.console, "show cursor");
    } else {
        console_option(app.console, "DirectX");
        console_option(app.console, "windowed output");
    }
    PixelFormat true_color = format_create(32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    PixelFormat high_color = format_create(16, 0xF800, 0x07E0, 0x001F, 0);
    const PixelFormat& format = app.settings.no_true_color ? high_color : true_color;
    if (!console_open(app.console, *app.host, app.console_width, app.console_height, format, 1))
        fatal_error("Cannot open the display", EXIT_FATAL_WINDOW);
    console_option(app.console, "disable key buffering");
    format_destroy(true_color);
    format_destroy(high_color);
}

}  // namespace

void start_up(Application& app, WindowHost& host) {
    app.host = &host;
    end_on_failure(prepare_reader(app));
    // A magazine without its first page is told before anything is shown.
    end_on_failure(find_first_page(app));
    change_directory(app.base_dir);
    open_window(app, host);
    if (!app.settings.no_sound) app.sound.start_sound(host.window);
    open_console(app);
    console_create_surface(app.console, app.surface, ScreenWidth, ScreenHeight);
    timer_start(app.main_timer);
    host.hide_system_cursor();
    SoundContext music{&app.skin, app.screen.get(), app.base_dir, app.settings.data_dir};
    app.sound.play_first_module(music);
    if (!app.settings.no_effects) {
        if (!begin_intro(app)) end_intro(app);
        give_icon(host);
        return;
    }
    assemble_screen(app);
    end_on_failure(open_first_page(app));
    begin_reading(app);
    give_icon(host);
}

// The first page is drawn into the surface only; the console keeps showing
// the intro's last picture until the final wait ends.
void end_intro(Application& app) {
    if (app.host->quit_requested()) {
        end_frame_loop(app);
        return;
    }
    float intro_end = float(timer_time(app.main_timer));
    assemble_screen(app);
    end_on_failure(open_first_page(app));
    begin_final_wait(app, double(intro_end) + INTRO_HOLD_SECONDS);
}
