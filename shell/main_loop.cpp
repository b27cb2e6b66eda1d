// The frame loop: its states and their passes, and the reading state's pass.
// The intro's states live in shell/intro.cpp. One reading pass, in order:
//   lock the frame; restore what the pointer covered; the key repeat; take
//   and handle the waiting messages (WM_QUIT ends the loop); redraw the page
//   when it changed; the play time of music disks; the target under the
//   pointer (URL window, button highlight); save under the pointer and draw
//   it; unlock and hand the frame, or only the changed areas, to the console.
//
// What lies under the pointer is read from the frame itself: the top byte of
// every pixel is the target id of whatever was drawn there.
#include <cmath>
#include <cstdio>

#include "document/document.h"
#include "platform/window.h"
#include "shell/application.h"

namespace {

// The pointer position limited to the frame: the hover test reads the target
// id at the nearest frame pixel, while a click outside the frame is over none.
void frame_position(const Application& app, int32_t& x, int32_t& y) {
    pointer_position(app.pointers, x, y);
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x >= ScreenWidth) x = ScreenWidth - 1;
    if (y >= ScreenHeight) y = ScreenHeight - 1;
}

void draw_play_time(Application& app) {
    app.screen->clear_window(WINDOW_TIME, app.frame);
    app.screen->draw_text(WINDOW_TIME, play_time_text(timer_time(app.sound.play_timer)),
                          app.screen->get_color(COLOR_DEFAULT), 0, app.frame);
}

// The URL window shows the text of the target under the pointer, or its
// address when the text is empty; an id without an entry shows nothing.
void show_hot_target(Application& app, int32_t x, int32_t y) {
    Screen& screen = *app.screen;
    screen.clear_window(WINDOW_URL, app.frame);
    if (app.hot_id != TARGET_ID_NONE && app.hot_id != TARGET_ID_THUMB) {
        if (screen.get_target(app.hot_id, app.status_target) != 0) app.status_target = Target{};
        std::string shown = author_view_url_text(
            app, app.status_target.text.empty() ? app.status_target.address : app.status_target.text,
            app.status_target.address);
        if (!shown.empty())
            screen.draw_text(WINDOW_URL, shown, screen.get_color(COLOR_URL), 0, app.frame);
    } else {
        app.status_target.kind = TARGET_FREE;
    }
    app.last_hot_id = app.hot_id;
    if (!app.settings.no_effects) {
        screen.reset_buttons(app.frame);
        if (app.hot_id != 0) screen.highlight_buttons_at(x, y, 1, app.frame);
    }
}

// Hands the console what the pass drew: the rectangles the Screen recorded,
// the pointer's old-and-new rectangle and a music disk's time window; the
// whole surface when something else drew (the author's marks).
void present(Application& app, bool whole) {
    app.screen->take_changed_rects(app.changed_rects);
    if (whole || ScreenWidth != app.console_width) {
        surface_copy(app.surface, app.console);
        console_update(app.console);
        return;
    }
    for (const ScreenRect& r : app.changed_rects) {
        Area a = area_create(r.x1, r.y1, r.x2 + 1, r.y2 + 1);
        surface_copy(app.surface, app.console, a, a);
    }
    Area areas[2];
    int count = partial_areas(app, areas);
    for (int i = 0; i < count; ++i) surface_copy(app.surface, app.console, areas[i], areas[i]);
    console_update(app.console, areas[0]);
    for (int i = 0; i < count; ++i) area_destroy(areas[i]);
}

// The key repeat, before a pass takes its messages: a held scroll button acts
// again once more than 0.4 s have passed since the press, then every 0.075 s,
// at most once per pass.
void repeat_held_button(Application& app) {
    if (app.repeat_time == 0.0 || timer_time(app.main_timer) <= app.repeat_time + REPEAT_HALF_DELAY) return;
    app.repeat_time += REPEAT_INTERVAL;
    app.repeat_posted = true;
    app.host->post_message(WM_LBUTTONUP);
}

}  // namespace

