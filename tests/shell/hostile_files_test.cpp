// Hostile files, each made here as a small fixture and handed to the part
// of the reader that reads it, with the outcome that part defines for it:
// a page that asks for gigabytes of pictures, pictures that declare more
// than they hold, pointer and settings files that would exhaust memory,
// files that are no regular files, and the inputs that once reached
// undefined behaviour or ran a parser off the end of its file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "authoring/magazine_check.h"
#include "base/exit_codes.h"
#include "config/settings.h"
#include "document/document.h"
#include "image/image.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "render/screen.h"
#include "shell/application.h"
#include "skin/skin.h"
#include "tests/support/fixture_magazine.h"
#include "tests/support/fixture_writers.h"
#include "tests/support/page_cells.h"
#include "tests/support/temp_dir.h"
#include "tests/support/uniform_font.h"
#include "tests/support/screen_window.h"

namespace {

namespace fs = std::filesystem;

// A Screen as the reader's: a 600-pixel text window (pictures fit into 598),
// fonts built in memory, the eleven button targets.
class HostileFiles : public ::testing::Test {
public:
    void SetUp() override {
        set_screen_size(800);
        set_built_font(screen, 0, [&](Font& f) { build_uniform_font(f, 7, 15); });
        set_built_font(screen, 1, [&](Font& f) { build_uniform_font(f, 6, 13); });
        screen.set_window(WINDOW_TEXT, 100, 60, 700, 540, 0);
        for (int k = 0; k < SCREEN_BUTTONS; ++k) screen.add_target(TARGET_BUTTON, BUTTON_KEYWORDS[k], "");
        frame.assign(size_t(ScreenWidth) * size_t(ScreenHeight), 0);
        fs::create_directory(dir.file("pics"));
        ASSERT_TRUE(write_tga_file(dir.file("pics/orb.tga"), 2, 32, 0x20, 64, 64, FixtureBytes(64 * 64 * 4, 0x7F)));
        ASSERT_TRUE(change_directory(dir.path()));
    }
    // Writes the page and loads it as the reader loads a page.
    int32_t load(const std::string& name, const std::string& text) {
        dir.write(name, text);
        return load_page(screen, name, frame.data());
    }
    int stored_pictures() const {
        int count = 0;
        for (const Picture& p : screen.page().pictures) count += p.empty() ? 0 : 1;
        return count;
    }
    int picture_cells() const {
        int count = 0;
        for (const CharCell& c : screen.page().chars) count += (c.style & STYLE_PICTURE) ? 1 : 0;
        return count;
    }
    std::string text_of_cells() const {
        std::string text;
        for (const CharCell& c : screen.page().chars) text.push_back(char(c.code));
        return text;
    }

