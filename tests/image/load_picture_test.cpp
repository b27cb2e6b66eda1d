// load_picture: the reader is chosen by the last three letters of the name.
#include <gtest/gtest.h>

#include <filesystem>

#include "image/image.h"
#include "tests/support/fixture_writers.h"
#include "tests/support/temp_dir.h"

namespace {

struct DispatchCase {
    const char* name;
    const char* file_name;
    const char* content;  // "tga", "png", "jpg"
    int expected;
};

const DispatchCase DISPATCH_CASES[] = {
    {"lower_tga", "a.tga", "tga", PICTURE_OK},
    {"upper_tga", "a.TGA", "tga", PICTURE_OK},
    {"mixed_tga", "a.Tga", "tga", PICTURE_OK},
    {"bare_tga", "tga", "tga", PICTURE_OK},
    {"jpg", "a.jpg", "jpg", PICTURE_OK},
    {"upper_jpg", "A.JPG", "jpg", PICTURE_OK},
    {"png", "a.png", "png", PICTURE_OK},
    {"mixed_png", "a.pNg", "png", PICTURE_OK},
    {"jpeg_is_unknown", "a.jpeg", "jpg", PICTURE_CANNOT_OPEN},
    {"two_chars", "ga", "tga", PICTURE_CANNOT_OPEN},
    {"one_char", "g", "tga", PICTURE_CANNOT_OPEN},
    {"gif_is_unknown", "a.gif", "png", PICTURE_CANNOT_OPEN},
    {"name_decides_not_content", "tga.png", "tga", PICTURE_PNG_SIGNATURE},
    {"tga_content_named_jpg", "tga.jpg", "tga", PICTURE_JPEG_ERROR},
    {"missing", "none.tga", "", PICTURE_CANNOT_OPEN},
};

void write_content(const std::string& path, const std::string& content) {
    bool written = true;
    if (content == "tga") written = write_tga_file(path, 3, 8, 0x20, 1, 1, {0x42});
    if (content == "png") written = write_png_file(path, 0, 8, 1, 1, {0x42});
    if (content == "jpg") written = write_jpeg_file(path, 1, 1, {0x42, 0x42, 0x42}, 100);
    ASSERT_TRUE(written) << path;
}

class DispatchTest : public testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTest, ChoosesByLastThreeLetters) {
    TempDir dir;
    WorkingDirectoryGuard guard;
    std::filesystem::current_path(dir.path());
    const DispatchCase& c = GetParam();
    write_content(c.file_name, c.content);
    Picture p;
    EXPECT_EQ(load_picture(p, c.file_name), c.expected);
    if (c.expected == PICTURE_OK) {
        ASSERT_EQ(p.width, 1);
        EXPECT_EQ(p.pixels[0] & 0x00FFFFFF, 0x424242u);
    } else {
        EXPECT_TRUE(p.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Names, DispatchTest, testing::ValuesIn(DISPATCH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadPicture, WindowsStyleNameFindsTheFile) {
    TempDir dir;
    WorkingDirectoryGuard guard;
    std::filesystem::current_path(dir.path());
    std::filesystem::create_directory("Pics");
    for (const char* name : {"Pics/photo.tga", "Pics/photo.png", "Pics/photo.jpg"})
        write_content(name, std::string(name).substr(11));
    for (const char* name : {"pics\\PHOTO.TGA", "PICS\\Photo.png", "pics\\photo.JPG"}) {
        Picture p;
        EXPECT_EQ(load_picture(p, name), PICTURE_OK) << name;
    }
}

}  // namespace
