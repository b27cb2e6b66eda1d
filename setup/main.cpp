// The setup program. `zinbrel-setup MAGAZINE_DIR` works in that folder
// exactly as if it had been started there, `zinbrel-setup` alone in the
// current directory. It reads "zinbrel.ini", shows the dialog, and writes the
// file on "OK". `zinbrel-setup --new MAGAZINE_DIR` makes a new magazine
// there instead, without the dialog.
//
// Exit codes: EXIT_OK when the dialog closed, with or without writing, and
// when no window could be had; EXIT_TOOL_FAILED when the folder cannot be
// entered or the file cannot be written. A file that cannot be written, or
// a zinbrel.ini that is a link leading out of the magazine folder (which is
// never written through), is reported in a message box and on stderr naming
// it and the reason; the old file stays as it was.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/exit_codes.h"
#include "config/settings.h"
#include "platform/files.h"
#include "platform/setup_dialog.h"
#include "setup/new_magazine.h"
#include "setup/setup_model.h"
#include "shell/command_line.h"

namespace {

constexpr size_t OPTION_NEW = 0;

const CommandSyntax SETUP_COMMAND = {
    "zinbrel-setup",
    {{"--new", nullptr,
      "make a new magazine in MAGAZINE_DIR (a new or empty folder) from the\n"
      "demo's psychedelic skin, without opening the dialog"}},
    "[MAGAZINE_DIR]",
    0,
    1,
    "Chooses the skin, data directory and screen size of the magazine in\n"
    "MAGAZINE_DIR, or in the current directory, and writes them to zinbrel.ini.",
};

// The installed demo, found from the directory of the running program as
// the reader's --demo finds it.
std::string demo_directory() { return program_directory() + "/" + ZINBREL_DEMO_FROM_BIN; }

// `zinbrel-setup --new DIR`: works without a display, so its messages go to
// stderr only.
int run_new_magazine(const CommandLine& line) {
    if (line.operands.empty()) return command_line_wrong(SETUP_COMMAND, line, "--new needs the MAGAZINE_DIR to make");
    NewMagazineReport report = make_new_magazine(line.operands[0], demo_directory());
    if (report.result != NEW_MAGAZINE_OK) {
        std::fprintf(stderr, "zinbrel-setup: %s\n", new_magazine_message(report).c_str());
        return EXIT_TOOL_FAILED;
    }
    std::printf("A new magazine is in \"%s\": start with %s/data/index.htm, and read it with: zinbrel %s\n",
                line.operands[0].c_str(), line.operands[0].c_str(), line.operands[0].c_str());
    return EXIT_OK;
}

// The message for a zinbrel.ini that could not be written: by write_settings'
// result, with errno `error` for a failed write.
std::string write_failure_message(int result, int error, bool old_file_kept) {
    std::string path = current_directory() + "/" + SETTINGS_FILE_NAME;
    std::string message = "Cannot save the settings to \"" + path + "\": ";
    if (result == SETTINGS_LINK_OUTSIDE) return message + "it is a link to a file outside the magazine.";
    if (result == SETTINGS_LINK_TO_NO_FILE)
        return message + "it is a link that leads to no file of the magazine. Nothing was written.";
    message += std::string(std::strerror(error)) + ".";
    if (old_file_kept) message += " The old file is kept unchanged.";
    return message;
}

}  // namespace

int main(int argc, char** argv) {
    install_out_of_memory_exit();
    CommandLine line;
    int exit_code = EXIT_OK;
    if (!read_command_line(SETUP_COMMAND, argc, argv, line, exit_code)) return exit_code;
    if (line.given[OPTION_NEW]) return run_new_magazine(line);
    if (!line.operands.empty()) {
        if (int error = enter_directory(line.operands[0])) {
            std::string message = "Cannot open the magazine folder \"" + line.operands[0] + "\": " + std::strerror(error);
            show_setup_error("Error", message.c_str());
            return EXIT_TOOL_FAILED;
        }
    }
    SetupSettings stored;
    read_setup_settings(stored);
    SetupDialogState state = open_setup_state(stored);
    SetupDialogResult result = run_setup_dialog(state);
    if (result == SETUP_DIALOG_NO_WINDOW) show_setup_error("Error", "Can't create window");
    if (result != SETUP_DIALOG_OK) return EXIT_OK;
    int written = write_settings(collect_setup_settings(state));
    if (written != SETTINGS_WRITTEN) {
        int error = errno;
        show_setup_error("Error", write_failure_message(written, error, file_exists(SETTINGS_FILE_NAME)).c_str());
        return EXIT_TOOL_FAILED;
    }
    return EXIT_OK;
}