    TempDir dir;
    WorkingDirectoryGuard guard;
    Screen screen;
    std::vector<Pixel> frame;
};

std::string repeated(const std::string& tag, int count) {
    std::string text = "<HTML><BODY>";
    for (int k = 0; k < count; ++k) text += tag;
    return text + "</BODY></HTML>";
}

struct HostileCase {
    const char* name;
    const char* outcome;
    std::function<void(HostileFiles&)> check;
};

// The pictures of these pages are left out, each as the budget of its load
// decides: nothing larger than the budget is ever allocated for them.
void page_demanding_64_gb(HostileFiles& t) {
    std::string page = repeated("<IMG SRC=\"pics/orb.tga\" WIDTH=1 HEIGHT=67108864>", 255);
    ASSERT_LT(page.size(), 13000u);
    ASSERT_EQ(t.load("huge.htm", page), PAGE_OK);
    EXPECT_EQ(t.stored_pictures(), 0);
    EXPECT_EQ(t.picture_cells(), 0);
}

void tga_claiming_8192_in_255_tags(HostileFiles& t) {
    ASSERT_TRUE(write_tga_file(t.dir.file("pics/claim.tga"), 3, 8, 0, 8192, 8192, {}));
    ASSERT_EQ(fs::file_size(t.dir.file("pics/claim.tga")), 18u);
    ASSERT_EQ(t.load("claim.htm", repeated("<IMG SRC=\"pics/claim.tga\">", 255)), PAGE_OK);
    EXPECT_EQ(t.stored_pictures(), 0);
}

void tga_claiming_8192_with_width_minus_1_in_1000_tags(HostileFiles& t) {
    ASSERT_TRUE(write_tga_file(t.dir.file("pics/claim.tga"), 3, 8, 0, 8192, 8192, {}));
    ASSERT_EQ(t.load("claim.htm", repeated("<IMG SRC=\"pics/claim.tga\" WIDTH=-1>", 1000)), PAGE_OK);
    EXPECT_EQ(t.stored_pictures(), 0);
}

// A 16 KB PNG of 4096 x 4096 zero bytes: decoded once, fitted once, and the
// one copy shared by all 255 tags.
void png_bomb_in_255_tags(HostileFiles& t) {
    ASSERT_TRUE(write_png_file(t.dir.file("pics/bomb.png"), 0, 8, 4096, 4096, FixtureBytes(size_t(4096) * 4096, 0)));
    ASSERT_LT(fs::file_size(t.dir.file("pics/bomb.png")), 100000u);
    ASSERT_EQ(t.load("bomb.htm", repeated("<IMG SRC=\"pics/bomb.png\">", 255)), PAGE_OK);
    EXPECT_EQ(t.stored_pictures(), 255);
    EXPECT_EQ(t.screen.page().pictures[0].width, 598);
    EXPECT_EQ(t.screen.page().pictures[0].height, 598);
    EXPECT_EQ(t.screen.page().pictures[254].pixels, t.screen.page().pictures[0].pixels);
}

void tga_65535_square(HostileFiles& t) {
    ASSERT_TRUE(write_tga_file(t.dir.file("pics/wide.tga"), 2, 32, 0, 65535, 65535, {}));
    Picture p;
    EXPECT_EQ(load_picture(p, "pics/wide.tga"), PICTURE_TOO_LARGE);
    ASSERT_EQ(t.load("wide.htm", "<HTML><BODY>a<IMG SRC=\"pics/wide.tga\">b</BODY>"), PAGE_OK);
    EXPECT_EQ(t.stored_pictures(), 0);
    EXPECT_EQ(t.text_of_cells(), "ab");
}

void width_2000000000_and_minus_5(HostileFiles& t) {
    ASSERT_EQ(t.load("sizes.htm",
                     "<HTML><BODY><IMG SRC=\"pics/orb.tga\" WIDTH=2000000000><IMG SRC=\"pics/orb.tga\" WIDTH=-5>"
                     "<IMG SRC=\"pics/orb.tga\" HEIGHT=-5>x</BODY>"),
              PAGE_OK);
    EXPECT_EQ(t.stored_pictures(), 0);
    EXPECT_EQ(t.text_of_cells(), "x");
}

// Forty lines each holding a picture 0 wide and 64 Mi pixels tall: the page
// stops growing at PAGE_HEIGHT_MAX, its line tops never overflow.
void zero_width_pictures_64m_tall(HostileFiles& t) {
    ASSERT_EQ(t.load("tall.htm", repeated("<IMG SRC=\"pics/orb.tga\" WIDTH=0 HEIGHT=67108864>x<BR>", 40)), PAGE_OK);
    EXPECT_EQ(t.stored_pictures(), 40);
    EXPECT_LE(t.screen.document_height(), PAGE_HEIGHT_MAX);
    for (const LineRecord& line : t.screen.page().lines) EXPECT_GE(line.top, 0);
    t.screen.scroll_end();
    t.screen.draw_page(t.frame.data());
}

// 300 links: the table holds 254 ids, 11 of them the buttons', so 243 links
// get an id and the rest are plain text.
void three_hundred_links(HostileFiles& t) {
    std::string page = "<HTML><BODY>";
    for (int k = 0; k < 300; ++k) page += "<A HREF=\"p" + std::to_string(k) + ".htm\">l</A> ";
    ASSERT_EQ(t.load("links.htm", page + "</BODY>"), PAGE_OK);
    int linked = 0;
    for (size_t k = 0; k < t.screen.page().chars.size(); ++k)
        linked += (t.screen.page().chars[k].code == 'l' && cell_look(t.screen.page(), int32_t(k)).target != 0) ? 1 : 0;
    EXPECT_EQ(linked, TARGET_MAX_ID - SCREEN_BUTTONS);
}

// 100 MB of blanks in a body collapse into one blank cell.
void page_of_100_mb(HostileFiles& t) {
    ASSERT_EQ(t.load("big.htm", "<HTML><BODY>a" + std::string(100 * 1000 * 1000, ' ') + "b</BODY>"), PAGE_OK);
    EXPECT_EQ(t.text_of_cells(), "a b");
}

void fifo_page(HostileFiles& t) {
    ASSERT_EQ(t.load("first.htm", "<HTML><BODY>kept</BODY>"), PAGE_OK);
    ASSERT_EQ(::mkfifo(t.dir.file("fifo.htm").c_str(), 0600), 0);
    EXPECT_EQ(load_page(t.screen, "fifo.htm", t.frame.data()), PAGE_NOT_FOUND);
    EXPECT_EQ(t.text_of_cells(), "kept");
}

// 200 steps up end in the root directory, where the file is missing; 2,000
// make a directory name too long to enter, and the reader stays where it was.
void long_chain_of_parent_directories(HostileFiles& t) {
    std::string path;
    for (int k = 0; k < 2000; ++k) path += "../";
    EXPECT_EQ(load_page(t.screen, path + "nothing-here.htm", t.frame.data()), PAGE_NOT_FOUND);
    EXPECT_TRUE(fs::equivalent(current_directory(), t.dir.path()));
    EXPECT_EQ(load_page(t.screen, path.substr(0, 600) + "nothing-here.htm", t.frame.data()), PAGE_NOT_FOUND);
    EXPECT_EQ(current_directory(), "/");
}

// An entity of nine letters that the file ends in: the decoder reads to the
// end and no further, finds no such name and gives the last byte it read,
// so "&abcdefghi" becomes "i".
void entity_of_nine_letters_at_the_end(HostileFiles& t) {
    ASSERT_EQ(t.load("entity.htm", "<HTML><BODY>a&abcdefghi"), PAGE_OK);
    EXPECT_EQ(t.text_of_cells(), "ai");
}

// A tag that the file ends in is applied with what it holds so far and
// stores no text. The byte that ends the file ends the value before it is
// added, so this IMG shows its picture at WIDTH 1.
void tag_running_to_the_end(HostileFiles& t) {
    ASSERT_EQ(t.load("tag.htm", "<HTML><BODY>ab<IMG SRC=\"pics/orb.tga\" WIDTH=10"), PAGE_OK);
    ASSERT_EQ(t.screen.page().chars.size(), 3u);
    EXPECT_EQ(t.picture_cells(), 1);
    EXPECT_EQ(t.screen.page().pictures[0].width, 1);
    ASSERT_EQ(t.load("text.htm", "<HTML><BODY>ab<B"), PAGE_OK);
    EXPECT_EQ(t.text_of_cells(), "ab");
}

// Six S_MOUSE lines naming a 1024 x 1024 pointer hold two pointers, not six.
void six_s_mouse_lines(HostileFiles& t) {
    ASSERT_TRUE(write_tga_file(t.dir.file("big_pointer.tga"), 3, 8, 0, 1024, 1024, {}));
    std::string skin_text;
    for (int k = 0; k < 3; ++k)
        skin_text += "<S_MOUSE DEFAULT=big_pointer.tga>\r\n<S_MOUSE LINK=big_pointer.tga>\r\n";
    t.dir.write("mice.skn", skin_text);
    Skin skin;
    PointerSet pointers;
    ASSERT_EQ(read_skin(skin, pointers, "mice.skn", false, t.dir.path()), SKIN_OK);
    int held = 0;
    for (const auto& slot : pointers.slots) held += slot ? 1 : 0;
    EXPECT_EQ(held, 2);
}

void zero_byte_skin(HostileFiles& t) {
    t.dir.write("empty.skn", "");
    Skin skin;
    PointerSet pointers;
    ASSERT_EQ(read_skin(skin, pointers, "empty.skn", false, t.dir.path()), SKIN_OK);
    EXPECT_TRUE(skin.background_file.empty());
    EXPECT_EQ(skin.pointer_default, -1);
    EXPECT_EQ(skin.text_color, 0xFFFFFFu);
}

// A marker row of 31 white runs: the font is refused, not cut.
void font_with_31_cells(HostileFiles& t) {
    Picture font_picture;
    font_picture.allocate(62, 3);
    font_picture.width = 62;
    font_picture.height = 3;
    for (int32_t i = 0; i < 62 * 3; ++i) font_picture.pixels[i] = (i < 62 && i % 2 == 0) ? 0xFFFFFFFFu : 0xFF000000u;
    ASSERT_TRUE(write_picture_tga(t.dir.file("font31.tga"), font_picture));
    Font font;
    EXPECT_EQ(build_font(font, "font31.tga"), FONT_TOO_FEW_CELLS);
}

// A pointer picture whose pixels stop after 3 of 16: it loads, the missing
// pixels are 0, and it draws anywhere without touching outside the frame.
void truncated_pointer_picture(HostileFiles& t) {
    ASSERT_TRUE(write_tga_file(t.dir.file("cut.tga"), 2, 32, 0x20, 4, 4,
                               {0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0x40, 0xFF, 0, 0, 0xFE}));
    PointerSet pointers;
    ASSERT_EQ(load_pointer(pointers, "cut.tga"), 0);
    const PointerImage& image = *pointers.slots[0];
    EXPECT_EQ(image.picture.pixels[15], 0u);
    EXPECT_EQ(image.hot_x, 2);
    EXPECT_EQ(image.hot_y, 0);
    for (auto [x, y] : {std::pair{-100, 100}, {-5, 3}, {ScreenWidth + 3, -2}, {ScreenWidth - 1, ScreenHeight - 1}}) {
        set_pointer_position(pointers, x, y);
        ASSERT_EQ(save_under_pointer(pointers, 0, t.frame.data()), 0);
        draw_pointer(pointers, t.frame.data());
        restore_under_pointer(pointers, t.frame.data());
    }
    for (Pixel p : t.frame) ASSERT_EQ(p, 0u);
}

void settings_of_1_gb_sparse(HostileFiles& t) {
    t.dir.write(SETTINGS_FILE_NAME, "0 640");
    fs::resize_file(t.dir.file(SETTINGS_FILE_NAME), uintmax_t(1) << 30);
    Settings settings;
    EXPECT_TRUE(read_settings_from(t.dir.file(SETTINGS_FILE_NAME), settings));
    EXPECT_EQ(settings.screen_width, 640);
    EXPECT_EQ(settings.skin_file, "psychedelic.skn");
}

void settings_linked_to_dev_zero(HostileFiles& t) {
    fs::create_symlink("/dev/zero", t.dir.file(SETTINGS_FILE_NAME));
    Settings settings;
    EXPECT_FALSE(read_settings_from(t.dir.file(SETTINGS_FILE_NAME), settings));
    EXPECT_EQ(settings.screen_width, 800);
    SetupSettings setup;
    EXPECT_FALSE(read_setup_settings_from(t.dir.file(SETTINGS_FILE_NAME), setup));
}

// Every frame pixel outside rows y1 .. y2 of the window is still 0.
bool rows_outside_untouched(const std::vector<Pixel>& frame, const ScreenRect& window) {
    for (int32_t y = 0; y < ScreenHeight; ++y) {
        if (y >= window.y1 && y <= window.y2) continue;
        for (int32_t x = 0; x < ScreenWidth; ++x)
            if (frame[size_t(y) * size_t(ScreenWidth) + size_t(x)] != 0) return false;
    }
    return true;
}

// A 9 MB page whose title is 9,000,000 characters, drawn in a font of
// 255-pixel cells: the title is cut at its window, which it fills.
void title_of_9_million_wide_glyphs(HostileFiles& t) {
    set_built_font(t.screen, 0, [&](Font& f) { build_uniform_font(f, 255, 16); });
    t.screen.set_window(WINDOW_TITLE, 100, 10, 700, 40, ALIGN_CENTER);
    t.screen.set_color(COLOR_TITLE, 0xFFFFFF);
    ASSERT_EQ(t.load("title.htm", "<HTML><TITLE>" + std::string(9000000, 'W') + "</TITLE><BODY>x</BODY>"), PAGE_OK);
    EXPECT_EQ(t.screen.page().title.size(), 9000000u);
    EXPECT_TRUE(rows_outside_untouched(t.frame, t.screen.window_rect(WINDOW_TITLE)));
    EXPECT_NE(t.frame[size_t(10) * size_t(ScreenWidth) + 100], 0u);
    EXPECT_NE(t.frame[size_t(10) * size_t(ScreenWidth) + 699], 0u);
    EXPECT_EQ(t.frame[size_t(10) * size_t(ScreenWidth) + 701], 0u);
}

// The largest and smallest underline offsets a skin can give: the underline
// falls outside every window and nothing is drawn outside the text window's
// rows, without an overflow on the way.
void underline_offsets_at_the_32_bit_ends(HostileFiles& t) {
    for (const char* offset : {"2147483647", "-2147483648"}) {
        t.dir.write("under.skn", std::string("<S_FONT UNDERLINE=") + offset + ">\r\n");
        Skin skin;
        PointerSet pointers;
        ASSERT_EQ(read_skin(skin, pointers, "under.skn", false, t.dir.path()), SKIN_OK);
        apply_skin_looks(t.screen, skin);
        ASSERT_EQ(t.load("under.htm", repeated("<U>under lined</U><BR>", 50)), PAGE_OK);
        std::fill(t.frame.begin(), t.frame.end(), Pixel(0));
        t.screen.draw_page(t.frame.data());
        t.screen.scroll_end();
        t.screen.draw_page(t.frame.data());
        EXPECT_TRUE(rows_outside_untouched(t.frame, t.screen.window_rect(WINDOW_TEXT))) << offset;
    }
}

std::string bytes_of(const std::string& path) {
    FileBuffer file;
    if (!read_regular_file(path, file)) return "(missing)";
    return std::string(file.data(), file.data() + file.size());
}

// The magazine's zinbrel.ini a link to "../outside-file": setup's write
// refuses it and the outside file stays byte for byte; a link to a regular
// file inside the magazine is still written there.
void settings_linked_out_of_the_magazine(HostileFiles& t) {
    const std::string outside = "export PATH=/usr/bin\n";
    t.dir.write("outside-file", outside);
    t.dir.write("mag/conf/real.ini", "old");
    ASSERT_TRUE(change_directory(t.dir.file("mag")));
    fs::create_symlink("../outside-file", SETTINGS_FILE_NAME);
    SetupSettings settings;
    settings.skin_file = "a;touch${IFS}PWNED;#.skn";
    EXPECT_EQ(write_settings(settings), SETTINGS_LINK_OUTSIDE);
    EXPECT_EQ(bytes_of(t.dir.file("outside-file")), outside);
    fs::remove(SETTINGS_FILE_NAME);
    fs::create_symlink("conf/real.ini", SETTINGS_FILE_NAME);
    EXPECT_EQ(write_settings(settings), SETTINGS_WRITTEN);
    EXPECT_EQ(bytes_of(t.dir.file("mag/conf/real.ini")), format_settings(settings));
    EXPECT_TRUE(fs::is_symlink(SETTINGS_FILE_NAME));
}

// Links whose addresses hold control bytes are kept as targets but never
// reach the desktop's opener.
void external_addresses_with_control_bytes(HostileFiles& t) {
    std::string page = "<HTML><BODY>";
    for (const char* tail : {"\x1b]2;x\a", "\x7f", "\t--help", "\x01"})
        page += std::string("<A HREF=\"http://example.org/") + tail + "\">l</A> ";
    ASSERT_EQ(t.load("links.htm", page + "<A HREF=\"http://example.org/\">ok</A></BODY>"), PAGE_OK);
    int allowed = 0;
    for (const Target& target : t.screen.targets()) {
        if (target.kind != TARGET_EXTERNAL) continue;
        bool control = false;
        for (char c : target.address) control = control || uint8_t(c) < 32 || uint8_t(c) == 127;
        EXPECT_EQ(external_address_allowed(target.address), !control) << target.address;
        allowed += external_address_allowed(target.address) ? 1 : 0;
    }
    EXPECT_EQ(allowed, 1);
}

// A sparse zinbrel.ini of 1 GB: the check reads its first 64 KiB, as the
// reader does, and says so.
void check_of_a_1_gb_settings_file(HostileFiles& t) {
    t.dir.write("mag/" + std::string(SETTINGS_FILE_NAME), "0 640");
    fs::resize_file(t.dir.file("mag/" + std::string(SETTINGS_FILE_NAME)), uintmax_t(1) << 30);
    CheckResult result = check_magazine(t.dir.file("mag"));
    bool noted = false;
    for (const Finding& f : result.findings)
        noted = noted || f.text == "zinbrel.ini is longer than 64 KiB: the reader reads only its beginning";
    EXPECT_TRUE(noted);
}

// Skins named with white space or an escape sequence: the check names them,
// the escape shown as \x1B, never sent to the terminal.
void skin_names_zinbrel_ini_cannot_store(HostileFiles& t) {
    t.dir.write("mag/skins/two words.skn", "");
    t.dir.write("mag/skins/\x1b[2J.skn", "");
    CheckResult result = check_magazine(t.dir.file("mag"));
    std::vector<std::string> named;
    for (const Finding& f : result.findings)
        if (f.text.find("zinbrel-setup does not offer this skin") == 0) named.push_back(f.path);
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{"skins/\\x1B[2J.skn", "skins/two words.skn"}));
}

