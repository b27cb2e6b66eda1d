// The real setup program on a private X server: keys and clicks sent with
// xdotool, the file it leaves behind compared byte for byte. Every wait is
// bounded; the program is killed in teardown if it is still running.
#include "base/exit_codes.h"
#include "config/settings.h"

#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const STORED = "0\n1000\n1\n0\n0\n0\npsy\ndata\n0\n";
const char* const STORED_AS_WRITTEN = "0\r\n1000\r\n1\r\n0\r\n0\r\n0\r\npsychedelic.skn\r\ndata\r\n0\r\n";

// Control centres in pixels: dialog units times 1.5 across, 1.625 down.
struct Point {
    int x, y;
};
const Point FULLSCREEN_BOX = {15 + 8, 97 + 8};   // "Fullscreen" at 10, 60 units
const Point DEFAULT_BOX = {135 + 8, 76 + 8};     // "Default" at 90, 47 units
const Point ABBRECHEN = {127 + 37, 212 + 11};    // "Abbrechen" at 85, 131 units

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Output of a shell command, or "" when it fails.
std::string command_output(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char chunk[256];
    size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, count);
    pclose(pipe);
    return output;
}

class SetupProgram {
public:
    ~SetupProgram() { stop(); }

    // Starts the program in `directory`, its standard error going to
    // stderr.txt there; an empty display leaves DISPLAY unset. With `folder`
    // the program is given it as its one argument. With `as_nobody` it runs
    // as the user "nobody", for whom permissions apply even when the tests
    // run as root.
    void start(const std::string& directory, const std::string& display, const std::string& folder = "",
               bool as_nobody = false) {
        const std::string error_path = directory + "/stderr.txt";
        pid_ = fork();
        if (pid_ != 0) return;
        if (chdir(directory.c_str()) != 0) _exit(127);
        if (display.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", display.c_str(), 1);
        if (!freopen(error_path.c_str(), "w", stderr)) _exit(127);
        if (as_nobody && getuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(nobody_gid()) != 0 || setuid(nobody_uid()) != 0))
            _exit(127);
        if (folder.empty()) execl(ZINBREL_SETUP_PROGRAM, ZINBREL_SETUP_PROGRAM, static_cast<char*>(nullptr));
        else execl(ZINBREL_SETUP_PROGRAM, ZINBREL_SETUP_PROGRAM, folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    // The exit code, or -1 when the program has not ended within ten seconds.
    int wait_for_exit() {
        for (int tries = 0; pid_ > 0 && tries < 200; ++tries) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(50 * 1000);
        }
        return -1;
    }

    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

class SetupProgramTest : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("ZINBREL_TEST_DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "ZINBREL_TEST_DISPLAY is not set";
        display_ = display;
        dir_.write("skins/psychedelic.skn", "S_DUMMY\n");
        dir_.write("skins/blue.skn", "S_DUMMY\n");
        dir_.write("data/index.htm", "<html></html>");
        dir_.write("extra/readme.txt", "");
    }

    void TearDown() override { program_.stop(); }

    std::string xdotool(const std::string& arguments) {
        return command_output("DISPLAY=" + display_ + " timeout 10 xdotool " + arguments + " 2>/dev/null");
    }

    // The first window of the program with exactly this title, or "".
    std::string find_window(const std::string& title) {
        std::string found = xdotool("search --sync --pid " + std::to_string(program_.pid()) + " --name '^" +
                                    title + "$'");
        return found.substr(0, found.find('\n'));
    }

    // Starts the program and waits for its dialog.
    std::string start_dialog() {
        program_.start(dir_.path(), display_);
        return find_window("Setup");
    }

    void press(const std::string& window, const std::string& key) { xdotool("key --window " + window + " " + key); }

    void click(const std::string& window, Point at) {
        xdotool("windowraise " + window);
        xdotool("mousemove --window " + window + " " + std::to_string(at.x) + " " + std::to_string(at.y) +
                " click 1");
    }

    std::string ini() { return read_bytes(dir_.file(SETTINGS_FILE_NAME)); }

    TempDir dir_;
    std::string display_;
    SetupProgram program_;
};

TEST_F(SetupProgramTest, ReturnWritesTheShownChoices) {
    dir_.write(SETTINGS_FILE_NAME, STORED);
    std::string window = start_dialog();
    ASSERT_FALSE(window.empty());
    press(window, "Return");
    EXPECT_EQ(program_.wait_for_exit(), 0);
    EXPECT_EQ(ini(), STORED_AS_WRITTEN);
}

TEST_F(SetupProgramTest, ToggledCheckBoxesAreWritten) {
    dir_.write(SETTINGS_FILE_NAME, STORED);
    std::string window = start_dialog();
    ASSERT_FALSE(window.empty());
    click(window, FULLSCREEN_BOX);
    click(window, DEFAULT_BOX);
    press(window, "Return");
    EXPECT_EQ(program_.wait_for_exit(), 0);
    EXPECT_EQ(ini(), "1\r\n1000\r\n0\r\n0\r\n0\r\n0\r\npsychedelic.skn\r\ndata\r\n0\r\n");
}

TEST_F(SetupProgramTest, AbbrechenLeavesTheFileUnchanged) {
    dir_.write(SETTINGS_FILE_NAME, STORED);
    std::string window = start_dialog();
    ASSERT_FALSE(window.empty());
    click(window, FULLSCREEN_BOX);
    click(window, ABBRECHEN);
    EXPECT_EQ(program_.wait_for_exit(), 0);
    EXPECT_EQ(ini(), STORED);
}

TEST_F(SetupProgramTest, EscapeLeavesTheFileUnchanged) {
    dir_.write(SETTINGS_FILE_NAME, STORED);
    std::string window = start_dialog();
    ASSERT_FALSE(window.empty());
    click(window, DEFAULT_BOX);
    press(window, "Escape");
    EXPECT_EQ(program_.wait_for_exit(), 0);
    EXPECT_EQ(ini(), STORED);
}

// A stored skin that no longer exists: the warning comes first, then the
// dialog, which offers the first skin instead.
TEST_F(SetupProgramTest, UnknownSkinWarnsBeforeTheDialog) {
    dir_.write(SETTINGS_FILE_NAME, "0\n1024\n1\n0\n0\n0\ngone.skn\ndata\n0\n");
    program_.start(dir_.path(), display_);
    std::string warning = find_window("unknown skin");
    ASSERT_FALSE(warning.empty());
    press(warning, "Return");
    std::string window = find_window("Setup");
    ASSERT_FALSE(window.empty());
    press(window, "Return");
    EXPECT_EQ(program_.wait_for_exit(), 0);
    EXPECT_EQ(ini(), "0\r\n1024\r\n1\r\n0\r\n0\r\n0\r\nblue.skn\r\ndata\r\n0\r\n");
}

// Started from elsewhere with the magazine folder as its argument, the
// program offers that folder's skins and data directories and writes its
// zinbrel.ini, nothing where it was started.
TEST_F(SetupProgramTest, FolderArgumentIsWorkedInAsIfStartedThere) {
    dir_.write(SETTINGS_FILE_NAME, STORED);
    TempDir elsewhere;
    program_.start(elsewhere.path(), display_, dir_.path());
    std::string window = find_window("Setup");
    ASSERT_FALSE(window.empty());
    press(window, "Return");
    EXPECT_EQ(program_.wait_for_exit(), EXIT_OK);
    EXPECT_EQ(ini(), STORED_AS_WRITTEN);
    EXPECT_FALSE(std::ifstream(elsewhere.file(SETTINGS_FILE_NAME)).good());
}

// "OK" in a folder the user may read but not write (the file itself is the
// user's): a message box names the file and the reason, the old file stays
// byte for byte, and the program ends with EXIT_TOOL_FAILED.
TEST_F(SetupProgramTest, OkOnAnUnwritableFolderSaysSoAndKeepsTheOldFile) {
    dir_.write(SETTINGS_FILE_NAME, STORED);
    ASSERT_EQ(chown(dir_.file(SETTINGS_FILE_NAME).c_str(), nobody_uid(), nobody_gid()), 0);
    ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0);
    program_.start(dir_.path(), display_, "", true);
    std::string window = find_window("Setup");
    ASSERT_FALSE(window.empty());
    press(window, "Return");
    std::string box = find_window("Error");
    ASSERT_FALSE(box.empty()) << read_bytes(dir_.file("stderr.txt"));
    press(box, "Return");
    EXPECT_EQ(program_.wait_for_exit(), EXIT_TOOL_FAILED);
    EXPECT_EQ(read_bytes(dir_.file("stderr.txt")),
              "Error: Cannot save the settings to \"" + dir_.path() + "/" + SETTINGS_FILE_NAME +
                  "\": Permission denied. The old file is kept unchanged.\n");
    EXPECT_EQ(ini(), STORED);
    chmod(dir_.path().c_str(), 0755);
}

