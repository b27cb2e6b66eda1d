// The reader's entry point. `zinbrel MAGAZINE_DIR` works in that folder
// exactly as if it had been started there, `zinbrel --demo` in the demo
// magazine installed beside the program, `zinbrel` alone in the current
// directory. It runs until the window is closed or "B_END" is clicked.
#include <cstring>
#include <string>

#include "base/exit_codes.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/message_box.h"
#include "platform/quit_signals.h"
#include "platform/window.h"
#include "shell/application.h"
#include "shell/command_line.h"

namespace {

constexpr size_t OPTION_DEMO = 0;
constexpr size_t OPTION_AUTHOR = 1;

const CommandSyntax READER_COMMAND = {
    "zinbrel",
    {{"--demo", nullptr, "open the demo magazine installed with the reader"},
     {"--author", nullptr,
      "the author's view: a page is read again when it or one of its\n"
      "pictures is saved, the check's findings of every page shown go\n"
      "to standard error, and missing pictures and dead links are marked"}},
    "[MAGAZINE_DIR]",
    0,
    1,
    "Shows the magazine in MAGAZINE_DIR, or in the current directory.",
};

// The installed demo, found from the directory of the running program
// (bin/ of any prefix, or of an unpacked package).
std::string demo_directory() { return program_directory() + "/" + ZINBREL_DEMO_FROM_BIN; }

// A folder that cannot be entered is fatal, as a missing base directory is.
void enter_magazine(const std::string& folder, const char* what) {
    if (int error = enter_directory(folder)) {
        std::string message = std::string("Cannot open ") + what + " \"" + folder + "\": " + std::strerror(error);
        fatal_error(message.c_str(), EXIT_FATAL_DIRECTORY);
    }
}

}  // namespace

int main(int argc, char** argv) {
    install_out_of_memory_exit();
    // First, so that SIGINT and SIGTERM reach every box, also those shown
    // before the window.
    watch_quit_signals();
    use_message_box_windows();
    CommandLine line;
    int exit_code = EXIT_OK;
    if (!read_command_line(READER_COMMAND, argc, argv, line, exit_code)) return exit_code;
    bool demo = line.given[OPTION_DEMO];
    if (demo && !line.operands.empty())
        return command_line_wrong(READER_COMMAND, line, "--demo takes no MAGAZINE_DIR");
    if (demo) enter_magazine(demo_directory(), "the demo magazine");
    if (!line.operands.empty()) enter_magazine(line.operands[0], "the magazine folder");
    keep_heap_compact();
    WindowHost host;
    host.set_start_values(1);
    {
        Application app;
        app.author.on = line.given[OPTION_AUTHOR];
        start_up(app, host);
        run_main_loop(app);
    }
    return EXIT_OK;
}
