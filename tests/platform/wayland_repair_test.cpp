// The Wayland path's two buffers without a compositor: the console draws
// into plain memory what a buffer lacks (console_draw_buffer) and the pair's
// own bookkeeping picks the buffer and notes what the other one now lacks
// (wayland_buffers_free, wayland_buffers_note_sent). The test plays the
// compositor: it releases buffers as a table says and keeps a screen that
// takes only the damaged rectangles. After every send the buffer sent, read
// whole, and that screen must both equal the frame as shown, pixel for
// pixel: at a whole factor black bars and the frame's pixels scaled, their
// top byte dropped; in a window smaller than the frame, filtered, what a
// fresh console draws of the same frame whole. A buffer that missed a redraw keeps the stale pixels it was
// last drawn with, which only this whole read shows; sway and weston copy
// the damage alone.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/wayland_buffers.h"

namespace {

constexpr int32_t FRAME_WIDTH = 8;
constexpr int32_t FRAME_HEIGHT = 6;
// What fresh memory holds here, so that a pixel never drawn shows.
constexpr uint32_t GARBAGE = 0x00DEAD77u;

// An output size and where the frame lies in it.
struct Output {
    int32_t width;
    int32_t height;
    int32_t x;  // the viewport's place and whole factor, 0 when filtered
    int32_t y;
    int32_t scale;
};

const Output AS_IS{8, 6, 0, 0, 1};
const Output BARS{11, 9, 1, 1, 1};
const Output DOUBLE{16, 12, 0, 0, 2};
const Output DOUBLE_BARS{19, 14, 1, 1, 2};
const Output FILTERED{6, 5, 0, 0, 0};  // 6 x 4 shown
const Output FILTERED_BARS{7, 5, 0, 0, 0};  // 6 x 5 shown

// After a send the compositor keeps busy the buffers whose bit is set (if
// it has them) and lets the others go.
constexpr uint32_t RELEASE_ALL = 0;
constexpr uint32_t HOLD_FIRST = 1;   // buffer 0 stays busy: buffer 1 is drawn again and again
constexpr uint32_t HOLD_SECOND = 2;  // buffer 1 stays busy

// One frame: the areas repainted (each its own colour), or a repaint the
// window system asked for, or a new output size; then what is released.
struct Step {
    std::vector<Area> areas;
    uint32_t hold = RELEASE_ALL;
    bool repaint = false;
    const Output* resize = nullptr;
};

struct RepairCase {
    const char* name;
    std::vector<Step> steps;  // after a first whole frame
};

// Eight areas that stay apart in the console's pending list (diagonal
// neighbours do not merge), at columns 0, 2, 4, 6 of rows `row` and `row` + 2.
std::vector<Area> eight_apart(int32_t row, int32_t shift) {
    std::vector<Area> areas;
    for (int32_t r = row; r <= row + 2; r += 2)
        for (int32_t x = shift; x < FRAME_WIDTH; x += 2) areas.push_back(Area{x, r, x + 1, r + 1});
    return areas;
}

const std::vector<RepairCase>& repair_cases() {
    static const std::vector<RepairCase> cases = {
        {"one rectangle", {{{{1, 1, 4, 3}}}, {{{4, 2, 7, 5}}}, {{{0, 0, 1, 1}}}, {{{7, 5, 8, 6}}}}},
        {"two disjoint", {{{{0, 0, 2, 2}, {5, 3, 8, 6}}}, {{{2, 4, 3, 5}, {6, 0, 8, 1}}}, {{{3, 3, 4, 4}}}}},
        {"overlapping", {{{{1, 1, 5, 4}, {3, 2, 7, 6}}}, {{{2, 2, 4, 4}, {3, 0, 6, 3}}}, {{{0, 2, 8, 3}}}}},
        {"a compositor reading the shown buffer",
         {{{{1, 1, 3, 3}}, HOLD_FIRST}, {{{2, 2, 6, 4}}, HOLD_SECOND}, {{{0, 4, 2, 6}}, HOLD_FIRST},
          {{{5, 0, 8, 2}}, HOLD_SECOND}, {{{1, 3, 7, 4}}}}},
        {"a buffer busy: the other drawn twice",
         {{{{0, 0, 3, 2}}, HOLD_FIRST}, {{{2, 1, 5, 4}}, HOLD_FIRST}, {{{6, 3, 8, 6}}, HOLD_FIRST},
          {{{1, 4, 4, 6}}}, {{{3, 2, 4, 3}}}}},
        {"sixteen missing kept",
         {{eight_apart(0, 0), HOLD_FIRST}, {eight_apart(1, 1), HOLD_FIRST}, {eight_apart(2, 0), HOLD_FIRST},
          {{{2, 2, 3, 3}}}, {{{5, 5, 6, 6}}}}},
        {"past sixteen missing: drawn whole",
         {{eight_apart(0, 0), HOLD_FIRST}, {eight_apart(1, 1), HOLD_FIRST}, {eight_apart(2, 0), HOLD_FIRST},
          {eight_apart(3, 1), HOLD_FIRST}, {{{2, 2, 3, 3}}}, {{{5, 5, 6, 6}}}}},
        {"more areas than pending: one",
         {{{{0, 0, 1, 1}, {2, 0, 3, 1}, {4, 0, 5, 1}, {6, 0, 7, 1}, {0, 2, 1, 3}, {2, 2, 3, 3}, {4, 2, 5, 3},
            {6, 2, 7, 3}, {0, 5, 1, 6}}},
          {{{3, 3, 5, 5}}}}},
        {"a repaint",
         {{{{1, 1, 3, 3}}}, {{}, RELEASE_ALL, true}, {{{4, 4, 6, 6}}}, {{{0, 3, 2, 4}}, RELEASE_ALL, true},
          {{{6, 0, 8, 2}}}}},
        {"a repaint while a buffer is busy",
         {{{{1, 1, 3, 3}}, HOLD_FIRST}, {{}, HOLD_FIRST, true}, {{{4, 4, 6, 6}}, HOLD_FIRST}, {{{0, 3, 2, 4}}},
          {{{6, 0, 8, 2}}}}},
        {"a resize",
         {{{{1, 1, 3, 3}}}, {{{2, 2, 4, 4}}, RELEASE_ALL, false, &DOUBLE_BARS}, {{{4, 1, 6, 5}}},
          {{{0, 0, 2, 1}}, RELEASE_ALL, false, &BARS}, {{{5, 4, 8, 6}}}, {{{3, 0, 4, 6}}, RELEASE_ALL, false, &AS_IS},
          {{{1, 5, 7, 6}}}, {{{2, 1, 5, 2}}, RELEASE_ALL, false, &FILTERED}, {{{4, 3, 6, 6}}}, {{{0, 0, 1, 6}}}}},
        {"a resize while a buffer is busy",
         {{{{1, 1, 3, 3}}, HOLD_FIRST}, {{{2, 2, 4, 4}}, HOLD_FIRST, false, &DOUBLE}, {{{4, 1, 6, 5}}, HOLD_FIRST},
          {{{0, 0, 2, 1}}}, {{{5, 4, 8, 6}}}}},
    };
    return cases;
}

// The frame as shown in `output`: black bars, each frame pixel a square of
// scale x scale, its top byte dropped.
std::vector<uint32_t> shown(const Surface& frame, const Output& output) {
    std::vector<uint32_t> out(size_t(output.width) * size_t(output.height), 0);
    for (int32_t y = 0; y < FRAME_HEIGHT * output.scale; ++y)
        for (int32_t x = 0; x < FRAME_WIDTH * output.scale; ++x) {
            Pixel p = frame.pixels[size_t(y / output.scale) * FRAME_WIDTH + size_t(x / output.scale)];
            out[size_t(output.y + y) * size_t(output.width) + size_t(output.x + x)] = p & 0x00FFFFFFu;
        }
    return out;
}

// The frame drawn whole by a console of its own into fresh memory.
std::vector<uint32_t> drawn_whole(const Surface& frame, const Output& output) {
    Console fresh;
    console_create(fresh);
    fresh.path = CONSOLE_PATH_WAYLAND_BUFFERS;
    fresh.width = FRAME_WIDTH;
    fresh.height = FRAME_HEIGHT;
    fresh.repaint = true;
    surface_copy(frame, fresh);
    size_t one = size_t(output.width) * size_t(output.height);
    std::vector<uint32_t> memory(one * 2, GARBAGE);
    WaylandBuffers b;
    wayland_buffers_place(b, memory.data(), output.width, output.height);
    ConsoleBufferFrame sent;
    EXPECT_TRUE(console_draw_buffer(fresh, b.buffers[0], output.width, output.height, sent));
    EXPECT_TRUE(sent.whole);
    console_destroy(fresh);
    return std::vector<uint32_t>(memory.begin(), memory.begin() + std::ptrdiff_t(one));
}

// "" when equal, else the first differing pixel.
std::string difference(const std::vector<uint32_t>& expected, const uint32_t* actual, const Output& output) {
    for (int32_t y = 0; y < output.height; ++y)
        for (int32_t x = 0; x < output.width; ++x) {
            uint32_t want = expected[size_t(y) * size_t(output.width) + size_t(x)];
            uint32_t got = actual[size_t(y) * size_t(output.width) + size_t(x)];
            if (want == got) continue;
            char text[96];
            std::snprintf(text, sizeof text, "pixel (%d, %d): expected %06X, got %06X", x, y, want, got);
            return text;
        }
    return "";
}

// The console, the pair of buffers in plain memory, and the compositor's
// screen, which takes the damaged rectangles of each buffer sent.
class WaylandRepair {
public:
    explicit WaylandRepair(const Output& output) {
        console_create(console);
        console.path = CONSOLE_PATH_WAYLAND_BUFFERS;
        console.width = FRAME_WIDTH;
        console.height = FRAME_HEIGHT;
        console.repaint = true;
        surface_create(frame, FRAME_WIDTH, FRAME_HEIGHT);
        for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = 0xA5000000u | uint32_t(i * 0x0B0907u);
        surface_copy(frame, console);
        resize(output);
    }
    ~WaylandRepair() { console_destroy(console); }

