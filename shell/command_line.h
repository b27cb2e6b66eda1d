// The command lines of the programs: options first or mixed with operands,
// each option "--name" alone or with its value as the next argument or after
// "=", "--" ending the options. Every program takes --help (usage on standard
// output, exit 0) and --version; anything it does not take prints the usage
// on standard error and ends with EXIT_USAGE. Usage lines name the program
// by the name it was started by, the base name of argv[0].
//
//   zinbrel-render --page=story.htm ~/mag out.png
//     -> option --page with value "story.htm", operands "~/mag" "out.png"
#pragma once

#include <string>
#include <vector>

// One option of a program.
struct CommandOption {
    const char* name;        // "--page"
    const char* value_name;  // "ADDRESS", as the usage shows it; nullptr: no value
    const char* help;        // what it does for --help; further lines after "\n"
};

// What a program takes: its options besides --help and --version, and how
// many operands, named as the usage shows them.
struct CommandSyntax {
    const char* installed_name;  // the name usage lines show when argv[0] is empty
    std::vector<CommandOption> options;
    const char* operands;  // "[MAGAZINE_DIR]", "BASE_DIR OUT.png"
    size_t min_operands;
    size_t max_operands;
    const char* summary;  // what the program does, one line for --help
};

// A command line as the program takes it. `given` and `values` run parallel
// to the syntax's options; a repeated option keeps its last value.
struct CommandLine {
    std::string program;  // the base name of argv[0]
    std::vector<bool> given;
    std::vector<std::string> values;
    std::vector<std::string> operands;
    std::string complaint;  // what was wrong, when parsing says so
};

enum CommandLineResult {
    COMMAND_LINE_RUN = 0,      // taken: the program runs
    COMMAND_LINE_HELP = 1,     // --help
    COMMAND_LINE_VERSION = 2,  // --version
    COMMAND_LINE_WRONG = 3,    // an unknown option, a missing value, too few or too many operands
};

// Reads argv against the syntax into `line`. Prints nothing.
CommandLineResult parse_command_line(const CommandSyntax& syntax, int argc, const char* const* argv,
                                     CommandLine& line);

// "usage: NAME [--page ADDRESS] [--lines] BASE_DIR OUT.png\n", the options
// wrapped under the name as needed to stay within 80 columns.
std::string usage_text(const CommandSyntax& syntax, const std::string& program);
// The usage, the summary and the options, --help and --version last; each
// option's help starts in one column, its further lines too.
std::string help_text(const CommandSyntax& syntax, const std::string& program);
// "NAME (Zinbrel) VERSION\n".
std::string version_text(const std::string& program);

// parse_command_line with its printing: help and version on standard
// output, a wrong line as the usage on standard error. True when the program
// is to run; otherwise `exit_code` is EXIT_OK or EXIT_USAGE.
bool read_command_line(const CommandSyntax& syntax, int argc, char** argv, CommandLine& line, int& exit_code);
// For a value the program itself finds wrong: prints "NAME: complaint" and
// the usage on standard error and returns EXIT_USAGE.
int command_line_wrong(const CommandSyntax& syntax, const CommandLine& line, const std::string& complaint);
