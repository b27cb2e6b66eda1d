// The magazine bundle: a table of bundles built byte by byte with the result
// each must have and what it leaves in the folder, and the writer on a
// folder with a link, a FIFO and names of every case, read back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bundle.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Low byte first, so number(0x0102, 2) gives the bytes 02 01. Bits above the asked width are
// dropped without notice, so a two-byte length holds at most 65535.
std::string number(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
    return out;
}

// A folder entry is the kind byte, a two-byte path length and the path; unlike a file entry it has
// no content length after it.
std::string directory(const std::string& path) { return std::string(1, char(BUNDLE_DIRECTORY)) + number(uint32_t(path.size()), 2) + path; }

// The content length takes four bytes where the path length takes two, so file("f", "x") comes to
// 1 + 2 + 1 + 4 + 1 = 9 bytes.
std::string file(const std::string& path, const std::string& content) {
    return std::string(1, char(BUNDLE_FILE)) + number(uint32_t(path.size()), 2) + path +
           number(uint32_t(content.size()), 4) + content;
}

// The count is written as given and never compared with the entries, which lets a case state a
// false one: bundle(2, file("f", "x")) announces two entries and holds one.
std::string bundle(uint32_t count, const std::string& entries) {
    return std::string(BUNDLE_MAGIC, BUNDLE_MAGIC_SIZE) + number(count, 4) + entries;
}

// A file that cannot be opened reads as an empty string, so a comparison with non-empty content
// also shows that the file exists.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every path below `root`, sorted, folders ending in "/".
std::string listing(const std::string& root) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string name = fs::relative(entry.path(), root).string();
        // The iterator does not descend into linked folders, but is_directory() looks through a
        // link, so a link to a folder would be listed with "/" and without its contents.
        names.push_back(entry.is_directory() ? name + "/" : name);
    }
    // Directory iteration has no fixed order. Sorting by bytes puts capitals before small letters,
    // hence "Data/" ahead of "zinbrel.ini" in the expected texts.
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names) out += name + " ";
    return out;
}

// The bytes are a std::string because they hold NULs, in the counts and lengths already; a C
// string would end at the first one.
struct UnpackCase {
    const char* what;
    std::string bytes;
    int32_t result;
    const char* left;  // the listing of the folder afterwards
};

// A failure does not undo earlier entries: with folder "d" followed by a refused file, "d/ "
// stays. The failing entry itself must leave nothing, not even a partial file. In "content past
// the end" the cut keeps 8 + 4 + 1 + 2 + 1 + 4 bytes up to the content and then 2 of its 3 bytes,
// and no "f" may appear.
TEST(BundleUnpack, EachBundleHasItsResultAndLeavesOnlyItsEntries) {
    const UnpackCase cases[] = {
        {"empty input", "", BUNDLE_NOT_A_BUNDLE, ""},
        {"another magic", std::string("ZINBUND2") + number(0, 4), BUNDLE_NOT_A_BUNDLE, ""},
        {"no count", std::string(BUNDLE_MAGIC, BUNDLE_MAGIC_SIZE), BUNDLE_TRUNCATED, ""},
        {"no entries", bundle(0, ""), BUNDLE_OK, ""},
        {"names kept as they are", bundle(3, directory("Data") + file("Data/Index.HTM", "a") + file("zinbrel.ini", "b")),
         BUNDLE_OK, "Data/ Data/Index.HTM zinbrel.ini "},
        {"a folder named inside its folder", bundle(3, directory("d") + directory("d/e") + file("d/e/f", "")),
         BUNDLE_OK, "d/ d/e/ d/e/f "},
        {"a file before its folder", bundle(1, file("d/f", "x")), BUNDLE_BAD_ENTRY, ""},
        {"parent component", bundle(1, file("../escape", "x")), BUNDLE_BAD_ENTRY, ""},
        {"parent inside", bundle(2, directory("d") + file("d/../../escape", "x")), BUNDLE_BAD_ENTRY, "d/ "},
        {"absolute path", bundle(1, file("/tmp/escape", "x")), BUNDLE_BAD_ENTRY, ""},
        {"empty component", bundle(2, directory("d") + file("d//f", "x")), BUNDLE_BAD_ENTRY, "d/ "},
        {"dot component", bundle(1, file("./f", "x")), BUNDLE_BAD_ENTRY, ""},
        {"empty path", bundle(1, file("", "x")), BUNDLE_BAD_ENTRY, ""},
        {"NUL in a name", bundle(1, file(std::string("a\0b", 3), "x")), BUNDLE_BAD_ENTRY, ""},
        {"unknown kind", bundle(1, std::string(1, '\x03') + number(1, 2) + "f"), BUNDLE_BAD_ENTRY, ""},
        {"a file twice", bundle(2, file("f", "1") + file("f", "2")), BUNDLE_DUPLICATE, "f "},
        {"a folder twice", bundle(2, directory("d") + directory("d")), BUNDLE_DUPLICATE, "d/ "},
        {"a file where a folder is", bundle(2, directory("d") + file("d", "x")), BUNDLE_DUPLICATE, "d/ "},
        {"more entries counted than there are", bundle(2, file("f", "x")), BUNDLE_TRUNCATED, "f "},
        {"content past the end", bundle(1, file("f", "xyz")).substr(0, 8 + 4 + 1 + 2 + 1 + 4 + 2),
         BUNDLE_TRUNCATED, ""},
        {"name past the end", bundle(1, std::string(1, char(BUNDLE_FILE)) + number(9, 2) + "ab"), BUNDLE_TRUNCATED, ""},
        {"bytes after the last entry", bundle(1, file("f", "x")) + "z", BUNDLE_BAD_ENTRY, "f "},
    };
    for (const UnpackCase& c : cases) {
        TempDir dir;
        // The target lies one level below the temporary folder, so a "../escape" that got through
        // would land where the second listing sees it. A new folder for each case keeps one case's
        // entries from being duplicates in the next.
        std::string root = dir.file("root");
        ASSERT_TRUE(fs::create_directory(root));
        EXPECT_EQ(unpack_bundle(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), root), c.result)
            << c.what;
        EXPECT_EQ(listing(root), c.left) << c.what;
        // The expected outer listing is "root/ " followed by each inner name with "root/" in
        // front: for "d/ " that is "root/ root/d/ ". Splitting at spaces works only while no name
        // in the table contains one.
        EXPECT_EQ(listing(dir.path()), "root/ " + [&] {
            std::string inner;
            std::istringstream names(listing(root));
            for (std::string name; names >> name;) inner += "root/" + name + " ";
            return inner;
        }()) << c.what << ": written outside the folder";
    }
}

