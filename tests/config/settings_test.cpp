// Reading "zinbrel.ini" by the reader's and the setup program's rules, and
// writing it by replacing the whole file.
#include "config/settings.h"

#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Stream buffer iterators skip no white space, so carriage returns and line feeds reach the
// comparison.
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A record written as a line for failure messages.
std::string describe(const Settings& s) {
    // The brackets make an empty name visible as [] and show where a name with blanks begins and
    // ends.
    return std::to_string(s.use_skin_size) + " " + std::to_string(s.screen_width) + " " +
           std::to_string(s.fullscreen) + " " + std::to_string(s.no_true_color) + " " +
           std::to_string(s.no_sound) + " " + std::to_string(s.no_effects) + " [" + s.skin_file + "] [" +
           s.data_dir + "] " + std::to_string(s.play_all_modules);
}

// Keeps the field order of the other overload, so both texts compare side by side. The width is in
// brackets here because the setup program holds it as text, which can be empty.
std::string describe(const SetupSettings& s) {
    return std::to_string(s.use_skin_size) + " [" + s.screen_width + "] " + std::to_string(s.fullscreen) + " " +
           std::to_string(s.no_true_color) + " " + std::to_string(s.no_sound) + " " +
           std::to_string(s.no_effects) + " [" + s.skin_file + "] [" + s.data_dir + "] " +
           std::to_string(s.play_all_modules);
}

// The nine values stand in a fixed order without keys: skin size flag, width, fullscreen, no true
// color, no sound, no effects, skin file, data folder, play all modules. Only its position tells
// what a value means.
const std::string STANDARD = "0\r\n1024\r\n1\r\n0\r\n0\r\n0\r\npsychedelic.skn\r\ndata\r\n0\r\n";

// ---------------------------------------------------------------------------
// One table for both reading rules: the bytes, what the reader makes of them
// and what the setup program makes of them.
// ---------------------------------------------------------------------------

struct ReadCase {
    // Also becomes the test's name, with everything but letters and digits replaced, so it must
    // stay unique after that.
    const char* name;
    // A std::string, because some cases hold NUL bytes. Those are built with an explicit length,
    // since a plain literal would end at the first NUL.
    std::string bytes;
    // How many values were taken before the first unreadable one, where reading stops. "1 1024 2
    // ..." gives 2, because 2 is not a flag and nothing after it is looked at.
    int values_read;
    // Values that were not reached keep the reader's defaults: 1 800 1 0 0 0 [psychedelic.skn]
    // [data] 0.
    std::string reader;   // describe(Settings)
    // The setup program differs once reading stops. Names not reached are empty, and the value
    // that could not be read is cleared: a bad width gives [] and a fullscreen flag of 2 gives 0.
    // When the file ends before the width, the width stays 800.
    std::string setup;    // describe(SetupSettings)
};

