#include "tests/support/child_runs.h"

#include <cstdio>

#include <sys/wait.h>

std::string shell_quote(const std::string& text) { return "'" + text + "'"; }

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
        if (waitpid(pid, &status, WNOHANG) != pid) return false;
        pid = -1;
        result = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        return true;
    });
    return result;
}

std::string first_colour_difference(const Picture& shown, const Picture& expected, const char* what) {
    const Picture& a = shown;
    const Picture& b = expected;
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
