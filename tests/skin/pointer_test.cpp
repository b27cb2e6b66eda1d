// Pointers: hot spots and slots of load_pointer, and save, draw and restore
// on tiny frames, pixel by pixel, clipped at every frame edge.
#include <gtest/gtest.h>

#include <vector>

#include "skin/skin.h"
#include "tests/skin/skin_fixture.h"

namespace {

// ---------------------------------------------------------------------------
// Hot spots
// ---------------------------------------------------------------------------

struct HotSpotCase {
    const char* name;
    std::vector<Pixel> pixels;  // 3 x 2, row by row
    int32_t hot_x;
    int32_t hot_y;
    std::vector<Pixel> after;  // the picture after loading
};

// GoogleTest finds this function by overload lookup and prints the case name with it; otherwise a
// failing case would be shown as raw bytes.
void PrintTo(const HotSpotCase& c, std::ostream* os) { *os << c.name; }

class PointerHotSpot : public ::testing::TestWithParam<HotSpotCase> {};

TEST_P(PointerHotSpot, IsTheLastMarkedPixel) {
    const HotSpotCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(write_pointer_tga(dir.file("p.tga"), 3, 2, c.pixels));
    PointerSet pointers;
    // A fresh set gives its first pointer slot 0, which the checks below rely on.
    ASSERT_EQ(load_pointer(pointers, dir.file("p.tga")), 0);
    const PointerImage& image = *pointers.slots[0];
    EXPECT_EQ(image.hot_x, c.hot_x) << c.name;
    EXPECT_EQ(image.hot_y, c.hot_y) << c.name;
    // The picture's rows lie one after the other without padding, so 3 * 2 = 6 pixels can be
    // compared as one run.
    EXPECT_EQ(std::vector<Pixel>(image.picture.pixels, image.picture.pixels + 6), c.after) << c.name;
    // The backing has the size of the whole picture, so it can hold the frame pixels under the
    // pointer even when nothing is clipped.
    EXPECT_EQ(image.backing.width, 3);
    EXPECT_EQ(image.backing.height, 2);
}

// Two ordinary pixels with top bytes 0x00 and 0x80: neither marks a hot spot, and loading leaves
// both unchanged.
constexpr Pixel A = 0x00112233, B = 0x80445566;

// A top byte of 0xFF or 0xFE marks the hot spot, and the last mark in row order wins. Index i
// stands for column i % 3 and row i / 3, so a mark at index 4 gives (1, 1) and one at index 3
// gives (0, 1). A 0xFF pixel stays in the picture, while every 0xFE pixel is replaced by the
// transparent 0x40000000, even when a later mark takes the hot spot from it. Without a mark the
// hot spot is (0, 0).
const HotSpotCase HOT_SPOT_CASES[] = {
    {"no marker", {A, B, A, B, A, B}, 0, 0, {A, B, A, B, A, B}},
    {"all 0xFF", {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006}, 2, 1,
     {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006}},
    {"0xFE becomes transparent", {A, 0xFE123456, A, B, B, B}, 1, 0, {A, 0x40000000, A, B, B, B}},
    {"the last marker wins", {A, A, 0xFF000009, 0xFE000001, A, A}, 0, 1, {A, A, 0xFF000009, 0x40000000, A, A}},
    {"a later 0xFF after 0xFE", {0xFE000001, A, A, A, 0xFF000002, A}, 1, 1, {0x40000000, A, A, A, 0xFF000002, A}},
};

INSTANTIATE_TEST_SUITE_P(Table, PointerHotSpot, ::testing::ValuesIn(HOT_SPOT_CASES));

TEST(PointerSlots, FirstEmptySlotThenAppended) {
    TempDir dir;
    ASSERT_TRUE(write_pointer_tga(dir.file("p.tga"), 1, 1, {A}));
    PointerSet pointers;
    EXPECT_EQ(load_pointer(pointers, dir.file("p.tga")), 0);
    EXPECT_EQ(load_pointer(pointers, dir.file("p.tga")), 1);  // the same file again: its own slot
    // Emptying slot 0 must not move the pointer in slot 1, since callers keep slot numbers. The
    // next load fills the hole and the set does not grow.
    pointers.slots[0].reset();
    EXPECT_EQ(load_pointer(pointers, dir.file("p.tga")), 0);
    EXPECT_EQ(pointers.slots.size(), 2u);
}

TEST(PointerSlots, FailureGivesTheNegatedLoadResultAndLeavesTheSlotEmpty) {
    TempDir dir;
    PointerSet pointers;
    EXPECT_EQ(load_pointer(pointers, dir.file("missing.tga")), -1);
    // 18 bytes are the length of a TGA header. All zero, they open as a file but describe no
    // picture, which gives a different result from a file that is missing.
    dir.write("grey16.tga", std::string(18, '\0'));
    EXPECT_EQ(load_pointer(pointers, dir.file("grey16.tga")), -2);
    // Slot 0 exists but holds nothing, so a later load can still take it.
    EXPECT_FALSE(pointers.slots[0]);
}

// Any picture size works: one far larger than any frame.
TEST(PointerSlots, ALargePointerLoads) {
    TempDir dir;
    ASSERT_TRUE(write_pointer_tga(dir.file("big.tga"), 300, 200, std::vector<Pixel>(300 * 200, A)));
    PointerSet pointers;
    ASSERT_EQ(load_pointer(pointers, dir.file("big.tga")), 0);
    EXPECT_EQ(pointers.slots[0]->backing.width, 300);
    EXPECT_EQ(pointers.slots[0]->backing.height, 200);
}

// ---------------------------------------------------------------------------
// Save, draw, restore on an 8 x 6 frame
// ---------------------------------------------------------------------------
// Frames and pictures are written as character maps: every character is the
// low byte of its pixel. In a picture, 't' is transparent (top byte 0x40) and
// 'h' the drawn hot-spot marker (top byte 0xFF).

Pixel map_pixel(char c) {
    // The low byte keeps the letter even for a transparent pixel. If one were drawn by mistake, a
    // 't' would show up in the frame's map.
    if (c == 't') return 0x40000000u | uint8_t(c);
    if (c == 'h') return 0xFF000000u | uint8_t(c);
    return 0x00ABCD00u | uint8_t(c);
}

// The rows are joined without separators, so all must have the same length for the pixels to line
// up.
std::vector<Pixel> from_map(const std::vector<std::string>& rows) {
    std::vector<Pixel> out;
    for (const std::string& row : rows)
        for (char c : row) out.push_back(map_pixel(c));
    return out;
}

std::vector<std::string> to_map(const std::vector<Pixel>& frame) {
    std::vector<std::string> rows;
    // The size comes from the global screen size, not from the vector, so set_screen_size must
    // have run and the frame must hold ScreenWidth * ScreenHeight pixels.
    for (int32_t y = 0; y < ScreenHeight; ++y) {
        std::string row;
        for (int32_t x = 0; x < ScreenWidth; ++x) row.push_back(char(frame[size_t(y * ScreenWidth + x)] & 0xFF));
        rows.push_back(row);
    }
    return rows;
}

// 48 pixels for the 8 x 6 screen. Neighbouring characters differ, so a copy shifted by one column
// or row changes the map.
const std::vector<std::string> FRAME = {
    "01234567",
    "89ABCDEF",
    "GHIJKLMN",
    "OPQRSTUV",
    "WXYZ0123",
    "456789AB",
};

class PointerDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the width is passed, and the height must come out as 6: to_map reads 8 * 6 = 48
        // pixels, exactly what FRAME supplies.
        set_screen_size(8);
        frame = from_map(FRAME);
    }
    // Loads a 3 x 3 pointer; its hot spot comes from its own markers.
    void load(const std::vector<std::string>& rows) {
        // GoogleTest's fatal assertions return from the function they stand in, which is why this
        // helper returns void.
        ASSERT_TRUE(write_pointer_tga(dir.file("p.tga"), 3, 3, from_map(rows)));
        // Expecting slot 0 means that a test can call this once, as a second load would take slot
        // 1.
        ASSERT_EQ(load_pointer(pointers, dir.file("p.tga")), 0);
    }
    TempDir dir;
    PointerSet pointers;
    std::vector<Pixel> frame;
};