// "mm:ss" with minutes taken modulo 100: 3907 s shows 65:07, 6000 s 00:00.
std::string play_time_text(double seconds) {
    long long s = seconds > 0.0 ? (long long)seconds : 0;
    char text[8];
    std::snprintf(text, sizeof text, "%02lld:%02lld", (s / 60) % 100, s % 60);
    return text;
}

// The frame and the console have the same size here, so the areas need no
// mapping. The time window is the skin's rectangle as the skin gives it,
// x2 and y2 taken as the exclusive right and bottom.
int partial_areas(const Application& app, Area areas[2]) {
    PointerArea p = pointer_area(app.pointers);
    areas[0] = area_create(p.left, p.top, p.right, p.bottom);
    if (!app.skin.music_disk) return 1;
    const SkinRect& t = app.skin.time_window;
    areas[1] = area_create(t.x1, t.y1, t.x2, t.y2);
    return 2;
}

int32_t target_id_at(const Application& app, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) return TARGET_ID_NONE;
    return int32_t(app.frame[size_t(y) * size_t(ScreenWidth) + size_t(x)] >> 24);
}

std::string help_page_path(const Application& app) {
    return app.base_dir + "/" + app.settings.data_dir + "/help.htm";
}

void follow_page_link(Application& app, const std::string& address) {
    load_page(*app.screen, address, app.frame);
    app.screen->draw_page(app.frame);
}

void show_whole_surface(Application& app) {
    if (app.screen) app.screen->take_changed_rects(app.changed_rects);
    surface_copy(app.surface, app.console);
    console_update(app.console);
}

void restore_pointer_background(Application& app) {
    if (app.pointer_mode == POINTER_SKIP_RESTORE) {
        // The pointer's pixels may stay in the frame, over the text window.
        if (app.screen) app.screen->forget_text_ink();
        app.pointer_mode = POINTER_DRAWN;
        return;
    }
    restore_under_pointer(app.pointers, app.frame);
}

namespace {

void redraw_changed_page(Application& app, int32_t x, int32_t y) {
    if (app.screen->has_changed()) {
        app.screen->draw_page(app.frame);
        app.drag_anchor = app.screen->scroll_vertical() ? y : x;
    }
}

void draw_hover_and_pointer(Application& app, int32_t x, int32_t y) {
    if (app.skin.music_disk) draw_play_time(app);
    app.hot_id = target_id_at(app, x, y);
    // A new page hands its ids out anew: the same id may name another target.
    if (app.hot_id != app.last_hot_id || app.screen->page_serial() != app.hover_page) {
        show_hot_target(app, x, y);
        app.hover_page = app.screen->page_serial();
    }
    int32_t slot = app.hot_id != 0 ? app.skin.pointer_link : app.skin.pointer_default;
    save_under_pointer(app.pointers, slot, app.frame);
    if (app.pointer_mode == POINTER_DRAWN) draw_pointer(app.pointers, app.frame);
}

}  // namespace

bool draw_pass(Application& app) {
    int32_t x, y;
    frame_position(app, x, y);
    redraw_changed_page(app, x, y);
    bool whole = author_view_pass(app);
    draw_hover_and_pointer(app, x, y);
    return whole;
}

void draw_preview_pass(Application& app) {
    int32_t x, y;
    frame_position(app, x, y);
    redraw_changed_page(app, x, y);
    draw_hover_and_pointer(app, x, y);
}

bool run_main_loop_pass(Application& app) {
    app.frame = surface_lock(app.surface);
    restore_pointer_background(app);
    repeat_held_button(app);
    app.sound.follow_output();
    WindowMessage message;
    while (app.host->next_message(message)) {
        if (message.message == WM_QUIT) {
            surface_unlock(app.surface);
            app.sound.stop_sound();
            return false;
        }
        handle_event(app, message);
    }
    bool whole = draw_pass(app);
    surface_unlock(app.surface);
    present(app, whole);
    return true;
}

