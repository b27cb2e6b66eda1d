// The reader's own start-up steps: window, sound, console, the intro
// pictures and the final wait around the shared phases.
//
// With title.jpg, titlea.jpg and titleb.jpg in the data directory the user
// sees title.jpg for 5 s, a 2 s fade to titlea.jpg, 5 s of it, a 2 s fade to
// titleb.jpg; the failed load of titlec.jpg ends the intro, and the final
// wait keeps titleb.jpg on screen until 5 s after the intro ended.
#include <cstdlib>
#include <string>
#include <vector>

#include "image/image.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "render/app_icon.h"
#include "shell/application.h"

namespace {

constexpr double INTRO_HOLD_SECONDS = 5.0;
constexpr double INTRO_FADE_SECONDS = 2.0;

void show_whole_surface(Application& app) {
    surface_copy(app.surface, app.console);
    console_update(app.console);
}

// Copies a picture of the frame's size into the frame.
void show_picture(Application& app, const Picture& picture) {
    Pixel* frame = surface_lock(app.surface);
    size_t count = size_t(ScreenWidth) * size_t(ScreenHeight);
    if (!picture.empty() && size_t(picture.width) * size_t(picture.height) == count)
        for (size_t i = 0; i < count; ++i) frame[i] = picture.pixels[i];
    surface_unlock(app.surface);
    show_whole_surface(app);
}

bool load_intro_picture(Picture& picture, const std::string& name) {
    picture.release();
    if (load_picture(picture, name.c_str()) != 0) return false;
    scale_picture(picture, ScreenWidth, ScreenHeight);
    return !picture.empty();
}

// Mixes the incoming picture over the outgoing one with weight a = t * 128
// (0 to 255 over 2 s): 0.5 s into the fade a = 64, and a channel going from
// 200 to 0 shows (0 * 64 + 200 * 191) >> 8 = 149.
void draw_fade(Application& app, const Picture& outgoing, const Picture& incoming, double t) {
    uint32_t a = uint32_t(t * 128.0);
    if (a > 255) a = 255;
    Pixel* frame = surface_lock(app.surface);
    size_t count = size_t(ScreenWidth) * size_t(ScreenHeight);
    for (size_t i = 0; i < count; ++i) frame[i] = mix_colours(outgoing.pixels[i], incoming.pixels[i], a);
    surface_unlock(app.surface);
    show_whole_surface(app);
}

void poll_input(Application& app, bool& input_seen) {
    if (app.host->poll_key_or_click()) input_seen = true;
}

bool intro_ends(const Application& app, bool input_seen) { return input_seen || app.host->quit_requested(); }

// Sleeps until the clock reaches `deadline`, a message arrives or a pending
// present is due; then shows what is pending and polls one message.
void wait_and_poll(Application& app, double deadline, bool& input_seen) {
    double due = console_due_time(app.console);
    app.host->wait_for_message(due < deadline ? due : deadline);
    console_update(app.console);
    poll_input(app, input_seen);
}

// Holds the picture on screen, then fades to the next, one blend per display
// refresh; a key press, a click or a close request ends both at once.
void hold_and_fade(Application& app, const Picture& outgoing, const Picture& incoming, bool& input_seen) {
    Timer timer;
    timer_create(timer);
    timer_start(timer);
    while (timer_time(timer) < INTRO_HOLD_SECONDS && !intro_ends(app, input_seen))
        wait_and_poll(app, clock_now() + (INTRO_HOLD_SECONDS - timer_time(timer)), input_seen);
    timer_set(timer, 0.0);
    for (double t = timer_time(timer); t < INTRO_FADE_SECONDS && !intro_ends(app, input_seen);
         t = timer_time(timer)) {
        double next_frame = clock_now() + app.console.frame_interval;
        draw_fade(app, outgoing, incoming, t);
        poll_input(app, input_seen);
        if (!intro_ends(app, input_seen)) wait_and_poll(app, next_frame, input_seen);
    }
    timer_destroy(timer);
}

}  // namespace

bool play_intro(Application& app) {
    bool input_seen = false;
    change_directory(app.settings.data_dir);
    Picture a, b;
    if (load_intro_picture(a, "title.jpg")) {
        show_picture(app, a);
        Picture* outgoing = &a;
        Picture* incoming = &b;
        char letter = 'a';
        bool loaded = load_intro_picture(b, std::string("title") + letter + ".jpg");
        while (loaded) {
            poll_input(app, input_seen);
            if (intro_ends(app, input_seen)) break;
            hold_and_fade(app, *outgoing, *incoming, input_seen);
            if (app.host->quit_requested()) break;
            ++letter;
            loaded = load_intro_picture(*outgoing, std::string("title") + letter + ".jpg");
            show_picture(app, *incoming);
            Picture* swap = outgoing;
            outgoing = incoming;
            incoming = swap;
        }
    }
    change_directory(app.base_dir);
    return input_seen;
}

void hold_last_intro_picture(Application& app, double until, bool input_seen) {
    while (timer_time(app.main_timer) < until && !intro_ends(app, input_seen))
        wait_and_poll(app, clock_now() + (until - timer_time(app.main_timer)), input_seen);
}

namespace {

// No display and a window the display refuses end the reader alike, with a
// message; without a display there is nowhere to show a box, so standard
// error says it.
void open_window(Application& app, WindowHost& host) {
    int32_t result = host.create_window(app.console_width, app.console_height, app.fullscreen);
    if (result == WINDOW_OK) {
        std::vector<Pixel> icon = draw_icon(ICON_WINDOW_SIZE);
        host.set_icon(icon.data(), ICON_WINDOW_SIZE);
        return;
    }
    if (result == WINDOW_NO_DISPLAY) set_message_boxes_headless(true);
    fatal_error("Cannot open the display", EXIT_FATAL_WINDOW);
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
    open_window(app, host);
    if (!app.settings.no_sound) app.sound.start_sound(host.window);
    open_console(app);
    surface_create(app.surface, ScreenWidth, ScreenHeight);
    timer_start(app.main_timer);
    host.hide_system_cursor();
    SoundContext music{&app.skin, app.screen.get(), app.base_dir, app.settings.data_dir};
    app.sound.play_first_module(music);
    bool input_seen = false;
    if (!app.settings.no_effects) input_seen = play_intro(app);
    if (host.quit_requested()) return;
    float intro_end = float(timer_time(app.main_timer));
    assemble_screen(app);
    end_on_failure(open_first_page(app));
    if (!app.settings.no_effects) hold_last_intro_picture(app, double(intro_end) + INTRO_HOLD_SECONDS, input_seen);
    if (host.quit_requested()) return;
    show_whole_surface(app);
}
