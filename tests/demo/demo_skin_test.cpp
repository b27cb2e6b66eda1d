// The demo's configuration and skins: zinbrel.ini, both skin files, their
// fonts, backgrounds (the button rule) and pointers, through the real code.
#include <gtest/gtest.h>

#include "config/settings.h"
#include "skin/skin.h"
#include "tests/demo/demo_files.h"

TEST(DemoConfig, NineLinesEndedByCrLf) {
    EXPECT_EQ(read_bytes(demo_path("zinbrel.ini")),
              "1\r\n800\r\n0\r\n0\r\n0\r\n0\r\npsychedelic.skn\r\ndata\r\n0\r\n");
    Settings settings;
    settings.fullscreen = true;
    ASSERT_TRUE(read_settings_from(demo_path("zinbrel.ini"), settings));
    EXPECT_TRUE(settings.use_skin_size);
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_EQ(settings.skin_file, "psychedelic.skn");
    EXPECT_EQ(settings.data_dir, "data");
}

static void expect_complete_skin(const Skin& skin) {
    EXPECT_FALSE(skin.background_file.empty());
    EXPECT_NE(skin.activated_file, skin.background_file);
    EXPECT_FALSE(skin.font_file.empty());
    EXPECT_FALSE(skin.tt_font_file.empty());
    EXPECT_GE(skin.pointer_default, 0);
    EXPECT_GE(skin.pointer_link, 0);
    EXPECT_NE(skin.pointer_link, skin.pointer_default);
    EXPECT_NE(skin.scroll_color, 0u);
    for (const SkinRect* w : {&skin.text_window, &skin.scroll_window, &skin.title_window,
                              &skin.url_window, &skin.time_window}) {
        EXPECT_LT(w->x1, w->x2);
        EXPECT_LT(w->y1, w->y2);
    }
    EXPECT_GT(skin.scroll_window.y2 - skin.scroll_window.y1,
              skin.scroll_window.x2 - skin.scroll_window.x1);
    EXPECT_EQ(skin.title_align, 2);
    for (int k = 0; k < SCREEN_BUTTONS; ++k) {
        EXPECT_LT(skin.buttons[k].x1, skin.buttons[k].x2) << k;
        EXPECT_NE(skin.buttons[k].help.find(' '), std::string::npos) << "unquoted help " << k;
    }
    int modules = 0;
    for (const std::string& entry : skin.play_list) modules += entry.empty() ? 0 : 1;
    EXPECT_GE(modules, 3);
}

TEST(DemoSkin, PsychedelicHasEveryElement) {
    auto demo = read_demo_skin("psychedelic.skn");
    ASSERT_EQ(demo->result, SKIN_OK);
    EXPECT_FALSE(demo->skin.music_disk);
    expect_complete_skin(demo->skin);
}

TEST(DemoSkin, MusicDiskHasEveryElement) {
    auto demo = read_demo_skin("musicdisk.skn");
    ASSERT_EQ(demo->result, SKIN_OK);
    EXPECT_TRUE(demo->skin.music_disk);
    expect_complete_skin(demo->skin);
}

TEST(DemoSkin, EveryTagStandsOnOneLine) {
    for (const char* name : {"skins/psychedelic.skn", "skins/musicdisk.skn"}) {
        std::string text = read_bytes(demo_path(name));
        for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
            std::string tag = text.substr(at, text.find('>', at) - at);
            EXPECT_EQ(tag.find_first_of("\r\n"), std::string::npos) << name << ": " << tag;
        }
    }
}

TEST(DemoSkin, FontsHaveAllCellsAndOneLineHeight) {
    auto demo = open_demo_screen("psychedelic.skn");
    for (const Font& font : demo->screen->fonts) {
        EXPECT_EQ(font.picture.height, 23);
        for (int code = 0; code < 256; ++code) EXPECT_GT(font.cells[code].width, 0) << code;
        // Letters are wider than the narrow cells of codes without a glyph.
        EXPECT_GT(font.cells[int('M')].width, font.cells[1].width);
        EXPECT_GT(font.cells[0xDF].width, 1);  // sharp s
    }
}

TEST(DemoSkin, BackgroundsOutlineTheButtons) {
    auto demo = open_demo_screen("psychedelic.skn");
    ASSERT_EQ(demo->font_result, 0);
    ASSERT_EQ(demo->background_results[0], 0);
    ASSERT_EQ(demo->background_results[1], 0);
    const Picture& normal = demo->screen->backgrounds[0];
    const Picture& pressed = demo->screen->backgrounds[1];
    ASSERT_EQ(normal.width, 800);
    ASSERT_EQ(normal.height, 600);
    ASSERT_EQ(pressed.width, 800);
    ASSERT_EQ(pressed.height, 600);
    std::vector<int> owner(800 * 600, -1);
    for (int k = 0; k < SCREEN_BUTTONS; ++k) {
        const SkinRect& b = demo->skin->skin.buttons[k];
        int inside = 0;
        int changed = 0;
        for (int y = b.y1; y <= b.y2; ++y) {
            for (int x = b.x1; x <= b.x2; ++x) {
                size_t i = size_t(y) * 800 + size_t(x);
                if ((pressed.pixels[i] >> 24) != 0) continue;
                owner[i] = k;
                ++inside;
                changed += (pressed.pixels[i] & 0xFFFFFF) != (normal.pixels[i] & 0xFFFFFF);
                EXPECT_EQ(normal.pixels[i] >> 24, 0u);
            }
        }
        int area = (b.x2 - b.x1 + 1) * (b.y2 - b.y1 + 1);
        EXPECT_GT(inside, area * 8 / 10) << "button " << k;
        EXPECT_LT(inside, area) << "button " << k << " has no rounded corners";
        EXPECT_GT(changed, inside / 2) << "button " << k << " looks the same pressed";
    }
    for (size_t i = 0; i < owner.size(); ++i) {
        if (owner[i] < 0) {
            ASSERT_NE(pressed.pixels[i] >> 24, 0u) << "pixel " << i;
        }
        ASSERT_EQ(normal.pixels[i] >> 24, 0u) << "pixel " << i;
    }
}

TEST(DemoSkin, PointersHaveTheirHotSpots) {
    auto demo = read_demo_skin("psychedelic.skn");
    const PointerSet& pointers = demo->pointers;
    ASSERT_GT(int(pointers.slots.size()), demo->skin.pointer_link);
    const PointerImage& arrow = *pointers.slots[size_t(demo->skin.pointer_default)];
    const PointerImage& hand = *pointers.slots[size_t(demo->skin.pointer_link)];
    EXPECT_EQ(arrow.hot_x, 0);
    EXPECT_EQ(arrow.hot_y, 0);
    EXPECT_GT(hand.hot_x, 0);
    EXPECT_EQ(hand.hot_y, 0);
    for (const PointerImage* p : {&arrow, &hand}) {
        int transparent = 0;
        for (int i = 0; i < p->picture.width * p->picture.height; ++i) {
            transparent += (p->picture.pixels[i] >> 24) == 0x40;
        }
        EXPECT_GT(transparent, 0);
        EXPECT_LT(transparent, p->picture.width * p->picture.height);
    }
}
