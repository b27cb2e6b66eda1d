#include "tests/support/program_lines.h"

#include <cstdlib>
#include <regex>
#include <sstream>

#include <sys/stat.h>

namespace {

// GLib's log lines: a "(program:pid): " prefix (after "** " when there is no
// log domain), or a "Domain-LEVEL" head.
bool is_glib_log_line(const std::string& line) {
    static const std::regex form(
        R"(^(\*\* )?\([^()]*:[0-9]+\): .*|^[A-Za-z0-9_]+-(ERROR|CRITICAL|WARNING|Message|INFO|DEBUG)( \*\*)?: .*)");
    return std::regex_match(line, form);
}

}  // namespace

std::string program_lines(const std::string& err) {
    std::istringstream in(err);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (is_glib_log_line(line)) continue;
        kept += line;
        // getline sets eof when the last line had no newline, so none is added to it.
        if (!in.eof()) kept += '\n';
    }
    return kept;
}

NoisyZenity::NoisyZenity() {
    dir_.write("zenity",
               "#!/bin/sh\n"
               "echo \"Gtk-Message: 12:00:00.000: Failed to load module \\\"canberra-gtk-module\\\"\" >&2\n"
               "echo \"(zenity:$$): Gtk-WARNING **: 12:00:00.000: cannot open display: \" >&2\n"
               "exit 1\n");
    // The shell script needs its execute bit to be started through PATH.
    chmod(dir_.file("zenity").c_str(), 0755);
}

std::string NoisyZenity::path_variable() const {
    const char* path = std::getenv("PATH");
    return dir_.path() + ":" + (path ? path : "/usr/bin:/bin");
}
