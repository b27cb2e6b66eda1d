// The magazine file helper: Windows-style names found on this system, the
// working directory and the directory listings.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace {

// Takes over the file and closes it, so callers must not use the pointer afterwards. A null
// pointer must be ruled out before the call.
std::string read_all(FILE* file) {
    std::string text;
    char buffer[64];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    return text;
}

// Every case runs inside a fresh directory holding:
//   Page.htm  page.htm  sub/page.htm  sub/Deep/Pic.TGA  data/
class MagazineNames : public ::testing::Test {
protected:
    // "Page.htm" and "page.htm" are two files only where the file system tells letter case apart;
    // elsewhere the second write would replace the first. The directory changes last, since the
    // tests use names relative to it.
    void SetUp() override {
        dir.write("Page.htm", "upper");
        dir.write("page.htm", "lower");
        dir.write("sub/page.htm", "sub page");
        dir.write("sub/Deep/Pic.TGA", "pic");
        std::filesystem::create_directory(dir.file("data"));
        ASSERT_TRUE(change_directory(dir.path()));
    }
    TempDir dir;
    // Declared after dir, so it is built before SetUp changes the directory and destroyed ahead of
    // dir.
    WorkingDirectoryGuard guard;
};

struct ResolveCase {
    const char* name;
    const char* expected;
};

// When any component fails to match, the whole name comes back as it was, backslashes included:
// "sub\missing.htm" does not become "sub/missing.htm" although "sub" exists.
const ResolveCase RESOLVE_CASES[] = {
    {"Page.htm", "Page.htm"},                    // the exact name first
    {"page.htm", "page.htm"},
    {"sub\\page.htm", "sub/page.htm"},           // "\" read as "/"
    {"sub\\Page.htm", "sub/page.htm"},           // and each component matched
    {"SUB/PAGE.HTM", "sub/page.htm"},
    {"Sub\\deep\\pic.tga", "sub/Deep/Pic.TGA"},
    {"sub/./PAGE.htm", "sub/./page.htm"},
    {"missing.htm", "missing.htm"},              // nothing matches: unchanged
    {"sub\\missing.htm", "sub\\missing.htm"},
    {"nothere\\page.htm", "nothere\\page.htm"},
    {"", ""},
};

TEST_F(MagazineNames, ResolveFindsTheFileTheNameMeans) {
    for (const ResolveCase& c : RESOLVE_CASES) EXPECT_EQ(resolve_magazine_path(c.name), c.expected) << c.name;
}

// Names beyond ASCII: a page holds them in ISO 8859-1, while the file on disk
// usually has its name in UTF-8 (unpacking a Windows-made archive on Linux
// gives such names). The name's own bytes are tried first.
TEST(MagazineNamesBeyondAscii, TheUtf8FormIsTriedWhenTheNameItselfIsMissing) {
    TempDir dir;
    WorkingDirectoryGuard guard;
    // The literals are split because a hex escape takes every hex digit that follows: without the
    // break, the "c" of "cher" would be read as part of \xBC.
    dir.write("b\xC3\xBC" "cher.htm", "utf-8 name");
    dir.write("Gr\xFC\xDF" "e.htm", "latin-1 name");
    // Both spellings of this name exist on disk, so the case that asks for the Latin-1 one shows
    // which of them is preferred.
    dir.write("Gr\xC3\xBC\xC3\x9F" "e.htm", "utf-8 twin");
    dir.write("Bilder/\xC4pfel.png", "picture");
    ASSERT_TRUE(change_directory(dir.path()));
    const ResolveCase cases[] = {
        {"b\xFC" "cher.htm", "b\xC3\xBC" "cher.htm"},
        {"B\xFC" "CHER.HTM", "b\xC3\xBC" "cher.htm"},       // and the letter case ignored
        {"b\xC3\xBC" "cher.htm", "b\xC3\xBC" "cher.htm"},   // UTF-8 written as it stands
        {"Gr\xFC\xDF" "e.htm", "Gr\xFC\xDF" "e.htm"},         // the name as written wins
        {"bilder\\\xC4pfel.png", "Bilder/\xC3\x84pfel.png"},
        {"Bilder/\xC4pfel.png", "Bilder/\xC3\x84pfel.png"},
        {"b\xFC" "ch.htm", "b\xFC" "ch.htm"},                 // nothing matches: unchanged
    };
    // The picture was created under its Latin-1 name and must be renamed before the loop;
    // otherwise the name's own bytes would match and the UTF-8 form would never be tried.
    std::filesystem::rename(dir.file("Bilder/\xC4pfel.png"), dir.file("Bilder/\xC3\x84pfel.png"));
    for (const ResolveCase& c : cases) EXPECT_EQ(resolve_magazine_path(c.name), c.expected) << c.name;
    // Bytes from 0x80 up become two: 0xE4 gives 0xC0 | (0xE4 >> 6) = 0xC3 and 0x80 | (0xE4 & 0x3F)
    // = 0xA4. ASCII stays one byte.
    EXPECT_EQ(latin1_to_utf8("a\xE4\xFF"), "a\xC3\xA4\xC3\xBF");
}

