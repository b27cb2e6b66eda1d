// zinbrel-check: reads a magazine the way the reader does and prints what
// its author should look at, one finding per line as compilers print them,
// then a summary.
//
// usage: zinbrel-check [BASE_DIR]   (the working directory by default)
// Exit status: 0 no error, 1 an error, 2 the magazine cannot be read at all,
// 64 an argument it does not take.
#include <cstdio>
#include <string>

#include "base/exit_codes.h"
#include "platform/message_box.h"
#include "shell/command_line.h"
#include "authoring/magazine_check.h"

namespace {

const CommandSyntax CHECK_COMMAND = {
    "zinbrel-check",
    {},
    "[BASE_DIR]",
    0,
    1,
    "\n"
    "Reads the magazine in BASE_DIR (the current directory by default) the way\n"
    "the reader does: zinbrel.ini, the skin with its pictures, fonts, pointers\n"
    "and modules, every page reachable from index.htm and help.htm, and every\n"
    "other page file of the data directory. Prints one line per finding,\n"
    "  PATH:LINE: error|warning|note: TEXT\n"
    "with PATH relative to BASE_DIR, then a summary. An error is what the reader\n"
    "cannot show or follow, a warning what shows but likely not as meant, a note\n"
    "what other readers may read differently.\n"
    "\n"
    "Exit status: 0 no error, 1 at least one error, 2 the magazine cannot be\n"
    "read at all, 64 an argument it does not take.",
};

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    int exit_code = EXIT_OK;
    if (!read_command_line(CHECK_COMMAND, argc, argv, line, exit_code)) return exit_code;
    set_message_boxes_headless(true);
    CheckResult result = check_magazine(line.operands.empty() ? "." : line.operands[0]);
    for (const Finding& finding : result.findings) std::printf("%s\n", finding_line(finding).c_str());
    std::printf("%s\n", summary_line(result).c_str());
    return check_exit_status(result);
}
