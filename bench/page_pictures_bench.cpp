// The picture budget of one page load, measured on the worst pages we know:
// pages of at most 1 MB whose pictures declare, decode or scale to far more
// than the budget, and the ordinary pages of photographs the budget must keep
// whole. Goal per page: a load within 1 s and a peak resident size within
// 600 MB.
//
//   bench_page_pictures make DIR       writes every case's page and pictures
//   bench_page_pictures load DIR CASE  loads DIR/CASE.htm once and prints
//                                      "CASE seconds peak_MiB pictures height"
//   bench_page_pictures skin DIR CASE  starts the reader on the magazine
//                                      DIR/CASE up to its frame size and prints
//                                      "CASE seconds peak_MiB pictures exit"
//
// Each load runs in a process of its own (bench/page-budget runs them all),
// so that the peak resident size is that of one load. The Screen is the
// reader's at width 800: a 600-pixel text window, or the demo skin's 672
// for the camera photos, and fonts built in memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <png.h>

#include "document/document.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "shell/application.h"
#include "render/screen.h"
#include "tests/support/fixture_writers.h"
#include "tests/support/uniform_font.h"
#include "tests/support/screen_window.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Picture files, written a row at a time so that no writer holds a picture
// ---------------------------------------------------------------------------

// An 18-byte TGA header, followed by `rows` rows of grey bytes (none: the
// header alone declares the size).
bool write_tga(const std::string& path, uint16_t width, uint16_t height, int32_t rows, uint8_t depth = 8) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    uint8_t header[18] = {};
    header[2] = depth == 8 ? 3 : 2;
    header[12] = uint8_t(width);
    header[13] = uint8_t(width >> 8);
    header[14] = uint8_t(height);
    header[15] = uint8_t(height >> 8);
    header[16] = depth;
    header[17] = 0x20;
    std::fwrite(header, 1, sizeof header, file);
    std::vector<uint8_t> row(size_t(width) * (depth / 8));
    for (int32_t y = 0; y < rows; ++y) {
        for (size_t x = 0; x < row.size(); ++x) row[x] = uint8_t(x * 7 + size_t(y) * 3);
        std::fwrite(row.data(), 1, row.size(), file);
    }
    return std::fclose(file) == 0;
}