// Numbers end at the first character that does not fit, and the next value starts right there. In
// "1024x 1" the width is 1024 and the x then fails as a flag, while in "1skin.skn" the flag is 1
// and the name skin.skn. Names end at white space, so "my skin.skn" fills both names and "data"
// fails as the last flag, giving 8 values. A NUL cuts a name short but the rest of its word is
// skipped, so ab, NUL, cd.skn reads as ab and the next word is still the data folder.
const ReadCase READ_CASES[] = {
    {"standard layout", STANDARD, 9, "0 1024 1 0 0 0 [psychedelic.skn] [data] 0",
     "0 [1024] 1 0 0 0 [psychedelic.skn] [data] 0"},
    {"line feeds only", "0\n1024\n1\n0\n0\n0\npsychedelic.skn\ndata\n0\n", 9,
     "0 1024 1 0 0 0 [psychedelic.skn] [data] 0", "0 [1024] 1 0 0 0 [psychedelic.skn] [data] 0"},
    {"one line", "0 1024 1 0 0 0 psychedelic.skn data 0", 9, "0 1024 1 0 0 0 [psychedelic.skn] [data] 0",
     "0 [1024] 1 0 0 0 [psychedelic.skn] [data] 0"},
    {"tabs and blank lines", "\t1\n\n\r\n 640\v0\f1 1 1\tblue.skn\n\nmag\n1", 9,
     "1 640 0 1 1 1 [blue.skn] [mag] 1", "1 [640] 0 1 1 1 [blue.skn] [mag] 1"},
    {"seven values", "0\n640\n0\n1\n1\n1\nblue.skn\n", 7, "0 640 0 1 1 1 [blue.skn] [data] 0",
     "0 [640] 0 1 1 1 [blue.skn] [] 0"},
    {"flag 2", "1\n1024\n2\n1\n1\n1\nx.skn\nd\n1\n", 2, "1 1024 1 0 0 0 [psychedelic.skn] [data] 0",
     "1 [1024] 0 0 0 0 [] [] 0"},
    {"width 1000", "0\n1000\n0\n0\n0\n0\na.skn\nd\n0\n", 9, "0 1000 0 0 0 0 [a.skn] [d] 0",
     "0 [1000] 0 0 0 0 [a.skn] [d] 0"},
    {"name with a blank", "0\n800\n1\n0\n0\n0\nmy skin.skn\ndata\n0\n", 8, "0 800 1 0 0 0 [my] [skin.skn] 0",
     "0 [800] 1 0 0 0 [my] [skin.skn] 0"},
    {"number glued to the next word", "0 1024x 1", 2, "0 1024 1 0 0 0 [psychedelic.skn] [data] 0",
     "0 [1024] 0 0 0 0 [] [] 0"},
    {"flag glued to a name", "0 800 1 0 0 1skin.skn data 0", 9, "0 800 1 0 0 1 [skin.skn] [data] 0",
     "0 [800] 1 0 0 1 [skin.skn] [data] 0"},
    {"empty file", "", 0, "1 800 1 0 0 0 [psychedelic.skn] [data] 0", "0 [800] 1 0 0 0 [] [] 0"},
    {"first flag unreadable", "yes 1024 1", 0, "1 800 1 0 0 0 [psychedelic.skn] [data] 0",
     "0 [800] 1 0 0 0 [] [] 0"},
    {"width unreadable", "0\nwide\n0\n", 1, "0 800 1 0 0 0 [psychedelic.skn] [data] 0", "0 [] 1 0 0 0 [] [] 0"},
    {"file ends at the width", "0\r\n", 1, "0 800 1 0 0 0 [psychedelic.skn] [data] 0",
     "0 [800] 1 0 0 0 [] [] 0"},
    {"width signed and padded", "0 -0640 0 0 0 0 a b 0", 9, "0 -640 0 0 0 0 [a] [b] 0",
     "0 [-640] 0 0 0 0 [a] [b] 0"},
    {"width plus sign", "0 +1152 1", 3, "0 1152 1 0 0 0 [psychedelic.skn] [data] 0",
     "0 [1152] 1 0 0 0 [] [] 0"},
    {"width too long saturates", "0 99999999999 1", 3, "0 2147483647 1 0 0 0 [psychedelic.skn] [data] 0",
     "0 [2147483647] 1 0 0 0 [] [] 0"},
    {"lone sign", "0 - 1", 1, "0 800 1 0 0 0 [psychedelic.skn] [data] 0", "0 [] 1 0 0 0 [] [] 0"},
    {"NUL inside a name", std::string("0 800 1 0 0 0 ab\0cd.skn data 1", 30), 9, "0 800 1 0 0 0 [ab] [data] 1",
     "0 [800] 1 0 0 0 [ab] [data] 1"},
    {"NUL after a flag", std::string("0\0 800", 6), 1, "0 800 1 0 0 0 [psychedelic.skn] [data] 0",
     "0 [] 1 0 0 0 [] [] 0"},
    {"only NUL bytes", std::string(5, '\0'), 0, "1 800 1 0 0 0 [psychedelic.skn] [data] 0",
     "0 [800] 1 0 0 0 [] [] 0"},
    {"flags with a sign or leading zeros", "+1 640 01 -0 00 0 a b +0", 9, "1 640 1 0 0 0 [a] [b] 0",
     "1 [640] 1 0 0 0 [a] [b] 0"},
    {"flag -1", "0 640 -1 0 0 0 a b 0", 2, "0 640 1 0 0 0 [psychedelic.skn] [data] 0", "0 [640] 0 0 0 0 [] [] 0"},
    {"last flag unreadable", "0 640 0 1 1 1 a b 9", 8, "0 640 0 1 1 1 [a] [b] 0", "0 [640] 0 1 1 1 [a] [b] 0"},
    {"values after the ninth are ignored", "0 640 0 0 0 0 a b 1 junk 7", 9, "0 640 0 0 0 0 [a] [b] 1",
     "0 [640] 0 0 0 0 [a] [b] 1"},
    {"high bytes in names", "0 800 1 0 0 0 \xe4\xf6.skn \xff 1", 9, "0 800 1 0 0 0 [\xe4\xf6.skn] [\xff] 1",
     "0 [800] 1 0 0 0 [\xe4\xf6.skn] [\xff] 1"},
};

