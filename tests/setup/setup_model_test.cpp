// The setup dialog's model on real directories: the lists it offers, what it
// selects, the warnings, "Default" and the values "OK" writes.
#include "setup/setup_model.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// A base directory made current for the test and restored afterwards.
class SetupModelTest : public testing::Test {
protected:
    // The model's functions take no path: they look for "skins", the data directories and the
    // settings file from the working directory. Each test therefore has to stand in its own
    // TempDir before its first call.
    void SetUp() override { fs::current_path(dir.path()); }
    void add_skin(const std::string& name) { dir.write(std::string("skins/") + name, "S_DUMMY\n"); }
    void add_data_dir(const std::string& name) { dir.write(name + "/index.htm", "<html></html>"); }
    // The screen list a test expects: the offered sizes in their order, then `extra` at the end.
    // An empty `extra` stands for a stored width that adds nothing.
    std::vector<std::string> sizes_plus(const std::string& extra) {
        std::vector<std::string> sizes(SETUP_SCREEN_SIZES, SETUP_SCREEN_SIZES + SETUP_SCREEN_SIZE_COUNT);
        if (!extra.empty()) sizes.push_back(extra);
        return sizes;
    }

    TempDir dir;
    // Declared after dir, so it is built before SetUp changes the directory and destroyed before
    // dir: the old working directory is back before the temporary one is given up.
    WorkingDirectoryGuard guard;
};

// The screen list for stored widths.
TEST_F(SetupModelTest, ScreenListAppendsOnlyWidthsNotOffered) {
    // Index 5 is the place after the five offered sizes, so "1000" and "-5" select their own
    // appended entry, while "1280" finds the offered entry 4. The width is handled as text without
    // a range check, which is why "-5" is kept. An empty width appends nothing, selects nothing
    // (-1) and leaves the text empty.
    const struct {
        const char* stored;
        const char* appended;
        int index;
        const char* text;
    } cases[] = {{"1000", "1000", 5, "1000"}, {"1024", "", 2, "1024"}, {"640", "", 0, "640"},
                 {"1280", "", 4, "1280"},     {"-5", "-5", 5, "-5"},   {"", "", -1, ""}};
    for (const auto& c : cases) {
        SetupSettings stored;
        stored.screen_width = c.stored;
        SetupDialogState state = open_setup_state(stored);
        EXPECT_EQ(state.screen_sizes, sizes_plus(c.appended)) << c.stored;
        EXPECT_EQ(state.screen_index, c.index) << c.stored;
        EXPECT_EQ(state.screen_text, c.text) << c.stored;
    }
}

// The screen box is enabled exactly when Default is off, both on opening and after each call of
// set_default_checked. The last check opens a second state, so it does not lean on the toggles
// before it.
TEST_F(SetupModelTest, DefaultDisablesAndEnablesTheScreenBox) {
    SetupSettings stored;
    stored.use_skin_size = true;
    SetupDialogState state = open_setup_state(stored);
    EXPECT_TRUE(state.checks[SETUP_CHECK_DEFAULT]);
    EXPECT_FALSE(state.screen_enabled);
    set_default_checked(state, false);
    EXPECT_TRUE(state.screen_enabled);
    set_default_checked(state, true);
    EXPECT_FALSE(state.screen_enabled);
    stored.use_skin_size = false;
    EXPECT_TRUE(open_setup_state(stored).screen_enabled);
}

// no_sound is false while the other two negative flags are true, so a model that skips the
// inversion, or gives all three boxes the same value, fails here. use_skin_size is not set and
// Default stays off.
TEST_F(SetupModelTest, ChecksShowTheThreeNegativeFlagsInverted) {
    SetupSettings stored;
    stored.fullscreen = true;
    stored.no_true_color = true;
    stored.no_sound = false;
    stored.no_effects = true;
    stored.play_all_modules = true;
    SetupDialogState state = open_setup_state(stored);
    EXPECT_FALSE(state.checks[SETUP_CHECK_DEFAULT]);
    EXPECT_TRUE(state.checks[SETUP_CHECK_FULLSCREEN]);
    EXPECT_FALSE(state.checks[SETUP_CHECK_TRUE_COLOR]);
    EXPECT_TRUE(state.checks[SETUP_CHECK_SOUND]);
    EXPECT_FALSE(state.checks[SETUP_CHECK_EFFECTS]);
    EXPECT_TRUE(state.checks[SETUP_CHECK_PLAY_ALL]);
}

