// A reader started in-process on the fixture magazine, as far as the first
// page: settings, skin, Screen, windows, buttons, "index.htm" and the pointer.
// There is no window and no console; the WindowHost's queue works without
// them, and copies to the console do nothing.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/window.h"
#include "shell/application.h"
#include "tests/support/temp_dir.h"

// Starts the reader on the magazine in the current folder the way its main
// does, with `host` as its window host, as far as the first page; the frame
// is left locked for drawing. Fails the test when a phase fails.
void start_reader(std::unique_ptr<Application>& app, WindowHost& host);

class ReaderFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The 1-based id of the target with this address, 0 when there is none.
    int32_t target_id(const std::string& address) const;
    // Moves the stored pointer to (x, y) and writes target id `id` into the
    // top byte of the frame pixel there, as drawing would have.
    void point_at(int32_t x, int32_t y, int32_t id);
    // Hands one message to the input dispatch.
    void send(uint32_t message, uint32_t wparam = 0, uint32_t lparam = 0);
    // Points at (60, 4) over the target with this address, then hands
    // `message` to the input dispatch.
    void send_at_target(const std::string& address, uint32_t message);
    // The message numbers waiting in the host's queue, taken off it.
    std::vector<uint32_t> take_queue();
    // Makes W_SCROLL a bar at the frame's corner that runs down (taller
    // than wide) or sideways.
    void turn_scroll_bar(bool vertical);
    // Makes W_SCROLL a bar whose thumb, drawn as long as the bar is wide,
    // has `room` to move in and lies `offset` from the bar's start, and
    // draws the page so. A bar without room is square, which runs sideways.
    void place_thumb(bool vertical, int32_t room, int32_t offset);

    TempDir dir;
    WorkingDirectoryGuard guard;
    WindowHost host;
    std::unique_ptr<Application> app;
};