// Runs every row three ways: from memory by the reader's rules, then from a file by each program's
// rules. A change to the table therefore has to hold for all three.
class ReadSettingsTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadSettingsTest, ReaderRules) {
    const ReadCase& c = GetParam();
    Settings settings;
    EXPECT_EQ(parse_settings(c.bytes.data(), c.bytes.size(), settings), c.values_read);
    EXPECT_EQ(describe(settings), c.reader);
}

TEST_P(ReadSettingsTest, ReaderRulesFromFile) {
    const ReadCase& c = GetParam();
    TempDir dir;
    dir.write(SETTINGS_FILE_NAME, c.bytes);
    Settings settings;
    // Leftovers in the record must not survive: rows that stop before the skin file expect the
    // default name here, not this one.
    settings.skin_file = "left over";
    // True means that the file could be opened and read, not that its values were good. Even the
    // empty file returns true.
    EXPECT_TRUE(read_settings_from(dir.file(SETTINGS_FILE_NAME), settings));
    EXPECT_EQ(describe(settings), c.reader);
}

TEST_P(ReadSettingsTest, SetupRulesFromFile) {
    const ReadCase& c = GetParam();
    TempDir dir;
    dir.write(SETTINGS_FILE_NAME, c.bytes);
    SetupSettings settings;
    // As with the reader, an empty or unreadable content still counts as a file that was read, and
    // the record tells the difference.
    EXPECT_TRUE(read_setup_settings_from(dir.file(SETTINGS_FILE_NAME), settings));
    EXPECT_EQ(describe(settings), c.setup);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ReadSettingsTest, testing::ValuesIn(READ_CASES),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "flag -1" becomes flag__1 and "flag 2" becomes flag_2.
                             std::string name;
                             // The cast matters because std::isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Both records are filled with other values first, to show that a failed read resets them. For the
// setup program a missing file is not the same as an empty one: everything is zero or empty here,
// while an empty file gives width 800 and fullscreen on.
TEST(ReadSettings, MissingFileGivesEachProgramsDefaults) {
    TempDir dir;
    Settings reader;
    reader.screen_width = 1;
    EXPECT_FALSE(read_settings_from(dir.file(SETTINGS_FILE_NAME), reader));
    EXPECT_EQ(describe(reader), "1 800 1 0 0 0 [psychedelic.skn] [data] 0");
    SetupSettings setup;
    setup.skin_file = "left over";
    EXPECT_FALSE(read_setup_settings_from(dir.file(SETTINGS_FILE_NAME), setup));
    EXPECT_EQ(describe(setup), "0 [] 0 0 0 0 [] [] 0");
}

TEST(ReadSettings, WorkingDirectoryVersionsReadZinbrelIni) {
    TempDir dir;
    dir.write(SETTINGS_FILE_NAME, STANDARD);
    // Declared after dir and so destroyed before it, which means the guard's destructor runs while
    // the temporary folder still exists.
    WorkingDirectoryGuard guard;
    fs::current_path(dir.path());
    Settings reader;
    EXPECT_TRUE(read_settings(reader));
    EXPECT_EQ(reader.screen_width, 1024);
    SetupSettings setup;
    EXPECT_TRUE(read_setup_settings(setup));
    EXPECT_EQ(setup.screen_width, "1024");
}

// On Linux a folder can be opened for reading without an error, so a successful open alone does
// not prove that there is a settings file.
TEST(ReadSettings, DirectoryNamedZinbrelIniCountsAsMissing) {
    TempDir dir;
    fs::create_directory(dir.file(SETTINGS_FILE_NAME));
    Settings reader;
    EXPECT_FALSE(read_settings_from(dir.file(SETTINGS_FILE_NAME), reader));
    EXPECT_EQ(describe(reader), describe(Settings{}));
    SetupSettings setup;
    EXPECT_FALSE(read_setup_settings_from(dir.file(SETTINGS_FILE_NAME), setup));
}

// A FIFO, a device or a link to one counts as missing for both programs,
// without blocking in the open.
TEST(ReadSettings, NoRegularFileCountsAsMissing) {
    TempDir dir;
    // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does so
    // here, so a plain open would hang the test.
    ASSERT_EQ(::mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.file("zero.ini"));
    // Each name defeats a different shortcut: the FIFO blocks, /dev/zero never ends and is reached
    // through a link, and /dev/null opens and reads like an empty file, which would otherwise
    // return true.
    for (const std::string& name : {dir.file("fifo.ini"), dir.file("zero.ini"), std::string("/dev/null")}) {
        Settings reader;
        reader.screen_width = 5;
        EXPECT_FALSE(read_settings_from(name, reader)) << name;
        EXPECT_EQ(describe(reader), describe(Settings{})) << name;
        SetupSettings setup;
        EXPECT_FALSE(read_setup_settings_from(name, setup)) << name;
        EXPECT_EQ(describe(setup), describe(SetupSettings{})) << name;
    }
}

// Only the first SETTINGS_MAX_BYTES are read: nine values standing after
// that many blanks are not seen, while the same values just inside are.
TEST(ReadSettings, ReadsAtMostTheBound) {
    TempDir dir;
    const std::string values = "0 1024 0 1 1 1 other.skn pages 1";
    // The part that is read consists only of blanks, so the call succeeds and every value stays at
    // its default.
    dir.write("outside.ini", std::string(SETTINGS_MAX_BYTES, ' ') + values);
    // The 32 bytes of values end exactly at the bound. Reading one byte less would lose the last
    // flag and show 0 in place of 1.
    dir.write("inside.ini", std::string(SETTINGS_MAX_BYTES - values.size(), ' ') + values);
    Settings reader;
    EXPECT_TRUE(read_settings_from(dir.file("outside.ini"), reader));
    EXPECT_EQ(describe(reader), describe(Settings{}));
    EXPECT_TRUE(read_settings_from(dir.file("inside.ini"), reader));
    EXPECT_EQ(describe(reader), "0 1024 0 1 1 1 [other.skn] [pages] 1");
}

// A sparse file of 1 GiB of zero bytes reads like a file whose first value
// is unreadable, in the time of its first 64 KiB.
TEST(ReadSettings, HugeFileReadsOnlyItsStart) {
    TempDir dir;
    const std::string path = dir.file(SETTINGS_FILE_NAME);
    dir.write(SETTINGS_FILE_NAME, "0 640");
    // Growing the file fills it with zero bytes. Both written values survive, because the width
    // ends at the first zero byte, and that byte then makes the third value unreadable, so the
    // rest stays at the defaults.
    fs::resize_file(path, uintmax_t(1) << 30);
    Settings reader;
    EXPECT_TRUE(read_settings_from(path, reader));
    EXPECT_EQ(describe(reader), "0 640 1 0 0 0 [psychedelic.skn] [data] 0");
}

// Read as a user who may read the file but not write it (as root, as
// "nobody"): the setup program opens it for writing too, so it counts as
// missing there; the reader reads it.
TEST(ReadSettings, ReadOnlyFileCountsAsMissingForTheSetupProgram) {
    TempDir dir;
    dir.write(SETTINGS_FILE_NAME, STANDARD);
    const std::string path = dir.file(SETTINGS_FILE_NAME);
    // The file and its mode are prepared before the scope below begins, since only the owner or
    // root may change a mode.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    UnprivilegedScope unprivileged;
    // Checks the precondition before the real test: a user whom the mode bits do not stop, such as
    // root, would open the file, and the expectations below would then fail for the wrong reason.
    // "r+b" neither creates nor empties the file.
    FILE* probe = std::fopen(path.c_str(), "r+b");
    bool opened = probe != nullptr;
    if (opened) std::fclose(probe);
    ASSERT_FALSE(opened) << "the file opens for writing although nobody may write it";
    SetupSettings setup;
    EXPECT_FALSE(read_setup_settings_from(path, setup));
    EXPECT_EQ(describe(setup), "0 [] 0 0 0 0 [] [] 0");
    Settings reader;
    EXPECT_TRUE(read_settings_from(path, reader));
    EXPECT_EQ(reader.screen_width, 1024);
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

SetupSettings sample_settings() {
    // Neighbouring flags have opposite values in file order (0, 1, 0, 1, 0, and 1 at the end), so
    // two flags swapped while writing or reading change the result.
    SetupSettings s;
    s.use_skin_size = false;
    s.screen_width = "1024";
    s.fullscreen = true;
    s.no_true_color = false;
    s.no_sound = true;
    s.no_effects = false;
    s.skin_file = "psychedelic.skn";
    s.data_dir = "data";
    s.play_all_modules = true;
    return s;
}

TEST(WriteSettings, WritesNineCrLfLines) {
    EXPECT_EQ(format_settings(sample_settings()), "0\r\n1024\r\n1\r\n0\r\n1\r\n0\r\npsychedelic.skn\r\ndata\r\n1\r\n");
}

// Text is kept as typed, leading zeros included, when it consists only of digits and its value
// lies from 1 to 2147483647. Anything else becomes 800, even "+640" and " 640", which the parser
// would accept in a file. 2147483648 is the first value too large.
TEST(WriteSettings, WidthTextAsTypedOnlyWhenTheReaderCanReadIt) {
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"1024", "1024"}, {"1000", "1000"},   {"0800", "0800"}, {"2147483647", "2147483647"},
                 {"", "800"},      {"0", "800"},       {"-640", "800"},  {"+640", "800"},
                 {"abc", "800"},   {"10 24", "800"},   {"1024x", "800"}, {"2147483648", "800"},
                 {" 640", "800"},  {"99999999999999999999", "800"}};
    for (const auto& c : cases) {
        SetupSettings s = sample_settings();
        s.screen_width = c.typed;
        std::string text = format_settings(s);
        // The first line is "0" with its line end, three characters, so the width starts at
        // position 3. For 1024 the next line end is at 7, which leaves four characters.
        EXPECT_EQ(text.substr(3, text.find("\r\n", 3) - 3), c.written) << "typed [" << c.typed << "]";
    }
}