namespace {

// A pass due for a repeat or the next auto-scroll position waits this much
// past the exact time, so what it then reads is surely past it and the loop
// does not spin toward it.
constexpr double REPEAT_MARGIN_SECONDS = 0.001;
constexpr double STEP_MARGIN_SECONDS = 0.001;

// Seconds until the auto-scroll position crosses the next whole document
// pixel, where the page on screen moves by one row. At 30.4 going down the
// next is 31, 0.6 / 25 = 0.024 s away; going up it is 30, 0.016 s away; from
// a whole 30 either way 0.04 s.
double next_scroll_step(const Screen& screen) {
    double s = double(screen.scroll_position());
    double pixels = screen.autoscroll_direction() > 0 ? std::floor(s) + 1.0 - s : s - std::ceil(s) + 1.0;
    return pixels / VIEW_SCROLL_SPEED;
}

// The wait before the next intro or final-wait pass: the end of the hold,
// of the fade's frame or of the final wait, sooner when a present is
// pending.
double intro_pass_time(const Application& app) {
    double deadline;
    if (app.loop_state == LoopState::INTRO_HOLD)
        deadline = clock_now() + (INTRO_HOLD_SECONDS - timer_time(app.intro.timer));
    else if (app.loop_state == LoopState::INTRO_FADE)
        deadline = app.intro.next_frame;
    else
        deadline = clock_now() + (app.intro.wait_until - timer_time(app.main_timer));
    double due = console_due_time(app.console);
    return due < deadline ? due : deadline;
}

// Worked example: a scroll button pressed at main-timer time 10.0 has
// repeat_time 10.2; at 10.1 the next pass is due 0.301 s later, when the
// time read is past 10.4.
double reading_pass_time(const Application& app) {
    double now = clock_now();
    double due = console_due_time(app.console);
    auto sooner = [&due](double t) {
        if (t < due) due = t;
    };
    if (app.repeat_time != 0.0)
        sooner(now + (app.repeat_time + REPEAT_HALF_DELAY - timer_time(app.main_timer)) + REPEAT_MARGIN_SECONDS);
    if (app.screen && app.screen->autoscroll_direction() != 0)
        sooner(now + next_scroll_step(*app.screen) + STEP_MARGIN_SECONDS);
    if (app.skin.music_disk && app.sound.play_timer.running) {
        double t = timer_time(app.sound.play_timer);
        sooner(now + (std::floor(t) + 1.0 - t));
    }
    return due;
}

}  // namespace

void begin_reading(Application& app) {
    console_hold_surface(app.console, app.surface);
    show_whole_surface(app);
    surface_destroy(app.intro.surface);
    app.loop_state = LoopState::READING;
    app.pass_due = true;
}

void end_frame_loop(Application& app) {
    app.sound.stop_sound();
    app.loop_state = LoopState::ENDED;
}

bool run_frame_pass(Application& app) {
    app.pass_due = false;
    switch (app.loop_state) {
        case LoopState::INTRO_HOLD:
        case LoopState::INTRO_FADE:
            if (!run_intro_pass(app)) end_intro(app);
            break;
        case LoopState::FINAL_WAIT: run_final_wait_pass(app); break;
        case LoopState::READING:
            if (!run_main_loop_pass(app)) app.loop_state = LoopState::ENDED;
            break;
        case LoopState::ENDED: break;
    }
    return app.loop_state != LoopState::ENDED;
}

double next_pass_time(const Application& app) {
    if (app.pass_due) return clock_now();
    if (app.loop_state == LoopState::READING) return reading_pass_time(app);
    if (app.loop_state == LoopState::ENDED) return CLOCK_NEVER;
    return intro_pass_time(app);
}

void run_main_loop(Application& app) {
    app.host->run_frames([](void* data) { return run_frame_pass(*static_cast<Application*>(data)); },
                         [](void* data) { return next_pass_time(*static_cast<const Application*>(data)); }, &app);
}
