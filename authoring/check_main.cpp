// zinbrel-check: reads a magazine the way the reader does and prints what
// its author should look at, one finding per line as compilers print them,
// then a summary.
//
// usage: zinbrel-check [--notes] [--format=text|json] [BASE_DIR]
//        (BASE_DIR: the working directory by default)
// Exit status: 0 no error, 1 an error, 2 the magazine cannot be read at all,
// 64 an argument it does not take.
#include <cstdio>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "platform/message_box.h"
#include "shell/command_line.h"
#include "authoring/magazine_check.h"

namespace {

constexpr size_t OPTION_NOTES = 0;
constexpr size_t OPTION_FORMAT = 1;

const CommandSyntax CHECK_COMMAND = {
    "zinbrel-check",
    {{"--notes", nullptr, "also print the notes: what other readers may read differently"},
     {"--format", "text|json",
      "json: one JSON array on standard output instead of the lines and\n"
      "the summary, an object per finding with \"file\", \"line\",\n"
      "\"severity\", \"code\" and \"text\", for editors"}},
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
    "(with --notes) what other readers may read differently.\n"
    "\n"
    "Exit status: 0 no error, 1 at least one error, 2 the magazine cannot be\n"
    "read at all, 64 an argument it does not take.",
};

}  // namespace

int main(int argc, char** argv) {
    install_out_of_memory_exit();
    CommandLine line;
    int exit_code = EXIT_OK;
    if (!read_command_line(CHECK_COMMAND, argc, argv, line, exit_code)) return exit_code;
    const std::string& format = line.values[OPTION_FORMAT];
    bool json = format == "json";
    if (line.given[OPTION_FORMAT] && !json && format != "text")
        return command_line_wrong(CHECK_COMMAND, line, "--format takes text or json, not " + format);
    bool notes = line.given[OPTION_NOTES];
    set_message_boxes_headless(true);
    CheckResult result = check_magazine(line.operands.empty() ? "." : line.operands[0]);
    std::vector<Finding> printed = printed_findings(result, notes);
    if (json) {
        std::fputs(json_findings(printed).c_str(), stdout);
        return check_exit_status(result);
    }
    bool any_note = false;
    for (const Finding& finding : printed) {
        std::printf("%s\n", finding_line(finding).c_str());
        any_note = any_note || finding.kind == FINDING_NOTE;
    }
    if (any_note) std::printf("%s\n", CHECK_NOTES_EXPLAINED);
    std::printf("%s\n", summary_line(result, notes).c_str());
    return check_exit_status(result);
}
