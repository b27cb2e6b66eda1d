// The pictures of one page load: shared pixels, the most recent decode kept,
// and the bounds of held pixels, transient pixels and decoding work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image.h"
#include "platform/files.h"
#include "tests/document/document_fixture.h"
#include "tests/support/fixture_writers.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int64_t MI = int64_t(1) << 20;

// A 7 x 5 true-colour TGA whose every pixel differs, so that scaled copies
// show which source pixels they came from.
void make_pattern(Picture& p) {
    p.allocate(7, 5);
    p.width = 7;
    p.height = 5;
    for (int32_t i = 0; i < 35; ++i) p.pixels[i] = 0x80000000u | uint32_t(i * 0x070503);
}

// The working directory is a temporary one holding the fixture pictures;
// the Screen's text window is TEST_W (100) wide, so pictures fit into 98.
class PagePicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Picture pattern;
        make_pattern(pattern);
        ASSERT_TRUE(write_picture_tga(dir.file("a.tga"), pattern));
        ASSERT_TRUE(change_directory(dir.path()));
        setup_screen(screen);
    }
    // A true-colour TGA of only its 18-byte header, declaring w x h.
    void write_claim(const std::string& name, uint16_t w, uint16_t h) {
        ASSERT_TRUE(write_tga_file(dir.file(name), 3, 8, 0, w, h, {}));
    }
    int stored_pictures() const {
        int count = 0;
        for (const Picture& p : screen.page().pictures) count += p.empty() ? 0 : 1;
        return count;
    }
    TempDir dir;
    WorkingDirectoryGuard guard;
    Screen screen;
};

TEST_F(PagePicturesTest, AFileIsDecodedOnceAndChargedOnce) {
    PagePictures pictures;
    Picture first, again;
    EXPECT_EQ(pictures.place("a.tga", -1, -1, 98, first).result, PICTURE_OK);
    // The same file, found without regard to case: the first slot's array.
    EXPECT_EQ(pictures.place("A.TGA", -1, -1, 98, again).result, PICTURE_OK);
    EXPECT_EQ(again.pixels, first.pixels);
    EXPECT_TRUE(first.owns_pixels);
    EXPECT_FALSE(again.owns_pixels);
    EXPECT_EQ(pictures.budget.held, PAGE_PICTURE_HELD - 35);
    EXPECT_EQ(pictures.budget.decoded, PAGE_PICTURE_DECODED - 35);
    EXPECT_EQ(pictures.budget.reads, PAGE_PICTURE_READS);
}

// Tags without scaling share the decode's pixels: the first slot owns them,
// the others point at them. A scaled tag gets its own copy, made from the
// same decode exactly as scaling a fresh load would make it.
TEST_F(PagePicturesTest, UnscaledTagsShareOneArray) {
    parse_text(screen,
               "<html><body><img src=a.tga><img src=A.TGA><img src=a.tga width=3 height=9>"
               "<img src=a.tga></body>");
    EXPECT_EQ(dump_cells(screen), "[G]#0 [G]#1 [G]#2 [G]#3");
    EXPECT_TRUE(screen.page().pictures[0].owns_pixels);
    EXPECT_EQ(screen.page().pictures[1].pixels, screen.page().pictures[0].pixels);
    EXPECT_FALSE(screen.page().pictures[1].owns_pixels);
    EXPECT_EQ(screen.page().pictures[3].pixels, screen.page().pictures[0].pixels);
    EXPECT_TRUE(screen.page().pictures[2].owns_pixels);

    Picture fresh;
    ASSERT_EQ(load_picture(fresh, "a.tga"), PICTURE_OK);
    for (int slot : {0, 1, 3}) {
        ASSERT_EQ(screen.page().pictures[slot].width, 7);
        ASSERT_EQ(screen.page().pictures[slot].height, 5);
        EXPECT_TRUE(screen.page().pictures[slot].has_alpha);
        EXPECT_EQ(std::vector<Pixel>(screen.page().pictures[slot].pixels, screen.page().pictures[slot].pixels + 35),
                  std::vector<Pixel>(fresh.pixels, fresh.pixels + 35));
    }
    scale_width(fresh, 3);
    scale_height(fresh, 9);
    ASSERT_EQ(screen.page().pictures[2].width, 3);
    ASSERT_EQ(screen.page().pictures[2].height, 9);
    EXPECT_EQ(std::vector<Pixel>(screen.page().pictures[2].pixels, screen.page().pictures[2].pixels + 27),
              std::vector<Pixel>(fresh.pixels, fresh.pixels + 27));
    clear_page(screen);
    EXPECT_EQ(stored_pictures(), 0);
}