// A PNG of 8-bit samples, written a row at a time: `fill(y, row)` fills row
// y, of width * channels bytes, before it is written.
template <typename FillRow>
bool write_png_rows(const std::string& path, uint32_t width, uint32_t height, int color_type, int channels,
                    int compression_level, FillRow fill) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, compression_level);
    png_set_IHDR(png, info, width, height, 8, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(width) * size_t(channels), 0);
    for (uint32_t y = 0; y < height; ++y) {
        fill(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// A grey PNG of zero bytes: 8192 x 8192 compresses to about 65 KB.
bool write_png_zeros(const std::string& path, uint32_t width, uint32_t height) {
    return write_png_rows(path, width, height, PNG_COLOR_TYPE_GRAY, 1, 9, [](uint32_t, png_byte*) {});
}

// An RGB PNG of a colour gradient with some texture, the decoding work of a
// photograph rather than of a block of zeros.
bool write_png_texture(const std::string& path, uint32_t width, uint32_t height) {
    return write_png_rows(path, width, height, PNG_COLOR_TYPE_RGB, 3, 1, [&](uint32_t y, png_byte* row) {
        for (uint32_t x = 0; x < width; ++x) {
            row[x * 3] = png_byte(x * 255 / width);
            row[x * 3 + 1] = png_byte(y * 255 / height);
            row[x * 3 + 2] = png_byte(((x * 7) ^ (y * 13)) & 0xFF);
        }
    });
}

// A JPEG of a colour gradient with some texture, baseline or progressive.
bool write_jpeg(const std::string& path, uint32_t width, uint32_t height, bool progressive) {
    JpegSettings settings;
    settings.quality = 85;
    settings.progressive = progressive;
    return write_jpeg_rows(path, width, height, settings, [&](uint32_t y, uint8_t* row) {
        for (uint32_t x = 0; x < width; ++x) {
            row[x * 3] = uint8_t(x * 255 / width);
            row[x * 3 + 1] = uint8_t(y * 255 / height);
            row[x * 3 + 2] = uint8_t(((x ^ y) & 15) * 16);
        }
    });
}

// A progressive grey JPEG of libjpeg's standard scans whose second scan (the
// first of the AC coefficients) is repeated `copies` times. The picture is a
// smooth gradient, so that each copy of the scan takes a few bytes.
bool write_scan_bomb(const std::string& path, uint32_t width, uint32_t height, int copies) {
    JpegSettings settings;
    settings.components = 1;
    settings.quality = 75;
    return write_repeated_scan_jpeg(path, width, height, settings, 1, copies, [&](uint32_t y, uint8_t* row) {
        for (uint32_t x = 0; x < width; ++x) row[x] = uint8_t((x + y) * 255 / (width + height) + (((x * 2654435761u) ^ (y * 40503u)) >> 29));
    });
}

// ---------------------------------------------------------------------------
// The cases
// ---------------------------------------------------------------------------

std::string page_of(const std::string& body) { return "<HTML><BODY>\r\n" + body + "</BODY></HTML>\r\n"; }

std::string repeat_tag(const std::string& tag, int count) {
    std::string body;
    for (int k = 0; k < count; ++k) body += tag + "\r\n";
    return body;
}

struct PageCase {
    const char* name;
    const char* what;
    ScreenRect text_window = ScreenRect{100, 60, 700, 540};
};

// The text window of the demo skin at width 800.
constexpr ScreenRect DEMO_TEXT_WINDOW{48, 68, 720, 516};

const PageCase CASES[] = {
    {"tall_scaled", "255 x orb.tga WIDTH=1 HEIGHT=67108864 (12 KB page, 64 GB asked)"},
    {"claimed_8192", "255 x an 18-byte TGA declaring 8192 x 8192"},
    {"claimed_negative", "1000 x the same TGA with WIDTH=-1"},
    {"png_8192", "255 x a 65 KB PNG of 8192 x 8192 zero bytes"},
    {"png_texture_8192", "255 x an 8192 x 8192 RGB PNG with texture"},
    {"png_texture_5000", "255 x a 5000 x 5000 RGB PNG with texture, fitted"},
    {"jpeg_8192", "255 x an 8192 x 8192 baseline JPEG"},
    {"jpeg_5000", "a 5000 x 5000 baseline JPEG fitted, then 254 x it at WIDTH=k"},
    {"jpeg_progressive_4096", "255 x a 4096 x 4096 progressive JPEG"},
    {"shrink_rows", "255 x a 4096 x 4096 TGA with WIDTH=k HEIGHT=1"},
    {"shrink_columns", "255 x a 4096 x 4096 TGA with WIDTH=1 HEIGHT=k (column passes first)"},
    {"distinct_2048", "255 distinct 18-byte TGAs declaring 2048 x 2048"},
    {"photos_fitted", "40 distinct 1600 x 1200 JPEGs fitted to the window"},
    {"text_1mb", "1 MB of text with orb.tga every 4 KB"},
    {"zero_width_tall", "40 x orb.tga WIDTH=0 HEIGHT=67108864 on lines of their own"},
    {"thin_tall", "255 x orb.tga WIDTH=1 HEIGHT=60000000 (60 M pixels, a plan of 60 M rows)"},
    {"scans_10000", "a 1024 x 1024 progressive JPEG repeating one scan 10,000 times"},
    {"scans_500_8192", "an 8192 x 8192 progressive JPEG repeating one scan 500 times"},
    {"scans_500_4096", "a 4096 x 4096 progressive JPEG repeating one scan 500 times"},
    {"gallery_16", "16 distinct 2000 x 1500 JPEGs one under the other"},
    {"camera_24mp", "3 distinct 6000 x 4000 JPEGs at WIDTH=1200 HEIGHT=800, demo skin", DEMO_TEXT_WINDOW},
};

// Skins, each a magazine folder of its own (started, not paged).
const PageCase SKIN_CASES[] = {
    {"skin_pointers_8192", "S_MOUSE DEFAULT=big1.tga LINK=big2.tga, 18-byte TGAs declaring 8192 x 8192"},
    {"skin_claims_9459", "width 9459 in zinbrel.ini, 18-byte backgrounds declaring 8192 x 6144"},
    {"skin_scaled_9459", "width 9459 in zinbrel.ini, 800 x 600 backgrounds scaled to the frame"},
};

bool write_text(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fwrite(text.data(), 1, text.size(), file);
    return std::fclose(file) == 0;
}

// A font of 256 cells 3 pixels wide, glyph height 5.
bool write_font(const std::string& path) {
    Picture font;
    font.allocate(256 * 4, 6);
    font.width = 256 * 4;
    font.height = 6;
    for (int32_t i = 0; i < font.width * font.height; ++i)
        font.pixels[i] = i < font.width ? (i % 4 == 3 ? 0u : 0xFFFFFFu) : Pixel(i % 7 == 0 ? 0xFF : 0);
    return write_picture_tga(path, font);
}

// One magazine: settings for `width` (0: the skin's own), backgrounds of
// bw x bh written in full or only declared, the pointer line given.
bool write_skin_case(const std::string& dir, int32_t width, uint16_t bw, uint16_t bh, bool declared_only,
                     const std::string& mouse) {
    std::error_code error;
    fs::create_directories(dir + "/skins", error);
    fs::create_directories(dir + "/data", error);
    std::string settings = (width == 0 ? "1\r\n800" : "0\r\n" + std::to_string(width)) +
                           "\r\n0\r\n0\r\n0\r\n0\r\ns.skn\r\ndata\r\n0\r\n";
    bool ok = write_text(dir + "/zinbrel.ini", settings);
    ok = ok && write_text(dir + "/skins/s.skn",
                          "<S_BACK DEFAULT=back.tga ACTIVATED=act.tga>\r\n<S_FONT DEFAULT=font.tga TT=font.tga>\r\n" +
                              mouse + "\r\n<W_TEXT X1=10 Y1=10 X2=700 Y2=500>\r\n");
    ok = ok && write_tga(dir + "/skins/back.tga", bw, bh, declared_only ? 0 : bh, 32);
    ok = ok && write_tga(dir + "/skins/act.tga", bw, bh, declared_only ? 0 : bh, 32);
    ok = ok && write_font(dir + "/skins/font.tga");
    ok = ok && write_tga(dir + "/skins/pointer.tga", 16, 16, 16, 32);
    ok = ok && write_tga(dir + "/skins/big1.tga", 8192, 8192, 0, 32);
    ok = ok && write_tga(dir + "/skins/big2.tga", 8192, 8192, 0, 32);
    ok = ok && write_text(dir + "/data/index.htm", page_of("x"));
    return ok;
}

bool make_skins(const std::string& dir) {
    bool ok = write_skin_case(dir + "/skin_pointers_8192", 0, 800, 600, false, "<S_MOUSE DEFAULT=big1.tga LINK=big2.tga>");
    ok = ok && write_skin_case(dir + "/skin_claims_9459", 9459, 8192, 6144, true, "<S_MOUSE DEFAULT=pointer.tga>");
    ok = ok && write_skin_case(dir + "/skin_scaled_9459", 9459, 800, 600, false, "<S_MOUSE DEFAULT=pointer.tga>");
    return ok;
}

bool write_page(const std::string& dir, const std::string& name, const std::string& text) {
    FILE* file = std::fopen((dir + "/" + name + ".htm").c_str(), "wb");
    if (!file) return false;
    std::fwrite(text.data(), 1, text.size(), file);
    return std::fclose(file) == 0;
}

bool make_pictures(const std::string& pics) {
    bool ok = write_tga(pics + "/orb.tga", 64, 64, 64, 32);
    ok = ok && write_tga(pics + "/claim.tga", 8192, 8192, 0);
    ok = ok && write_tga(pics + "/square.tga", 4096, 4096, 4096);
    ok = ok && write_png_zeros(pics + "/bomb.png", 8192, 8192);
    ok = ok && write_png_texture(pics + "/texture.png", 8192, 8192);
    ok = ok && write_png_texture(pics + "/texture5000.png", 5000, 5000);
    ok = ok && write_jpeg(pics + "/big.jpg", 8192, 8192, false);
    ok = ok && write_jpeg(pics + "/big5000.jpg", 5000, 5000, false);
    ok = ok && write_jpeg(pics + "/progressive.jpg", 4096, 4096, true);
    for (int k = 0; ok && k < 255; ++k) ok = write_tga(pics + "/claim" + std::to_string(k) + ".tga", 2048, 2048, 0);
    for (int k = 0; ok && k < 40; ++k) ok = write_jpeg(pics + "/photo" + std::to_string(k) + ".jpg", 1600, 1200, false);
    ok = ok && write_scan_bomb(pics + "/scans10000.jpg", 1024, 1024, 10000);
    ok = ok && write_scan_bomb(pics + "/scans8192.jpg", 8192, 8192, 500);
    ok = ok && write_scan_bomb(pics + "/scans4096.jpg", 4096, 4096, 500);
    for (int k = 0; ok && k < 16; ++k) ok = write_jpeg(pics + "/gallery" + std::to_string(k) + ".jpg", 2000, 1500, false);
    for (int k = 0; ok && k < 3; ++k) ok = write_jpeg(pics + "/camera" + std::to_string(k) + ".jpg", 6000, 4000, false);
    return ok;
}

bool make_pages(const std::string& dir) {
    std::string paragraph;
    while (paragraph.size() < 4000) paragraph += "A line of <B>ordinary</B> words in a long page, ";
    std::string text_1mb;
    while (text_1mb.size() < 1000000) text_1mb += "<P>" + paragraph + "\r\n<IMG SRC=\"pics/orb.tga\">\r\n";
    std::string distinct, photos, shrink_rows, shrink_columns, jpeg_widths;
    for (int k = 0; k < 255; ++k) {
        distinct += "<IMG SRC=\"pics/claim" + std::to_string(k) + ".tga\">\r\n";
        shrink_rows += "<IMG SRC=\"pics/square.tga\" WIDTH=" + std::to_string(k + 1) + " HEIGHT=1>\r\n";
        shrink_columns += "<IMG SRC=\"pics/square.tga\" WIDTH=1 HEIGHT=" + std::to_string(k + 1) + ">\r\n";
        if (k < 254) jpeg_widths += "<IMG SRC=\"pics/big5000.jpg\" WIDTH=" + std::to_string(k + 1) + ">\r\n";
    }
    for (int k = 0; k < 40; ++k) photos += "<IMG SRC=\"pics/photo" + std::to_string(k) + ".jpg\"><BR>\r\n";
    std::string gallery, camera;
    for (int k = 0; k < 16; ++k) gallery += "<IMG SRC=\"pics/gallery" + std::to_string(k) + ".jpg\"><BR>\r\n";
    for (int k = 0; k < 3; ++k)
        camera += "<IMG SRC=\"pics/camera" + std::to_string(k) + ".jpg\" WIDTH=1200 HEIGHT=800><BR>\r\n";
    const std::pair<const char*, std::string> pages[] = {
        {"tall_scaled", repeat_tag("<IMG SRC=\"pics/orb.tga\" WIDTH=1 HEIGHT=67108864>", 255)},
        {"claimed_8192", repeat_tag("<IMG SRC=\"pics/claim.tga\">", 255)},
        {"claimed_negative", repeat_tag("<IMG SRC=\"pics/claim.tga\" WIDTH=-1>", 1000)},
        {"png_8192", repeat_tag("<IMG SRC=\"pics/bomb.png\">", 255)},
        {"png_texture_8192", repeat_tag("<IMG SRC=\"pics/texture.png\">", 255)},
        {"png_texture_5000", repeat_tag("<IMG SRC=\"pics/texture5000.png\">", 255)},
        {"jpeg_8192", repeat_tag("<IMG SRC=\"pics/big.jpg\">", 255)},
        {"jpeg_5000", repeat_tag("<IMG SRC=\"pics/big5000.jpg\">", 1) + jpeg_widths},
        {"jpeg_progressive_4096", repeat_tag("<IMG SRC=\"pics/progressive.jpg\">", 255)},
        {"shrink_rows", shrink_rows},
        {"shrink_columns", shrink_columns},
        {"distinct_2048", distinct},
        {"photos_fitted", photos},
        {"text_1mb", text_1mb},
        {"zero_width_tall", repeat_tag("<IMG SRC=\"pics/orb.tga\" WIDTH=0 HEIGHT=67108864><BR>", 40)},
        {"thin_tall", repeat_tag("<IMG SRC=\"pics/orb.tga\" WIDTH=1 HEIGHT=60000000>", 255)},
        {"scans_10000", repeat_tag("<IMG SRC=\"pics/scans10000.jpg\">", 1)},
        {"scans_500_8192", repeat_tag("<IMG SRC=\"pics/scans8192.jpg\">", 1)},
        {"scans_500_4096", repeat_tag("<IMG SRC=\"pics/scans4096.jpg\">", 1)},
        {"gallery_16", gallery},
        {"camera_24mp", camera},
    };
    for (const auto& [name, body] : pages)
        if (!write_page(dir, name, page_of(body))) return false;
    return true;
}

// ---------------------------------------------------------------------------
// One load
// ---------------------------------------------------------------------------

double peak_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

ScreenRect text_window_of(const std::string& name) {
    for (const PageCase& c : CASES)
        if (name == c.name) return c.text_window;
    return PageCase{}.text_window;
}

int load_case(const std::string& dir, const std::string& name) {
    set_screen_size(800);
    Screen screen;
    set_built_font(screen, 0, [&](Font& f) { build_uniform_font(f, 7, 15); });
    set_built_font(screen, 1, [&](Font& f) { build_uniform_font(f, 6, 13); });
    ScreenRect text = text_window_of(name);
    screen.set_window(WINDOW_TEXT, text.x1, text.y1, text.x2, text.y2, 0);
    for (int k = 0; k < SCREEN_BUTTONS; ++k) screen.add_target(TARGET_BUTTON, BUTTON_KEYWORDS[k], "");
    if (!change_directory(dir)) return 2;
    std::vector<Pixel> frame(size_t(ScreenWidth) * size_t(ScreenHeight));
    auto start = std::chrono::steady_clock::now();
    int32_t result = load_page(screen, name + ".htm", frame.data());
    screen.draw_page(frame.data());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result != PAGE_OK) {
        std::fprintf(stderr, "%s: the page did not load\n", name.c_str());
        return 1;
    }
    int shown = 0;
    for (const Picture& picture : screen.page().pictures) shown += picture.empty() ? 0 : 1;
    std::printf("%s %.3f %.1f %d %d\n", name.c_str(), seconds, peak_mib(), shown, screen.document_height());
    return 0;
}

int start_skin(const std::string& dir, const std::string& name) {
    set_message_boxes_headless(true);
    if (!change_directory(dir + "/" + name)) return 2;
    Application app;
    auto start = std::chrono::steady_clock::now();
    StartUpResult result = prepare_reader(app);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int held = 0;
    if (app.screen) {
        for (int i = 0; i < 2; ++i) held += app.screen->background(i).empty() ? 0 : 1;
        for (int f = 0; f < SCREEN_FONTS; ++f) held += app.screen->font(f).picture.empty() ? 0 : 1;
    }
    for (const auto& slot : app.pointers.slots) held += slot ? 1 : 0;
    std::printf("%s %.3f %.1f %d %d\n", name.c_str(), seconds, peak_mib(), held, result.exit_code);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "make") == 0) {
        std::string dir = argv[2];
        std::error_code error;
        fs::create_directories(dir + "/pics", error);
        if (!make_pictures(dir + "/pics") || !make_pages(dir) || !make_skins(dir)) {
            std::fprintf(stderr, "bench_page_pictures: cannot write the cases into %s\n", dir.c_str());
            return 1;
        }
        for (const PageCase& c : CASES) std::printf("load\t%s\t%s\n", c.name, c.what);
        for (const PageCase& c : SKIN_CASES) std::printf("skin\t%s\t%s\n", c.name, c.what);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "load") == 0) return load_case(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "skin") == 0) return start_skin(argv[2], argv[3]);
    std::fprintf(stderr, "usage: bench_page_pictures make DIR | load DIR CASE | skin DIR CASE\n");
    return 2;
}