    void resize(const Output& to) {
        output = &to;
        size_t one = size_t(to.width) * size_t(to.height);
        memory.assign(one * 2, GARBAGE);
        screen.assign(one, GARBAGE);
        wayland_buffers_place(buffers, memory.data(), to.width, to.height);
    }

    void paint(const std::vector<Area>& areas) {
        for (const Area& a : areas) {
            Pixel colour = 0x3C000000u | ((++painted * 0x3D5A7Bu + 0x102030u) & 0x00FFFFFFu);
            for (int32_t y = a.top; y < a.bottom; ++y)
                for (int32_t x = a.left; x < a.right; ++x) frame.pixels[size_t(y) * FRAME_WIDTH + size_t(x)] = colour;
            surface_copy(frame, console, a, a);
        }
    }

    // Draws and sends the next frame; checks the buffer sent and the screen.
    void present(uint32_t hold) {
        WaylandBuffer* buffer = wayland_buffers_free(buffers);
        ASSERT_NE(buffer, nullptr) << "no free buffer";
        int index = int(buffer - buffers.buffers);
        ConsoleBufferFrame sent;
        ASSERT_TRUE(console_draw_buffer(console, *buffer, output->width, output->height, sent));
        ASSERT_TRUE(sent.whole || sent.count > 0) << "a changed frame sends nothing";
        if (output->scale > 0) {
            EXPECT_EQ(console.viewport.x, output->x);
            EXPECT_EQ(console.viewport.y, output->y);
            EXPECT_EQ(console.viewport.width, FRAME_WIDTH * output->scale);
        }
        EXPECT_EQ(console.viewport.nearest, output->scale > 0);
        wayland_buffers_note_sent(buffers, *buffer, sent.rects, size_t(sent.count), sent.whole);
        take_damage(*buffer, sent);
        std::vector<uint32_t> expected = output->scale > 0 ? shown(frame, *output) : drawn_whole(frame, *output);
        EXPECT_EQ(difference(expected, buffer->pixels, *output), "") << "buffer " << index << " as sent";
        EXPECT_EQ(difference(expected, screen.data(), *output), "") << "the screen after buffer " << index;
        for (int i = 0; i < 2; ++i)
            buffers.buffers[i].busy = buffers.buffers[i].busy && (hold & (1u << i)) != 0;
    }