// Fitting to the window from a shared decode: WIDTH 200 then fit to 98 and
// height 98 * 5 / 200 = 2, the same as the passes on a fresh load.
TEST_F(PagePicturesTest, FittingAScaledCopyMatchesTheInPlacePasses) {
    parse_text(screen, "<html><body><img src=a.tga><img src=a.tga width=200></body>");
    Picture fresh;
    ASSERT_EQ(load_picture(fresh, "a.tga"), PICTURE_OK);
    scale_width(fresh, 200);
    scale_picture(fresh, 98, 98 * 5 / 200);
    const Picture& placed = screen.page().pictures[1];
    ASSERT_EQ(placed.width, 98);
    ASSERT_EQ(placed.height, 2);
    EXPECT_EQ(std::vector<Pixel>(placed.pixels, placed.pixels + 196),
              std::vector<Pixel>(fresh.pixels, fresh.pixels + 196));
}

// A placement holds its final copy, charged once: WIDTH 3 and HEIGHT 9 hold
// 27 pixels and read 35 and 15. A tag asking for the same sizes points at
// that copy at no charge; a refused size charges nothing.
TEST_F(PagePicturesTest, PlacementChargesItsFinalCopy) {
    PagePictures pictures;
    Picture out;
    PicturePlacing placing = pictures.place("a.tga", 3, 9, 98, out);
    EXPECT_EQ(placing.result, PICTURE_OK);
    EXPECT_EQ(placing.unfitted_width, 3);
    EXPECT_EQ(pictures.budget.held, PAGE_PICTURE_HELD - 27);
    EXPECT_EQ(pictures.budget.reads, PAGE_PICTURE_READS - 35 - 15);
    Picture shared;
    EXPECT_EQ(pictures.place("a.tga", 3, 9, 98, shared).result, PICTURE_OK);
    EXPECT_EQ(shared.pixels, out.pixels);
    Picture unscaled;
    EXPECT_EQ(pictures.place("a.tga", -1, -1, 98, unscaled).result, PICTURE_OK);
    EXPECT_EQ(pictures.budget.held, PAGE_PICTURE_HELD - 27 - 35);
    Picture refused;
    EXPECT_EQ(pictures.place("a.tga", -5, -1, 98, refused).result, PICTURE_TOO_LARGE);
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(pictures.budget.held, PAGE_PICTURE_HELD - 27 - 35);
    EXPECT_EQ(pictures.budget.decoded, PAGE_PICTURE_DECODED - 35);
}

// Only the most recent decode is kept: a.tga, b.tga, then a.tga at a new
// size decodes a.tga again, charged to the work bound; a.tga unscaled after
// a slot took its array needs no decode at all.
TEST_F(PagePicturesTest, OnlyTheMostRecentDecodeIsKept) {
    Picture pattern;
    make_pattern(pattern);
    ASSERT_TRUE(write_picture_tga(dir.file("b.tga"), pattern));
    PagePictures pictures;
    Picture slots[5];
    EXPECT_EQ(pictures.place("a.tga", 3, -1, 98, slots[0]).result, PICTURE_OK);
    EXPECT_EQ(pictures.place("a.tga", 4, -1, 98, slots[1]).result, PICTURE_OK);
    EXPECT_EQ(pictures.budget.decoded, PAGE_PICTURE_DECODED - 35);
    EXPECT_EQ(pictures.place("b.tga", -1, -1, 98, slots[2]).result, PICTURE_OK);
    EXPECT_EQ(pictures.place("a.tga", 5, -1, 98, slots[3]).result, PICTURE_OK);
    EXPECT_EQ(pictures.budget.decoded, PAGE_PICTURE_DECODED - 3 * 35);
    EXPECT_EQ(pictures.place("b.tga", 6, -1, 98, slots[4]).result, PICTURE_OK);
    EXPECT_EQ(pictures.budget.decoded, PAGE_PICTURE_DECODED - 3 * 35);
    EXPECT_EQ(slots[3].width, 5);
    EXPECT_EQ(slots[4].width, 6);
}