// A hostile magazine: zinbrel.ini a link to "../outside-file" and a skin
// whose name is a shell command. "OK" writes nothing: a message box and
// stderr say why, the outside file stays byte for byte, and the program
// ends with EXIT_TOOL_FAILED as for an unwritable folder.
TEST_F(SetupProgramTest, OkOnASettingsLinkLeadingOutOfTheMagazineWritesNothing) {
    const std::string outside_bytes = "export PATH=/usr/bin\n# the user's own file\n";
    dir_.write("outside-file", outside_bytes);
    const std::string magazine = dir_.file("mag");
    dir_.write("mag/skins/a;touch${IFS}PWNED;#.skn", "S_DUMMY\n");
    dir_.write("mag/skins/psychedelic.skn", "S_DUMMY\n");
    dir_.write("mag/data/index.htm", "<html></html>");
    ASSERT_EQ(symlink("../outside-file", (magazine + "/" + SETTINGS_FILE_NAME).c_str()), 0);
    program_.start(dir_.path(), display_, magazine);
    std::string window = find_window("Setup");
    ASSERT_FALSE(window.empty());
    press(window, "Return");
    std::string box = find_window("Error");
    ASSERT_FALSE(box.empty()) << read_bytes(dir_.file("stderr.txt"));
    press(box, "Return");
    EXPECT_EQ(program_.wait_for_exit(), EXIT_TOOL_FAILED);
    EXPECT_EQ(read_bytes(dir_.file("stderr.txt")), "Error: Cannot save the settings to \"" + magazine + "/" +
                                                       SETTINGS_FILE_NAME +
                                                       "\": it is a link to a file outside the magazine.\n");
    EXPECT_EQ(read_bytes(dir_.file("outside-file")), outside_bytes);
    char link[64] = {};
    ASSERT_GT(readlink((magazine + "/" + SETTINGS_FILE_NAME).c_str(), link, sizeof link - 1), 0);
    EXPECT_EQ(std::string(link), "../outside-file");
}