// Byte order would put "Blue.SKN" first, because "B" sorts before "a". "skn" has no dot and so no
// extension, folder.skn is a directory, and top.skn lies beside skins instead of in it: none of
// them may appear.
TEST_F(SetupModelTest, SkinListHoldsSknFilesSortedWithoutRegardToCase) {
    add_skin("psychedelic.skn");
    add_skin("Blue.SKN");
    add_skin("amber.Skn");
    add_skin("notes.txt");
    add_skin("skn");
    dir.write("skins/folder.skn/inner", "");
    dir.write("top.skn", "");
    EXPECT_EQ(list_skin_files(), (std::vector<std::string>{"amber.Skn", "Blue.SKN", "psychedelic.skn"}));
}

// Selection of the stored skin: by prefix without regard to case; a name
// matching nothing warns and selects the first entry; an empty name (a first
// run) selects the reader's default skin silently, not the first name (a
// music disk's skin, say, that OK would then write).
TEST_F(SetupModelTest, SkinSelection) {
    add_skin("psychedelic.skn");
    add_skin("blue.skn");
    add_skin("musicdisk.skn");
    const struct {
        const char* stored;
        int index;
        bool warned;
    } cases[] = {{"psy", 2, false},       {"PSYCHEDELIC.SKN", 2, false}, {"b", 0, false}, {"m", 1, false},
                 {"psychedelic.sknx", 0, true}, {"gone.skn", 0, true},      {"", 2, false}};
    for (const auto& c : cases) {
        SetupSettings stored;
        stored.skin_file = c.stored;
        SetupDialogState state = open_setup_state(stored);
        EXPECT_EQ(state.skin_index, c.index) << c.stored;
        ASSERT_EQ(state.warnings.size(), c.warned ? 1u : 0u) << c.stored;
        if (c.warned) {
            EXPECT_EQ(state.warnings[0].caption, "unknown skin");
            EXPECT_EQ(state.warnings[0].text, "previously selected skin not found!");
        }
    }
}

// Without the default skin an empty name still selects the first entry.
TEST_F(SetupModelTest, EmptySkinNameWithoutTheDefaultSkinSelectsTheFirst) {
    add_skin("musicdisk.skn");
    add_skin("amber.skn");
    SetupDialogState state = open_setup_state(SetupSettings{});
    EXPECT_EQ(state.skin_index, 0);
    EXPECT_TRUE(state.warnings.empty());
}

TEST_F(SetupModelTest, NoSkinsDirectoryGivesAnEmptyListAndAWarning) {
    SetupSettings stored;
    stored.skin_file = "psychedelic.skn";
    SetupDialogState state = open_setup_state(stored);
    EXPECT_TRUE(state.skins.empty());
    EXPECT_EQ(state.skin_index, -1);
    ASSERT_EQ(state.warnings.size(), 1u);
    EXPECT_EQ(state.warnings[0].caption, "unknown skin");
    // Index -1 has no entry to take a name from, so "OK" gives an empty skin name instead of
    // keeping the stored one.
    EXPECT_EQ(collect_setup_settings(state).skin_file, "");
}

TEST_F(SetupModelTest, DataDirectoriesAreThoseHoldingIndexHtm) {
    add_data_dir("issue2");
    add_data_dir("Issue1");
    dir.write("empty/readme.txt", "");
    // The search goes one level deep: "nested" is not listed for a page in its subdirectory, and
    // index.htm in the base itself makes no entry.
    dir.write("nested/deeper/index.htm", "");
    dir.write("index.htm", "");
    add_skin("psychedelic.skn");
    EXPECT_EQ(list_data_directories(), (std::vector<std::string>{"Issue1", "issue2"}));
    // "skins" was left out above only for want of an index.htm. Its name is not special, so with
    // that page in it the directory is listed.
    add_data_dir("skins");
    EXPECT_EQ(list_data_directories(), (std::vector<std::string>{"Issue1", "issue2", "skins"}));
}

