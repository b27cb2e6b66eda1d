// The reader's entry point: started with no arguments from its base
// directory, it runs until the window is closed or "B_END" is clicked.
#include "platform/window.h"
#include "shell/application.h"

int main() {
    WindowHost host;
    host.set_start_values(1);
    {
        Application app;
        start_up(app, host);
        // A close request during the intro ends the reader as the main loop
        // would: the sound stopped, the Application destroyed, exit code 0.
        if (host.quit_requested()) app.sound.stop_sound();
        else run_main_loop(app);
    }
    return EXIT_OK;
}
