// The pixel-writing rules, checked value by value.
#include <gtest/gtest.h>

#include "base/pixel.h"

namespace {

// Pins down the exact 32-bit results of the pixel functions through two value tables. Blend rows
// hold the arguments and the test body makes the call; rule rows hold a result computed while
// their table is initialised, so that test merely compares two numbers. The row names become test
// names, which lets a failure point straight at its row.
struct BlendCase {
    // Used as a googletest parameter name, so it may hold letters, digits and underscores and must
    // be unique within its table.
    const char* name;
    Pixel p;
    Pixel c;
    uint32_t a;
    uint32_t t;
    Pixel expected;
};

// (C * a + P * (255 - a)) >> 8 per channel: white over black at 254 is
// 255 * 254 >> 8 = 253; white over white at 128 is 255 * 255 >> 8 = 254.
const BlendCase BLEND_CASES[] = {
    {"white_over_black_254", 0x00000000, 0x00FFFFFF, 254, 0, 0x00FDFDFD},
    {"white_over_black_255", 0x00000000, 0x00FFFFFF, 255, 0, 0x00FFFFFF},
    {"white_over_white_128", 0x00FFFFFF, 0x00FFFFFF, 128, 0, 0x00FEFEFE},
    {"coverage_0_no_target_unchanged", 0x12345678, 0x00FFFFFF, 0, 0, 0x12345678},
    {"coverage_0_target_7_top_byte_only", 0x12345678, 0x00FFFFFF, 0, 7, 0x07345678},
    {"full_coverage_drops_source_top_byte", 0x12345678, 0xAB102030, 255, 9, 0x09102030},
    {"channels_independent", 0x000000FF, 0x00FF0000, 128, 3, 0x037F007E},
    {"partial_replaces_top_byte", 0xEE000000, 0x00000000, 1, 0, 0x00000000},
    {"target_255", 0x00404040, 0x00C0C0C0, 64, 255, 0xFF5F5F5F},
};

class BlendTest : public testing::TestWithParam<BlendCase> {};

TEST_P(BlendTest, GivesExactPixel) {
    const BlendCase& c = GetParam();
    // Full coverage cannot come from the shared formula, which would give 255 * 255 >> 8 = 254
    // where the table expects 0xFF. Coverage 0 with t 0 keeps the old top byte, yet coverage 1
    // with t 0 clears it.
    EXPECT_EQ(blend(c.p, c.c, c.a, c.t), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlendTest, testing::ValuesIn(BLEND_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct RuleCase {
    const char* name;
    Pixel result;
    Pixel expected;
};

// Merging and replacing rules differ in the top byte: or_id turns 0x10 with id 3 into 0x13, while
// mark_id drops 0xAA and leaves 0x09.
const RuleCase RULE_CASES[] = {
    {"put_replaces_top_byte", put(0x11223344, 0xAB102030, 5), 0x05102030},
    {"copy_keeps_all_bits", copy(0x11223344, 0x0C102030), 0x0C102030},
    {"stamp_ors_id", stamp(0x11223344, 0x00102030, 5), 0x05102030},
    {"stamp_ff_stays_ff", stamp(0x11223344, 0xFF102030, 5), 0xFF102030},
    {"stamp_mixes_bits", stamp(0, 0x10000000, 0x03), 0x13000000},
    {"mark_id_keeps_colour", mark_id(0xAA102030, 9), 0x09102030},
    {"or_id_ors", or_id(0x10102030, 0x03), 0x13102030},
    {"fill_line_ors", fill_line(0x11223344, 0x01102030, 0x02), 0x03102030},
    {"thumb_colour", thumb_pixel(0x11223344, 0x00102030), 0xFF102030},
    {"thumb_inverse", thumb_pixel(0x00102030, 0), 0xFFEFDFCF},
    // The intro fade's mix: 200 toward 0 at weight 64 is 200 * 191 >> 8 = 149;
    // the ends 0 and 255 still take a step off a full channel; top byte 0.
    {"mix_quarter", mix_colours(0x00C8C8C8, 0x00000000, 64), 0x00959595},
    {"mix_weight_0_outgoing_less_one_step", mix_colours(0xFFFFFFFF, 0xFF000000, 0), 0x00FEFEFE},
    {"mix_weight_255_incoming_less_one_step", mix_colours(0x00000000, 0xAAFFFFFF, 255), 0x00FEFEFE},
    {"mix_channels_independent", mix_colours(0x00FF0000, 0x000000FF, 128), 0x007E007F},
};

class RuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(RuleTest, GivesExactPixel) { EXPECT_EQ(GetParam().result, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, RuleTest, testing::ValuesIn(RULE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
