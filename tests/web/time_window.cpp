// Writes the frame the reader shows on a magazine's first page with its play
// time at SECONDS, drawn by the reader's own pass (zinbrel-render leaves the
// time window empty): the pixels the web music test expects in the
// browser's time window.
//
// usage: web_time_window MAGAZINE_DIR SECONDS OUT.png
#include <cstdio>
#include <cstdlib>
#include <string>

#include "image/image.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/timer.h"
#include "shell/application.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: web_time_window MAGAZINE_DIR SECONDS OUT.png\n");
        return 64;
    }
    std::string out = argv[3];
    if (out[0] != '/') out = current_directory() + "/" + out;  // the start-up moves the working directory
    set_message_boxes_headless(true);
    if (enter_directory(argv[1]) != 0) {
        std::fprintf(stderr, "web_time_window: cannot enter %s\n", argv[1]);
        return 1;
    }
    Application app;
    end_on_failure(prepare_reader(app));
    surface_create(app.surface, ScreenWidth, ScreenHeight);
    assemble_screen(app);
    end_on_failure(open_first_page(app));
    if (!app.skin.music_disk) {
        std::fprintf(stderr, "web_time_window: %s has no music disk skin\n", argv[1]);
        return 1;
    }
    app.frame = surface_lock(app.surface);
    restore_pointer_background(app);
    timer_set(app.sound.play_timer, std::atof(argv[2]));
    draw_pass(app);
    surface_unlock(app.surface);
    if (write_png_rgb(out.c_str(), app.surface.pixels.data(), ScreenWidth, ScreenHeight) != 0) {
        std::fprintf(stderr, "web_time_window: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