// A smooth grey gradient with a little noise, so that each copy of a
// repeated scan holds some data to decode.
void grey_texture(uint32_t width, uint32_t height, uint32_t y, uint8_t* row) {
    for (uint32_t x = 0; x < width; ++x)
        row[x] = uint8_t((x + y) * 255 / (width + height) + (((x * 2654435761u) ^ (y * 40503u)) >> 29));
}

bool write_scan_bomb(const std::string& path, uint32_t width, uint32_t height, int copies) {
    JpegSettings settings;
    settings.components = 1;
    settings.quality = 75;
    return write_repeated_scan_jpeg(path, width, height, settings, 1, copies,
                                    [&](uint32_t y, uint8_t* row) { grey_texture(width, height, y, row); });
}

bool write_photo(const std::string& path, uint32_t width, uint32_t height) {
    return write_jpeg_rows(path, width, height, JpegSettings{}, [&](uint32_t y, uint8_t* row) {
        for (uint32_t x = 0; x < width; ++x) {
            row[x * 3] = uint8_t(x * 255 / width);
            row[x * 3 + 1] = uint8_t(y * 255 / height);
            row[x * 3 + 2] = uint8_t(((x ^ y) & 15) * 16);
        }
    });
}

// The results of the page's picture notes, in order.
std::vector<int32_t> picture_results(const PageReport& report) {
    std::vector<int32_t> results;
    for (const PageNote& note : report.notes)
        if (note.kind == PAGE_NOTE_PICTURE) results.push_back(note.value);
    return results;
}