// Hot spot (0, 0) at the bottom-right corner: only the top-left 2 x 2 of the
// picture is inside, and nothing outside the frame is read or written.
TEST_F(PointerDrawing, ClippedAtTheRightAndBottomEdges) {
    // No 'h' among the pixels, so the hot spot is (0, 0) and the pointer position is the picture's
    // top-left corner.
    load({"abt", "cde", "fgi"});
    set_pointer_position(pointers, 6, 4);
    // Saving comes before drawing: it copies the frame pixels under the pointer and makes slot 0
    // the current pointer, which draw_pointer and restore_under_pointer then use. Drawn first, the
    // pointer would have no current slot.
    ASSERT_EQ(save_under_pointer(pointers, 0, frame.data()), 0);
    draw_pointer(pointers, frame.data());
    EXPECT_EQ(to_map(frame), (std::vector<std::string>{
                                 "01234567",
                                 "89ABCDEF",
                                 "GHIJKLMN",
                                 "OPQRSTUV",
                                 "WXYZ01ab",
                                 "456789cd",
                             }));
    // Right and bottom are exclusive. Unclipped, the area would be 6 to 9 by 4 to 7; the 8 x 6
    // frame cuts it to 6 to 8 by 4 to 6, so a, b, c and d remain.
    EXPECT_EQ(pointers.drawn_area.left, 6);
    EXPECT_EQ(pointers.drawn_area.top, 4);
    EXPECT_EQ(pointers.drawn_area.right, 8);
    EXPECT_EQ(pointers.drawn_area.bottom, 6);
    // Restoring puts the saved pixels back and notes the cleaned rectangle in restored_area.
    restore_under_pointer(pointers, frame.data());
    EXPECT_EQ(to_map(frame), FRAME);
    EXPECT_EQ(pointers.restored_area.left, 6);
    EXPECT_EQ(pointers.restored_area.bottom, 6);
}