TEST_F(SetupModelTest, DataDirectorySelectionAndWarning) {
    add_data_dir("data");
    add_data_dir("bonus");
    SetupSettings stored;
    // "DAT" is a prefix of "data" when case is ignored. "bonus" sorts first, so the match has
    // index 1.
    stored.data_dir = "DAT";
    EXPECT_EQ(open_setup_state(stored).data_dir_index, 1);
    EXPECT_TRUE(open_setup_state(stored).warnings.empty());
    stored.data_dir = "missing";
    SetupDialogState state = open_setup_state(stored);
    EXPECT_EQ(state.data_dir_index, 0);
    ASSERT_EQ(state.warnings.size(), 1u);
    EXPECT_EQ(state.warnings[0].caption, "unknown data directory");
    EXPECT_EQ(state.warnings[0].text, "previously selected data directory not found!");
}

TEST_F(SetupModelTest, BothWarningsInOrder) {
    SetupSettings stored;
    stored.skin_file = "a.skn";
    stored.data_dir = "data";
    SetupDialogState state = open_setup_state(stored);
    ASSERT_EQ(state.warnings.size(), 2u);
    EXPECT_EQ(state.warnings[0].caption, "unknown skin");
    EXPECT_EQ(state.warnings[1].caption, "unknown data directory");
}

// "OK" with every box unchecked, after a stored prefix selected the full
// skin name: the file holds the full name and the inverted flags as 1.
TEST_F(SetupModelTest, OkWithEveryBoxUncheckedWritesTheFile) {
    add_skin("psychedelic.skn");
    add_data_dir("data");
    SetupSettings stored;
    stored.skin_file = "psy";
    stored.data_dir = "data";
    stored.screen_width = "1000";
    SetupDialogState state = open_setup_state(stored);
    for (bool& check : state.checks) check = false;
    ASSERT_EQ(write_settings(collect_setup_settings(state)), SETTINGS_WRITTEN);
    std::ifstream in(dir.file(SETTINGS_FILE_NAME), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "0\r\n1000\r\n0\r\n1\r\n1\r\n1\r\npsychedelic.skn\r\ndata\r\n0\r\n");
}

TEST_F(SetupModelTest, OkCollectsTypedWidthAndChecks) {
    SetupSettings stored;
    SetupDialogState state = open_setup_state(stored);
    // Only the text changes, not the index, so the collected width has to come from the text and
    // not from the selected entry.
    state.screen_text = "1366";
    state.checks[SETUP_CHECK_DEFAULT] = true;
    state.checks[SETUP_CHECK_FULLSCREEN] = true;
    state.checks[SETUP_CHECK_TRUE_COLOR] = true;
    state.checks[SETUP_CHECK_SOUND] = false;
    state.checks[SETUP_CHECK_EFFECTS] = true;
    state.checks[SETUP_CHECK_PLAY_ALL] = true;
    // No skin or data directory exists here. The two empty names still take a line each, which
    // keeps the play-all flag on line nine.
    EXPECT_EQ(format_settings(collect_setup_settings(state)), "1\r\n1366\r\n1\r\n0\r\n1\r\n0\r\n\r\n\r\n1\r\n");
}

// A first run: no file, so every flag 0 and the names empty; nothing warns.
TEST_F(SetupModelTest, FirstRunWithoutFile) {
    add_skin("psychedelic.skn");
    add_data_dir("data");
    SetupSettings stored;
    EXPECT_FALSE(read_setup_settings(stored));
    SetupDialogState state = open_setup_state(stored);
    EXPECT_TRUE(state.warnings.empty());
    SetupSettings ok = collect_setup_settings(state);
    // Opening selected the first entry of each list, so "OK" stores real names where the settings
    // had empty ones.
    EXPECT_EQ(ok.skin_file, "psychedelic.skn");
    EXPECT_EQ(ok.data_dir, "data");
    EXPECT_EQ(format_settings(ok), "0\r\n800\r\n0\r\n0\r\n0\r\n0\r\npsychedelic.skn\r\ndata\r\n0\r\n");
}

// Names zinbrel.ini cannot store, with white space or a control byte in
// them, are not offered; any other bytes are, the shell's too.
TEST_F(SetupModelTest, NamesThatCannotBeStoredAreNotOffered) {
    for (const char* name : {"two words.skn", "tab\t.skn", "line\nfeed.skn", "bell\a.skn", "del\x7f.skn",
                             "a;touch${IFS}PWNED;#.skn", "psychedelic.skn"})
        add_skin(name);
    EXPECT_EQ(list_skin_files(), (std::vector<std::string>{"a;touch${IFS}PWNED;#.skn", "psychedelic.skn"}));
    for (const char* name : {"my data", "cr\rdata", "data"}) add_data_dir(name);
    EXPECT_EQ(list_data_directories(), (std::vector<std::string>{"data"}));
}

