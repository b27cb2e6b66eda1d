// The programs' command lines, run as child processes: --help and --version
// on standard output with exit code 0, usage errors on standard error with
// EXIT_USAGE, usage lines under the name the program was started by, and a
// magazine folder argument that the program works in as if started there.
// No display is given, so nothing opens a window. Standard error is read for
// the program's own lines: each test runs once more with a zenity on PATH
// that prints Gtk's warnings, as a desktop's zenity does when SDL's message
// box starts it without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "base/exit_codes.h"
#include "tests/support/program_lines.h"
#include "tests/support/temp_dir.h"

namespace {

struct Outcome {
    int exit_code = -1;
    std::string out;
    std::string err;
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs `program` with argv[0] `name` and `args` in `directory` with the
// PATH `path`, without a display, standard output and error caught in files;
// of standard error only the program's own lines are kept.
Outcome run_program(const std::string& path, const char* program, const std::string& name,
                    const std::vector<std::string>& args, const std::string& directory) {
    TempDir capture;
    const std::string out_path = capture.file("out"), err_path = capture.file("err");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(120);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("PATH", path.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!freopen(out_path.c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr)) _exit(121);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(name.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(122);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome outcome;
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = read_file(out_path);
    outcome.err = program_lines(read_file(err_path));
    return outcome;
}

struct Program {
    const char* path;
    const char* installed_name;
};

const Program PROGRAMS[] = {
    {ZINBREL_READER_PATH, "zinbrel"},
    {ZINBREL_SETUP_PATH, "zinbrel-setup"},
    {ZINBREL_RENDER_PATH, "zinbrel-render"},
    {ZINBREL_CHECK_PATH, "zinbrel-check"},
};

bool begins_with(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The machine the programs run on: whatever PATH gives, or a zenity in front
// that prints Gtk's warnings on standard error.
enum Desktop { PLAIN_DESKTOP, NOISY_ZENITY };

class ProgramOptions : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        const char* plain = std::getenv("PATH");
        path = GetParam() == NOISY_ZENITY ? zenity.path_variable() : std::string(plain ? plain : "/usr/bin:/bin");
    }

    Outcome run(const char* program, const std::string& name, const std::vector<std::string>& args,
                const std::string& directory = "/") const {
        return run_program(path, program, name, args, directory);
    }

    NoisyZenity zenity;
    std::string path;
};

TEST_P(ProgramOptions, HelpAndVersionOnStandardOutput) {
    for (const Program& p : PROGRAMS) {
        SCOPED_TRACE(p.installed_name);
        Outcome help = run(p.path, p.installed_name, {"--help"});
        EXPECT_EQ(help.exit_code, EXIT_OK);
        EXPECT_TRUE(begins_with(help.out, std::string("usage: ") + p.installed_name + " ")) << help.out;
        EXPECT_NE(help.out.find("\n  --help "), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("\n  --version "), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");
        Outcome version = run(p.path, p.installed_name, {"--version"});
        EXPECT_EQ(version.exit_code, EXIT_OK);
        EXPECT_EQ(version.out, std::string(p.installed_name) + " (Zinbrel) " ZINBREL_VERSION "\n");
        EXPECT_EQ(version.err, "");
    }
}

// Usage lines follow argv[0]: its base name, or the installed name when it is
// empty.
TEST_P(ProgramOptions, UsageNamesTheProgramAsStarted) {
    for (const Program& p : PROGRAMS) {
        SCOPED_TRACE(p.installed_name);
        EXPECT_TRUE(begins_with(run(p.path, "/opt/some where/zb-tool", {"--help"}).out, "usage: zb-tool "));
        EXPECT_TRUE(begins_with(run(p.path, "", {"--help"}).out, std::string("usage: ") + p.installed_name + " "));
        Outcome wrong = run(p.path, "./renamed", {"--bogus"});
        EXPECT_TRUE(begins_with(wrong.err, "renamed: unknown option --bogus\nusage: renamed ")) << wrong.err;
    }
}

// What each program refuses: usage on standard error, nothing on standard
// output, EXIT_USAGE; the first line says what was wrong.
TEST_P(ProgramOptions, UsageErrorsTable) {
    const struct {
        const Program& program;
        std::vector<std::string> args;
        const char* complaint;
    } cases[] = {
        {PROGRAMS[0], {"--bogus"}, "unknown option --bogus"},
        {PROGRAMS[0], {"-d"}, "unknown option -d"},
        {PROGRAMS[0], {"--demo=yes"}, "--demo takes no value"},
        {PROGRAMS[0], {"a", "b"}, "too many arguments"},
        {PROGRAMS[0], {"--demo", "a"}, "--demo takes no MAGAZINE_DIR"},
        {PROGRAMS[0], {"--help=1"}, "unknown option --help"},
        {PROGRAMS[1], {"--demo"}, "unknown option --demo"},
        {PROGRAMS[1], {"a", "b"}, "too many arguments"},
        {PROGRAMS[2], {}, "too few arguments"},
        {PROGRAMS[2], {"dir"}, "too few arguments"},
        {PROGRAMS[2], {"--ids", "ids.png", "dir"}, "too few arguments"},
        {PROGRAMS[2], {"dir", "out.png", "more"}, "too many arguments"},
        {PROGRAMS[2], {"--scroll", "ten", "dir", "out.png"}, "--scroll needs a number of pixels, not ten"},
        {PROGRAMS[2], {"--scroll=", "dir", "out.png"}, "--scroll needs a number of pixels, not "},
        {PROGRAMS[2], {"--pointer", "10", "dir", "out.png"}, "--pointer needs X,Y, not 10"},
        {PROGRAMS[2], {"--pointer", "10,y", "dir", "out.png"}, "--pointer needs X,Y, not 10,y"},
        {PROGRAMS[2], {"dir", "out.png", "--page"}, "--page needs a value, ADDRESS"},
        {PROGRAMS[2], {"--lines=1", "dir", "out.png"}, "--lines takes no value"},
        {PROGRAMS[3], {"--bogus"}, "unknown option --bogus"},
        {PROGRAMS[3], {"a", "b"}, "too many arguments"},
        {PROGRAMS[3], {"--page", "x"}, "unknown option --page"},
    };
    for (const auto& c : cases) {
        const std::string name = c.program.installed_name;
        std::string joined;
        for (const std::string& arg : c.args) joined += " [" + arg + "]";
        SCOPED_TRACE(name + joined);
        Outcome outcome = run(c.program.path, name, c.args);
        EXPECT_EQ(outcome.exit_code, EXIT_USAGE);
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(begins_with(outcome.err, name + ": " + c.complaint + "\nusage: " + name + " ")) << outcome.err;
    }
}

// A folder that cannot be entered: named with the reason, exit code 1, for
// every program; "--" lets a folder name begin with "-".
TEST_P(ProgramOptions, MissingMagazineFolderTable) {
    const struct {
        const Program& program;
        std::vector<std::string> args;
        int exit_code;
        const char* message;
    } cases[] = {
        {PROGRAMS[0], {"/no/such/magazine"}, EXIT_FATAL_DIRECTORY,
         "Error: Cannot open the magazine folder \"/no/such/magazine\": No such file or directory\n"},
        {PROGRAMS[0], {"--", "-no-such-magazine"}, EXIT_FATAL_DIRECTORY,
         "Error: Cannot open the magazine folder \"-no-such-magazine\": No such file or directory\n"},
        {PROGRAMS[1], {"/no/such/magazine"}, EXIT_TOOL_FAILED,
         "Error: Cannot open the magazine folder \"/no/such/magazine\": No such file or directory\n"},
        {PROGRAMS[2], {"/no/such/magazine", "out.png"}, EXIT_TOOL_FAILED,
         "zinbrel-render: cannot enter /no/such/magazine: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.installed_name);
        Outcome outcome = run(c.program.path, c.program.installed_name, c.args);
        EXPECT_EQ(outcome.exit_code, c.exit_code);
        EXPECT_EQ(outcome.err, c.message);
    }
}

// Started elsewhere with the folder as argument, each program reads that
// folder as if started there: here a folder with a zinbrel.ini but no
// "skins", which the reader and the preview tool report by its name, and
// whose zinbrel.ini setup keeps (it has no display to show its dialog on).
TEST_P(ProgramOptions, MagazineFolderArgumentIsWorkedInAsIfStartedThere) {
    TempDir magazine;
    const std::string ini = "1\r\n800\r\n0\r\n0\r\n1\r\n1\r\nnone.skn\r\ndata\r\n0\r\n";
    magazine.write("zinbrel.ini", ini);
    TempDir elsewhere;
    elsewhere.write("skins/none.skn", "S_DUMMY\n");

    Outcome reader = run(PROGRAMS[0].path, "zinbrel", {magazine.path()}, elsewhere.path());
    EXPECT_EQ(reader.exit_code, EXIT_FATAL_DIRECTORY);
    EXPECT_EQ(reader.err, "Error: Skin directory (\"skins\") not found!\n");

    Outcome render = run(PROGRAMS[2].path, "zinbrel-render", {magazine.path(), "out.png"}, elsewhere.path());
    EXPECT_EQ(render.exit_code, EXIT_FATAL_DIRECTORY);
    EXPECT_EQ(render.err, "Error: Skin directory (\"skins\") not found!\n");

    Outcome setup = run(PROGRAMS[1].path, "zinbrel-setup", {magazine.path()}, elsewhere.path());
    EXPECT_EQ(setup.exit_code, EXIT_OK);
    EXPECT_EQ(setup.err, "Error: Can't create window\n");
    EXPECT_EQ(read_file(magazine.file("zinbrel.ini")), ini);
    EXPECT_FALSE(std::ifstream(elsewhere.file("zinbrel.ini")).good());
}

// A folder with neither zinbrel.ini nor skins (the reader started in a home
// folder) gets one message that says how to open a magazine, not the two
// boxes of a missing settings file and a missing skins folder.
TEST_P(ProgramOptions, FolderThatIsNoMagazineSaysHowToOpenOne) {
    TempDir empty;
    Outcome reader = run(PROGRAMS[0].path, "zinbrel", {}, empty.path());
    EXPECT_EQ(reader.exit_code, EXIT_FATAL_DIRECTORY);
    const std::string line = "Error: \"" + std::filesystem::canonical(empty.path()).string() +
                             "\" is not a magazine folder: it has neither zinbrel.ini nor a skins folder. Open a "
                             "magazine with \"zinbrel FOLDER\", or the demo with \"zinbrel --demo\".\n";
    EXPECT_NE(reader.err.find(line), std::string::npos) << reader.err;
    EXPECT_EQ(reader.err.find("Cannot open config file"), std::string::npos) << reader.err;

    empty.write("skins/none.skn", "S_DUMMY\n");  // a skins folder alone still makes a magazine
    Outcome with_skins = run(PROGRAMS[0].path, "zinbrel", {}, empty.path());
    EXPECT_NE(with_skins.err.find("Cannot open config file"), std::string::npos) << with_skins.err;
}

// --demo finds the demo from the program's own directory: a copy of the
// reader in some bin/ looks in ../share/zinbrel/demo beside it, names that
// folder when it is missing, and works in it when it is there.
TEST_P(ProgramOptions, DemoIsFoundBesideTheProgram) {
    TempDir prefix;
    std::filesystem::create_directories(prefix.file("bin"));
    std::filesystem::copy_file(ZINBREL_READER_PATH, prefix.file("bin/zinbrel"));
    const std::string reader = prefix.file("bin/zinbrel");

    Outcome missing = run(reader.c_str(), "zinbrel", {"--demo"});
    EXPECT_EQ(missing.exit_code, EXIT_FATAL_DIRECTORY);
    EXPECT_EQ(missing.err, "Error: Cannot open the demo magazine \"" + prefix.path() + "/bin/" +
                               ZINBREL_DEMO_FROM_BIN + "\": No such file or directory\n");

    prefix.write("share/zinbrel/demo/zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n1\r\n1\r\nnone.skn\r\ndata\r\n0\r\n");
    Outcome found = run(reader.c_str(), "zinbrel", {"--demo"});
    EXPECT_EQ(found.exit_code, EXIT_FATAL_DIRECTORY);
    EXPECT_EQ(found.err, "Error: Skin directory (\"skins\") not found!\n");
}

// `zinbrel-setup --new DIR` makes a magazine that opens windowed at the
// skin's size with sound and without effects, and that the check passes
// without a single finding; the reader's preview draws its first page.
TEST_P(ProgramOptions, NewMagazineChecksCleanAndRenders) {
    TempDir work;
    const std::string folder = work.file("first/magazine");  // parents made too
    Outcome made = run(PROGRAMS[1].path, "zinbrel-setup", {"--new", folder});
    ASSERT_EQ(made.exit_code, EXIT_OK) << made.err;
    EXPECT_NE(made.out.find(folder + "/data/index.htm"), std::string::npos) << made.out;
    EXPECT_EQ(read_file(folder + "/zinbrel.ini"), "1\r\n800\r\n0\r\n0\r\n0\r\n1\r\npsychedelic.skn\r\ndata\r\n0\r\n");
    for (const char* name : {"README.txt", "data/help.htm", "skins/DejaVu-LICENSE", "skins/psychedelic.skn"})
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/" + name)) << name;

    Outcome checked = run(PROGRAMS[3].path, "zinbrel-check", {"--notes", folder});
    EXPECT_EQ(checked.exit_code, EXIT_OK);
    EXPECT_EQ(checked.out, "0 errors, 0 warnings, 0 notes in 2 pages\n");

    Outcome drawn = run(PROGRAMS[2].path, "zinbrel-render", {folder, work.file("first.png")});
    EXPECT_EQ(drawn.exit_code, EXIT_OK) << drawn.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(work.file("first.png")));
}

// Nothing of the user's is overwritten: a folder that holds anything, or a
// name that is a link or a file, is refused and left as it was; an empty
// folder is taken.
TEST_P(ProgramOptions, NewMagazineTakesOnlyANewOrEmptyFolder) {
    TempDir work;
    work.write("full/notes.txt", "mine");
    work.write("file", "mine too");
    std::filesystem::create_directories(work.file("empty"));
    std::filesystem::create_directory_symlink(work.file("empty"), work.file("link"));
    const struct {
        const char* name;
        int exit_code;
    } cases[] = {{"full", EXIT_TOOL_FAILED}, {"file", EXIT_TOOL_FAILED}, {"link", EXIT_TOOL_FAILED},
                 {"empty", EXIT_OK}};
    for (const auto& c : cases) {
        Outcome made = run(PROGRAMS[1].path, "zinbrel-setup", {"--new", work.file(c.name)});
        EXPECT_EQ(made.exit_code, c.exit_code) << c.name;
        if (c.exit_code != EXIT_OK) {
            EXPECT_NE(made.err.find("Cannot make a new magazine in \"" + work.file(c.name) +
                                    "\": it exists and is not an empty folder"),
                      std::string::npos)
                << made.err;
        }
    }
    EXPECT_EQ(read_file(work.file("full/notes.txt")), "mine");
    EXPECT_EQ(read_file(work.file("file")), "mine too");
    EXPECT_TRUE(std::filesystem::is_regular_file(work.file("empty/zinbrel.ini")));

    Outcome bare = run(PROGRAMS[1].path, "zinbrel-setup", {"--new"});
    EXPECT_EQ(bare.exit_code, EXIT_USAGE);
    EXPECT_NE(bare.err.find("--new needs the MAGAZINE_DIR to make"), std::string::npos) << bare.err;
}

// A setup program without the demo beside it says which file it misses.
TEST_P(ProgramOptions, NewMagazineWithoutTheDemoNamesTheMissingFile) {
    TempDir prefix;
    std::filesystem::create_directories(prefix.file("bin"));
    std::filesystem::copy_file(ZINBREL_SETUP_PATH, prefix.file("bin/zinbrel-setup"));
    Outcome made = run(prefix.file("bin/zinbrel-setup").c_str(), "zinbrel-setup", {"--new", prefix.file("mag")});
    EXPECT_EQ(made.exit_code, EXIT_TOOL_FAILED);
    EXPECT_NE(made.err.find("skins/psychedelic.skn\" cannot be read"), std::string::npos) << made.err;
    EXPECT_FALSE(std::filesystem::exists(prefix.file("mag")));
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramOptions, ::testing::Values(PLAIN_DESKTOP, NOISY_ZENITY),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return std::string(info.param == NOISY_ZENITY ? "noisy_zenity" : "plain");
                         });

}  // namespace
