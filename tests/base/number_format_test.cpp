// The number formatting of the tools' text output against printf itself:
// the rounding cases of two decimals, signs, and a sweep of floats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "base/text.h"

namespace {

// The largest float has 39 digits before the point, so with a sign and two decimals it takes 43
// characters and fits without being cut.
std::string printf_fixed_2(float value) {
    char text[400];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return text;
}

std::string ours(float value) {
    std::string out = "x";  // appends, keeping what was there
    append_fixed_2(out, value);
    return out.substr(1);
}

struct FixedCase {
    const char* name;
    float value;
    const char* text;
};

// 0.125 and 0.375 are exact in binary and so true ties, which go to the even digit: 0.12 and 0.38.
// 0.005f is stored as about 0.00499999989, just below the tie, and gives 0.00. A negative value
// that rounds to zero keeps its sign.
const FixedCase FIXED_CASES[] = {
    {"zero", 0.0f, "0.00"},           {"negative_zero", -0.0f, "-0.00"},
    {"tie_down_to_even", 0.125f, "0.12"}, {"tie_up_to_even", 0.375f, "0.38"},
    {"tiny_negative", -0.001f, "-0.00"}, {"float_just_below_half_cent", 0.005f, "0.00"},
    {"whole", 19.0f, "19.00"},         {"share", 19.0f / 3.0f, "6.33"},
    {"negative", -2.5f, "-2.50"},      {"large", 123456.78f, "123456.78"},
    {"rounds_to_next_whole", 0.999f, "1.00"},
};

class FixedTwo : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedTwo, WritesWhatPrintfWrites) {
    // The written-out text pins the result on its own, so the two functions cannot pass by
    // agreeing on a wrong one.
    EXPECT_EQ(ours(GetParam().value), GetParam().text);
    EXPECT_EQ(ours(GetParam().value), printf_fixed_2(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedTwo, testing::ValuesIn(FIXED_CASES),
                         [](const testing::TestParamInfo<FixedCase>& info) { return std::string(info.param.name); });

TEST(FixedTwoSweep, EveryHundredthAndItsNeighboursMatchPrintf) {
    // Values near every tie k / 100 + 0.005, where rounding is decided.
    for (int k = -20000; k <= 20000; ++k) {
        float tie = float(k) / 100.0f + 0.005f;
        // For k = 12 these are about 0.125, the next float on either side of it, and 0.12. One
        // float step across the tie can change the last digit.
        for (float v : {tie, std::nextafter(tie, 1e9f), std::nextafter(tie, -1e9f), float(k) / 100.0f}) {
            ASSERT_EQ(ours(v), printf_fixed_2(v)) << "value " << v;
        }
    }
}

TEST(FixedTwoSweep, FloatsOfEveryMagnitudeMatchPrintf) {
    // A fixed start makes a failure repeatable. The unsigned product wraps at 32 bits, and with
    // these constants no pattern comes twice within the loop.
    uint32_t bits = 12345;
    for (int i = 0; i < 200000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float v;
        // Copies the bit pattern instead of converting the number, so subnormals, infinities and
        // NaNs can occur too.
        std::memcpy(&v, &bits, sizeof v);
        ASSERT_EQ(ours(v), printf_fixed_2(v)) << "bits " << std::hex << bits;
    }
    for (float v : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(), 1e15f, -1e15f})
        EXPECT_EQ(ours(v), printf_fixed_2(v));
}

TEST(FixedTwoBulk, TheLongestValuesStayInsideTheirRoom) {
    const float max = std::numeric_limits<float>::max();
    for (float v : {-max, max, -std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                    -1e15f, -999999999999999.0f, -0.001f}) {
        // The one extra byte is a guard: it must still be '#' after the call. The returned end
        // marks the length, as the text is compared without relying on a terminator.
        char room[FIXED_2_MAX_CHARS + 1];
        std::memset(room, '#', sizeof room);
        char* end = put_fixed_2(room, v);
        ASSERT_LE(end - room, std::ptrdiff_t(FIXED_2_MAX_CHARS)) << "value " << v;
        EXPECT_EQ(room[FIXED_2_MAX_CHARS], '#') << "value " << v;
        EXPECT_EQ(std::string(room, end), printf_fixed_2(v));
    }
}

TEST(Decimal, WritesWhatPrintfWrites) {
    // Covers zero, a sign, both ends of the 32-bit range, whose lower end has no positive 32-bit
    // counterpart, and a number with zeros inside that must not be dropped.
    for (long long v : {0LL, 7LL, -1LL, 2147483647LL, -2147483648LL, 1000000LL}) {
        std::string out;
        append_decimal(out, v);
        char text[32];
        std::snprintf(text, sizeof text, "%lld", v);
        EXPECT_EQ(out, text);
    }
}

}  // namespace
