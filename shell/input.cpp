// Input dispatch: every message of the window's queue becomes the reader's
// actions.
//
// What the pointer is over is never computed geometrically: it is the target
// id in the top byte of the frame pixel under the pointer, looked up in the
// target table. Clicks act on release; a press on a scroll button only arms
// the key repeat of the main loop, which then posts synthetic releases.
//
// Contents
//   1. Helpers
//   2. Keys
//   3. Pointer moves, presses and releases, the wheel
//   4. handle_event
#include <string>

#include "document/document.h"
#include "platform/window.h"
#include "shell/application.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Helpers
// ---------------------------------------------------------------------------

SoundContext sound_context(Application& app) {
    SoundContext context;
    context.skin = &app.skin;
    context.screen = app.screen.get();
    context.base_dir = app.base_dir;
    context.data_dir = app.settings.data_dir;
    return context;
}

// The id under the stored pointer position (not the message's coordinates);
// a position outside the frame is over no target.
int32_t id_under_pointer(const Application& app) {
    int32_t x = 0, y = 0;
    pointer_position(app.pointers, x, y);
    return target_id_at(app, x, y);
}

void show_help_page(Application& app) { follow_page_link(app, help_page_path(app)); }

// Backspace and a right click on B_LINE_PREV: upward auto-scroll on, or off
// when it already runs upward; Return, Space and B_LINE_NEXT likewise down.
void toggle_autoscroll(Application& app, int32_t direction) {
    Screen& screen = *app.screen;
    screen.set_autoscroll(screen.autoscroll_direction() == direction ? 0 : direction);
}

// ---------------------------------------------------------------------------
// 2. Keys
// ---------------------------------------------------------------------------

// F11 switches between the window and full screen. The pointer is drawn on
// either side: in full screen nothing hides it but a lost focus, and in the
// window the next move over the client area shows it anyway.
void toggle_full_screen(Application& app) {
    app.fullscreen = !app.fullscreen;
    app.host->set_full_screen(app.fullscreen);
    if (app.pointer_mode == POINTER_HIDDEN) app.pointer_mode = POINTER_DRAWN;
}

// The digit keys 1 to 9 select module 1 to 9 of the play list.
void handle_key(Application& app, uint32_t key) {
    Screen& screen = *app.screen;
    if (key >= KEY_1 && key <= KEY_9) {
        app.sound.select_module(sound_context(app), int32_t(key - KEY_0));
        return;
    }
    switch (key) {
        case KEY_BACKSPACE: toggle_autoscroll(app, -1); break;
        case KEY_RETURN:
        case KEY_SPACE: toggle_autoscroll(app, 1); break;
        case KEY_ESCAPE: history_back(screen, app.frame); break;
        case KEY_PAGE_UP: screen.scroll_pages(-1); break;
        case KEY_PAGE_DOWN: screen.scroll_pages(1); break;
        case KEY_END: screen.scroll_end(); break;
        case KEY_HOME: screen.scroll_home(); break;
        case KEY_UP: screen.scroll_lines(-1); break;
        case KEY_DOWN: screen.scroll_lines(1); break;
        case KEY_0: app.sound.toggle_play(); break;
        case KEY_ADD: app.sound.volume_up(); break;
        case KEY_SUBTRACT: app.sound.volume_down(); break;
        case KEY_F1: show_help_page(app); break;
        case KEY_F4: app.host->post_message(WM_CLOSE); break;
        // The page on screen read again from disk, for an author editing it.
        case KEY_F5: reload_page(screen, app.frame); break;
        case KEY_F11: toggle_full_screen(app); break;
        default: break;
    }
}

// ---------------------------------------------------------------------------
// 3. Pointer moves, presses and releases, the wheel
// ---------------------------------------------------------------------------

// Client coordinates scaled to the frame, multiplication first; a position
// outside the frame is limited to its last column and row.
void handle_pointer_move(Application& app, uint32_t lparam) {
    if (!app.fullscreen) app.pointer_mode = POINTER_DRAWN;
    int64_t cx = lparam & 0xFFFF, cy = (lparam >> 16) & 0xFFFF;
    int64_t x = app.console_width > 0 ? cx * ScreenWidth / app.console_width : 0;
    int64_t y = app.console_height > 0 ? cy * ScreenHeight / app.console_height : 0;
    if (x >= ScreenWidth) x = ScreenWidth - 1;
    if (y >= ScreenHeight) y = ScreenHeight - 1;
    set_pointer_position(app.pointers, int32_t(x), int32_t(y));
    if (!app.dragging) return;
    Screen& screen = *app.screen;
    float d = float((screen.scroll_vertical() ? y : x) - app.drag_anchor);
    float v = d + screen.thumb_offset() + 0.5f;
    if (v < 0.0f) v = 0.0f;
    if (v > screen.thumb_room()) v = screen.thumb_room();
    // A track without room leaves the position where it is.
    screen.scroll_to_fraction(screen.thumb_room() > 0.0f ? v / screen.thumb_room() : -1.0f);
}

bool is_scroll_button(int slot) {
    return slot == BUTTON_LINE_PREV || slot == BUTTON_LINE_NEXT || slot == BUTTON_PAGE_PREV ||
           slot == BUTTON_PAGE_NEXT;
}