// A link to a regular file inside the magazine is still followed: the file
// it leads to gets the settings and the link stays.
TEST_F(SetupProgramTest, OkOnASettingsLinkToAFileInsideTheMagazineWritesThatFile) {
    dir_.write("conf/settings.ini", STORED);
    ASSERT_EQ(symlink("conf/settings.ini", dir_.file(SETTINGS_FILE_NAME).c_str()), 0);
    std::string window = start_dialog();
    ASSERT_FALSE(window.empty());
    press(window, "Return");
    EXPECT_EQ(program_.wait_for_exit(), EXIT_OK);
    EXPECT_EQ(read_bytes(dir_.file("conf/settings.ini")), STORED_AS_WRITTEN);
    struct stat entry {};
    ASSERT_EQ(lstat(dir_.file(SETTINGS_FILE_NAME).c_str(), &entry), 0);
    EXPECT_TRUE(S_ISLNK(entry.st_mode));
}

TEST(SetupProgramWithoutDisplay, SaysItCannotCreateTheWindowAndExitsWithZero) {
    TempDir dir;
    dir.write(SETTINGS_FILE_NAME, STORED);
    SetupProgram program;
    program.start(dir.path(), "");
    EXPECT_EQ(program.wait_for_exit(), 0);
    EXPECT_NE(read_bytes(dir.file("stderr.txt")).find("Error: Can't create window"), std::string::npos);
    EXPECT_EQ(read_bytes(dir.file(SETTINGS_FILE_NAME)), STORED);
}

}  // namespace