// The slots' own arrays are bounded at their final size: a copy 98 wide
// and 400,000 rows (39 Mi pixels) is held, a second such copy would pass 64
// Mi and is left out as over the budget; a small picture still fits.
TEST_F(PagePicturesTest, HeldPixelsAreBounded) {
    parse_text(screen, "<html><body><img src=a.tga width=98 height=400000><img src=a.tga width=98 height=400001>"
                       "<img src=a.tga></body>");
    EXPECT_EQ(stored_pictures(), 2);
    EXPECT_EQ(screen.page().pictures[0].height, 400000);
    EXPECT_EQ(screen.page().pictures[1].height, 5);
}

// A picture one pixel wide grown to 60,000,000 rows would be 60 M pixels,
// within the budget, but its pass's plan holds an entry per row: charged
// with the plan it does not fit, and nothing is allocated for it.
TEST_F(PagePicturesTest, APassPlanIsChargedToo) {
    parse_text(screen, "<html><body><img src=a.tga width=1 height=60000000>x</body>");
    EXPECT_EQ(stored_pictures(), 0);
    EXPECT_EQ(dump_cells(screen), "x");
}

// Two decodes of 8192 x 4096 (32 Mi pixels each) both show, shrunk to
// 98 x 49: only their fitted copies are held. A third, of 8192 x 8192, with
// its fitted copy passes the transient bound and is left out before it is
// decoded; a small picture after it still shows.
TEST_F(PagePicturesTest, LargeDecodesShowWhenTheirCopiesFit) {
    write_claim("big1.tga", 8192, 4096);
    write_claim("big2.tga", 8192, 4096);
    write_claim("big3.tga", 8192, 8192);
    PageReport report;
    FileBuffer file;
    std::string page = "<html><body><img src=big1.tga><img src=big2.tga><img src=big3.tga><img src=a.tga></body>";
    file.assign(reinterpret_cast<const uint8_t*>(page.data()), page.size());
    std::vector<SourceLine> lines(1);
    parse_page(file, screen, lines, &report);
    EXPECT_EQ(dump_cells(screen), "[G]#0 [G]#1 [G]#2");
    EXPECT_EQ(screen.page().pictures[0].width, 98);
    EXPECT_EQ(screen.page().pictures[0].height, 49);
    EXPECT_EQ(screen.page().pictures[1].height, 49);
    EXPECT_EQ(screen.page().pictures[2].width, 7);
    std::vector<int32_t> results;
    for (const PageNote& note : report.notes)
        if (note.kind == PAGE_NOTE_PICTURE) results.push_back(note.value);
    EXPECT_EQ(results, (std::vector<int32_t>{PICTURE_OK, PICTURE_OK, PICTURE_OK, PICTURE_OVER_BUDGET, PICTURE_OK}));
}

// Decoding work is bounded per load: nine distinct 18-byte TGAs declaring
// 4096 x 4096 (16 Mi pixels each) fitted to the window; eight use up the
// 128 Mi pixels, the ninth is left out as too much work.
TEST_F(PagePicturesTest, DecodingWorkIsBounded) {
    std::string page = "<html><body>";
    for (int k = 0; k < 9; ++k) {
        write_claim("c" + std::to_string(k) + ".tga", 4096, 4096);
        page += "<img src=c" + std::to_string(k) + ".tga>";
    }
    PageReport report;
    FileBuffer file;
    page += "</body>";
    file.assign(reinterpret_cast<const uint8_t*>(page.data()), page.size());
    std::vector<SourceLine> lines(1);
    parse_page(file, screen, lines, &report);
    EXPECT_EQ(stored_pictures(), 8);
    EXPECT_EQ(report.notes.back().kind, PAGE_NOTE_PICTURE);
    EXPECT_EQ(report.notes.back().value, PICTURE_TOO_MUCH_WORK);
}