// The part of the path above the temporary folder must come back unchanged, and a backslash right
// after it is still taken as a separator.
TEST_F(MagazineNames, AbsoluteNamesAreMatchedToo) {
    EXPECT_EQ(resolve_magazine_path(dir.path() + "/SUB/Page.HTM"), dir.path() + "/sub/page.htm");
    EXPECT_EQ(resolve_magazine_path(dir.path() + "\\sub\\deep\\PIC.tga"), dir.path() + "/sub/Deep/Pic.TGA");
}

// The differing contents tell which file was opened: "upper" can only come from "Page.htm", not
// from its lower-case twin.
TEST_F(MagazineNames, OpenReadsTheResolvedFile) {
    FILE* file = open_magazine_file("SUB\\PAGE.HTM");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(read_all(file), "sub page");
    file = open_magazine_file("Page.htm");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(read_all(file), "upper");
    EXPECT_EQ(open_magazine_file("missing.htm"), nullptr);
}

TEST_F(MagazineNames, ReadableOnlyForFiles) {
    EXPECT_TRUE(magazine_file_readable("sub\\PAGE.htm"));
    EXPECT_FALSE(magazine_file_readable("missing.htm"));
    EXPECT_FALSE(magazine_file_readable("data"));
    // "SUB" does match the folder "sub", so the answer is false because of what was found, not
    // because nothing was.
    EXPECT_FALSE(magazine_file_readable("SUB"));
}

TEST_F(MagazineNames, ChangeDirectoryResolvesTheName) {
    ASSERT_TRUE(change_directory("SUB"));
    // Only the last component is compared, so the test does not depend on how the system spells
    // the path above it. It must be the name on disk, not the one asked for.
    EXPECT_EQ(std::filesystem::path(current_directory()).filename().string(), "sub");
    // Looked up inside "sub", where the previous call went; the two ".." below climb back from
    // "sub/Deep" to the start.
    ASSERT_TRUE(change_directory("deep"));
    EXPECT_EQ(std::filesystem::path(current_directory()).filename().string(), "Deep");
    ASSERT_TRUE(change_directory(".."));
    ASSERT_TRUE(change_directory(".."));
    EXPECT_TRUE(file_exists("Page.htm"));
    EXPECT_FALSE(change_directory("missing"));
    EXPECT_FALSE(change_directory("Page.htm"));
    EXPECT_FALSE(change_directory(""));
    EXPECT_TRUE(file_exists("Page.htm"));  // the failures stayed put
}

// The suffix must end the name, dot included: "c.mods" and "mod" are left out. "folder.mod" is
// left out as a folder, and its "inner.mod" because the search stays on one level. Names come
// without the folder's path, and a missing folder gives an empty list.
TEST(DirectoryListing, FilesWithASuffixWithoutRegardToCase) {
    TempDir dir;
    for (const char* name : {"a.MOD", "b.mod", "c.mods", "d.txt", "mod", "e.Mod"}) dir.write(name, "x");
    dir.write("folder.mod/inner.mod", "x");
    std::vector<std::string> got = list_files_with_suffix(dir.path(), ".mod");
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"a.MOD", "b.mod", "e.Mod"}));
    EXPECT_TRUE(list_files_with_suffix(dir.file("missing"), ".mod").empty());
}

