// The play list: "PL" entries in file order without gaps, the 256 limit, the
// directory play list with its patterns, and the shuffle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "skin/skin.h"
#include "tests/skin/skin_fixture.h"

namespace {

// Unused slots of the play list are empty strings. Because they are skipped here, a gap between
// entries would not show in the result; a test about gaps has to index play_list itself.
std::vector<std::string> filled_entries(const Skin& skin) {
    std::vector<std::string> out;
    for (const std::string& entry : skin.play_list)
        if (!entry.empty()) out.push_back(entry);
    return out;
}

TEST(PlayList, EntriesInFileOrderWithoutAGap) {
    TempDir dir;
    // The files hold a single letter, so an entry depends on its name and on the file being there,
    // not on module data inside it.
    for (const char* name : {"a.mod", "b.xm", "c.s3m", "d.it", "e.mo3"}) dir.write(std::string("skins/") + name, "m");
    Skin skin;
    PointerSet pointers;
    ASSERT_EQ(read_skin_text(dir,
                             "<S_MUSIC PL=a.mod PL=b.xm PL=c.s3m>\n"
                             "<S_MUSIC PL=d.it PL=missing.mod PL=e.mo3>\n",
                             skin, pointers),
              SKIN_OK);
    const std::string skins = dir.path() + "/skins/";
    // missing.mod is never written and must not use up a slot: e.mo3, the sixth name in the text,
    // lands in slot 4.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(skin.play_list[i].empty()) << i;
    EXPECT_EQ(skin.play_list[0], skins + "a.mod");
    EXPECT_EQ(skin.play_list[1], skins + "b.xm");
    EXPECT_EQ(skin.play_list[2], skins + "c.s3m");
    EXPECT_EQ(skin.play_list[3], skins + "d.it");
    EXPECT_EQ(skin.play_list[4], skins + "e.mo3");
    EXPECT_EQ(skin.play_list[5], "");
}

// The skin names the file with a backslash and other letter case than on disk. The stored entry
// has the real path, so it can be opened as it stands on a file system that tells case apart.
TEST(PlayList, WindowsStyleNamesAreStoredAsTheyOpen) {
    TempDir dir;
    dir.write("skins/mods/song.mod", "m");
    Skin skin;
    PointerSet pointers;
    ASSERT_EQ(read_skin_text(dir, "<S_MUSIC PL=\"mods\\Song.MOD\">", skin, pointers), SKIN_OK);
    EXPECT_EQ(skin.play_list[0], dir.path() + "/skins/mods/song.mod");
}

TEST(PlayList, ADirectoryIsNoModule) {
    TempDir dir;
    // Writing a file below folder.mod makes folder.mod itself a directory, whose name alone would
    // pass for a module.
    dir.write("skins/folder.mod/inner", "m");
    Skin skin;
    PointerSet pointers;
    ASSERT_EQ(read_skin_text(dir, "<S_MUSIC PL=folder.mod>", skin, pointers), SKIN_OK);
    EXPECT_EQ(skin.play_list[0], "");
}

TEST(PlayList, AtMost256Entries) {
    TempDir dir;
    std::string text = "<S_MUSIC";
    // 260 names in one tag: m0 to m255 fill slots 0 to 255, and the last four are dropped without
    // an error.
    for (int i = 0; i < 260; ++i) {
        dir.write("skins/m" + std::to_string(i) + ".mod", "m");
        text += " PL=m" + std::to_string(i) + ".mod";
    }
    Skin skin;
    PointerSet pointers;
    ASSERT_EQ(read_skin_text(dir, text + ">", skin, pointers), SKIN_OK);
    EXPECT_EQ(filled_entries(skin).size(), 256u);
    EXPECT_EQ(skin.play_list[255], dir.path() + "/skins/m255.mod");
}

// One module per pattern, so the order before the shuffle is fixed: the
// pattern order ".mod", ".s3m", ".xm", ".it", ".mo3".
TEST(DirectoryPlayList, ListsThePatternsInOrderAndShufflesThem) {
    TempDir dir;
    // The files are written in the reverse of the pattern order and with mixed case, so neither
    // creation order nor exact case can give the expected list. tune.wav and x.skn match no
    // pattern.
    for (const char* name : {"five.Mo3", "four.It", "three.XM", "two.s3m", "one.MOD", "tune.wav", "x.skn"})
        dir.write(std::string("skins/") + name, "m");
    // A directory whose name matches a pattern must not be listed, nor the module inside it.
    dir.write("skins/sub.mod/inner.mod", "m");
    const std::string skins = dir.path() + "/skins/";
    std::vector<std::string> expected = {skins + "one.MOD", skins + "two.s3m", skins + "three.XM",
                                         skins + "four.It", skins + "five.Mo3"};
    // The expected list is shuffled by the same function from the same seed as the read below. The
    // two agree only while read_skin draws no other random number before its shuffle.
    std::srand(1234);
    shuffle_play_list(expected.data(), int32_t(expected.size()));

    Skin skin;
    PointerSet pointers;
    std::srand(1234);
    // The last argument asks for the directory play list. If the PL names counted as well,
    // tune.wav would appear and one.MOD would be there twice.
    ASSERT_EQ(read_skin_text(dir, "<S_MUSIC PL=one.MOD PL=tune.wav>", skin, pointers, true), SKIN_OK);
    EXPECT_EQ(filled_entries(skin), expected);
}

TEST(DirectoryPlayList, IgnoresSMusicWhole) {
    TempDir dir;
    dir.write("skins/a.wav", "m");
    Skin skin;
    PointerSet pointers;
    ASSERT_EQ(read_skin_text(dir, "<S_MUSIC PL=a.wav>", skin, pointers, true), SKIN_OK);
    EXPECT_TRUE(filled_entries(skin).empty());
}

TEST(DirectoryPlayList, StopsAt256) {
    TempDir dir;
    // Even numbers become ".mod" and odd ones ".xm", 135 of each. The limit therefore falls within
    // the second pattern, leaving room for 256 - 135 = 121 ".xm" files.
    for (int i = 0; i < 270; ++i) dir.write("skins/m" + std::to_string(i) + (i % 2 ? ".xm" : ".mod"), "m");
    Skin skin;
    PointerSet pointers;
    ASSERT_EQ(read_skin_text(dir, "", skin, pointers, true), SKIN_OK);
    std::vector<std::string> got = filled_entries(skin);
    EXPECT_EQ(got.size(), 256u);
    // All 135 ".mod" files come first, so they are all listed.
    int mods = int(std::count_if(got.begin(), got.end(), [](const std::string& p) {
        // The length test comes first because size() - 4 would wrap around for a shorter string
        // and make compare throw.
        return p.size() > 4 && p.compare(p.size() - 4, 4, ".mod") == 0;
    }));
    EXPECT_EQ(mods, 135);
}

TEST(Shuffle, GivesAPermutationForEverySizeAndSeed) {
    for (unsigned seed : {1u, 7u, 99u, 4242u}) {
        // 0 and 1 are the sizes with nothing to swap, and 256 is a full play list.
        for (int32_t count : {0, 1, 2, 3, 17, 256}) {
            std::vector<std::string> entries;
            for (int32_t i = 0; i < count; ++i) entries.push_back(std::to_string(i));
            std::vector<std::string> sorted = entries;
            std::srand(seed);
            shuffle_play_list(entries.data(), count);
            std::vector<std::string> after = entries;
            // Sorting both copies removes the order, so equality means that no entry was lost or
            // doubled. The numbers sort as text, which does no harm as both sides sort alike.
            std::sort(after.begin(), after.end());
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(after, sorted) << "seed " << seed << " count " << count;
        }
    }
}

}  // namespace

