// The target table: registering, looking up and freeing with clear_page.
#include <gtest/gtest.h>

#include <random>

#include "tests/document/document_fixture.h"

namespace {

TEST(Targets, SameAddressTwiceGivesOneIdAndTheLaterKindAndText) {
    Screen screen;
    setup_screen(screen);
    EXPECT_EQ(screen.add_target(TARGET_PAGE, "a.htm", "one"), 12);
    EXPECT_EQ(screen.add_target(TARGET_MUSIC, "a.htm", "two"), 12);
    Target t;
    ASSERT_EQ(screen.get_target(12, t), 0);
    EXPECT_EQ(t.kind, TARGET_MUSIC);
    EXPECT_EQ(t.text, "two");
}

TEST(Targets, GetTargetCases) {
    Screen screen;
    setup_screen(screen);
    Target t;
    t.address = "untouched";
    EXPECT_EQ(screen.get_target(0, t), 1);
    EXPECT_EQ(screen.get_target(12, t), 1);
    EXPECT_EQ(screen.get_target(-3, t), 1);
    EXPECT_EQ(t.address, "untouched");
    ASSERT_EQ(screen.get_target(1, t), 0);
    EXPECT_EQ(t.kind, TARGET_BUTTON);
    EXPECT_EQ(t.address, "B_END");
    EXPECT_EQ(screen.get_target(11, t), 0);
    EXPECT_EQ(t.address, "B_M_CD");
}

TEST(Targets, ClearPageKeepsButtonsAndReusesFreedEntries) {
    Screen screen;
    setup_screen(screen);
    screen.add_target(TARGET_PAGE, "a.htm", "");
    screen.add_target(TARGET_EXTERNAL, "http://x", "");
    screen.page_to_fill().chars.push_back(CharCell{});
    clear_page(screen);
    EXPECT_TRUE(screen.page().chars.empty());
    for (int32_t id = 1; id <= 11; ++id) {
        Target t;
        ASSERT_EQ(screen.get_target(id, t), 0);
        EXPECT_EQ(t.kind, TARGET_BUTTON);
    }
    Target freed;
    screen.get_target(12, freed);
    EXPECT_EQ(freed.kind, TARGET_FREE);
    EXPECT_EQ(freed.address, "a.htm");
    // A new address takes the first freed entry; an old one gets its id back.
    EXPECT_EQ(screen.add_target(TARGET_PAGE, "http://x", ""), 13);
    EXPECT_EQ(screen.add_target(TARGET_PAGE, "new.htm", ""), 12);
    EXPECT_EQ(screen.add_target(TARGET_PAGE, "more.htm", ""), 14);
}

TEST(Targets, ClearPageFreesEveryPictureSlot) {
    Screen screen;
    screen.page_to_fill().pictures[0].allocate(2, 2);
    screen.page_to_fill().pictures[0].width = 2;
    screen.page_to_fill().pictures[0].height = 2;
    screen.page_to_fill().pictures[254].allocate(1, 1);
    clear_page(screen);
    EXPECT_TRUE(screen.page().pictures[0].empty());
    EXPECT_TRUE(screen.page().pictures[254].empty());
}

TEST(Targets, RefusedOnce254IdsAreInUse) {
    Screen screen;
    setup_screen(screen);
    for (int k = 12; k <= 254; ++k) ASSERT_EQ(screen.add_target(TARGET_PAGE, "p" + std::to_string(k), ""), k);
    EXPECT_EQ(screen.add_target(TARGET_PAGE, "one-too-many.htm", ""), 0);
    EXPECT_EQ(screen.targets().size(), 254u);
    // An address already held still finds its entry.
    EXPECT_EQ(screen.add_target(TARGET_PAGE, "p200", ""), 200);
}

TEST(Targets, LinkToAButtonKeywordGetsAnEntryOfItsOwn) {
    Screen screen;
    setup_screen(screen);
    EXPECT_EQ(screen.add_target(TARGET_PAGE, "B_END", "evil"), 12);
    Target t;
    screen.get_target(1, t);
    EXPECT_EQ(t.kind, TARGET_BUTTON);
    EXPECT_EQ(t.text, "help B_END");
    clear_page(screen);
    screen.get_target(1, t);
    EXPECT_EQ(t.kind, TARGET_BUTTON);
    EXPECT_EQ(screen.add_target(TARGET_PAGE, "B_END", ""), 12);
    // A button registered again still finds its own entry.
    EXPECT_EQ(screen.add_target(TARGET_BUTTON, "B_HELP", "help"), 2);
}

// Random adds through the index and through the plain search give the same
// ids, and the tables end the same.
void expect_indexed_adds_match(std::vector<Target>& plain, std::vector<Target>& indexed, TargetIndex& index,
                               uint32_t seed) {
    std::mt19937 random(seed);
    const char* kinds_of_address[] = {"p", "q", "B_END", "http://x/", ""};
    for (int step = 0; step < 2000; ++step) {
        std::string address = std::string(kinds_of_address[random() % 5]) + std::to_string(random() % 300);
        if (random() % 3 == 0) address = "p" + std::to_string(random() % 30) + ".htm";
        if (random() % 50 == 0) address = "";
        int32_t kind = (random() % 2) ? TARGET_PAGE : TARGET_MUSIC;
        std::string text = "t" + std::to_string(step);
        ASSERT_EQ(add_target(indexed, kind, std::string_view(address), std::string_view(text), index),
                  add_target(plain, kind, address, text))
            << "step " << step << " address " << address;
    }
    ASSERT_EQ(indexed.size(), plain.size());
    for (size_t k = 0; k < plain.size(); ++k) {
        EXPECT_EQ(indexed[k].kind, plain[k].kind) << k;
        EXPECT_EQ(indexed[k].address, plain[k].address) << k;
        EXPECT_EQ(indexed[k].text, plain[k].text) << k;
    }
}

// The index and the plain search are functions of a table; these tables
// are written by hand, as the Screen's table (Screen::add_target) is one.
std::vector<Target> button_table() {
    Screen screen;
    setup_screen(screen);
    return screen.targets();
}

// The index gives every id, kind and text the plain search gives, from a
// table with buttons, freed entries that keep their addresses and an address
// written twice by hand, through reuse of freed entries and a full table.
TEST(Targets, IndexedAddsMatchThePlainSearch) {
    std::vector<Target> plain = button_table();
    for (int k = 0; k < 40; ++k) add_target(plain, TARGET_PAGE, "p" + std::to_string(k % 30) + ".htm", "");
    plain.push_back(Target{TARGET_PAGE, "p3.htm", "twice"});
    plain.push_back(Target{TARGET_FREE, "", ""});
    plain.push_back(Target{TARGET_FREE, "", ""});
    for (size_t k = 0; k < plain.size(); k += 3)
        if (plain[k].kind != TARGET_BUTTON) plain[k].kind = TARGET_FREE;
    std::vector<Target> indexed = plain;
    TargetIndex index = index_targets(indexed);
    expect_indexed_adds_match(plain, indexed, index, 18122026);
}

// A table written by hand beyond TARGET_MAX_ID entries, all freed, some
// addresses twice: every freed entry can take an address through the index.
TEST(Targets, IndexedAddsMatchThePlainSearchBeyondTheIds) {
    std::vector<Target> plain = button_table();
    for (int k = 0; k < 400; ++k) plain.push_back(Target{TARGET_FREE, "p" + std::to_string(k % 250), ""});
    std::vector<Target> indexed = plain;
    TargetIndex index = index_targets(indexed);
    expect_indexed_adds_match(plain, indexed, index, 7);
}

// An index made by default is made from the table on its first use.
TEST(Targets, IndexMadeByDefaultMatchesThePlainSearch) {
    Screen screen;
    setup_screen(screen);
    screen.add_target(TARGET_PAGE, "a.htm", "");
    clear_page(screen);
    std::vector<Target> plain = screen.targets();
    std::vector<Target> indexed = plain;
    TargetIndex index;
    expect_indexed_adds_match(plain, indexed, index, 99);
}

}  // namespace
