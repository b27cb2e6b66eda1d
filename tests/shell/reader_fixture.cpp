// The in-process reader on the fixture magazine: the reader's own start-up
// phases on a manual clock, without window, console or sound.
#include "tests/shell/reader_fixture.h"

#include <filesystem>

#include "platform/files.h"
#include "platform/message_box.h"
#include "tests/support/fixture_magazine.h"

void ReaderFixture::SetUp() {
    clock_set_manual(1000.0);
    set_message_boxes_headless(true);
    write_fixture_magazine(dir);
    std::filesystem::current_path(dir.path());
    // A failed ASSERT inside start_reader returns from that function alone; this wrapper makes
    // SetUp stop too.
    ASSERT_NO_FATAL_FAILURE(start_reader(app, host));
}

void start_reader(std::unique_ptr<Application>& app, WindowHost& host) {
    app = std::make_unique<Application>();
    app->host = &host;
    ASSERT_EQ(prepare_reader(*app).exit_code, 0);
    // Has to follow prepare_reader, which settles ScreenWidth and ScreenHeight from the settings
    // and skin.
    surface_create(app->surface, ScreenWidth, ScreenHeight);
    timer_start(app->main_timer);
    assemble_screen(*app);
    ASSERT_EQ(open_first_page(*app).exit_code, 0);
    app->frame = surface_lock(app->surface);
}

void ReaderFixture::TearDown() {
    app.reset();
    clock_set_real();
}

int32_t ReaderFixture::target_id(const std::string& address) const {
    const std::vector<Target>& targets = app->screen->targets();
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].address == address) return int32_t(i + 1);
    return 0;
}

void ReaderFixture::point_at(int32_t x, int32_t y, int32_t id) {
    app->pointers.x = x;
    app->pointers.y = y;
    // Rows lie one after another: in a frame 64 wide, (60, 4) is pixel 4 * 64 + 60 = 316. The
    // point must lie inside the frame.
    Pixel& p = app->frame[size_t(y) * size_t(ScreenWidth) + size_t(x)];
    // The colour stays and only the id changes: id 3 over 0x00406080 gives 0x03406080. An id has
    // to fit in eight bits.
    p = (p & 0x00FFFFFFu) | (Pixel(id) << 24);
}

void ReaderFixture::send_at_target(const std::string& address, uint32_t message) {
    // An unknown address yields id 0, so the message then arrives over no target.
    point_at(60, 4, target_id(address));
    send(message);
}

void ReaderFixture::send(uint32_t message, uint32_t wparam, uint32_t lparam) {
    // Messages posted during handling are not dispatched here; they wait in the host's queue for
    // take_queue.
    handle_event(*app, WindowMessage{message, wparam, lparam});
}

void ReaderFixture::turn_scroll_bar(bool vertical) {
    if (vertical)
        app->screen->set_window(WINDOW_SCROLL, 0, 0, 4, 40, 0);
    else
        app->screen->set_window(WINDOW_SCROLL, 0, 0, 40, 4, 0);
    ASSERT_EQ(app->screen->scroll_vertical(), vertical);
}

// The proportional thumb of a bar L = c + room long spans at most
// th * L / T + 1 rows, for a text window th high over a last line top T; a
// cross width c above (th * room + T) / (T - th) makes it shorter than c,
// so it is drawn c long at start = trunc(room * scroll_pos / M).
void ReaderFixture::place_thumb(bool vertical, int32_t room, int32_t offset) {
    Screen& screen = *app->screen;
    ScreenRect text = screen.window_rect(WINDOW_TEXT);
    int64_t th = text.y2 - text.y1;
    int64_t t = screen.document_height() - 1;
    ASSERT_GT(t, th) << "the first page must be longer than the text window";
    int32_t cross = int32_t((th * room + t) / (t - th) + 2);
    int32_t length = cross + room;
    if (vertical)
        screen.set_window(WINDOW_SCROLL, 0, 0, cross, length, 0);
    else
        screen.set_window(WINDOW_SCROLL, 0, 0, length, cross, 0);
    float at = room > 0 ? screen.scroll_range() * (float(offset) + 0.5f) / float(room) : 0.0f;
    screen.scroll_to_position(at);
    screen.draw_page(app->frame);
    ASSERT_EQ(screen.thumb_room(), float(room));
    ASSERT_EQ(screen.thumb_offset(), float(offset));
}

std::vector<uint32_t> ReaderFixture::take_queue() {
    std::vector<uint32_t> numbers;
    WindowMessage message;
    while (host.next_message(message)) numbers.push_back(message.message);
    return numbers;
}