TEST(WriteSettings, RoundTripThroughBothReaders) {
    TempDir dir;
    const std::string path = dir.file(SETTINGS_FILE_NAME);
    SetupSettings written = sample_settings();
    // Differs from the default of 800, so a reader that fell back to its default would be noticed.
    written.screen_width = "1000";
    ASSERT_TRUE(write_settings_to(path, written));
    EXPECT_EQ(read_bytes(path), format_settings(written));
    SetupSettings setup;
    ASSERT_TRUE(read_setup_settings_from(path, setup));
    EXPECT_EQ(describe(setup), describe(written));
    Settings reader;
    ASSERT_TRUE(read_settings_from(path, reader));
    EXPECT_EQ(describe(reader), "0 1000 1 0 1 0 [psychedelic.skn] [data] 1");
    // The new content is first written under this name and then renamed over the old file, so
    // nothing may be left of it after a success.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(WriteSettings, ReplacesLongerOldContent) {
    TempDir dir;
    // Longer than the new text, so writing over the old bytes without cutting the file would leave
    // a tail of x.
    dir.write(SETTINGS_FILE_NAME, std::string(5000, 'x'));
    ASSERT_TRUE(write_settings_to(dir.file(SETTINGS_FILE_NAME), sample_settings()));
    EXPECT_EQ(read_bytes(dir.file(SETTINGS_FILE_NAME)), format_settings(sample_settings()));
}

