// Command-line parsing, usage, help and version texts.
#include "shell/command_line.h"

#include <algorithm>
#include <cstdio>

#include "base/exit_codes.h"

namespace {

// A line of exactly 80 characters still fits; `usage_text` breaks only beyond that.
constexpr size_t USAGE_WIDTH = 80;

// A null path is turned into an empty name first, since a `std::string` must not be built from a
// null pointer. "/usr/bin/tool" gives "tool", and a path ending in a slash gives an empty name.
std::string base_name(const char* path) {
    std::string name = path ? path : "";
    size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Names must match in full, dashes included; abbreviations are not accepted.
int find_option(const CommandSyntax& syntax, const std::string& name) {
    for (size_t i = 0; i < syntax.options.size(); ++i)
        if (name == syntax.options[i].name) return int(i);
    return -1;
}

CommandLineResult wrong(CommandLine& line, const std::string& complaint) {
    line.complaint = complaint;
    return COMMAND_LINE_WRONG;
}

// "--page ADDRESS" or "--lines".
std::string option_form(const CommandOption& option) {
    std::string form = option.name;
    if (option.value_name) form += std::string(" ") + option.value_name;
    return form;
}

}  // namespace

CommandLineResult parse_command_line(const CommandSyntax& syntax, int argc, const char* const* argv,
                                     CommandLine& line) {
    // Starting from a fresh record keeps nothing from an earlier parse, and the two `assign` calls
    // below give every option a slot, so an index from `find_option` fits both vectors.
    line = CommandLine{};
    line.program = base_name(argc > 0 ? argv[0] : nullptr);
    if (line.program.empty()) line.program = syntax.installed_name;
    line.given.assign(syntax.options.size(), false);
    line.values.assign(syntax.options.size(), std::string());
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" and an empty argument count as operands, as does everything after "--", even
        // when it starts with a dash.
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            line.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        // Returns before the operand counts are checked, so "--help" works without the required
        // operands. A wrong option further left is still reported first, as arguments are taken in
        // order.
        if (arg == "--help") return COMMAND_LINE_HELP;
        if (arg == "--version") return COMMAND_LINE_VERSION;
        // Only arguments with two dashes are split at the first "=": "--page=a=b" gives the name
        // "--page" and the value "a=b". Without a split `equals` is `npos`, and `substr` takes the
        // whole argument as the name.
        size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        std::string name = arg.substr(0, equals);
        int index = find_option(syntax, name);
        if (index < 0) return wrong(line, "unknown option " + name);
        const CommandOption& option = syntax.options[size_t(index)];
        if (!option.value_name && equals != std::string::npos) return wrong(line, name + " takes no value");
        // Only a missing argument is refused; "--page=" passes with an empty value.
        if (option.value_name && equals == std::string::npos && i + 1 >= argc)
            return wrong(line, name + " needs a value, " + option.value_name);
        line.given[size_t(index)] = true;
        // `++i` consumes the next argument as the value whatever it looks like, so "--page --help"
        // sets the value "--help". The check above guarantees that this argument exists.
        if (option.value_name) line.values[size_t(index)] = equals != std::string::npos ? arg.substr(equals + 1) : argv[++i];
    }
    // Counted after the loop because operands and options may be mixed.
    if (line.operands.size() < syntax.min_operands) return wrong(line, "too few arguments");
    if (line.operands.size() > syntax.max_operands) return wrong(line, "too many arguments");
    return COMMAND_LINE_RUN;
}

std::string usage_text(const CommandSyntax& syntax, const std::string& program) {
    std::vector<std::string> words;
    for (const CommandOption& option : syntax.options) words.push_back("[" + option_form(option) + "]");
    if (syntax.operands && *syntax.operands) words.push_back(syntax.operands);
    std::string head = "usage: " + program;
    std::string text = head;
    size_t column = head.size();
    for (const std::string& word : words) {
        // The first word of a line is never wrapped, so an overlong word cannot leave an empty
        // line before it. For a 10-character word, column 69 gives 69 + 1 + 10 = 80 and stays;
        // column 70 wraps.
        if (column > head.size() && column + 1 + word.size() > USAGE_WIDTH) {
            text += "\n" + std::string(head.size(), ' ');
            column = head.size();
        }
        text += " " + word;
        column += 1 + word.size();
    }
    return text + "\n";
}

std::string help_text(const CommandSyntax& syntax, const std::string& program) {
    std::vector<CommandOption> options = syntax.options;
    options.push_back({"--help", nullptr, "show this help and exit"});
    options.push_back({"--version", nullptr, "show the version and exit"});
    size_t width = 0;
    for (const CommandOption& option : options) width = std::max(width, option_form(option).size());
    std::string text = usage_text(syntax, program) + syntax.summary + "\n\nOptions:\n";
    // The 4 is the two spaces before an option plus the two after the longest one. If the longest
    // is "--version" (9), help starts after 13 characters, and "--help" (6) is padded with 9 - 6 +
    // 2 = 5 spaces.
    const std::string continuation = "\n" + std::string(width + 4, ' ');
    for (const CommandOption& option : options) {
        std::string form = option_form(option);
        std::string help = option.help;
        // The search resumes behind the inserted text, which itself begins with a newline;
        // resuming at `at` would find that newline again without end.
        for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + continuation.size()))
            help.replace(at, 1, continuation);
        text += "  " + form + std::string(width - form.size() + 2, ' ') + help + "\n";
    }
    return text;
}

// ZINBREL_VERSION must expand to a string literal, as the compiler joins it with its neighbours.
std::string version_text(const std::string& program) { return program + " (Zinbrel) " ZINBREL_VERSION "\n"; }

// `exit_code` is left untouched when the program is to run, so callers may use it only after
// false.
bool read_command_line(const CommandSyntax& syntax, int argc, char** argv, CommandLine& line, int& exit_code) {
    CommandLineResult result = parse_command_line(syntax, argc, argv, line);
    if (result == COMMAND_LINE_RUN) return true;
    if (result == COMMAND_LINE_WRONG) {
        exit_code = command_line_wrong(syntax, line, line.complaint);
        return false;
    }
    std::string text = result == COMMAND_LINE_HELP ? help_text(syntax, line.program) : version_text(line.program);
    std::fputs(text.c_str(), stdout);
    exit_code = EXIT_OK;
    return false;
}

// `line` must have been through `parse_command_line`, which fills in the program name printed
// here.
int command_line_wrong(const CommandSyntax& syntax, const CommandLine& line, const std::string& complaint) {
    std::string text = line.program + ": " + complaint + "\n" + usage_text(syntax, line.program);
    std::fputs(text.c_str(), stderr);
    return EXIT_USAGE;
}