// One scan of a 1024 x 1024 progressive JPEG written 10,000 times (about
// 750 KB): each copy counts 1 Mi samples, so the decode stops after 128 of
// them and the picture is left out as too much work.
void scan_repeated_10000_times(HostileFiles& t) {
    ASSERT_TRUE(write_scan_bomb(t.dir.file("pics/scans.jpg"), 1024, 1024, 10000));
    ASSERT_LT(fs::file_size(t.dir.file("pics/scans.jpg")), 1000000u);
    t.dir.write("scans.htm", "<HTML><BODY>a<IMG SRC=\"pics/scans.jpg\">b</BODY>");
    PageReport report;
    ASSERT_EQ(load_page(t.screen, "scans.htm", t.frame.data(), &report), PAGE_OK);
    EXPECT_EQ(t.stored_pictures(), 0);
    EXPECT_EQ(t.text_of_cells(), "ab");
    EXPECT_EQ(picture_results(report), std::vector<int32_t>{PICTURE_TOO_MUCH_WORK});
}

// 500 copies of one scan at 4096 x 4096 stop after 8 (16 Mi samples each);
// at 8192 x 8192 the decode with its coefficients passes the transient
// bound and is refused before decoding.
void scan_repeated_500_times_at_4096_and_8192(HostileFiles& t) {
    ASSERT_TRUE(write_scan_bomb(t.dir.file("pics/s4096.jpg"), 4096, 4096, 500));
    ASSERT_TRUE(write_scan_bomb(t.dir.file("pics/s8192.jpg"), 8192, 8192, 500));
    t.dir.write("scans.htm", "<HTML><BODY><IMG SRC=\"pics/s4096.jpg\"><IMG SRC=\"pics/s8192.jpg\"></BODY>");
    PageReport report;
    ASSERT_EQ(load_page(t.screen, "scans.htm", t.frame.data(), &report), PAGE_OK);
    EXPECT_EQ(t.stored_pictures(), 0);
    EXPECT_EQ(picture_results(report),
              (std::vector<int32_t>{PICTURE_TOO_MUCH_WORK, PICTURE_OK, PICTURE_OVER_BUDGET}));
}