TEST(BundleUnpack, ContentArrivesWhole) {
    TempDir dir;
    // 70000 is more than two bytes can count, so a content length cut to 16 bits would show. As 7
    // is odd, i * 7 runs through all 256 byte values, NUL and line ends included.
    std::string content(70000, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7);
    std::string bytes = bundle(1, file("big.bin", content));
    ASSERT_EQ(unpack_bundle(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), dir.path()), BUNDLE_OK);
    EXPECT_EQ(slurp(dir.file("big.bin")), content);
}

TEST(BundleWrite, FolderReadBackAsItWasWithoutLinksOrFifos) {
    TempDir dir;
    std::string magazine = dir.file("mag");
    fs::create_directories(magazine + "/Data/Pics");
    fs::create_directories(dir.file("outside"));
    // Each unnamed stream is closed at the end of its statement, so the contents are on disk
    // before write_bundle reads them.
    std::ofstream(magazine + "/zinbrel.ini") << "1\n800\n";
    std::ofstream(magazine + "/Data/Index.HTM") << "<P>Hello";
    std::ofstream(magazine + "/Data/Pics/Orb.TGA") << std::string("\0\1\2", 3);
    // This file can be reached from the magazine only through the two links below, so a followed
    // link would show up in the counts and in the bytes.
    std::ofstream(dir.file("outside/secret.txt")) << "secret";
    fs::create_symlink(dir.file("outside/secret.txt"), magazine + "/Data/link.htm");
    fs::create_directory_symlink(dir.file("outside"), magazine + "/Data/linked");
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here; a writer
    // of bundles that opened it that way would hang the test.
    ASSERT_EQ(mkfifo((magazine + "/Data/pipe.htm").c_str(), 0600), 0);

    BundleReport report;
    std::string out = dir.file("mag.bundle");
    ASSERT_EQ(write_bundle(magazine, out, report), BUNDLE_OK);
    EXPECT_EQ(report.files, 3u);
    // "Data" and "Data/Pics" are counted, the magazine folder itself is not; 3 files and 2 folders
    // make the count of 5 in the bundle below.
    EXPECT_EQ(report.directories, 2u);
    EXPECT_EQ(report.skipped, (std::vector<std::string>{"Data/link.htm", "Data/linked", "Data/pipe.htm"}));
    std::string bytes = slurp(out);
    EXPECT_EQ(report.bytes, bytes.size());
    // The comparison is exact, so the order matters too: sorted paths, with each folder ahead of
    // what it holds, as unpacking refuses a file whose folder has not come yet.
    EXPECT_EQ(bytes, bundle(5, directory("Data") + file("Data/Index.HTM", "<P>Hello") + directory("Data/Pics") +
                                   file("Data/Pics/Orb.TGA", std::string("\0\1\2", 3)) +
                                   file("zinbrel.ini", "1\n800\n")));

    std::string back = dir.file("back");
    fs::create_directory(back);
    ASSERT_EQ(unpack_bundle(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), back), BUNDLE_OK);
    EXPECT_EQ(listing(back), "Data/ Data/Index.HTM Data/Pics/ Data/Pics/Orb.TGA zinbrel.ini ");
}

TEST(BundleWrite, MissingMagazineAndUnwritableOutput) {
    TempDir dir;
    BundleReport report;
    EXPECT_EQ(write_bundle(dir.file("none"), dir.file("out.bundle"), report), BUNDLE_READ_FAILED);
    EXPECT_EQ(report.failed_path, dir.file("none"));
    // The magazine now exists, so only the missing parent of the output can fail. The report is
    // used again, and failed_path must name the new failure instead of the old one.
    fs::create_directory(dir.file("mag"));
    EXPECT_EQ(write_bundle(dir.file("mag"), dir.file("no/such/out.bundle"), report), BUNDLE_WRITE_FAILED);
    EXPECT_EQ(report.failed_path, dir.file("no/such/out.bundle"));
}

TEST(BundlePath, AllowedPaths) {
    // Dots are refused only as a whole component, so "x..y" and "..a" pass. A backslash is an
    // ordinary character here and separates nothing.
    for (const char* good : {"a", "Data/Index.HTM", "a b/c", "x..y", "..a", "a\\b"}) EXPECT_TRUE(bundle_path_allowed(good)) << good;
    for (const char* bad : {"", "/", "/a", "a/", "a//b", ".", "..", "a/./b", "a/../b", "../a"})
        EXPECT_FALSE(bundle_path_allowed(bad)) << bad;
}

}  // namespace