TEST(WriteSettings, WorkingDirectoryVersionWritesZinbrelIni) {
    TempDir dir;
    WorkingDirectoryGuard guard;
    fs::current_path(dir.path());
    // This version returns a status code where write_settings_to returns a bool, so the result is
    // compared with a constant; testing it for truth is not the same.
    ASSERT_EQ(write_settings(sample_settings()), SETTINGS_WRITTEN);
    EXPECT_EQ(read_bytes(dir.file(SETTINGS_FILE_NAME)), format_settings(sample_settings()));
}

// The temporary file cannot be created (its name is taken by a directory):
// the old file stays as it was and the directory is left alone.
TEST(WriteSettings, FailureToCreateTheTemporaryFileKeepsTheOldFile) {
    TempDir dir;
    const std::string old_bytes = "1\r\n640\r\n0\r\n0\r\n0\r\n0\r\nold.skn\r\nold\r\n0\r\n";
    dir.write(SETTINGS_FILE_NAME, old_bytes);
    // A folder under the temporary name stops the creation of the file for every user, root
    // included, so this case needs no change of permissions.
    fs::create_directory(dir.file(std::string(SETTINGS_FILE_NAME) + ".tmp"));
    EXPECT_FALSE(write_settings_to(dir.file(SETTINGS_FILE_NAME), sample_settings()));
    EXPECT_EQ(read_bytes(dir.file(SETTINGS_FILE_NAME)), old_bytes);
    EXPECT_TRUE(fs::is_directory(dir.file(std::string(SETTINGS_FILE_NAME) + ".tmp")));
}

