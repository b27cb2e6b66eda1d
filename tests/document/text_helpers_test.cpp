// Entities, numbers, upper-casing and the file buffer.
#include <gtest/gtest.h>

#include "document/document.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace {

// One row of the decode_entity table. Positions count from the start of the buffer, so a call that
// consumes nothing more leaves 1, just behind the "&".
struct EntityCase {
    const char* bytes;   // starting with the "&" that has just been read
    uint8_t result;
    int32_t position;    // buffer position afterwards
};

FileBuffer buffer_of(const std::string& bytes) {
    FileBuffer file;
    file.assign(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return file;
}

// Umlauts and szlig depend on case (&Auml; gives 0xC4, &AUML; is unknown), while amp and GT match
// in capitals too. An unknown name yields its closing ";". With eight letters the ";" is still
// found and the position is 10; with nine the search gives up, returns "&" and goes back to 1. If
// the file ends inside a short name, the last byte read comes back, as the "p" of "&amp".
TEST(DecodeEntity, Table) {
    const EntityCase cases[] = {
        {"&auml;x", 0xE4, 6},     {"&AUML;x", ';', 6},      {"&Auml;", 0xC4, 6},
        {"&ouml;", 0xF6, 6},      {"&Ouml;", 0xD6, 6},      {"&uuml;", 0xFC, 6},
        {"&Uuml;", 0xDC, 6},      {"&szlig;", 0xDF, 7},     {"&SZLIG;", ';', 7},
        {"&AMP;", '&', 5},        {"&amp;", '&', 5},        {"&aMp;", '&', 5},
        {"&nbsp;", 32, 6},        {"&quot;", '"', 6},       {"&lt;", '<', 4},
        {"&GT;", '>', 4},         {"&copy;rest", ';', 6},   {"&;", ';', 2},
        {"&abcdefghi;", '&', 1},  {"&abcdefgh;", ';', 10},  {"&", '&', 1},
        {"&amp", 'p', 4},         {"&abcdefghijklm", '&', 1},
    };
    for (const EntityCase& c : cases) {
        FileBuffer file = buffer_of(c.bytes);
        // decode_entity expects its first byte to be consumed already, so it is read here and not
        // left in the buffer.
        uint8_t first = file.read_byte();
        EXPECT_EQ(decode_entity(first, file), c.result) << c.bytes;
        EXPECT_EQ(file.position(), c.position) << c.bytes;
    }
}

TEST(DecodeEntity, OtherBytesPassThroughWithoutReading) {
    FileBuffer file = buffer_of("xy");
    EXPECT_EQ(decode_entity(0xE9, file), 0xE9);
    EXPECT_EQ(file.position(), 0);
}

// Letters count as digits from A = 10 in either case, even in decimal: "12x" is 12 * 10 + 33 =
// 153. A space counts as 0, so "1 0" is 100. Values wrap at 32 bits: "#FFFFFFFF" is -1 and
// 4294967297, which is 2^32 + 1, gives 1.
TEST(ParseNumber, Table) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"", 0},           {"0", 0},        {"42", 42},     {"-12", -12},         {"-0", 0},
        {"#FFFFFF", 16777215}, {"#3f3fff", 0x3F3FFF}, {"#FFFFFFFF", -1}, {"G", 16}, {"#G", 16},
        {"12x", 153},      {"1 0", 100},    {"#", 0},       {"-", 0},             {"4294967297", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(ToUpper, ChangesOnlyAsciiLetters) {
    // The literal is split because "\xE4bc" would be read as one long hex escape. "@", "`" and "{"
    // are the direct neighbours of the letter ranges and catch a bound that is off by one.
    std::string text = "\xE4" "bc{z}@a`";
    to_upper(text);
    EXPECT_EQ(text, "\xE4" "BC{Z}@A`");
}

// An empty file is a success with nothing in it, unlike a missing one, which also has size 0 but
// fails ok().
TEST(FileBuffer, EmptyFileOpensWithSizeZero) {
    TempDir dir;
    dir.write("empty.htm", "");
    FileBuffer file;
    ASSERT_TRUE(read_regular_file(dir.file("empty.htm"), file));
    EXPECT_TRUE(file.ok());
    EXPECT_EQ(file.size(), 0);
    EXPECT_EQ(file.read_byte(), 0);
    EXPECT_EQ(file.position(), 0);
}

TEST(FileBuffer, ReadsTheWholeFileAndStopsAtItsEnd) {
    TempDir dir;
    // The explicit length keeps the zero byte inside the text. Since read_byte also gives 0 at the
    // end, only position and size tell the two apart. A seek past the end stops at 4.
    dir.write("a.htm", std::string("a\0\r\n", 4));
    FileBuffer file;
    ASSERT_TRUE(read_regular_file(dir.file("a.htm"), file));
    ASSERT_EQ(file.size(), 4);
    EXPECT_EQ(file.read_byte(), 'a');
    EXPECT_EQ(file.read_byte(), 0);
    EXPECT_EQ(file.read_byte(), 13);
    EXPECT_EQ(file.read_byte(), 10);
    EXPECT_EQ(file.read_byte(), 0);
    EXPECT_EQ(file.position(), 4);
    file.seek(99);
    EXPECT_EQ(file.position(), 4);
}

TEST(FileBuffer, MissingFileFails) {
    TempDir dir;
    FileBuffer file;
    EXPECT_FALSE(read_regular_file(dir.file("none.htm"), file));
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.size(), 0);
}

}  // namespace