TEST(DirectoryListing, SubdirectoriesWithoutDots) {
    TempDir dir;
    dir.write("one/x", "x");
    dir.write("Two/x", "x");
    dir.write("file", "x");
    std::vector<std::string> got = list_subdirectories(dir.path());
    // Sorted so that the order of the listing does not matter; "Two" precedes "one" because
    // capitals have the lower byte values.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Two", "one"}));
}

TEST(FileExists, OnlyRegularFiles) {
    TempDir dir;
    dir.write("f", "x");
    EXPECT_TRUE(file_exists(dir.file("f")));
    EXPECT_FALSE(file_exists(dir.path()));
    EXPECT_FALSE(file_exists(dir.file("g")));
}

// --- Only regular files are opened -------------------------------------------------

// What open_regular_file gives for each kind of entry; a FIFO without a
// writer returns at once instead of holding the open.
class RegularFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("page.htm", "text");
        std::filesystem::create_directory(dir.file("folder"));
        ASSERT_EQ(::mkfifo(dir.file("fifo.htm").c_str(), 0600), 0);
        // A relative link target is resolved from the folder holding the link, so this works
        // whatever the working directory is.
        std::filesystem::create_symlink("page.htm", dir.file("link.htm"));
        // Reading /dev/zero never reaches an end, so a reader that let this link through would not
        // return.
        std::filesystem::create_symlink("/dev/zero", dir.file("zero.htm"));
        std::filesystem::create_symlink("fifo.htm", dir.file("fifo_link.htm"));
        ASSERT_TRUE(change_directory(dir.path()));
    }
    TempDir dir;
    WorkingDirectoryGuard guard;
};

struct RegularCase {
    const char* name;
    bool opens;
};

// A link is judged by what it leads to: "link.htm" opens, while the links to a FIFO and a device
// are refused like their targets.
const RegularCase REGULAR_CASES[] = {
    {"page.htm", true},       {"link.htm", true},  {"folder", false},       {"fifo.htm", false},
    {"fifo_link.htm", false}, {"zero.htm", false}, {"/dev/null", false},    {"/dev/zero", false},
    {"missing.htm", false},   {"", false},
};

TEST_F(RegularFiles, OnlyRegularFilesOpen) {
    for (const RegularCase& c : REGULAR_CASES) {
        // Both modes are needed: the system itself refuses to open a folder for writing but allows
        // it read-only, so READ has to turn "folder" away by its type.
        for (FileAccess access : {FileAccess::READ, FileAccess::READ_WRITE}) {
            FILE* file = open_regular_file(c.name, access);
            EXPECT_EQ(file != nullptr, c.opens) << c.name;
            if (file) {
                EXPECT_EQ(read_all(file), "text") << c.name;
            }
        }
        // A new buffer for each name, so ok() cannot still report an earlier read.
        FileBuffer buffer;
        EXPECT_EQ(read_regular_file(c.name, buffer), c.opens) << c.name;
        EXPECT_EQ(buffer.ok(), c.opens) << c.name;
        EXPECT_EQ(magazine_file_readable(c.name), c.opens) << c.name;
    }
}

TEST_F(RegularFiles, OpenedFileReadsInBlockingMode) {
    FILE* file = open_regular_file("page.htm");
    ASSERT_NE(file, nullptr);
    // The flag belongs to the open file and would outlast a non-waiting open unless cleared. If
    // fcntl fails it returns -1, which has every bit set, so the test fails then too.
    EXPECT_EQ(::fcntl(fileno(file), F_GETFL) & O_NONBLOCK, 0);
    std::fclose(file);
}

// --- Replacing a file durably ------------------------------------------------------------

std::string file_text(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    // The marker keeps a missing file apart from an empty one. read_all closes the file.
    return file ? read_all(file) : std::string("(missing)");
}