void handle_left_press(Application& app) {
    int32_t id = id_under_pointer(app);
    if (id == TARGET_ID_THUMB) {
        int32_t x = 0, y = 0;
        pointer_position(app.pointers, x, y);
        app.dragging = true;
        app.drag_anchor = app.screen->scroll_vertical() ? y : x;
        return;
    }
    Target target;
    if (id == TARGET_ID_NONE || app.screen->get_target(id, target) != 0) return;
    if (target.kind == TARGET_BUTTON && is_scroll_button(button_slot(target.address)))
        app.repeat_time = timer_time(app.main_timer) + REPEAT_HALF_DELAY;
}

void run_button(Application& app, int slot) {
    Screen& screen = *app.screen;
    switch (slot) {
        case BUTTON_END: app.host->post_message(WM_CLOSE); break;
        case BUTTON_HELP: show_help_page(app); break;
        case BUTTON_HISTORY_PREV: history_back(screen, app.frame); break;
        case BUTTON_HISTORY_NEXT: history_forward(screen, app.frame); break;
        case BUTTON_LINE_PREV: screen.scroll_lines(-1); break;
        case BUTTON_LINE_NEXT: screen.scroll_lines(1); break;
        case BUTTON_PAGE_PREV: screen.scroll_pages(-1); break;
        case BUTTON_PAGE_NEXT: screen.scroll_pages(1); break;
        case BUTTON_M_PLAY: app.sound.toggle_play(); break;
        case BUTTON_M_NEXT: app.sound.next_music(sound_context(app), app.frame); break;
        case BUTTON_M_CD: app.sound.toggle_cd(sound_context(app), app.frame); break;
        default: break;
    }
}

void handle_left_release(Application& app) {
    if (!app.repeat_posted) app.repeat_time = 0.0;
    app.repeat_posted = false;
    app.drag_anchor = 0;
    app.dragging = false;
    int32_t id = id_under_pointer(app);
    Target target;
    if (id == TARGET_ID_NONE || id == TARGET_ID_THUMB || app.screen->get_target(id, target) != 0) return;
    switch (target.kind) {
        case TARGET_BUTTON: run_button(app, button_slot(target.address)); break;
        case TARGET_EXTERNAL: app.host->open_external(target.address); break;
        case TARGET_PAGE: follow_page_link(app, target.address); break;
        case TARGET_MUSIC: app.sound.play_music_link(sound_context(app), target.address); break;
        default: break;
    }
}

void run_button_right(Application& app, int slot) {
    Screen& screen = *app.screen;
    switch (slot) {
        case BUTTON_LINE_PREV: toggle_autoscroll(app, -1); break;
        case BUTTON_LINE_NEXT: toggle_autoscroll(app, 1); break;
        case BUTTON_PAGE_PREV: screen.scroll_home(); break;
        case BUTTON_PAGE_NEXT: screen.scroll_end(); break;
        case BUTTON_M_PLAY: app.sound.pause_resume(); break;
        case BUTTON_M_NEXT: app.sound.previous_music(sound_context(app), app.frame); break;
        default: break;
    }
}

// A right click on empty background inside the text window goes back; on a
// link it copies the link's address.
void handle_right_release(Application& app) {
    int32_t id = id_under_pointer(app);
    Screen& screen = *app.screen;
    if (id == TARGET_ID_NONE || id == TARGET_ID_THUMB) {
        ScreenRect text = screen.window_rect(WINDOW_TEXT);
        int32_t x = 0, y = 0;
        pointer_position(app.pointers, x, y);
        if (x >= text.x1 && x <= text.x2 && y >= text.y1 && y <= text.y2) history_back(screen, app.frame);
        return;
    }
    Target target;
    if (screen.get_target(id, target) != 0) return;
    if (target.kind == TARGET_BUTTON) run_button_right(app, button_slot(target.address));
    else app.host->copy_to_clipboard(target.address);
}

// One notch (WHEEL_NOTCH, 120) moves the page 30 pixels; away from the user
// moves up.
void handle_wheel(Application& app, uint32_t wparam) {
    int16_t delta = int16_t(uint16_t(wparam >> 16));
    app.screen->scroll_by(float(delta) * -0.25f);
}

}  // namespace

// ---------------------------------------------------------------------------
// 4. handle_event
// ---------------------------------------------------------------------------

void handle_event(Application& app, const WindowMessage& event) {
    switch (event.message) {
        case WM_DESTROY: app.host->post_message(WM_QUIT); break;
        case WM_SETFOCUS:
            if (app.fullscreen) app.pointer_mode = POINTER_SKIP_RESTORE;
            break;
        case WM_KILLFOCUS:
            if (app.fullscreen) app.pointer_mode = POINTER_HIDDEN;
            break;
        case WM_CLOSE: app.host->post_message(WM_DESTROY); break;
        case WM_NCMOUSEMOVE:
            if (!app.fullscreen) app.pointer_mode = POINTER_HIDDEN;
            break;
        case WM_KEYDOWN: handle_key(app, event.wparam); break;
        case WM_MOUSEMOVE: handle_pointer_move(app, event.lparam); break;
        case WM_LBUTTONDOWN: handle_left_press(app); break;
        case WM_LBUTTONUP: handle_left_release(app); break;
        case WM_RBUTTONUP: handle_right_release(app); break;
        case WM_MBUTTONUP: break;
        case WM_MOUSEWHEEL: handle_wheel(app, event.wparam); break;
        case WM_FILE_SAVED: author_view_file_saved(app); break;
        default: app.host->dispatch_message(); break;
    }
}
