// zinbrel-check: a clean fixture magazine gives no finding; each fault an
// author makes, put into it, gives exactly its finding at its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/exit_codes.h"
#include "image/image.h"
#include "platform/files.h"
#include "authoring/magazine_check.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/fixture_magazine.h"
#include "tests/support/fixture_writers.h"
#include "tests/support/temp_dir.h"

namespace {

// ---------------------------------------------------------------------------
// The clean magazine
// ---------------------------------------------------------------------------

const char* const CLEAN_SKIN =
    "<S_BACK DEFAULT=back.tga ACTIVATED=act.tga>\r\n"
    "<S_FONT DEFAULT=font.tga TT=font.tga UNDERLINE=0>\r\n"
    "<S_COLOR DEFAULT=#FFFFFF LINK=#40FF40 SCROLL=#FF8000 TITLE=#FFFF00 URL=#00FFFF>\r\n"
    "<S_MOUSE DEFAULT=pointer.tga>\r\n"
    "<S_MUSIC PL=song.mod>\r\n"
    "<W_TEXT X1=2 Y1=10 X2=50 Y2=38>\r\n"
    "<W_SCROLL X1=53 Y1=10 X2=56 Y2=38>\r\n"
    "<W_TITLE X1=2 Y1=2 X2=62 Y2=8 ALIGN=CENTER>\r\n"
    "<W_URL X1=2 Y1=40 X2=54 Y2=46>\r\n"
    "<B_END X1=56 Y1=40 X2=62 Y2=46 HELP=\"Quit\">\r\n";

// A page whose body starts on line 2.
std::string page(const std::string& body) {
    return "<HTML><TITLE>T</TITLE><BODY>\r\n" + body + "\r\n</BODY></HTML>\r\n";
}

// Paints every pixel the same colour and turns the writer's 0 for success into true. The product
// is taken in int32_t before it is widened, so the sides must multiply to less than 2^31; the
// largest picture asked for here is 60 by 10.
bool write_png_of(const std::string& path, int32_t width, int32_t height) {
    std::vector<Pixel> pixels(size_t(width * height), 0x336699);
    return write_png_rgb(path.c_str(), pixels.data(), width, height) == 0;
}

// A grey picture of three bytes per pixel: 8 by 6 needs 144 bytes of 0x80. The size is worked out
// in uint32_t, which is ample for the small sides used in these tests.
bool write_jpeg_of(const std::string& path, uint32_t width, uint32_t height) {
    return write_jpeg_file(path, width, height, FixtureBytes(size_t(width * height * 3), 0x80));
}

// Starts from the shared fixture and adds what the checker would otherwise miss, so that the
// "clean" case gives an empty list. The ASSERT macros return from this function only; a caller
// goes on after a failure, but the test is already marked as failed.
void write_clean_magazine(const TempDir& dir) {
    write_fixture_magazine(dir);
    dir.write("skins/fixture.skn", CLEAN_SKIN);
    // S_MUSIC PL names this module, and the play-list is checked by loading it, so it has to be a
    // real one and not just a file with the right name.
    ASSERT_TRUE(write_tone_module(dir.file("skins/song.mod")));
    // Without a help page and an intro picture the checker gives a warning for each, as the cases
    // "no help page" and "no intro picture" show, so both belong to a clean magazine.
    dir.write("data/help.htm", page("Keys: F1 help, F5 reload."));
    ASSERT_TRUE(write_jpeg_of(dir.file("data/title.jpg"), 8, 6));
    // At 10 pixels wide it fits the text window of 46, so a case can show it at its own size
    // without drawing the "shrunk to fit" warning.
    ASSERT_TRUE(write_png_of(dir.file("data/pic.png"), 10, 5));
}

// The fixture's backgrounds again, with the default picture's alpha at the
// button pixels set to `button_alpha`.
void write_backgrounds(const TempDir& dir, uint32_t button_alpha) {
    // The two pictures are used together: the default one is what the reader shows, and the
    // activated one marks by alpha 0 which pixels belong to a button. Width and height are set by
    // hand after allocate, before the pixels are indexed by row.
    Picture normal, active;
    normal.allocate(FIXTURE_WIDTH, FIXTURE_HEIGHT);
    active.allocate(FIXTURE_WIDTH, FIXTURE_HEIGHT);
    normal.width = active.width = FIXTURE_WIDTH;
    normal.height = active.height = FIXTURE_HEIGHT;
    for (int y = 0; y < FIXTURE_HEIGHT; ++y)
        for (int x = 0; x < FIXTURE_WIDTH; ++x) {
            // Both ends are inclusive and match B_END in CLEAN_SKIN: x 56 to 62 and y 40 to 46 is
            // 7 by 7, the 49 pixels that the finding about the default picture's alpha counts. A
            // change to the skin's rectangle must be made here too.
            bool button = x >= 56 && y >= 40 && x <= 62 && y <= 46;
            // The alpha is the top byte, so button_alpha 0x80 gives 0x80203040 on the button and
            // 0x00203040 elsewhere. With 0 the default picture has alpha 0 throughout, which is
            // what the checker accepts.
            normal.pixels[y * FIXTURE_WIDTH + x] = 0x203040u | (button ? button_alpha << 24 : 0u);
            // The alphas are the other way round from a plain opaque picture: 0 on the button and
            // 0xFF around it. A button needs at least one alpha 0 pixel in its rectangle, or it
            // counts as neither seen pressed nor clickable.
            active.pixels[y * FIXTURE_WIDTH + x] = button ? 0x00FFC040u : 0xFF203040u;
        }
    write_picture_tga(dir.file("skins/back.tga"), normal);
    write_picture_tga(dir.file("skins/act.tga"), active);
}

// A font of only the first `cells` codes, 3 columns each.
void write_short_font(const std::string& path, int cells) {
    // Row 0 is the marker row from which the cells are counted, and rows 1 to 5 hold the glyphs.
    // Each cell takes 4 columns, 3 for the glyph and 1 as separator, so 128 cells make a picture
    // 512 pixels wide and 20 cells one of 80.
    Picture font;
    font.allocate(cells * 4, 6);
    font.width = cells * 4;
    font.height = 6;
    // White marks the columns of a cell and black ends it: columns 0 to 2 are white, 3 is black, 4
    // to 6 are white again. Without the black column neighbouring cells would run together into
    // one.
    for (int x = 0; x < font.width; ++x) font.pixels[x] = (x % 4 == 3) ? 0x000000 : 0xFFFFFF;
    // Every glyph is the same bar across its 3 columns in row 3, with the other rows 0. The tests
    // using this font depend on how many cells there are, not on what the glyphs look like.
    for (int row = 1; row < 6; ++row)
        for (int x = 0; x < font.width; ++x) font.pixels[row * font.width + x] = (x % 4 != 3 && row == 3) ? 0xFF : 0;
    write_picture_tga(path, font);
}

// Changes the first match only, so the search text must be long enough to hit the intended place.
// A text that is not found fails the test here; otherwise the case would run on an undamaged file
// and fail later with a less clear message.
void replace_in_file(const TempDir& dir, const char* name, const std::string& from, const std::string& to) {
    // Binary mode keeps the CR LF pairs as they are. The skin and page files are checked for their
    // line ends and line numbers, so a rewrite must not change anything but the replaced text.
    std::ifstream in(dir.file(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    size_t at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
    dir.write(name, s);
}

// ---------------------------------------------------------------------------
// The cases
// ---------------------------------------------------------------------------

struct CheckCase {
    // Also becomes the name of the test, with every character that is not a letter or digit turned
    // into an underscore. Two cases must therefore still differ after that change, since Google
    // Test wants unique names.
    const char* name;
    // Called once on a freshly written clean magazine. It is a plain function pointer, so the
    // lambdas in the table can't capture anything; whatever they need has to be built inside them.
    void (*damage)(const TempDir& dir);
    // The complete output in its exact order, each entry as finding_line writes it. An empty list
    // says that the change must draw no finding at all, which is how the accepted variants are
    // tested.
    std::vector<std::string> findings;
    // Notes and warnings alone leave it at EXIT_OK. Rows with an error expect EXIT_CHECK_ERRORS,
    // or EXIT_CHECK_UNREADABLE where the magazine can't be read at all.
    int exit_status;
};

std::string many_links(int count) {
    std::string body;
    for (int k = 0; k < count; ++k) body += "<A HREF=\"http://example.org/" + std::to_string(k) + "\">x</A>\r\n";
    return body;
}

// Each row is independent and starts from its own clean magazine. Findings are listed by file and
// line; within a line, repeated kinds such as unknown tags or characters come sorted by name or
// code and not by their place in the text. A new row has to follow that order, because the lists
// are compared element by element.
const CheckCase CHECK_CASES[] = {
    {"clean", [](const TempDir&) {}, {}, EXIT_OK},
    // Links and anchors.
    {"page link to a missing page",
     [](const TempDir& d) { d.write("data/two.htm", page("x\r\n<A HREF=\"gone.htm\">gone</A>")); },
     {"data/two.htm:3: error: link \"gone.htm\" leads nowhere: there is no such page"}, EXIT_CHECK_ERRORS},
    {"link into a missing directory",
     [](const TempDir& d) { d.write("data/two.htm", page("<A HREF=\"nowhere/two.htm\">x</A>")); },
     {"data/two.htm:2: error: link \"nowhere/two.htm\" leads nowhere: there is no such page"}, EXIT_CHECK_ERRORS},
    {"anchor missing on the linked page",
     [](const TempDir& d) { d.write("data/two.htm", page("<A HREF=\"index.htm#nowhere\">x</A>")); },
     {"data/two.htm:2: error: link \"index.htm#nowhere\" leads nowhere: data/index.htm has no anchor nowhere; "
      "anchors are written <A NAME=nowhere>"},
     EXIT_CHECK_ERRORS},
    {"anchor found on the page in another case",
     [](const TempDir& d) { d.write("data/two.htm", page("ab cd<A NAME=top></A><BR>ef gh<BR>\r\nij <A HREF=\"#TOP\">kl</A> mn")); },
     {}, EXIT_OK},
    {"anchor on the last line of the linked page",
     [](const TempDir& d) { d.write("data/two.htm", page("<A HREF=\"index.htm#end\">x</A>")); },
     {"data/two.htm:2: error: link \"index.htm#end\" leads nowhere: data/index.htm names end on its last line or "
      "before lines of one character only, where no jump finds it"},
     EXIT_CHECK_ERRORS},
    {"anchor missing on the same page",
     [](const TempDir& d) { d.write("data/two.htm", page("ab cd<A NAME=top></A><BR>ef gh<BR>\r\nij <A HREF=\"#tpo\">kl</A> mn")); },
     {"data/two.htm:3: error: link \"#tpo\" leads nowhere: data/two.htm has no anchor tpo; anchors are written "
      "<A NAME=tpo>"},
     EXIT_CHECK_ERRORS},
    {"link that matches only without letter case",
     [](const TempDir& d) { d.write("data/two.htm", page("<A HREF=\"INDEX.HTM\">x</A>")); },
     {"data/two.htm:2: note: link \"INDEX.HTM\" only finds its page when letter case or \"\\\" is ignored or the "
      "name is read as UTF-8: other readers may not find it"},
     EXIT_OK},
    {"link with a backslash",
     [](const TempDir& d) {
         // The target has to exist under its forward-slash name. Then the link does find its page
         // and only the note about the backslash is left, instead of the error for a missing page.
         d.write("data/sub/s.htm", page("s"));
         d.write("data/two.htm", page("<A HREF=\"sub\\s.htm\">x</A>"));
     },
     {"data/two.htm:2: note: link \"sub\\s.htm\" only finds its page when letter case or \"\\\" is ignored or the "
      "name is read as UTF-8: other readers may not find it"},
     EXIT_OK},
    {"more links than the target table holds",
     [](const TempDir& d) { d.write("data/two.htm", page(many_links(245))); },
     {"data/two.htm:245: error: more links than the target table holds (243 besides the skin's buttons): "
      "\"http://example.org/243\" cannot be followed",
      "data/two.htm:246: error: more links than the target table holds (243 besides the skin's buttons): "
      "\"http://example.org/244\" cannot be followed"},
     EXIT_CHECK_ERRORS},
    // Pictures.
    {"missing picture", [](const TempDir& d) { d.write("data/two.htm", page("<IMG SRC=nope.png>")); },
     {"data/two.htm:2: error: picture \"nope.png\" is missing"}, EXIT_CHECK_ERRORS},
    {"gif picture",
     [](const TempDir& d) {
         // Six bytes of signature and no picture. The expected finding is still about the kind of
         // file and not about damage, so the kind has to be settled before any decoding is tried.
         d.write("data/anim.gif", "GIF89a");
         d.write("data/two.htm", page("<IMG SRC=anim.gif>"));
     },
     {"data/two.htm:2: error: picture \"anim.gif\" is of a kind the reader cannot show (GIF): use TGA, PNG or JPEG "
      "with the extension .tga, .png or .jpg"},
     EXIT_CHECK_ERRORS},
    {"compressed tga",
     [](const TempDir& d) {
         // Type 10 is run-length coded true colour. Each packet starts with 0x81, a run of 2
         // pixels, followed by one 4-byte pixel, so two packets fill the 2 by 2 picture. The data
         // is complete, which keeps a truncation warning out of the result.
         write_tga_file(d.file("data/rle.tga"), 10, 32, 0x28, 2, 2, FixtureBytes{0x81, 1, 2, 3, 4, 0x81, 1, 2, 3, 4});
         d.write("data/two.htm", page("<IMG SRC=rle.tga>"));
     },
     {"data/two.htm:2: error: picture \"rle.tga\" is a TGA of a kind the reader cannot show (compressed, or not "
      "32-bit colour or 8-bit grey)"},
     EXIT_CHECK_ERRORS},
    {"damaged png",
     [](const TempDir& d) {
         // The eight signature bytes are right, so the file is taken for a PNG, but no valid chunk
         // follows. This reaches the "damaged" finding and not the one for an unsupported kind.
         d.write("data/bad.png", "\x89PNG\r\n\x1a\n and then nothing of a picture");
         d.write("data/two.htm", page("<IMG SRC=bad.png>"));
     },
     {"data/two.htm:2: error: picture \"bad.png\" is damaged: the reader cannot decode it"}, EXIT_CHECK_ERRORS},
    {"picture over the page's picture budget",
     [](const TempDir& d) {
         // Only a header is written: 18 bytes, where 8192 by 8192 grey pixels would make
         // 67,108,864 + 18 = 67,108,882. The picture alone fills the 64 Mi budget exactly, so any
         // scaled copy goes over it, and the width of 8192 also draws the warning for the 46-pixel
         // window. One small file thus gives three findings, in this order.
         write_tga_file(d.file("data/claim.tga"), 3, 8, 0, 8192, 8192, {});
         d.write("data/two.htm", page("<IMG SRC=claim.tga>"));
     },
     {"data/two.htm:2: warning: picture \"claim.tga\" is truncated: 18 bytes where its header asks for 67108882; "
      "the reader shows the missing pixels as 0 (black, transparent)",
      "data/two.htm:2: warning: picture \"claim.tga\" is 8192 pixels wide, wider than the text window (46): it is "
      "shrunk to fit",
      "data/two.htm:2: error: picture \"claim.tga\" is too large for the picture budget of its page and is left "
      "out: a page holds at most 64 Mi pixels of pictures at their shown size, and one picture with its scaled "
      "copies at most 64 Mi pixels while it is decoded; make it smaller or move it to a page of its own"},
     EXIT_CHECK_ERRORS},
    {"progressive picture of too much decoding work",
     [](const TempDir& d) {
         // One component keeps a row at 256 bytes, the number the row callback fills.
         JpegSettings settings;
         settings.components = 1;
         // The picture is small, but each scan counts as decoding it again: 256 by 256 is 65,536
         // pixels, and 2,100 scans make 137,625,600, above the limit of 128 Mi, which is
         // 134,217,728. At 2,048 scans the limit would just be reached, so a lower count here
         // could stop the case from showing the fault.
         write_repeated_scan_jpeg(d.file("data/scans.jpg"), 256, 256, settings, 1, 2100,
                                  [](uint32_t y, uint8_t* row) { std::fill(row, row + 256, uint8_t(y)); });
         d.write("data/two.htm", page("<IMG SRC=scans.jpg>"));
     },
     {"data/two.htm:2: error: picture \"scans.jpg\" needs too much decoding work and is left out: a page decodes "
      "at most 128 Mi pixels, each scan of a progressive JPEG counted again; save it as a baseline JPEG, smaller, "
      "or spread the pictures over more pages"},
     EXIT_CHECK_ERRORS},
    {"cmyk jpeg",
     [](const TempDir& d) {
         // Four components make the JPEG a CMYK one. The file is otherwise whole, so the finding
         // is about its colour kind and not about damage.
         JpegSettings settings;
         settings.components = 4;
         // A row is 8 pixels of 4 components, hence the 32 bytes filled by the callback. Changing
         // the width or the number of components means changing that number as well.
         write_jpeg_rows(d.file("data/print.jpg"), 8, 8, settings,
                         [](uint32_t, uint8_t* row) { std::fill(row, row + 32, uint8_t(40)); });
         d.write("data/two.htm", page("<IMG SRC=print.jpg>"));
     },
     {"data/two.htm:2: error: picture \"print.jpg\" is a CMYK JPEG, which the reader cannot show: save it as RGB"},
     EXIT_CHECK_ERRORS},
    {"jpeg too tall",
     [](const TempDir& d) {
         // The height is changed in the header of a small real JPEG, so no picture of 65,535 rows
         // has to be made. The check must refuse it from the declared size, as the pixel data
         // still belongs to 8 rows.
         write_jpeg_of(d.file("data/tall.jpg"), 8, 8);
         FixtureBytes bytes = read_file_bytes(d.file("data/tall.jpg"));
         // Skips the two-byte start marker, so the walk begins at the first segment.
         size_t sof = 2;
         // Goes from segment to segment until it meets FF C0, the baseline frame header. The
         // big-endian length counts its own two bytes but not the two marker bytes, so a segment
         // at 2 with length 16 leads to 2 + 2 + 16 = 20. The bound of 9 bytes covers the frame's
         // marker, length, precision, height and width.
         while (sof + 9 < bytes.size() && !(bytes[sof] == 0xFF && bytes[sof + 1] == 0xC0))
             sof += 2 + (size_t(bytes[sof + 2]) << 8 | bytes[sof + 3]);
         // Within the frame header the height is at offsets 5 and 6, after marker, length and
         // precision. The condition is repeated because the walk may also end without a match;
         // then nothing is changed and the case fails for want of its finding. The new height is
         // just above the 65,500 the decoder takes.
         if (sof + 9 < bytes.size()) bytes[sof + 5] = bytes[sof + 6] = 0xFF;  // 65,535 rows
         write_file_bytes(d.file("data/tall.jpg"), bytes);
         d.write("data/two.htm", page("<IMG SRC=tall.jpg>"));
     },
     {"data/two.htm:2: error: picture \"tall.jpg\" is too tall (or too wide) for its decoder: JPEG takes at most "
      "65,500 pixels a side, PNG 1,000,000; split it into several pictures"},
     EXIT_CHECK_ERRORS},
    {"picture wider than the text window",
     [](const TempDir& d) {
         // 60 pixels against a text window of 46. Shrinking is only a warning, so the exit status
         // stays EXIT_OK.
         write_png_of(d.file("data/wide.png"), 60, 10);
         d.write("data/two.htm", page("<IMG SRC=wide.png>"));
     },
     {"data/two.htm:2: warning: picture \"wide.png\" is 60 pixels wide, wider than the text window (46): it is "
      "shrunk to fit"},
     EXIT_OK},
    {"picture name in another letter case",
     [](const TempDir& d) { d.write("data/two.htm", page("<IMG SRC=PIC.PNG>")); },
     {"data/two.htm:2: note: \"PIC.PNG\" only matches \"pic.png\" when letter case or \"\\\" is ignored or the "
      "name is read as UTF-8: other readers may not find it"},
     EXIT_OK},
    // Music.
    {"music link to a missing module",
     [](const TempDir& d) { d.write("data/two.htm", page("<A MUSIC=\"gone.mod\">play</A>")); },
     {"data/two.htm:2: error: music link \"gone.mod\": skins/gone.mod is missing"}, EXIT_CHECK_ERRORS},
    {"music link to a file that is no module",
     [](const TempDir& d) {
         // Written into skins and not data, because a music link is looked up there even though
         // the page naming it is in data. The extension is that of a module, so only the content
         // can give it away.
         d.write("skins/notes.xm", "these are my notes, not a module");
         d.write("data/two.htm", page("<A MUSIC=\"notes.xm\">play</A>"));
     },
     {"data/two.htm:2: error: music link \"notes.xm\": skins/notes.xm is not a module libopenmpt can play"},
     EXIT_CHECK_ERRORS},
    {"play-list module that is no module",
     [](const TempDir& d) {
         // IMPM is the signature an Impulse Tracker module starts with, so a look at the extension
         // or the first bytes would accept this file. Only trying to load it shows that it can't
         // be played.
         d.write("skins/broken.it", "IMPM but nothing else");
         // The good module stays first in the list, so the one finding is about the added entry.
         // The tag stays on one line, which keeps the reported line at 5.
         replace_in_file(d, "skins/fixture.skn", "<S_MUSIC PL=song.mod>", "<S_MUSIC PL=song.mod PL=broken.it>");
     },
     {"skins/fixture.skn:5: error: module \"broken.it\" is not a module libopenmpt can play: it is not played"},
     EXIT_CHECK_ERRORS},
    {"play-list module missing",
     [](const TempDir& d) {
         // The counterpart of the case before: the second entry names a file that is never
         // written, which must be told apart from one that exists but can't be played.
         replace_in_file(d, "skins/fixture.skn", "<S_MUSIC PL=song.mod>", "<S_MUSIC PL=song.mod PL=gone.s3m>");
     },
     {"skins/fixture.skn:5: error: module \"gone.s3m\" is missing: it is not played"}, EXIT_CHECK_ERRORS},
    {"music disk without a module page",
     [](const TempDir& d) { replace_in_file(d, "skins/fixture.skn", "<S_MUSIC", "<M_MUSICDISK>\r\n<S_MUSIC"); },
     {"data/song.htm:1: warning: the page of module skins/song.mod is missing"}, EXIT_OK},
    // The skin.
    {"unknown skin keyword",
     [](const TempDir& d) { replace_in_file(d, "skins/fixture.skn", "<W_TEXT", "<W_TEXTBOX X1=0>\r\n<W_TEXT"); },
     {"skins/fixture.skn:6: warning: unknown keyword W_TEXTBOX is ignored"}, EXIT_OK},
    {"unknown skin attribute",
     [](const TempDir& d) { replace_in_file(d, "skins/fixture.skn", "ALIGN=CENTER", "ALIGN=CENTER COLOR=#FF0000"); },
     {"skins/fixture.skn:8: warning: W_TITLE has no attribute COLOR: it is ignored"}, EXIT_OK},
    {"skin tag with too few values",
     [](const TempDir& d) { replace_in_file(d, "skins/fixture.skn", "<W_URL X1=2 Y1=40 X2=54", "<W_URL X1=2 Y1=40"); },
     {"skins/fixture.skn:9: warning: W_URL has too few values: X2 is missing and taken as 0"}, EXIT_OK},
    {"skin tag broken over two lines",
     [](const TempDir& d) {
         replace_in_file(d, "skins/fixture.skn", "<W_URL X1=2 Y1=40 X2=54 Y2=46>", "<W_URL X1=2 Y1=40\r\nX2=54 Y2=46>");
     },
     {"skins/fixture.skn:9: warning: W_URL is broken over two lines: a tag must stay on one line",
      "skins/fixture.skn:9: warning: W_URL has too few values: X2 is missing and taken as 0"},
     EXIT_OK},
    {"skin names a missing picture",
     [](const TempDir& d) { replace_in_file(d, "skins/fixture.skn", "ACTIVATED=act.tga", "ACTIVATED=pressed.tga"); },
     {"skins/fixture.skn:1: error: S_BACK ACTIVATED names \"pressed.tga\", which is missing"}, EXIT_CHECK_ERRORS},
    {"damaged background picture", [](const TempDir& d) { d.write("skins/act.tga", "not a picture"); },
     {"skins/fixture.skn:1: error: background picture \"act.tga\" is a TGA of a kind the reader cannot show "
      "(compressed, or not 32-bit colour or 8-bit grey): the reader cannot start"},
     EXIT_CHECK_ERRORS},
    {"activated picture of another size",
     [](const TempDir& d) {
         // One change with two effects: the size differs from the default picture, and B_END loses
         // its pixels. Its rectangle starts at x 56 and y 40, beyond 32 by 24, and the pixels that
         // do exist all have alpha 0xFF, so no alpha 0 can be found for it.
         Picture small;
         small.allocate(32, 24);
         small.width = 32;
         small.height = 24;
         for (int i = 0; i < 32 * 24; ++i) small.pixels[i] = 0xFF000000u;
         write_picture_tga(d.file("skins/act.tga"), small);
     },
     {"skins/fixture.skn:1: warning: the activated picture is not the size of the default picture",
      "skins/fixture.skn:10: error: B_END: no pixel of its rectangle has alpha 0 in the activated picture, so it "
      "can be neither seen pressed nor clicked"},
     EXIT_CHECK_ERRORS},
    {"skin without pointers",
     [](const TempDir& d) { replace_in_file(d, "skins/fixture.skn", "<S_MOUSE DEFAULT=pointer.tga>\r\n", ""); },
     {"skins/fixture.skn:1: warning: the skin has no pointer (S_MOUSE DEFAULT): the reader shows none"}, EXIT_OK},
    {"damaged pointer picture",
     [](const TempDir& d) { d.write("skins/pointer.tga", "not a picture at all, just text"); },
     {"skins/fixture.skn:4: error: picture \"pointer.tga\" is a TGA of a kind the reader cannot show (compressed, "
      "or not 32-bit colour or 8-bit grey): the reader cannot start"},
     EXIT_CHECK_ERRORS},
    {"button without a pixel of alpha 0",
     [](const TempDir& d) {
         replace_in_file(d, "skins/fixture.skn", "<B_END", "<B_HELP X1=2 Y1=2 X2=8 Y2=8>\r\n<B_END");
     },
     {"skins/fixture.skn:10: error: B_HELP: no pixel of its rectangle has alpha 0 in the activated picture, so it "
      "can be neither seen pressed nor clicked"},
     EXIT_CHECK_ERRORS},
    {"default picture with alpha where a button lies", [](const TempDir& d) { write_backgrounds(d, 0x80); },
     {"skins/fixture.skn:10: error: B_END: the default picture's alpha is not 0 at 49 of the button's pixels, so "
      "clicks there reach the wrong target"},
     EXIT_CHECK_ERRORS},
    {"activated picture without alpha",
     [](const TempDir& d) {
         // The JPEG has the size of the default picture, so no warning about sizes joins in. JPEG
         // carries no alpha, so the button can't be shaped by it and its whole rectangle counts,
         // which is a warning and not an error.
         write_jpeg_of(d.file("skins/act.jpg"), FIXTURE_WIDTH, FIXTURE_HEIGHT);
         replace_in_file(d, "skins/fixture.skn", "ACTIVATED=act.tga", "ACTIVATED=act.jpg");
     },
     {"skins/fixture.skn:1: warning: the activated picture \"act.jpg\" has no alpha: every button is its whole "
      "rectangle"},
     EXIT_OK},
    {"characters the font has no cell for",
     [](const TempDir& d) {
         // 128 cells are enough for the reader to start, for which 32 are needed, but they don't
         // reach up to characters 223 and 252.
         write_short_font(d.file("skins/short.tga"), 128);
         replace_in_file(d, "skins/fixture.skn", "TT=font.tga", "TT=short.tga");
         d.write("data/two.htm", page("Gr\xFC\xDF" "e\r\n<TT>Gr\xFC\xDF" "e</TT>"));
     },
     {"data/two.htm:3: warning: character 223 (0xDF) has no cell in the TT font: it is invisible",
      "data/two.htm:3: warning: character 252 (0xFC) has no cell in the TT font: it is invisible"},
     EXIT_OK},
    // How the page reads.
    {"utf-8 page",
     [](const TempDir& d) { d.write("data/two.htm", page("Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x94 5 \xE2\x82\xAC")); },
     {"data/two.htm:1: note: the page is UTF-8: it reads fine here, other readers show it as ISO 8859-1",
      "data/two.htm:2: warning: character U+20AC is not in ISO 8859-1, the fonts' character set: it shows as \"?\""},
     EXIT_OK},
    {"line feeds alone",
     [](const TempDir& d) { d.write("data/two.htm", "<HTML><BODY>\none\ntwo\n</BODY></HTML>\n"); },
     {"data/two.htm:1: note: lines end in line feeds alone: they read fine here, other readers join the lines "
      "(save with CR LF)"},
     EXIT_OK},
    {"doctype before the marker",
     [](const TempDir& d) { d.write("data/two.htm", "<!DOCTYPE html>\r\n<html lang=\"en\"><body>x</body></html>"); },
     {"data/two.htm:1: note: something stands before <HTML> (a byte-order mark, blanks or <!DOCTYPE>): it reads fine "
      "here, other readers show the page as plain text"},
     EXIT_OK},
    {"markup shown as plain text",
     [](const TempDir& d) { d.write("data/two.htm", "Two\r\n<HTML><BODY>x</BODY></HTML>"); },
     {"data/two.htm:1: warning: the page is shown as plain text: markup must begin with <HTML> (after an optional "
      "<!DOCTYPE>)"},
     EXIT_OK},
    // What authors from the web write first.
    {"xhtml line break", [](const TempDir& d) { d.write("data/two.htm", page("one<br/>two<br/>three")); },
     {"data/two.htm:2: warning: <BR/> is not a tag here and gives no line break: write <BR> (2 times on this page)"},
     EXIT_OK},
    {"line break with a blank before the slash is a line break",
     [](const TempDir& d) { d.write("data/two.htm", page("one<br />two")); }, {}, EXIT_OK},
    // Unknown tags are counted as elements, with the way to write them here.
    {"unknown tags",
     [](const TempDir& d) { d.write("data/two.htm", page("<h1>Title</h1>\r\n<span>x</span><SPAN>y</SPAN>")); },
     {"data/two.htm:2: warning: unknown tag <H1> has no effect: for a heading use <CENTER><B>...</B></CENTER> or "
      "<FONT COLOR=...>",
      "data/two.htm:3: warning: unknown tag <SPAN> has no effect (2 times on this page)"},
     EXIT_OK},
    {"web habits: lists, code and tables",
     [](const TempDir& d) {
         d.write("data/two.htm", page("<UL><LI>one</LI><LI>two</LI></UL>\r\n<CODE>x</CODE>\r\n<TABLE><TR><TD>a</TD></TR></TABLE>"));
     },
     {"data/two.htm:2: warning: unknown tag <LI> has no effect: for a list put each item on a line of its own after "
      "a <BR>, with a dash in front (2 times on this page)",
      "data/two.htm:2: warning: unknown tag <UL> has no effect: for a list put each item on a line of its own after "
      "a <BR>, with a dash in front",
      "data/two.htm:3: warning: unknown tag <CODE> has no effect: for code use <TT>",
      "data/two.htm:4: warning: unknown tag <TABLE> has no effect: for a table use <PRE> with the columns lined up in "
      "blanks",
      "data/two.htm:4: warning: unknown tag <TD> has no effect: for a table use <PRE> with the columns lined up in "
      "blanks",
      "data/two.htm:4: warning: unknown tag <TR> has no effect: for a table use <PRE> with the columns lined up in "
      "blanks"},
     EXIT_OK},
    {"web habits: two breaks on one line",
     [](const TempDir& d) { d.write("data/two.htm", page("a<BR><BR>b\r\nc</P><P>d\r\ne<BR>\r\n<BR>f")); },
     {"data/two.htm:2: warning: two line breaks with nothing between them (<BR><BR>, </P><P>) give one break and no "
      "blank line: put the second on a line of its own (2 times on this page)"},
     EXIT_OK},
    {"web habits: single quotes",
     [](const TempDir& d) { d.write("data/two.htm", page("<IMG SRC='pic.png'>\r\n<A HREF='index.htm'>x</A>")); },
     {"data/two.htm:2: error: picture not shown: SRC='pic.png': values in single quotes are not read (the quotes "
      "become part of the name): write SRC=\"pic.png\" or SRC=pic.png",
      "data/two.htm:3: error: link leads nowhere: HREF='index.htm': values in single quotes are not read (the quotes "
      "become part of the name): write HREF=\"index.htm\" or HREF=index.htm"},
     EXIT_CHECK_ERRORS},
    {"web habits: id as an anchor",
     [](const TempDir& d) {
         // The link is on one page and the id on another, so the finding belongs to the linking
         // page while its advice comes from reading the linked one.
         d.write("data/two.htm", page("<A HREF=\"index.htm#part2\">x</A>"));
         // The paragraph goes in on the same line as BODY, so no line of the index page moves.
         // Because the id is there, the message explains that ids are not read, in place of the
         // general hint given for an anchor that is nowhere.
         replace_in_file(d, "data/index.htm", "<BODY>", "<BODY><P id=\"part2\">");
     },
     {"data/two.htm:2: error: link \"index.htm#part2\" leads nowhere: data/index.htm has no anchor part2: its "
      "id=\"part2\" is not read here; write <A NAME=part2> at that place"},
     EXIT_CHECK_ERRORS},
    {"web habits: percent sizes",
     [](const TempDir& d) { d.write("data/two.htm", page("<IMG SRC=pic.png WIDTH=50% HEIGHT=\"20%\">")); },
     {"data/two.htm:2: warning: WIDTH=50% is read as 500 pixels, not as a share of the page: give the size in "
      "pixels",
      "data/two.htm:2: warning: HEIGHT=20% is read as 200 pixels, not as a share of the page: give the size in "
      "pixels",
      "data/two.htm:2: warning: picture \"pic.png\" is 500 pixels wide, wider than the text window (46): it is shrunk "
      "to fit"},
     EXIT_OK},
    {"web habits: transparency the reader does not use",
     [](const TempDir& d) {
         // Two RGB palette entries, with one alpha value for each, so entry 0 is fully transparent
         // and entry 1 opaque.
         FixtureBytes palette = {255, 0, 0, 0, 0, 255}, alpha = {0, 255};
         // Colour type 3 stores one palette index per pixel, so 2 by 2 needs 4 bytes.
         ASSERT_TRUE(write_png_file(d.file("data/pal.png"), 3, 8, 2, 2, FixtureBytes{0, 1, 1, 0}, palette, alpha));
         // Colour type 4 is grey with alpha, 2 bytes per pixel and 8 in all, each pixel half
         // transparent.
         ASSERT_TRUE(write_png_file(d.file("data/grey.png"), 4, 8, 2, 2, FixtureBytes(8, 128)));
         ASSERT_TRUE(write_png_file(d.file("data/rgba.png"), 6, 8, 2, 2, FixtureBytes(16, 128)));
         d.write("data/two.htm", page("<IMG SRC=pal.png>\r\n<IMG SRC=grey.png>\r\n<IMG SRC=rgba.png>"));
     },
     {"data/two.htm:2: warning: picture \"pal.png\" has transparency the reader does not use (a palette or grey PNG "
      "with alpha): it is drawn opaque; save it as an RGBA PNG",
      "data/two.htm:3: warning: picture \"grey.png\" has transparency the reader does not use (a palette or grey PNG "
      "with alpha): it is drawn opaque; save it as an RGBA PNG"},
     EXIT_OK},
    {"unknown entity", [](const TempDir& d) { d.write("data/two.htm", page("caf&eacute; &amp; cr&egrave;me")); },
     {"data/two.htm:2: warning: unknown entity &eacute; shows as \";\": write the character itself; the reader "
      "knows &auml; &ouml; &uuml; &Auml; &Ouml; &Uuml; &szlig; &amp; &lt; &gt; &quot; &nbsp; only",
      "data/two.htm:2: warning: unknown entity &egrave; shows as \";\": write the character itself"},
     EXIT_OK},
    {"tag broken over two lines",
     [](const TempDir& d) { d.write("data/two.htm", page("<A\r\nHREF=\"index.htm\">back</A>")); },
     {"data/two.htm:2: warning: tag <A  HREF=\"INDEX.HTM\"...> is broken over two lines: a tag must stay on one "
      "line, or it does not work"},
     EXIT_OK},
    {"text before body",
     [](const TempDir& d) { d.write("data/two.htm", "<HTML>\r\n<TITLE>T</TITLE>\r\nHello\r\n<BODY>x</BODY></HTML>"); },
     {"data/two.htm:3: warning: text outside <BODY> is not shown"}, EXIT_OK},
    // The data directory.
    {"page file reached by no link",
     [](const TempDir& d) { d.write("data/old/orphan.htm", page("<IMG SRC=gone.jpg>")); },
     {"data/old/orphan.htm:2: error: picture \"gone.jpg\" is missing"}, EXIT_CHECK_ERRORS},
    {"no help page", [](const TempDir& d) { std::filesystem::remove(d.file("data/help.htm")); },
     {"data/help.htm:1: warning: there is no help page: the help button and F1 show nothing"}, EXIT_OK},
    {"no intro picture", [](const TempDir& d) { std::filesystem::remove(d.file("data/title.jpg")); },
     {"data/title.jpg:1: warning: no intro picture: the reader shows the bare skin for 5 seconds before the first "
      "page"},
     EXIT_OK},
    {"no intro picture with effects off",
     [](const TempDir& d) {
         // The same removal as in the case before, which there gives a warning. Here the settings
         // decide that no intro is due, so the missing picture must not be mentioned.
         std::filesystem::remove(d.file("data/title.jpg"));
         // The sixth value is 1 here and 0 in the other full settings of this table; it is the one
         // that turns the effects off. All nine values are given, so no finding about unread
         // settings is added.
         d.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n0\r\n1\r\nfixture.skn\r\ndata\r\n0\r\n");
     },
     {},
     EXIT_OK},
    {"settings with too few values", [](const TempDir& d) { d.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n"); },
     {"zinbrel.ini:5: warning: only 4 of the 9 values can be read: the file ends before no sound (0 or 1); it and "
      "the values after it are the defaults",
      "zinbrel.ini:5: error: the skin file \"psychedelic.skn\" cannot be opened: the reader cannot start; the skins "
      "there are \"fixture.skn\""},
     EXIT_CHECK_UNREADABLE},
    {"zinbrel.ini of 1 GB",
     [](const TempDir& d) { std::filesystem::resize_file(d.file("zinbrel.ini"), uintmax_t(1) << 30); },
     {"zinbrel.ini:1: note: zinbrel.ini is longer than 64 KiB: the reader reads only its beginning"}, EXIT_OK},
    // Names zinbrel.ini cannot store; control bytes are shown as \xNN.
    {"skin named with a space", [](const TempDir& d) { d.write("skins/two words.skn", CLEAN_SKIN); },
     {"skins/two words.skn:1: warning: zinbrel-setup does not offer this skin: zinbrel.ini cannot store a name "
      "with white space or control characters"},
     EXIT_OK},
    {"data directory named with an escape sequence",
     [](const TempDir& d) { d.write("old\x1b[2J\tdata/index.htm", page("old")); },
     {"old\\x1B[2J\\x09data:1: warning: zinbrel-setup does not offer this data directory: zinbrel.ini cannot "
      "store a name with white space or control characters"},
     EXIT_OK},
    // Magazines that cannot be read at all.
    {"no index page", [](const TempDir& d) { std::filesystem::remove(d.file("data/index.htm")); },
     {"data/index.htm:1: error: there is no index.htm: the reader cannot start"}, EXIT_CHECK_UNREADABLE},
    {"empty index page", [](const TempDir& d) { d.write("data/index.htm", ""); },
     {"data/index.htm:1: error: index.htm is empty: the reader cannot start"}, EXIT_CHECK_UNREADABLE},
    {"no skins directory", [](const TempDir& d) { std::filesystem::remove_all(d.file("skins")); },
     {"skins:1: error: there is no skins directory: the reader cannot start"}, EXIT_CHECK_UNREADABLE},
    {"no data directory", [](const TempDir& d) { std::filesystem::remove_all(d.file("data")); },
     {"zinbrel.ini:8: error: the data directory \"data\" is missing: the reader cannot start; no folder here holds "
      "an index.htm"},
     EXIT_CHECK_UNREADABLE},
    {"settings naming a value that cannot be read",
     [](const TempDir& d) {
         d.write("zinbrel.ini", "1\r\n800\r\nyes\r\n0\r\n0\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n");
     },
     {"zinbrel.ini:3: warning: only 2 of the 9 values can be read: value 3, full screen (0 or 1), is \"yes\", which "
      "the reader cannot read; it and the values after it are the defaults",
      "zinbrel.ini:7: error: the skin file \"psychedelic.skn\" cannot be opened: the reader cannot start; the skins "
      "there are \"fixture.skn\""},
     EXIT_CHECK_UNREADABLE},
    {"settings naming a data directory that is missing",
     [](const TempDir& d) {
         d.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n0\r\n0\r\nfixture.skn\r\nissue2\r\n0\r\n");
         // Gives the message a second folder to offer besides data. Only folders with an index.htm
         // are listed.
         d.write("issue1/index.htm", page("one"));
     },
     {"zinbrel.ini:8: error: the data directory \"issue2\" is missing: the reader cannot start; the folders with an "
      "index.htm are \"data\", \"issue1\""},
     EXIT_CHECK_UNREADABLE},
    {"font with too few cells",
     [](const TempDir& d) {
         // 20 cells are below the 32 a font must have. The short font of 128 cells only leaves
         // characters invisible, but this one counts as unreadable.
         write_short_font(d.file("skins/short.tga"), 20);
         replace_in_file(d, "skins/fixture.skn", "TT=font.tga", "TT=short.tga");
     },
     {"skins/fixture.skn:2: error: font \"short.tga\" has fewer than 32 glyph cells in its marker row"},
     EXIT_CHECK_UNREADABLE},
    {"missing font",
     [](const TempDir& d) { replace_in_file(d, "skins/fixture.skn", "TT=font.tga", "TT=mono.tga"); },
     {"skins/fixture.skn:2: error: S_FONT TT names \"mono.tga\", which is missing"}, EXIT_CHECK_UNREADABLE},
    // Files that hold less than their headers declare.
    {"truncated pointer",
     [](const TempDir& d) { write_tga_file(d.file("skins/pointer.tga"), 2, 32, 0x28, 3, 3, FixtureBytes(20, 0xFF)); },
     {"skins/fixture.skn:4: warning: S_MOUSE DEFAULT \"pointer.tga\" is truncated: 38 bytes where its header asks "
      "for 54; the reader shows the missing pixels as 0 (black, transparent)"},
     EXIT_OK},
    {"truncated page picture",
     [](const TempDir& d) {
         // The last argument puts 3 bytes between the header and the pixels. The header thus asks
         // for 18 + 3 + 2 * 2 * 4 = 37 bytes, and 18 + 3 + 8 = 29 are there. Leaving those 3 out
         // of the sum would give wrong numbers in the message.
         write_tga_file(d.file("data/cut.tga"), 2, 32, 0x28, 2, 2, FixtureBytes(8, 0x80), 3);
         d.write("data/two.htm", page("<IMG SRC=cut.tga>"));
     },
     {"data/two.htm:2: warning: picture \"cut.tga\" is truncated: 29 bytes where its header asks for 37; the "
      "reader shows the missing pixels as 0 (black, transparent)"},
     EXIT_OK},
    {"truncated page jpeg",
     [](const TempDir& d) {
         write_jpeg_of(d.file("data/cut.jpg"), 8, 8);
         FixtureBytes bytes = read_file_bytes(d.file("data/cut.jpg"));
         // Takes off the two-byte end marker and the six bytes before it. The header is untouched,
         // so the picture can still be shown with its rest grey, and the result is a warning and
         // not the error for a damaged file.
         bytes.resize(bytes.size() - 8);
         write_file_bytes(d.file("data/cut.jpg"), bytes);
         d.write("data/two.htm", page("<IMG SRC=cut.jpg>"));
     },
     {"data/two.htm:2: warning: picture \"cut.jpg\" is truncated: it ends inside its picture data, before the "
      "JPEG end marker; the reader shows the rest grey"},
     EXIT_OK},
    {"jpeg with bytes after its end marker",
     [](const TempDir& d) {
         write_jpeg_of(d.file("data/tail.jpg"), 8, 8);
         FixtureBytes bytes = read_file_bytes(d.file("data/tail.jpg"));
         // None of the added bytes is an end marker, so the file no longer ends in one. The check
         // has to find the marker where the picture ends and not take the last two bytes of the
         // file, or whole pictures with a tail would be called truncated.
         bytes.insert(bytes.end(), {0x00, 0x12, 0xFF, 0x00});
         write_file_bytes(d.file("data/tail.jpg"), bytes);
         d.write("data/two.htm", page("<IMG SRC=tail.jpg>"));
     },
     {}, EXIT_OK},
    {"truncated intro picture",
     [](const TempDir& d) {
         FixtureBytes bytes = read_file_bytes(d.file("data/title.jpg"));
         // Removes just the end marker, FF D9, and leaves all the data before it. Even that counts
         // as truncated.
         bytes.resize(bytes.size() - 2);
         write_file_bytes(d.file("data/title.jpg"), bytes);
     },
     {"data/title.jpg:1: warning: intro picture \"title.jpg\" is truncated: it ends inside its picture data, before "
      "the JPEG end marker; the reader shows the rest grey"},
     EXIT_OK},
};

// Adds nothing of its own; it ties the parameter type to the suite name that TEST_P and the
// instantiation below share.
class CheckTable : public ::testing::TestWithParam<CheckCase> {};

// Writes a clean magazine, applies the damage of one row, runs the checker in this process and
// compares its whole result. Since the lists must be equal, a second finding caused by the same
// fault fails the test just as a missing one does.
TEST_P(CheckTable, FindsExactlyTheFault) {
    TempDir dir;
    // Declared after dir and so destroyed before it, while the temporary directory still exists.
    WorkingDirectoryGuard guard;
    write_clean_magazine(dir);
    GetParam().damage(dir);
    // Taken just before the call, so that the comparison after it covers check_magazine alone: the
    // checker must leave the working directory of its caller as it was.
    std::string before = current_directory();
    CheckResult result = check_magazine(dir.path());
    EXPECT_EQ(current_directory(), before);
    std::vector<std::string> lines;
    // Findings are compared as printed lines, so path, line, severity and wording are all checked
    // at once, and a failure shows the text an author would see.
    for (const Finding& f : result.findings) lines.push_back(finding_line(f));
    EXPECT_EQ(lines, GetParam().findings);
    EXPECT_EQ(check_exit_status(result), GetParam().exit_status);
}

// Google Test allows only letters, digits and underscores in the suffix made here, hence the third
// argument. A row named "utf-8 page" becomes utf_8_page, which can be used in a test filter.
INSTANTIATE_TEST_SUITE_P(Magazines, CheckTable, ::testing::ValuesIn(CHECK_CASES),
                         [](const ::testing::TestParamInfo<CheckCase>& info) {
                             std::string name;
                             // The cast keeps the argument in the range isalnum is defined for; a
                             // plain char may be negative.
                             for (char c : std::string(info.param.name)) name += isalnum(uint8_t(c)) ? c : '_';
                             return name;
                         });

// Builds the result by hand, with no magazine on disk, to test the wording alone: "1 error" in the
// singular, "0 warnings" and "2 notes" in the plural, and the page count taken from the result and
// not from the files the findings name.
TEST(CheckSummary, CountsEachKind) {
    CheckResult result;
    result.pages = 3;
    result.findings = {Finding{"a", 1, FINDING_ERROR, "c", "x"}, Finding{"a", 2, FINDING_NOTE, "c", "y"},
                       Finding{"b", 1, FINDING_NOTE, "c", "z"}};
    EXPECT_EQ(summary_line(result), "1 error, 0 warnings, 2 notes in 3 pages");
    // The flag only adds the closing remark; the counts before it stay the same.
    result.unreadable = true;
    EXPECT_EQ(summary_line(result), "1 error, 0 warnings, 2 notes in 3 pages; the magazine cannot be read");
}

// ---------------------------------------------------------------------------
// The program
// ---------------------------------------------------------------------------

struct CheckRun {
    // Stays -1 unless the command exits normally, and no exit status has that value, so a crash
    // can't pass for an expected result.
    int status = -1;
    std::string out;
    std::string err;
};

// Returns the bytes as they are, line ends included, because outputs are compared exactly. A file
// that can't be opened gives an empty string and no error of its own.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the real program through the shell and collects what a user would get: exit status, stdout
// and stderr apart. The arguments are pasted in as they stand, so callers must put quotes around
// paths themselves.
CheckRun run_check(const TempDir& dir, const std::string& arguments) {
    std::string out = dir.file("out.txt"), err = dir.file("err.txt");
    // Both outputs go to files in the temporary directory. The single quotes keep blanks in a path
    // together, but a path that itself holds a single quote would break the command.
    std::string command = std::string("'") + ZINBREL_CHECK_PATH + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
    int status = std::system(command.c_str());
    CheckRun run;
    // std::system returns a wait status and not the exit code, so the code has to be taken out,
    // and it is valid only after a normal exit.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = slurp(out);
    run.err = slurp(err);
    return run;
}

// Checks the text format as a whole: one line per finding, then the summary, and nothing besides.
// The plain numbers 0 and 1 fix the exit statuses that scripts calling the program see.
TEST(CheckProgram, PrintsFindingsThenTheSummary) {
    TempDir dir;
    write_clean_magazine(dir);
    CheckRun clean = run_check(dir, "'" + dir.path() + "'");
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "0 errors, 0 warnings in 3 pages\n");
    // Replaces a page and adds none, so the summary still says 3 pages. The finding goes to stdout
    // and not to stderr.
    dir.write("data/two.htm", page("<IMG SRC=nope.png>"));
    CheckRun broken = run_check(dir, "'" + dir.path() + "'");
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.out,
              "data/two.htm:2: error: picture \"nope.png\" is missing\n1 error, 0 warnings in 3 pages\n");
}

// Notes are about other readers: left out unless asked for, then explained
// once after them; the summary says how many were left out.
TEST(CheckProgram, NotesOnlyWithNotes) {
    // The same magazine is run twice, with and without --notes, so the difference in output comes
    // from the option alone.
    TempDir dir;
    write_clean_magazine(dir);
    // Line feeds alone are worth one note and nothing more, so the quiet run has something to
    // leave out while its status stays 0.
    dir.write("data/two.htm", "<HTML><BODY>\nline feeds alone\n</BODY></HTML>\n");
    CheckRun quiet = run_check(dir, "'" + dir.path() + "'");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "0 errors, 0 warnings in 3 pages (and 1 note about other readers: --notes shows them)\n");
    CheckRun notes = run_check(dir, "--notes '" + dir.path() + "'");
    // Order matters here: the note, then the explanation taken from the program's own constant,
    // then an empty line and the summary. The summary now counts the note, where the quiet run had
    // a remark in brackets.
    EXPECT_EQ(notes.out, "data/two.htm:1: note: lines end in line feeds alone: they read fine here, other readers "
                         "join the lines (save with CR LF)\n" +
                             std::string(CHECK_NOTES_EXPLAINED) + "\n0 errors, 0 warnings, 1 note in 3 pages\n");
}

// --format=json: one array on stdout, one object per finding, the exit
// status as without it; quotes, backslashes and ISO 8859-1 bytes escaped
// (the quoted SRC value ends at its second quote: n, e acute, backslash).
TEST(CheckProgram, JsonForEditors) {
    TempDir dir;
    write_clean_magazine(dir);
    // The extension falls behind the quote that ends the value, so the name left over has none.
    // That is why the expected finding is about the kind of picture and not about a missing file.
    dir.write("data/two.htm", page("<IMG SRC=\"n\xE9\\\"o.png\">"));
    CheckRun json = run_check(dir, "--format=json '" + dir.path() + "'");
    EXPECT_EQ(json.status, EXIT_CHECK_ERRORS);
    // The summary line is left out in this format, so that stdout holds nothing but the array and
    // can be parsed as it is.
    EXPECT_EQ(json.out, "[\n  {\"file\": \"data/two.htm\", \"line\": 2, \"severity\": \"error\", \"code\": "
                        "\"picture-unusable\", \"text\": \"picture \\\"n\\u00e9\\\\\\\" is of a kind the reader "
                        "cannot show: use TGA, PNG or JPEG with the extension .tga, .png or .jpg\"}\n]\n");
    // Puts the clean magazine back before the next run, which needs one without findings.
    write_clean_magazine(dir);
    dir.write("data/two.htm", page("fine"));
    // The option also takes its value as a separate argument. With no findings the array is still
    // printed, as [], so a caller can parse the output of a clean run too.
    EXPECT_EQ(run_check(dir, "--format json '" + dir.path() + "'").out, "[]\n");
    CheckRun wrong = run_check(dir, "--format=xml '" + dir.path() + "'");
    // An unknown format is a usage error, with the rejected value named on stderr.
    EXPECT_EQ(wrong.status, EXIT_USAGE);
    EXPECT_NE(wrong.err.find("--format takes text or json, not xml"), std::string::npos) << wrong.err;
}

TEST(CheckProgram, ReadsTheWorkingDirectoryByDefault) {
    TempDir dir;
    write_clean_magazine(dir);
    // The shell opens the output file after its cd, so dir.file must give a full path for this to
    // work. The cd happens in the shell that system starts, so the test's own working directory
    // doesn't change.
    std::string command = "cd '" + dir.path() + "' && '" + ZINBREL_CHECK_PATH + "' >'" + dir.file("o.txt") + "'";
    // The raw wait status is enough here, since it is 0 only after a normal exit with code 0.
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(slurp(dir.file("o.txt")), "0 errors, 0 warnings in 3 pages\n");
}

// No magazine is written, so these options have to be answered without reading one. Help and
// version end with status 0 and write to stdout.
TEST(CheckProgram, HelpVersionAndUnknownOptions) {
    TempDir dir;
    CheckRun help = run_check(dir, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: "), std::string::npos);
    // Only fragments are looked for, so the help text may be reworded around them, but the
    // synopsis and the format of a finding line have to stay.
    EXPECT_NE(help.out.find("zinbrel-check [--notes] [--format text|json] [BASE_DIR]"), std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("PATH:LINE: error|warning|note: TEXT"), std::string::npos);
    CheckRun version = run_check(dir, "--version");
    EXPECT_EQ(version.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix that leaves the version number open.
    EXPECT_EQ(version.out.rfind("zinbrel-check ", 0), 0u);
    CheckRun unknown = run_check(dir, "--frobnicate");
    EXPECT_EQ(unknown.status, EXIT_USAGE);
    // On a usage error stdout stays empty and the usage goes to stderr, so a caller reading stdout
    // never takes it for findings.
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("usage: "), std::string::npos);
    // Two words without quotes reach the program as two arguments, and it takes one base directory
    // at most.
    CheckRun two = run_check(dir, "a b");
    EXPECT_EQ(two.status, EXIT_USAGE);
}

}  // namespace