TEST_F(PointerDrawing, HotSpotTopLeftAtTheOriginLiesWhollyInside) {
    // The 'h' at the top left sets the hot spot to (0, 0) and is drawn like any other pixel. The
    // two 't' pixels let the frame's '2' and 'G' show through. No position is set, so the pointer
    // stands at its initial (0, 0).
    load({"hbt", "cde", "tgi"});
    ASSERT_EQ(save_under_pointer(pointers, 0, frame.data()), 0);
    draw_pointer(pointers, frame.data());
    EXPECT_EQ(to_map(frame), (std::vector<std::string>{
                                 "hb234567",
                                 "cdeBCDEF",
                                 "GgiJKLMN",
                                 "OPQRSTUV",
                                 "WXYZ0123",
                                 "456789AB",
                             }));
    EXPECT_EQ(pointers.drawn_area.right, 3);
    EXPECT_EQ(pointers.drawn_area.bottom, 3);
    restore_under_pointer(pointers, frame.data());
    EXPECT_EQ(to_map(frame), FRAME);
}

// The hot spot at the picture's bottom-right with the pointer at (0, 0):
// only that one pixel is inside, at the frame's top-left.
TEST_F(PointerDrawing, ClippedAtTheLeftAndTopEdges) {
    load({"abc", "def", "gkh"});
    // The hot spot is (2, 2), so the picture starts at (0 - 2, 0 - 2) = (-2, -2), and only its
    // last pixel falls on the frame.
    set_pointer_position(pointers, 0, 0);
    ASSERT_EQ(save_under_pointer(pointers, 0, frame.data()), 0);
    draw_pointer(pointers, frame.data());
    std::vector<std::string> expected = FRAME;
    expected[0][0] = 'h';
    EXPECT_EQ(to_map(frame), expected);
    EXPECT_EQ(pointers.drawn_area.left, 0);
    EXPECT_EQ(pointers.drawn_area.top, 0);
    EXPECT_EQ(pointers.drawn_area.right, 1);
    EXPECT_EQ(pointers.drawn_area.bottom, 1);
    restore_under_pointer(pointers, frame.data());
    EXPECT_EQ(to_map(frame), FRAME);
}