// Sixteen different 2000 x 1500 photos one under the other: only their
// fitted copies (598 x 448) are held, and every one shows.
void sixteen_3_megapixel_photos(HostileFiles& t) {
    std::string page = "<HTML><BODY>";
    for (int k = 0; k < 16; ++k) {
        std::string name = "pics/photo" + std::to_string(k) + ".jpg";
        ASSERT_TRUE(write_photo(t.dir.file(name), 2000, 1500));
        page += "<IMG SRC=\"" + name + "\"><BR>";
    }
    ASSERT_EQ(t.load("gallery.htm", page + "</BODY>"), PAGE_OK);
    EXPECT_EQ(t.stored_pictures(), 16);
    EXPECT_EQ(t.screen.page().pictures[15].width, 598);
    EXPECT_EQ(t.screen.page().pictures[15].height, 448);
}

// Three 24-megapixel photos at WIDTH=1200 HEIGHT=800 in the demo skin's text
// window at width 800 (672 wide): each is fitted to 670 x 446, all show.
void three_24_megapixel_photos_at_1200_by_800(HostileFiles& t) {
    t.screen.set_window(WINDOW_TEXT, 48, 68, 720, 516, 0);
    std::string page = "<HTML><BODY>";
    for (int k = 0; k < 3; ++k) {
        std::string name = "pics/camera" + std::to_string(k) + ".jpg";
        ASSERT_TRUE(write_photo(t.dir.file(name), 6000, 4000));
        page += "<IMG SRC=\"" + name + "\" WIDTH=1200 HEIGHT=800><BR>";
    }
    ASSERT_EQ(t.load("camera.htm", page + "</BODY>"), PAGE_OK);
    EXPECT_EQ(t.stored_pictures(), 3);
    EXPECT_EQ(t.screen.page().pictures[2].width, 670);
    EXPECT_EQ(t.screen.page().pictures[2].height, 446);
}

