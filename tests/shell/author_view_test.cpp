// The author's view on the in-process reader: the marks of a missing
// picture, exact to the pixel, the findings on stderr, the dead link's URL
// text, a save read again with the scroll position kept, and nothing of it
// without --author.
#include <gtest/gtest.h>

#include <string>

#include "document/document.h"
#include "tests/shell/reader_fixture.h"

namespace {

// The fixture's text window starts at (2, 10); its font's lines are 5 rows.
constexpr int32_t TEXT_X = 2;
constexpr int32_t TEXT_Y = 10;
constexpr int32_t LINE_HEIGHT = 5;

class AuthorViewTest : public ReaderFixture {
protected:
    // Shows `body` as the first page with the author's view on, and runs one
    // drawing pass; stderr of that pass is kept in `err`.
    void show(const std::string& body) {
        dir.write("data/index.htm", "<HTML><TITLE>T</TITLE><BODY>" + body + "</BODY></HTML>\r\n");
        app->author.on = true;
        ASSERT_EQ(reload_page(*app->screen, app->frame), PAGE_OK);
        testing::internal::CaptureStderr();
        draw_pass(*app);
        err = testing::internal::GetCapturedStderr();
    }

    bool red(int32_t x, int32_t y) const {
        return (app->frame[size_t(y) * size_t(ScreenWidth) + size_t(x)] & 0x00FFFFFFu) == AUTHOR_MARK_COLOUR;
    }

    std::string err;
};

TEST_F(AuthorViewTest, MissingPictureGetsABarOfTheLineHeight) {
    show("<IMG SRC=\"gone.png\">after");
    for (int32_t y = TEXT_Y - 1; y <= TEXT_Y + LINE_HEIGHT; ++y)
        for (int32_t x = TEXT_X - 1; x <= TEXT_X + AUTHOR_MARK_BAR_WIDTH; ++x) {
            bool inside = y >= TEXT_Y && y < TEXT_Y + LINE_HEIGHT && x >= TEXT_X && x < TEXT_X + AUTHOR_MARK_BAR_WIDTH;
            EXPECT_EQ(red(x, y), inside) << x << ", " << y;
        }
    EXPECT_NE(err.find("data/index.htm:1: error: picture \"gone.png\" is missing"), std::string::npos) << err;
}

TEST_F(AuthorViewTest, MissingPictureWithBothSizesIsOutlined) {
    show("<IMG SRC=\"gone.png\" WIDTH=20 HEIGHT=8>after");
    const int32_t right = TEXT_X + 19, bottom = TEXT_Y + 7;
    for (int32_t y = TEXT_Y; y <= bottom; ++y)
        for (int32_t x = TEXT_X; x <= right; ++x) {
            bool edge = x == TEXT_X || x == right || y == TEXT_Y || y == bottom;
            ASSERT_EQ(red(x, y), edge) << x << ", " << y;
        }
    EXPECT_FALSE(red(right + 1, TEXT_Y));
}

TEST_F(AuthorViewTest, DeadLinkSaysSoInTheUrlWindow) {
    show("<A HREF=\"gone.htm#x\">gone</A> <A HREF=\"two.htm\">two</A>");
    EXPECT_EQ(author_view_url_text(*app, "gone.htm#x", "gone.htm#x"), "gone.htm#x (leads nowhere)");
    EXPECT_EQ(author_view_url_text(*app, "Two", "two.htm"), "Two");
}

TEST_F(AuthorViewTest, ASaveIsReadAgainAtTheSamePosition) {
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "line<BR>\r\n";
    show(lines);
    app->screen->scroll_to_position(30.0f);
    dir.write("data/index.htm", "<HTML><BODY>" + lines + "saved</BODY></HTML>\r\n");
    send(WM_FILE_SAVED);
    draw_pass(*app);
    EXPECT_FLOAT_EQ(app->screen->scroll_position(), 30.0f);
    std::string text;
    for (const CharCell& cell : app->screen->page().chars) text += char(cell.code);
    EXPECT_NE(text.find("line saved"), std::string::npos) << text;
}

TEST_F(AuthorViewTest, NothingOfItWithoutTheAuthorsView) {
    show("<IMG SRC=\"gone.png\">after <A HREF=\"gone.htm\">gone</A>");
    app->author = AuthorView{};
    ASSERT_EQ(reload_page(*app->screen, app->frame), PAGE_OK);
    testing::internal::CaptureStderr();
    app->screen->draw_page(app->frame);
    draw_pass(*app);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(red(TEXT_X, TEXT_Y));
    EXPECT_EQ(author_view_url_text(*app, "gone.htm", "gone.htm"), "gone.htm");
    send(WM_FILE_SAVED);
}

}  // namespace
