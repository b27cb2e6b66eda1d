// The reader as the desktop benchmark runs it: the same start-up and frame
// loop as Zinbrel, plus a count of the frames the console handed to the
// display. The count starts ZINBREL_PROBE_AFTER seconds after start (0 when
// unset) and is printed on standard error when the reader ends:
// "presents N in S s".
#include <cstdio>
#include <cstdlib>

#include "platform/timer.h"
#include "platform/window.h"
#include "shell/application.h"

int main() {
    const char* after_text = std::getenv("ZINBREL_PROBE_AFTER");
    double after = after_text ? std::atof(after_text) : 0.0;
    double started = clock_now();
    WindowHost host;
    host.set_start_values(1);
    Application app;
    start_up(app, host);
    bool counting = false;
    uint64_t first = 0;
    double counting_since = 0.0;
    for (;;) {
        if (!counting && clock_now() - started >= after) {
            counting = true;
            first = app.console.presents;
            counting_since = clock_now();
        }
        if (!run_frame_pass(app)) break;
        double due = next_pass_time(app);
        double mark = started + after;
        app.host->wait_for_message(!counting && mark < due ? mark : due);
    }
    std::fprintf(stderr, "presents %llu in %.2f s\n", (unsigned long long)(app.console.presents - first),
                 counting ? clock_now() - counting_since : 0.0);
    return EXIT_OK;
}