// "OK" writes only inside the magazine folder, judged after every link and
// ".." is resolved: a link to a regular file inside is written at that file
// (the link stays), anything else writes nothing and leaves every file as
// it was.
struct SettingsLinkCase {
    const char* name;
    const char* link;    // where zinbrel.ini points, from the magazine folder
    int result;
    const char* written;  // the file, from the magazine folder, that gets the settings; "" for none
};

class SettingsLink : public testing::TestWithParam<SettingsLinkCase> {};

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_P(SettingsLink, IsWrittenOnlyInsideTheMagazine) {
    const SettingsLinkCase& c = GetParam();
    TempDir root;
    const std::string outside_bytes = "echo outside\n";
    root.write("outside-file", outside_bytes);
    root.write("mag/conf/real.ini", "0\n640\n");
    fs::create_directory(root.file("mag/conf/folder.ini"));
    fs::create_directory_symlink(root.file("mag"), root.file("through"));
    fs::create_symlink(c.link, root.file("mag/zinbrel.ini"));
    WorkingDirectoryGuard guard;
    fs::current_path(root.file("mag"));
    SetupSettings settings;
    settings.skin_file = "psychedelic.skn";
    EXPECT_EQ(write_settings(settings), c.result);
    EXPECT_EQ(bytes_of(root.file("outside-file")), outside_bytes);
    EXPECT_TRUE(fs::is_symlink(root.file("mag/zinbrel.ini")));
    if (*c.written) {
        EXPECT_EQ(bytes_of(root.file(std::string("mag/") + c.written)), format_settings(settings));
    } else {
        EXPECT_EQ(bytes_of(root.file("mag/conf/real.ini")), "0\n640\n");
    }
    EXPECT_FALSE(fs::exists(root.file("mag/zinbrel.ini.tmp")));
    EXPECT_FALSE(fs::exists(root.file("zinbrel.ini.tmp")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLink,
    testing::Values(SettingsLinkCase{"outside_file", "../outside-file", SETTINGS_LINK_OUTSIDE, ""},
                    SettingsLinkCase{"inside_file", "conf/real.ini", SETTINGS_WRITTEN, "conf/real.ini"},
                    SettingsLinkCase{"out_and_back_in", "../mag/conf/../conf/real.ini", SETTINGS_WRITTEN,
                                     "conf/real.ini"},
                    SettingsLinkCase{"through_a_linked_folder_name", "../through/conf/real.ini", SETTINGS_WRITTEN,
                                     "conf/real.ini"},
                    SettingsLinkCase{"the_folder_itself", ".", SETTINGS_LINK_TO_NO_FILE, ""},
                    SettingsLinkCase{"a_folder_inside", "conf/folder.ini", SETTINGS_LINK_TO_NO_FILE, ""},
                    SettingsLinkCase{"dangling", "conf/missing.ini", SETTINGS_LINK_TO_NO_FILE, ""},
                    SettingsLinkCase{"a_device", "/dev/null", SETTINGS_LINK_TO_NO_FILE, ""},
                    SettingsLinkCase{"itself", "zinbrel.ini", SETTINGS_LINK_TO_NO_FILE, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A zinbrel.ini that is a hard link to a file outside: the new file is
// renamed into the magazine's entry, so the outside file keeps its bytes.
TEST(SettingsHardLink, ReplacesTheEntryNotTheSharedFile) {
    TempDir root;
    root.write("outside-file", "echo outside\n");
    fs::create_directory(root.file("mag"));
    fs::create_hard_link(root.file("outside-file"), root.file("mag/zinbrel.ini"));
    WorkingDirectoryGuard guard;
    fs::current_path(root.file("mag"));
    SetupSettings settings;
    EXPECT_EQ(write_settings(settings), SETTINGS_WRITTEN);
    EXPECT_EQ(bytes_of(root.file("outside-file")), "echo outside\n");
    EXPECT_EQ(bytes_of(root.file("mag/zinbrel.ini")), format_settings(settings));
}

}  // namespace
