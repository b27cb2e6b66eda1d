// The window host's messages: keys with and without Alt, wheel turns, and
// the order of its own queue.
#include <gtest/gtest.h>

#include <string>

#include "platform/window.h"
#include "shell/application.h"

namespace {

// One row of the key table: the key and modifiers passed to key_message, and the whole message
// expected back. The name also becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct KeyCase {
    const char* name;
    uint32_t key;
    bool alt, ctrl;
    WindowMessage expected;
};

// Alt alone turns a key into message 260, with the key still in wparam. Ctrl held together with
// Alt makes it a plain WM_KEYDOWN again. Alt with key 115 is the exception: it gives WM_CLOSE, and
// the key code does not appear in the message.
const KeyCase KEY_CASES[] = {
    {"digit", 49, false, false, {WM_KEYDOWN, 49, 0}},
    {"f4", 115, false, false, {WM_KEYDOWN, 115, 0}},
    {"alt_digit_is_a_system_key", 49, true, false, {260, 49, 0}},
    {"alt_return_is_a_system_key", 13, true, false, {260, 13, 0}},
    {"ctrl_alt_digit_is_a_key", 49, true, true, {WM_KEYDOWN, 49, 0}},
    {"ctrl_digit_is_a_key", 49, false, true, {WM_KEYDOWN, 49, 0}},
    {"alt_f4_closes", 115, true, false, {WM_CLOSE, 0, 0}},
};

class KeyMessageTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyMessageTest, GivesTheMessage) {
    const KeyCase& c = GetParam();
    WindowMessage m = key_message(c.key, c.alt, c.ctrl);
    EXPECT_EQ(m.message, c.expected.message);
    EXPECT_EQ(m.wparam, c.expected.wparam);
    EXPECT_EQ(m.lparam, c.expected.lparam);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyMessageTest, testing::ValuesIn(KEY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct WheelCase {
    const char* name;
    int32_t notches;
    bool found;
    uint32_t wparam;
};

// One notch counts 120 and sits in the upper 16 bits as a signed number: 1 gives 0x0078, 3 gives
// 360 = 0x0168, and -1 gives -120 = 0xFF88. 1000 notches would be 120000, which does not fit 16
// bits, so the result stops at 32760 = 273 * 120 = 0x7FF8, and at -32760 = 0x8008 the other way.
// Without that limit the sign could flip and the turn would run backwards.
const WheelCase WHEEL_CASES[] = {
    {"one_away", 1, true, 0x00780000u},
    {"one_toward", -1, true, 0xFF880000u},
    {"three_away", 3, true, 0x01680000u},
    {"sideways_only", 0, false, 0},
    {"too_many_away_stays_away", 1000, true, 0x7FF80000u},
    {"too_many_toward_stays_toward", -1000, true, 0x80080000u},
};

class WheelMessageTest : public testing::TestWithParam<WheelCase> {};

TEST_P(WheelMessageTest, DeltaInTheHighBits) {
    WindowMessage m;
    EXPECT_EQ(wheel_message(GetParam().notches, m), GetParam().found);
    // With no vertical turn there is no message, so what m holds then is left open.
    if (!GetParam().found) return;
    EXPECT_EQ(m.message, WM_MOUSEWHEEL);
    EXPECT_EQ(m.wparam, GetParam().wparam);
    EXPECT_EQ(m.lparam, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelMessageTest, testing::ValuesIn(WHEEL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowHostQueue, PostedMessagesComeBackInOrder) {
    WindowHost host;
    host.post_message(WM_CLOSE);
    host.post_message(WM_DESTROY);
    WindowMessage m;
    ASSERT_TRUE(host.next_message(m));
    EXPECT_EQ(m.message, WM_CLOSE);
    // Taking a message also leaves it in the host's own message field, not only in the caller's
    // variable.
    EXPECT_EQ(host.message.message, WM_CLOSE);
    ASSERT_TRUE(host.next_message(m));
    EXPECT_EQ(m.message, WM_DESTROY);
    // The nines make sure that the zeros below are written by next_message on an empty queue and
    // are not left over from before.
    m = WindowMessage{9, 9, 9};
    EXPECT_FALSE(host.next_message(m));
    EXPECT_EQ(m.message, 0u);
    EXPECT_EQ(m.wparam, 0u);
    EXPECT_EQ(m.lparam, 0u);
}

TEST(WindowHostQueue, PollReportsKeyAndLeftPressOnly) {
    WindowHost host;
    // Each poll takes exactly one message, wanted or not, so the five answers follow the posting
    // order: move no, key yes, left release no, left press yes, right release no.
    for (uint32_t number : {WM_MOUSEMOVE, WM_KEYDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_RBUTTONUP})
        host.post_message(number);
    EXPECT_FALSE(host.poll_key_or_click());
    EXPECT_TRUE(host.poll_key_or_click());
    EXPECT_FALSE(host.poll_key_or_click());
    EXPECT_TRUE(host.poll_key_or_click());
    EXPECT_FALSE(host.poll_key_or_click());
    EXPECT_FALSE(host.poll_key_or_click()) << "nothing waits";
}

}  // namespace