// A decode that fails is charged to the work bound at the size its header
// declared, once: a PNG
// whose header claims 4096 x 4096 but whose data holds 4 x 4 pixels.
TEST_F(PagePicturesTest, AFailedDecodeIsChargedToo) {
    ASSERT_TRUE(write_png_file(dir.file("short.png"), 0, 8, 4, 4, FixtureBytes(16, 9)));
    FixtureBytes bytes = read_file_bytes(dir.file("short.png"));
    ASSERT_GT(bytes.size(), 33u);
    // IHDR: width and height at 16 and 20, its CRC over bytes 12..28 at 29.
    for (int k : {16, 20}) {
        bytes[size_t(k)] = 0;
        bytes[size_t(k) + 1] = 0;
        bytes[size_t(k) + 2] = 0x10;
        bytes[size_t(k) + 3] = 0;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < 29; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int k = 0; k < 4; ++k) bytes[size_t(29 + k)] = uint8_t(crc >> (24 - 8 * k));
    ASSERT_TRUE(write_file_bytes(dir.file("short.png"), bytes));

    PagePictures pictures;
    Picture out;
    PicturePlacing placing = pictures.place("short.png", -1, -1, 98, out);
    EXPECT_EQ(placing.result, PICTURE_PNG_DECODE_ERROR);
    EXPECT_EQ(placing.file_result, PICTURE_PNG_DECODE_ERROR);
    EXPECT_EQ(pictures.budget.decoded, PAGE_PICTURE_DECODED - 16 * MI);
    EXPECT_EQ(pictures.place("short.png", 10, -1, 98, out).result, PICTURE_PNG_DECODE_ERROR);
    EXPECT_EQ(pictures.budget.decoded, PAGE_PICTURE_DECODED - 16 * MI);
    EXPECT_EQ(pictures.budget.held, PAGE_PICTURE_HELD);
}

// Shrinking one 4096 x 4096 decode (16 Mi pixels) again and again reads 16
// Mi pixels each time: tag k (WIDTH k, HEIGHT 1) reads 16 Mi + 4096 k. After
// 15 tags 240 Mi + 480 Ki are read; the 16th would pass 256 Mi, so it and
// every later one is left out.
TEST_F(PagePicturesTest, ScalingReadsAreBoundedToo) {
    write_claim("square.tga", 4096, 4096);
    std::string page = "<html><body>";
    for (int k = 1; k <= 20; ++k) page += "<img src=square.tga width=" + std::to_string(k) + " height=1>";
    parse_text(screen, page + "</body>");
    EXPECT_EQ(stored_pictures(), 15);
    EXPECT_EQ(screen.page().pictures[14].width, 15);
}

// Tags asking for the same WIDTH and HEIGHT share the first one's copy at no
// charge, however many there are; a different size makes a copy of its own.
TEST_F(PagePicturesTest, RepeatedScaledTagsShareOneCopy) {
    write_claim("square.tga", 4096, 4096);
    std::string page = "<html><body>";
    for (int k = 0; k < 200; ++k) page += "<img src=square.tga width=5 height=4>";
    parse_text(screen, page + "<img src=a.tga width=3><img src=a.tga width=3><img src=a.tga width=4></body>");
    EXPECT_EQ(stored_pictures(), 203);
    EXPECT_TRUE(screen.page().pictures[0].owns_pixels);
    for (int slot = 1; slot < 200; ++slot) ASSERT_EQ(screen.page().pictures[slot].pixels, screen.page().pictures[0].pixels);
    EXPECT_EQ(screen.page().pictures[199].width, 5);
    EXPECT_EQ(screen.page().pictures[199].height, 4);
    EXPECT_EQ(screen.page().pictures[201].pixels, screen.page().pictures[200].pixels);
    EXPECT_NE(screen.page().pictures[202].pixels, screen.page().pictures[200].pixels);
    EXPECT_EQ(screen.page().pictures[202].width, 4);
}

}  // namespace