    void take_damage(const WaylandBuffer& buffer, const ConsoleBufferFrame& sent) {
        int32_t width = output->width;
        if (sent.whole) {
            screen.assign(buffer.pixels, buffer.pixels + screen.size());
            return;
        }
        for (int32_t i = 0; i < sent.count; ++i) {
            const BufferRect& r = sent.rects[i];
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    screen[size_t(y) * size_t(width) + size_t(x)] = buffer.pixels[size_t(y) * size_t(width) + size_t(x)];
        }
    }

    Console console;
    Surface frame;
    WaylandBuffers buffers;
    const Output* output = nullptr;
    std::vector<uint32_t> memory;
    std::vector<uint32_t> screen;
    uint32_t painted = 0;
};

TEST(WaylandRepairTest, EveryBufferSentEqualsTheFrame) {
    const Output* outputs[] = {&AS_IS, &BARS, &DOUBLE, &DOUBLE_BARS, &FILTERED, &FILTERED_BARS};
    for (const RepairCase& c : repair_cases())
        for (const Output* start : outputs) {
            SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(start->width) + "x" +
                         std::to_string(start->height));
            WaylandRepair repair(*start);
            repair.present(RELEASE_ALL);
            for (size_t s = 0; s < c.steps.size(); ++s) {
                SCOPED_TRACE("step " + std::to_string(s + 1));
                const Step& step = c.steps[s];
                // As the pair does, new buffers only for a new size.
                if (step.resize && step.resize != repair.output) repair.resize(*step.resize);
                if (step.repaint) repair.console.repaint = true;
                repair.paint(step.areas);
                repair.present(step.hold);
                if (testing::Test::HasFailure()) return;
            }
        }
}

