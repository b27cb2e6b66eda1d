// The intro and the final wait as states of the frame loop.
//
// With title.jpg, titlea.jpg and titleb.jpg in the data directory the user
// sees title.jpg for 5 s, a 2 s fade to titlea.jpg, 5 s of it, a 2 s fade to
// titleb.jpg; the failed load of titlec.jpg ends the intro, and the final
// wait keeps titleb.jpg on screen until 5 s after the intro ended.
//
// Every wait of the intro is the frame loop's wait between two passes; a
// pass takes up where the wait left off. So the intro's steps between two
// waits run within one pass (begin_intro runs the first of them), and each
// pass starts as every wait of the intro ends: the pending presents made,
// then one message polled.
//
// Contents
//   1. Pictures: loading, showing, the fade's blend
//   2. The hold, the fade and the next picture
//   3. The intro's operations
//   4. The final wait
#include <string>

#include "image/image.h"
#include "platform/files.h"
#include "platform/window.h"
#include "shell/application.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Pictures
// ---------------------------------------------------------------------------

std::string title_name(char letter) { return std::string("title") + letter + ".jpg"; }

bool load_intro_picture(Picture& picture, const std::string& name) {
    picture.release();
    if (load_picture(picture, name.c_str()) != 0) return false;
    scale_picture(picture, ScreenWidth, ScreenHeight);
    return !picture.empty();
}

// The intro's frame, made at the frame's size when first needed.
Pixel* lock_intro_frame(Application& app) {
    Surface& s = app.intro.surface;
    if (s.width != ScreenWidth || s.height != ScreenHeight) surface_create(s, ScreenWidth, ScreenHeight);
    return surface_lock(s);
}

void show_intro_frame(Application& app) {
    surface_unlock(app.intro.surface);
    surface_copy(app.intro.surface, app.console);
    console_update(app.console);
}

// Copies a picture of the frame's size into the intro's frame.
void show_picture(Application& app, const Picture& picture) {
    Pixel* frame = lock_intro_frame(app);
    size_t count = size_t(ScreenWidth) * size_t(ScreenHeight);
    if (!picture.empty() && size_t(picture.width) * size_t(picture.height) == count)
        for (size_t i = 0; i < count; ++i) frame[i] = picture.pixels[i];
    show_intro_frame(app);
}

// Mixes the incoming picture over the outgoing one with weight a = t * 128
// (0 to 255 over 2 s): 0.5 s into the fade a = 64, and a channel going from
// 200 to 0 shows (0 * 64 + 200 * 191) >> 8 = 149.
void draw_fade(Application& app, const Picture& outgoing, const Picture& incoming, double t) {
    uint32_t a = uint32_t(t * 128.0);
    if (a > 255) a = 255;
    Pixel* frame = lock_intro_frame(app);
    size_t count = size_t(ScreenWidth) * size_t(ScreenHeight);
    for (size_t i = 0; i < count; ++i) frame[i] = mix_colours(outgoing.pixels[i], incoming.pixels[i], a);
    show_intro_frame(app);
}

// ---------------------------------------------------------------------------
// 2. The hold, the fade and the next picture
// ---------------------------------------------------------------------------

// One message taken and dropped; a key press or left press is remembered.
void poll_input(Application& app) {
    if (app.host->poll_key_or_click()) app.intro.input_seen = true;
}

bool intro_ends(const Application& app) { return app.intro.input_seen || app.host->quit_requested(); }

// The pictures freed and the base directory entered again.
bool intro_over(Application& app) {
    app.intro.pictures[0].release();
    app.intro.pictures[1].release();
    change_directory(app.base_dir);
    return false;
}

bool begin_hold(Application& app, bool incoming_loaded);

// After the fade (or a hold or fade cut short): the incoming picture shown
// whole and the next one loaded in place of the outgoing; the roles swap.
bool next_picture(Application& app) {
    Intro& intro = app.intro;
    timer_destroy(intro.timer);
    if (app.host->quit_requested()) return intro_over(app);
    ++intro.letter;
    bool loaded = load_intro_picture(intro.pictures[intro.outgoing], title_name(intro.letter));
    show_picture(app, intro.pictures[1 - intro.outgoing]);
    intro.outgoing = 1 - intro.outgoing;
    return begin_hold(app, loaded);
}

// The fade, one blend per display refresh, polled after each blend and after
// each wait; the next blend is due one refresh after this one began.
bool continue_fade(Application& app) {
    Intro& intro = app.intro;
    double t = timer_time(intro.timer);
    if (t >= INTRO_FADE_SECONDS || intro_ends(app)) return next_picture(app);
    intro.next_frame = clock_now() + app.console.frame_interval;
    draw_fade(app, intro.pictures[intro.outgoing], intro.pictures[1 - intro.outgoing], t);
    poll_input(app);
    if (intro_ends(app)) return next_picture(app);
    app.loop_state = LoopState::INTRO_FADE;
    return true;
}

bool continue_hold(Application& app) {
    Intro& intro = app.intro;
    if (timer_time(intro.timer) < INTRO_HOLD_SECONDS && !intro_ends(app)) {
        app.loop_state = LoopState::INTRO_HOLD;
        return true;
    }
    timer_set(intro.timer, 0.0);
    return continue_fade(app);
}

// A round of the intro: a poll, then the hold of the picture on screen, whose
// timer starts here, after the incoming picture was decoded.
bool begin_hold(Application& app, bool incoming_loaded) {
    if (!incoming_loaded) return intro_over(app);
    poll_input(app);
    if (intro_ends(app)) return intro_over(app);
    timer_create(app.intro.timer);
    timer_start(app.intro.timer);
    return continue_hold(app);
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. The intro's operations
// ---------------------------------------------------------------------------

bool begin_intro(Application& app) {
    Intro& intro = app.intro;
    intro.input_seen = false;
    intro.outgoing = 0;
    intro.letter = 'a';
    change_directory(app.settings.data_dir);
    if (!load_intro_picture(intro.pictures[0], "title.jpg")) return intro_over(app);
    show_picture(app, intro.pictures[0]);
    return begin_hold(app, load_intro_picture(intro.pictures[1], title_name(intro.letter)));
}

bool run_intro_pass(Application& app) {
    console_update(app.console);
    poll_input(app);
    return app.loop_state == LoopState::INTRO_FADE ? continue_fade(app) : continue_hold(app);
}

// ---------------------------------------------------------------------------
// 4. The final wait
// ---------------------------------------------------------------------------

namespace {

// The wait ends in the reading state, its first pass due at once, or after a
// close request in the loop's end.
void continue_final_wait(Application& app) {
    if (timer_time(app.main_timer) < app.intro.wait_until && !intro_ends(app)) {
        app.loop_state = LoopState::FINAL_WAIT;
        return;
    }
    if (app.host->quit_requested()) end_frame_loop(app);
    else begin_reading(app);
}

}  // namespace

void begin_final_wait(Application& app, double until) {
    app.intro.wait_until = until;
    continue_final_wait(app);
}

void run_final_wait_pass(Application& app) {
    console_update(app.console);
    poll_input(app);
    continue_final_wait(app);
}