// A fixture magazine in a folder of its own, its settings and its skin's
// pointer line replaced, the working directory there; prepare_reader's result.
StartUpResult start_magazine(const TempDir& magazine, const std::string& settings, const std::string& mouse_line) {
    magazine.write("zinbrel.ini", settings);
    FixtureBytes bytes = read_file_bytes(magazine.file("skins/fixture.skn"));
    std::string skin(bytes.begin(), bytes.end());
    size_t at = skin.find("<S_MOUSE DEFAULT=pointer.tga>");
    if (at != std::string::npos && !mouse_line.empty()) skin.replace(at, 29, mouse_line);
    magazine.write("skins/fixture.skn", skin);
    set_message_boxes_headless(true);
    if (!change_directory(magazine.path())) return {-1, "cannot enter"};
    Application app;
    return prepare_reader(app);
}

const char* const SKIN_SIZE_SETTINGS = "1\r\n800\r\n0\r\n0\r\n0\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n";

// Two 18-byte pointer pictures declaring 8192 x 8192 (they would hold 1 GiB
// with their backings): the first is refused from its header as a pointer
// picture that does not load, nothing allocated.
void two_pointers_claiming_8192(HostileFiles& t) {
    TempDir magazine;
    write_fixture_magazine(magazine);
    ASSERT_TRUE(write_tga_file(magazine.file("skins/big1.tga"), 2, 32, 0, 8192, 8192, {}));
    ASSERT_TRUE(write_tga_file(magazine.file("skins/big2.tga"), 2, 32, 0, 8192, 8192, {}));
    StartUpResult result = start_magazine(magazine, SKIN_SIZE_SETTINGS, "<S_MOUSE DEFAULT=big1.tga LINK=big2.tga>");
    EXPECT_EQ(result.exit_code, EXIT_FATAL_POINTER);
    EXPECT_EQ(result.message, "Cannot load pointer picture \"big1.tga\"");
    PointerSet pointers;
    EXPECT_EQ(load_pointer(pointers, magazine.file("skins/big2.tga")), -PICTURE_TOO_LARGE);
    ASSERT_TRUE(write_tga_file(t.dir.file("wide.tga"), 3, 8, 0, POINTER_SIDE_MAX + 1, 1, FixtureBytes(1025, 0xFF)));
    EXPECT_EQ(load_pointer(pointers, t.dir.file("wide.tga")), -PICTURE_TOO_LARGE);
    for (const auto& slot : pointers.slots) EXPECT_FALSE(slot);
}