// The pair's choices on their own: the buffer not shown first, the shown
// one again only when the other is busy, none while both are.
TEST(WaylandRepairTest, FreeBufferChoice) {
    WaylandBuffers b;
    std::vector<uint32_t> memory(2 * 4 * 3);
    wayland_buffers_place(b, memory.data(), 4, 3);
    EXPECT_EQ(wayland_buffers_free(b), &b.buffers[0]);
    BufferRect one{1, 1, 2, 2};
    wayland_buffers_note_sent(b, b.buffers[0], &one, 1, true);
    EXPECT_TRUE(b.buffers[1].whole);
    EXPECT_EQ(wayland_buffers_free(b), &b.buffers[1]);
    wayland_buffers_note_sent(b, b.buffers[1], &one, 1, false);
    EXPECT_FALSE(b.buffers[1].whole);
    ASSERT_EQ(b.buffers[0].missing.size(), 1u);
    EXPECT_EQ(wayland_buffers_free(b), nullptr) << "both busy";
    b.buffers[1].busy = false;
    EXPECT_EQ(wayland_buffers_free(b), &b.buffers[1]) << "the shown one, the other still busy";
    b.buffers[0].busy = false;
    EXPECT_EQ(wayland_buffers_free(b), &b.buffers[0]);
    wayland_buffers_place(b, memory.data(), 4, 3);
    EXPECT_TRUE(b.buffers[0].whole && b.buffers[1].whole);
    EXPECT_TRUE(b.buffers[0].missing.empty());
    EXPECT_EQ(wayland_buffers_free(b), &b.buffers[0]) << "a new size: none shown";
}

}  // namespace