// The rename fails (the target is a directory): nothing is replaced and the
// temporary file is removed.
TEST(WriteSettings, FailureToRenameLeavesNoTemporaryFile) {
    TempDir dir;
    // Makes the target a folder with a file in it. The temporary file can still be created beside
    // it, so the failure comes only at the last step, when there is something to clean up.
    dir.write(std::string(SETTINGS_FILE_NAME) + "/keep", "kept");
    EXPECT_FALSE(write_settings_to(dir.file(SETTINGS_FILE_NAME), sample_settings()));
    EXPECT_EQ(read_bytes(dir.file(std::string(SETTINGS_FILE_NAME) + "/keep")), "kept");
    EXPECT_FALSE(fs::exists(dir.file(std::string(SETTINGS_FILE_NAME) + ".tmp")));
}

// A rename puts a new file in the old one's place, and its mode would come from its creation and
// the umask. The old mode has to be carried over, or a file private to its owner could become
// readable by others.
TEST(WriteSettings, KeepsTheOldFilesPermissions) {
    TempDir dir;
    const std::string path = dir.file(SETTINGS_FILE_NAME);
    dir.write(SETTINGS_FILE_NAME, STANDARD);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(write_settings_to(path, sample_settings()));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_bytes(path), format_settings(sample_settings()));
}

// "zinbrel.ini" kept elsewhere through a relative symlink: the link stays
// and the file it points to gets the new values.
TEST(WriteSettings, SymlinkedFileIsReplacedAtItsTarget) {
    TempDir dir;
    dir.write("config/zinbrel.ini", STANDARD);
    // The target is relative to the folder of the link, not to the working directory, and has to
    // be resolved that way. Renaming onto the link itself would replace it with a regular file and
    // leave the target unchanged.
    fs::create_symlink("config/zinbrel.ini", dir.file(SETTINGS_FILE_NAME));
    ASSERT_TRUE(write_settings_to(dir.file(SETTINGS_FILE_NAME), sample_settings()));
    EXPECT_TRUE(fs::is_symlink(dir.file(SETTINGS_FILE_NAME)));
    EXPECT_EQ(read_bytes(dir.file("config/zinbrel.ini")), format_settings(sample_settings()));
    SetupSettings setup;
    ASSERT_TRUE(read_setup_settings_from(dir.file(SETTINGS_FILE_NAME), setup));
    EXPECT_EQ(describe(setup), describe(sample_settings()));
}

// A folder everyone may read but no one write, written as an ordinary user
// (as root, as "nobody"): nothing is written, the old file stays, and errno
// says why for the setup program's message.
TEST(WriteSettings, UnwritableDirectoryKeepsTheOldFile) {
    TempDir dir;
    dir.write(SETTINGS_FILE_NAME, STANDARD);
    const fs::perms read_only = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // Creating or renaming a file needs write permission on the folder, whatever the mode of the
    // file itself, so this is what stops the write.
    fs::permissions(dir.path(), read_only);
    bool written = true;
    int reason = 0;
    {
        UnprivilegedScope unprivileged;
        // Cleared first, so that a reason found afterwards comes from this call and not from an
        // earlier one.
        errno = 0;
        written = write_settings_to(dir.file(SETTINGS_FILE_NAME), sample_settings());
        // Saved at once, because the end of the scope and the calls after it may change errno.
        reason = errno;
    }
    // Comes after the block, when the scope has ended, and before the checks, so the folder can be
    // emptied and removed again even if one of them fails.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, EACCES);
    EXPECT_EQ(read_bytes(dir.file(SETTINGS_FILE_NAME)), STANDARD);
    EXPECT_FALSE(fs::exists(dir.file(std::string(SETTINGS_FILE_NAME) + ".tmp")));
}

}  // namespace