namespace {

// The smallest and largest draw reach the two ends of j .. count - 1.
TEST(Shuffle, EverySlotLiesBetweenJAndTheLastEntry) {
    // INT32_MAX makes a draw multiplied by the remaining span far too large for 32 bits, so a slot
    // computed that way needs a wider type.
    for (int32_t count : {1, 2, 3, 100, 256, 32768, 1000000, INT32_MAX}) {
        for (int32_t j : {0, 1, count / 2, count - 2, count - 1}) {
            // Small counts give positions that do not exist: for count 1, count - 2 is -1 and j =
            // 1 lies past the end.
            if (j < 0 || j >= count) continue;
            for (int32_t r : {0, 1, 16384, 32766, 32767}) {
                int32_t k = shuffle_slot(j, count, r);
                EXPECT_GE(k, j) << count << " " << j << " " << r;
                EXPECT_LE(k, count - 1) << count << " " << j << " " << r;
            }
            EXPECT_EQ(shuffle_slot(j, count, 0), j);
            // 32768 different draws can reach at most 32768 slots, so the last entry is demanded
            // for the largest draw only up to that span. Beyond it the slot must merely stay in
            // range.
            if (count - j <= 32768) {
                EXPECT_EQ(shuffle_slot(j, count, 32767), count - 1);
            }
        }
    }
}

}  // namespace
