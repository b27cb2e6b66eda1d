// The command-line helper the programs share: what it takes from argv, and
// the usage, help and version texts.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks what parse_command_line makes of an argument vector, and the exact usage, help and
// version texts. SPEC is the syntax they share: --page takes a value, --lines has a null value
// name and takes none, and one or two operands are accepted. For the parse table, describe
// flattens a whole result into one string, so a row compares program name, options and operands,
// or the complaint, at once. The text tests call their functions directly, and those needing
// another syntax change a copy of SPEC.
const CommandSyntax SPEC = {
    "tool",
    {
        {"--page", "ADDRESS", "follow a link"},
        {"--lines", nullptr, "print the lines"},
    },
    "BASE_DIR [OUT]",
    1,
    2,
    "Does what a tool does.",
};

// The outcome of one command line as text: the result, then the options
// given with their values, the operands, or the complaint.
std::string describe(const std::vector<std::string>& args) {
    // These pointers reach into the strings of args, which must outlive the parse. No closing null
    // pointer is appended, so the parse has to go by the count alone.
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    CommandLine line;
    CommandLineResult result = parse_command_line(SPEC, int(argv.size()), argv.data(), line);
    static const char* const NAMES[] = {"run", "help", "version", "wrong"};
    // NAMES is indexed by the result, so its order must follow the numeric values of
    // CommandLineResult.
    std::string text = std::string(NAMES[result]) + " " + line.program;
    if (result == COMMAND_LINE_WRONG) return text + ": " + line.complaint;
    if (result != COMMAND_LINE_RUN) return text;
    // given and values run parallel to SPEC.options, so options come out in SPEC's order and
    // before the operands, wherever they stood in argv: "dir --lines out" gives "--lines=[] <dir>
    // <out>".
    for (size_t i = 0; i < SPEC.options.size(); ++i)
        if (line.given[i]) text += std::string(" ") + SPEC.options[i].name + "=[" + line.values[i] + "]";
    for (const std::string& operand : line.operands) text += " <" + operand + ">";
    return text;
}

// The rows pin down a parse from left to right. --version before --bogus wins and the unknown
// option is never reported, while --bogus before --help is an error. A value is taken whatever it
// looks like, so "--page --lines" yields the value "--lines", and after "--" even --help is an
// operand.
TEST(ParseCommandLine, Table) {
    const struct {
        std::vector<std::string> args;
        const char* outcome;
    } cases[] = {
        {{"tool", "dir"}, "run tool <dir>"},
        {{"/usr/bin/tool", "dir", "out"}, "run tool <dir> <out>"},
        {{"./bin/other-name", "dir"}, "run other-name <dir>"},
        {{"", "dir"}, "run tool <dir>"},
        {{"tool", "--page", "a.htm", "dir"}, "run tool --page=[a.htm] <dir>"},
        {{"tool", "--page=a.htm#top", "dir"}, "run tool --page=[a.htm#top] <dir>"},
        {{"tool", "--page=", "dir"}, "run tool --page=[] <dir>"},
        {{"tool", "dir", "--lines", "out"}, "run tool --lines=[] <dir> <out>"},
        {{"tool", "--page", "a", "--page", "b", "dir"}, "run tool --page=[b] <dir>"},
        {{"tool", "--page", "--lines", "dir"}, "run tool --page=[--lines] <dir>"},
        {{"tool", "--", "--lines", "-"}, "run tool <--lines> <->"},
        {{"tool", "-", "dir"}, "run tool <-> <dir>"},
        {{"tool", "--help"}, "help tool"},
        {{"tool", "dir", "--version", "--bogus"}, "version tool"},
        {{"tool", "--bogus", "--help"}, "wrong tool: unknown option --bogus"},
        {{"tool", "-x", "dir"}, "wrong tool: unknown option -x"},
        {{"tool", "--lines=1", "dir"}, "wrong tool: --lines takes no value"},
        {{"tool", "dir", "--page"}, "wrong tool: --page needs a value, ADDRESS"},
        {{"tool"}, "wrong tool: too few arguments"},
        {{"tool", "a", "b", "c"}, "wrong tool: too many arguments"},
        {{"tool", "--", "--help"}, "run tool <--help>"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args) joined += "[" + arg + "]";
        EXPECT_EQ(describe(c.args), c.outcome) << joined;
    }
}