// A skin of 18-byte files declaring large sizes, with a width of 9459 in
// zinbrel.ini (a frame of 64 Mi pixels): backgrounds of 8192 x 6144 would
// hold 96 Mi pixels at their size and 128 Mi scaled, past twice the frame
// and the fonts' and pointers' share, and are refused before they load;
// fonts declaring 8192 x 2048 pass the share of fonts and pointers alone.
void skin_of_claims_at_width_9459(HostileFiles& t) {
    const std::string settings = "0\r\n9459\r\n0\r\n0\r\n0\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n";
    TempDir backgrounds;
    write_fixture_magazine(backgrounds);
    ASSERT_TRUE(write_tga_file(backgrounds.file("skins/back.tga"), 2, 32, 0, 8192, 6144, {}));
    ASSERT_TRUE(write_tga_file(backgrounds.file("skins/act.tga"), 2, 32, 0, 8192, 6144, {}));
    StartUpResult result = start_magazine(backgrounds, settings, "");
    EXPECT_EQ(result.exit_code, EXIT_FATAL_DIRECTORY);
    EXPECT_EQ(result.message, "Cannot load background image!");
    ASSERT_TRUE(change_directory(t.dir.path()));
    TempDir fonts;
    write_fixture_magazine(fonts);
    ASSERT_TRUE(write_tga_file(fonts.file("skins/font.tga"), 2, 32, 0, 8192, 2048, {}));
    result = start_magazine(fonts, settings, "");
    EXPECT_EQ(result.exit_code, EXIT_FATAL_FONT);
    EXPECT_EQ(result.message, "Cannot load font file \"font.tga\"");
    ASSERT_TRUE(change_directory(t.dir.path()));
}