TEST(ReplaceFile, KeepsTheOldPermissions) {
    TempDir dir;
    for (std::filesystem::perms mode : {std::filesystem::perms(0600), std::filesystem::perms(0640),
                                        std::filesystem::perms(0444)}) {
        dir.write("a.ini", "old");
        // Set explicitly after the write, so the umask has no say in the mode that is expected
        // back.
        std::filesystem::permissions(dir.file("a.ini"), mode);
        ASSERT_TRUE(replace_file_durably(dir.file("a.ini"), "new"));
        EXPECT_EQ(file_text(dir.file("a.ini")), "new");
        EXPECT_EQ(std::filesystem::status(dir.file("a.ini")).permissions(), mode);
        // Makes the file writable again, so that dir.write can overwrite it in a further round;
        // this matters as soon as a mode follows the read-only 0444.
        std::filesystem::permissions(dir.file("a.ini"), std::filesystem::perms(0600));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.ini.tmp")));
}

// A chain of two links, relative and absolute: both stay links and the file
// at the end of the chain gets the bytes.
TEST(ReplaceFile, ReplacesTheTargetOfASymlinkChain) {
    TempDir dir;
    dir.write("real/a.ini", "old");
    std::filesystem::create_symlink(dir.file("real/a.ini"), dir.file("middle.ini"));
    std::filesystem::create_symlink("middle.ini", dir.file("a.ini"));
    ASSERT_TRUE(replace_file_durably(dir.file("a.ini"), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("a.ini")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("middle.ini")));
    EXPECT_EQ(file_text(dir.file("real/a.ini")), "new");
    // A leftover is looked for in two places: beside the real file, and beside the outer link,
    // where it would lie if the name were used without following the chain.
    EXPECT_FALSE(std::filesystem::exists(dir.file("real/a.ini.tmp")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.ini.tmp")));
}

TEST(ReplaceFile, DanglingSymlinkCreatesItsTarget) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    // The link text is relative to the link's own folder. The test never changes its working
    // directory, so resolving "real/a.ini" from there would miss the target. The folder "real" has
    // to exist already; only the file is created.
    std::filesystem::create_symlink("real/a.ini", dir.file("a.ini"));
    ASSERT_TRUE(replace_file_durably(dir.file("a.ini"), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("a.ini")));
    EXPECT_EQ(file_text(dir.file("real/a.ini")), "new");
}

// A symlink where the temporary file goes is never followed: the write fails
// and the file the link names is left alone.
TEST(ReplaceFile, SymlinkAtTheTemporaryNameIsNotFollowed) {
    TempDir dir;
    dir.write("a.ini", "old");
    dir.write("victim", "victim");
    std::filesystem::create_symlink(dir.file("victim"), dir.file("a.ini.tmp"));
    EXPECT_FALSE(replace_file_durably(dir.file("a.ini"), "new"));
    EXPECT_EQ(file_text(dir.file("a.ini")), "old");
    EXPECT_EQ(file_text(dir.file("victim")), "victim");
    // The failed call leaves the link in place, so a later call meets it again until something
    // else removes it.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("a.ini.tmp")));
}

// A regular file left at the temporary name, even a hard link to a file
// elsewhere, is replaced, never written through.
TEST(ReplaceFile, HardLinkAtTheTemporaryNameIsNotWrittenThrough) {
    TempDir dir;
    dir.write("a.ini", "old");
    dir.write("elsewhere/victim", "victim");
    // Both names now share one file, so truncating or writing "a.ini.tmp" would change the victim.
    // Removing the name only drops one link and leaves the other's contents alone, which is why
    // this case can succeed where the symlink case fails.
    std::filesystem::create_hard_link(dir.file("elsewhere/victim"), dir.file("a.ini.tmp"));
    ASSERT_TRUE(replace_file_durably(dir.file("a.ini"), "new"));
    EXPECT_EQ(file_text(dir.file("a.ini")), "new");
    EXPECT_EQ(file_text(dir.file("elsewhere/victim")), "victim");
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.ini.tmp")));
}

}  // namespace