// With a count of 0 there is no argv[0] to read and argv itself is null, so the name has to come
// from SPEC. The result is still an error, since SPEC asks for at least one operand.
TEST(ParseCommandLine, NoArgumentsAtAllUsesTheInstalledName) {
    CommandLine line;
    EXPECT_EQ(parse_command_line(SPEC, 0, nullptr, line), COMMAND_LINE_WRONG);
    EXPECT_EQ(line.program, "tool");
}

TEST(UsageText, ListsOptionsThenOperandsUnderTheStartedName) {
    EXPECT_EQ(usage_text(SPEC, "my-tool"), "usage: my-tool [--page ADDRESS] [--lines] BASE_DIR [OUT]\n");
}

// A word goes on the next line, under the first option, when it would end
// past column 80; the operands stay one word. The second line here ends
// exactly at column 80.
TEST(UsageText, WrapsAtEightyColumns) {
    // Each bracketed option is 26 characters wide. The first line holds 12 + 26 + 1 + 26 = 65, and
    // a third option would take it to 92. The second holds the same 65 plus a blank and the 14 of
    // "BASE_DIR [OUT]", which makes 80 and still fits.
    CommandSyntax wide = SPEC;
    wide.options = {{"--aaaaaaaaaaaaaaaa", "VALUE", ""}, {"--bbbbbbbbbbbbbbbb", "VALUE", ""},
                    {"--cccccccccccccccc", "VALUE", ""}, {"--dddddddddddddddd", "VALUE", ""}};
    std::string expected =
        "usage: tool [--aaaaaaaaaaaaaaaa VALUE] [--bbbbbbbbbbbbbbbb VALUE]\n"
        "            [--cccccccccccccccc VALUE] [--dddddddddddddddd VALUE] BASE_DIR [OUT]\n";
    EXPECT_EQ(usage_text(wide, "tool"), expected);
    // Measures the expected text itself, from its first newline to its second, so that an edit to
    // the option names can't quietly move the case off the limit.
    EXPECT_EQ(expected.find('\n', expected.find('\n') + 1) - expected.find('\n') - 1, 80u);
}

TEST(HelpText, UsageSummaryAndAlignedOptions) {
    // The help column follows from the widest entry: 2 blanks, the 14 characters of "--page
    // ADDRESS" and 2 more blanks put it at offset 18. --help and --version are not in SPEC;
    // help_text adds them after its options.
    EXPECT_EQ(help_text(SPEC, "tool"),
              "usage: tool [--page ADDRESS] [--lines] BASE_DIR [OUT]\n"
              "Does what a tool does.\n"
              "\n"
              "Options:\n"
              "  --page ADDRESS  follow a link\n"
              "  --lines         print the lines\n"
              "  --help          show this help and exit\n"
              "  --version       show the version and exit\n");
}

// Further lines of an option's help start in the help column.
TEST(HelpText, FurtherHelpLinesStayInTheColumn) {
    CommandSyntax syntax = SPEC;
    // The newline splits the help in two, and the second part is indented by 18 blanks to meet the
    // column. The summary's second line gets no indent.
    syntax.options[0].help = "follow a link\nto ADDRESS";
    syntax.summary = "Two\nlines.";
    EXPECT_EQ(help_text(syntax, "tool"),
              "usage: tool [--page ADDRESS] [--lines] BASE_DIR [OUT]\n"
              "Two\n"
              "lines.\n"
              "\n"
              "Options:\n"
              "  --page ADDRESS  follow a link\n"
              "                  to ADDRESS\n"
              "  --lines         print the lines\n"
              "  --help          show this help and exit\n"
              "  --version       show the version and exit\n");
}

TEST(VersionText, NameProjectAndVersion) {
    // The literals are joined by the compiler, so ZINBREL_VERSION must be a string literal.
    EXPECT_EQ(version_text("zinbrel-render"), "zinbrel-render (Zinbrel) " ZINBREL_VERSION "\n");
}

}  // namespace