const HostileCase HOSTILE_CASES[] = {
    {"page_demanding_64_gb", "loads; every picture left out by the budget", page_demanding_64_gb},
    {"tga_claiming_8192_in_255_tags", "loads; one decode, left out by the budget", tga_claiming_8192_in_255_tags},
    {"tga_claiming_8192_width_minus_1_in_1000_tags", "loads; one decode, nothing stored",
     tga_claiming_8192_with_width_minus_1_in_1000_tags},
    {"png_bomb_in_255_tags", "loads; one decode, one fitted copy shared by 255 tags", png_bomb_in_255_tags},
    {"tga_65535_square", "PICTURE_TOO_LARGE; left out of the page", tga_65535_square},
    {"width_2000000000_and_minus_5", "left out, slots stay free", width_2000000000_and_minus_5},
    {"zero_width_pictures_64m_tall", "the page stops at PAGE_HEIGHT_MAX", zero_width_pictures_64m_tall},
    {"three_hundred_links", "243 links get ids, the rest stay text", three_hundred_links},
    {"page_of_100_mb", "loads; the blanks collapse", page_of_100_mb},
    {"fifo_page", "PAGE_NOT_FOUND at once; the page on screen stays", fifo_page},
    {"long_chain_of_parent_directories", "PAGE_NOT_FOUND; the root, or no move when too long",
     long_chain_of_parent_directories},
    {"entity_of_nine_letters_at_the_end", "read to the end, its last byte kept", entity_of_nine_letters_at_the_end},
    {"tag_running_to_the_end", "applied as far as it goes, no text stored", tag_running_to_the_end},
    {"six_s_mouse_lines", "two pointers held", six_s_mouse_lines},
    {"zero_byte_skin", "SKIN_OK with every default", zero_byte_skin},
    {"font_with_31_cells", "FONT_TOO_FEW_CELLS", font_with_31_cells},
    {"truncated_pointer_picture", "loads with 0 pixels; draws inside the frame only", truncated_pointer_picture},
    {"settings_of_1_gb_sparse", "the first 64 KiB read", settings_of_1_gb_sparse},
    {"settings_linked_to_dev_zero", "counts as missing", settings_linked_to_dev_zero},
    {"title_of_9_million_wide_glyphs", "cut at its window, nothing written outside it", title_of_9_million_wide_glyphs},
    {"underline_offsets_at_the_32_bit_ends", "no underline, no overflow", underline_offsets_at_the_32_bit_ends},
    {"settings_linked_out_of_the_magazine", "SETTINGS_LINK_OUTSIDE, nothing written; a link inside is written",
     settings_linked_out_of_the_magazine},
    {"external_addresses_with_control_bytes", "never opened", external_addresses_with_control_bytes},
    {"check_of_a_1_gb_settings_file", "the first 64 KiB read, with a note", check_of_a_1_gb_settings_file},
    {"skin_names_zinbrel_ini_cannot_store", "named by the check, control bytes escaped",
     skin_names_zinbrel_ini_cannot_store},
    {"scan_repeated_10000_times", "decode stopped by its work; left out as too much work",
     scan_repeated_10000_times},
    {"scan_repeated_500_times_at_4096_and_8192", "4096: stopped as too much work; 8192: over the budget, not decoded",
     scan_repeated_500_times_at_4096_and_8192},
    {"sixteen_3_megapixel_photos", "all 16 show, fitted", sixteen_3_megapixel_photos},
    {"two_pointers_claiming_8192", "a pointer picture that does not load, from its header",
     two_pointers_claiming_8192},
    {"skin_of_claims_at_width_9459", "backgrounds, then fonts, refused from their headers",
     skin_of_claims_at_width_9459},
    {"three_24_megapixel_photos_at_1200_by_800", "all 3 show, fitted", three_24_megapixel_photos_at_1200_by_800},
};

class HostileTable : public HostileFiles, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileTable, HasItsDefinedOutcome) {
    SCOPED_TRACE(GetParam().outcome);
    GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileTable, testing::ValuesIn(HOSTILE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