// Positions further out than the picture is wide or tall (-5, -100) form no
// frame address outside the frame either, which a sanitizer build checks.
TEST_F(PointerDrawing, WhollyOutsideTouchesNothing) {
    load({"abc", "def", "gki"});
    // The first four positions miss the frame by the least possible amount: at x = 8 the picture
    // starts just past column 7, and at x = -3 it covers columns -3 to -1. The INT32 limits would
    // overflow if the width or hot spot were added in 32 bits.
    for (auto [x, y] : {std::pair{8, 0}, {0, 6}, {-3, 2}, {2, -3}, {-5, 2}, {2, -5}, {-100, 100}, {100, -100},
                        {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}}) {
        set_pointer_position(pointers, x, y);
        // Saving succeeds even when nothing is visible; only a missing slot is an error.
        ASSERT_EQ(save_under_pointer(pointers, 0, frame.data()), 0);
        draw_pointer(pointers, frame.data());
        restore_under_pointer(pointers, frame.data());
        EXPECT_EQ(to_map(frame), FRAME) << x << " " << y;
        // An area is empty as soon as one of its sides has no length, so the other side may have
        // any value.
        EXPECT_TRUE(pointers.drawn_area.left == pointers.drawn_area.right ||
                    pointers.drawn_area.top == pointers.drawn_area.bottom)
            << x << " " << y;
    }
}

TEST_F(PointerDrawing, NoCurrentPointerDrawsNothing) {
    load({"abc", "def", "gki"});
    // Loading a pointer does not select it. With current still at -1, both drawing and restoring
    // must leave the frame alone.
    draw_pointer(pointers, frame.data());
    restore_under_pointer(pointers, frame.data());
    EXPECT_EQ(to_map(frame), FRAME);
    EXPECT_EQ(pointers.current, -1);
}

TEST_F(PointerDrawing, SaveOfAMissingSlotKeepsTheCurrentOne) {
    load({"abc", "def", "gki"});
    ASSERT_EQ(save_under_pointer(pointers, 0, frame.data()), 0);
    // This adds slot 1 without a picture. Together with index 2 past the end and index -1, it
    // covers the ways a slot can be missing, and none of them may replace the current slot 0.
    pointers.slots.emplace_back();
    EXPECT_EQ(save_under_pointer(pointers, 1, frame.data()), -1);
    EXPECT_EQ(save_under_pointer(pointers, 2, frame.data()), -1);
    EXPECT_EQ(save_under_pointer(pointers, -1, frame.data()), -1);
    EXPECT_EQ(pointers.current, 0);
}

TEST(PointerArea, IsTheSmallestRectangleHoldingBoth) {
    PointerSet pointers;
    // With nothing drawn or restored yet, both areas are empty and so is their union.
    EXPECT_EQ(pointer_area(pointers).right, 0);
    pointers.restored_area = PointerArea{1, 1, 4, 4};
    pointers.drawn_area = PointerArea{3, 2, 6, 5};
    // The smaller left and top and the larger right and bottom win: min(1, 3) = 1, min(1, 2) = 1,
    // max(4, 6) = 6, max(4, 5) = 5.
    PointerArea a = pointer_area(pointers);
    EXPECT_EQ(a.left, 1);
    EXPECT_EQ(a.top, 1);
    EXPECT_EQ(a.right, 6);
    EXPECT_EQ(a.bottom, 5);
}

TEST(PointerPosition, IsPlainAccess) {
    PointerSet pointers;
    // A negative position is kept as given, since clipping is left to saving and drawing.
    set_pointer_position(pointers, 12, -4);
    int32_t x = 0, y = 0;
    pointer_position(pointers, x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, -4);
}

}  // namespace
