/*
 * Runs helper programs through the shell or by fork and exec, and examines the pictures they
 * produce. A test starts its X server first and passes the display name it gets to the capture and
 * the error box search. Waiting for a child or a window goes through wait_until, so a missing
 * result ends in -1 or an empty string after the time limit. Failures are told by the return
 * value; nothing here throws or asserts by itself.
 */
#include "tests/support/child_runs.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Inside single quotes the shell expands nothing, so blanks, $ and * reach the command unchanged.
std::string shell_quote(const std::string& text) { return "'" + text + "'"; }

// The exit status is dropped: a command that fails gives whatever it printed, often "". Lines
// longer than the buffer are joined again piece by piece.
std::string run_output(const std::string& command) {
    std::string result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) result += buffer;
    pclose(pipe);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
    return result;
}

int wait_for_child_exit(pid_t& pid, double seconds) {
    int result = -1;
    wait_until(seconds, [&] {
        int status = 0;
        // WNOHANG makes waitpid return 0 at once while the child runs, which keeps the time limit
        // in force.
        if (waitpid(pid, &status, WNOHANG) != pid) return false;
        // The child is reaped now and its number may be reused, so the caller must not signal or
        // wait for it again.
        pid = -1;
        result = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        return true;
    });
    return result;
}

std::string first_colour_difference(const Picture& shown, const Picture& expected, const char* what) {
    const Picture& a = shown;
    const Picture& b = expected;
    // One index serves both pictures below, which needs equal sizes.
    if (a.width != b.width || a.height != b.height)
        return "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
               std::to_string(b.width) + "x" + std::to_string(b.height);
    for (int i = 0; i < a.width * a.height; ++i)
        if ((a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF)) {
            char text[128];
            std::snprintf(text, sizeof text, "pixel (%d, %d): %s %06X, expected %06X", i % a.width, i / a.width,
                          what, a.pixels[i] & 0xFFFFFF, b.pixels[i] & 0xFFFFFF);
            return text;
        }
    return "";
}

std::string start_own_x_server(const char* screen, bool keep_resources, pid_t& pid) {
    int numbers[2];
    if (pipe(numbers) != 0) return "";
    pid = fork();
    if (pid == 0) {
        close(numbers[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(numbers[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               keep_resources ? "-noreset" : static_cast<char*>(nullptr), static_cast<char*>(nullptr));
        // Reached only when exec fails; _exit skips the exit handlers and buffered output copied
        // from the parent.
        _exit(121);
    }
    // While the parent held this end open, fgets below would never see the end of the pipe if the
    // server died without writing a number.
    close(numbers[1]);
    FILE* number = fdopen(numbers[0], "r");
    if (number == nullptr) return "";
    char text[32] = {};
    bool read = std::fgets(text, sizeof text, number) != nullptr;
    std::fclose(number);
    if (!read || text[0] < '0' || text[0] > '9') return "";
    return ":" + std::to_string(std::atoi(text));
}

bool capture_x_window(const std::string& display, const std::string& window, const std::string& file) {
    std::string command = "DISPLAY=" + shell_quote(display) + " timeout 20 import -window " + shell_quote(window) +
                          " " + shell_quote(file) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool first_pixel_of_target(const Picture& ids, int id, int& x, int& y) {
    for (int i = 0; i < ids.width * ids.height; ++i)
        if (int(ids.pixels[i] & 0xFF) == id) {
            x = i % ids.width;
            y = i / ids.width;
            return true;
        }
    return false;
}

std::string find_error_box(const std::string& display) {
    std::string box;
    wait_until(20, [&] {
        // The second field of the window tree is the quoted title with a colon, so a longer title
        // that starts with Error does not match; the first field is the window id.
        box = run_output("DISPLAY=" + display +
                         " xwininfo -root -tree 2>/dev/null | awk '$2 == \"\\\"Error\\\":\" {print $1; exit}'");
        return !box.empty();
    });
    return box;
}
