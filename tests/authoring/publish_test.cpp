// zinbrel-publish as a child process: the folder it writes, the magazine
// read back from its bundle, links inside the magazine left out, and the
// folders it refuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/bundle.h"
#include "tests/support/fixture_magazine.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The file is read in binary, so the bytes compare exactly. One that cannot be opened gives an
// empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Works in two separate temporary folders: dir holds the web reader's files, the output and the
// captured streams, while the magazine stands alone in the other. What a run writes therefore
// never becomes part of the magazine it packs.
class PublishTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.file("mag"));
        magazine_dir.reset(new TempDir());
        write_fixture_magazine(*magazine_dir);
        fs::create_directories(dir.file("web"));
        // Each file's text contains its own name, so a copy stored under the wrong name shows up
        // in a comparison.
        for (const char* name : {"index.html", "zinbrel.js", "zinbrel.wasm", "zinbrel-worklet.js"})
            std::ofstream(dir.file(std::string("web/") + name)) << "the web reader's " << name;
    }

    // The command goes through the shell, so the caller passes arguments already in single quotes,
    // and no path may hold a single quote itself. err_text is replaced by each run and belongs to
    // the latest one.
    int run(const std::string& arguments) {
        std::string command = std::string("'") + ZINBREL_PUBLISH_PATH + "' " + arguments + " >'" +
                              dir.file("stdout.txt") + "' 2>'" + dir.file("stderr.txt") + "'";
        int status = std::system(command.c_str());
        err_text = slurp(dir.file("stderr.txt"));
        // std::system returns a wait status, not the exit code, so the code has to be extracted.
        // The -1 for an abnormal end equals none of the codes the tests expect (0, 1 and 64).
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The blank at the end separates this from the next argument, so the pieces can simply be
    // joined.
    std::string web() const { return "--web-dir '" + dir.file("web") + "' "; }
    std::string magazine() const { return "'" + magazine_dir->path() + "' "; }

    TempDir dir;
    std::unique_ptr<TempDir> magazine_dir;
    std::string err_text;
};

TEST_F(PublishTest, WritesThePageTheReaderAndABundleOfTheWholeMagazine) {
    ASSERT_EQ(run(web() + magazine() + "'" + dir.file("site") + "'"), 0) << err_text;
    for (const char* name : {"index.html", "zinbrel.js", "zinbrel.wasm", "zinbrel-worklet.js"})
        EXPECT_EQ(slurp(dir.file(std::string("site/") + name)), std::string("the web reader's ") + name);
    std::string bytes = slurp(dir.file("site/magazine.bundle"));
    fs::create_directory(dir.file("back"));
    ASSERT_EQ(unpack_bundle(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), dir.file("back")), BUNDLE_OK);
    size_t files = 0;
    // Walks the source folder, not the unpacked one: a file missing from the bundle reads back as
    // an empty string and differs from any source with content.
    for (const auto& entry : fs::recursive_directory_iterator(magazine_dir->path())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        std::string inner = fs::relative(entry.path(), magazine_dir->path()).string();
        EXPECT_EQ(slurp(dir.file("back/" + inner)), slurp(entry.path().string())) << inner;
    }
    // Without a minimum count, a walk that met no files would pass having compared nothing.
    EXPECT_GT(files, 3u);
}

TEST_F(PublishTest, LinksInsideTheMagazineAreLeftOutAndNamed) {
    std::ofstream(dir.file("secret.txt")) << "secret";
    fs::create_symlink(dir.file("secret.txt"), magazine_dir->file("data/secret.htm"));
    // This link leads to the folder that also holds secret.txt and the output, so following it
    // would pull both into the bundle. The run still exits with 0: a link left out is reported,
    // not treated as an error.
    fs::create_directory_symlink(dir.path(), magazine_dir->file("data/up"));
    ASSERT_EQ(run(web() + magazine() + "'" + dir.file("site") + "'"), 0) << err_text;
    EXPECT_NE(err_text.find("left out \"data/secret.htm\""), std::string::npos) << err_text;
    EXPECT_NE(err_text.find("left out \"data/up\""), std::string::npos) << err_text;
    // The word stands in the link's name as well as in the linked file's content, so neither may
    // appear in the bundle's bytes.
    EXPECT_EQ(slurp(dir.file("site/magazine.bundle")).find("secret"), std::string::npos);
}

TEST_F(PublishTest, RefusesAFolderThatIsNotEmptyUnlessForced) {
    fs::create_directories(dir.file("site"));
    std::ofstream(dir.file("site/keep.txt")) << "kept";
    EXPECT_EQ(run(web() + magazine() + "'" + dir.file("site") + "'"), 1);
    EXPECT_NE(err_text.find("is not empty (--force writes into it anyway)"), std::string::npos) << err_text;
    EXPECT_FALSE(fs::exists(dir.file("site/magazine.bundle")));
    EXPECT_EQ(run("--force " + web() + magazine() + "'" + dir.file("site") + "'"), 0) << err_text;
    EXPECT_TRUE(fs::exists(dir.file("site/magazine.bundle")));
    // Forcing writes beside what is already there and does not clear the folder first.
    EXPECT_EQ(slurp(dir.file("site/keep.txt")), "kept");
}

TEST_F(PublishTest, RefusesWhatItCannotPublish) {
    struct Case {
        const char* what;
        std::string arguments;
        const char* message;
    };
    std::ofstream(dir.file("plain")) << "x";
    // Each case spoils one argument and keeps the other two usable, so the message can only come
    // from that one. Nothing ever creates the path "none".
    const Case cases[] = {
        {"no magazine", web() + "'" + dir.file("none") + "' '" + dir.file("a") + "'", "is not a magazine folder"},
        {"no web reader", "--web-dir '" + dir.file("none") + "' " + magazine() + "'" + dir.file("b") + "'",
         "the web reader is missing"},
        {"a file as OUT_DIR", web() + magazine() + "'" + dir.file("plain") + "'", "is not a folder"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.arguments), 1) << c.what;
        EXPECT_NE(err_text.find(c.message), std::string::npos) << c.what << ": " << err_text;
    }
    // With OUT_DIR left off, the command line itself is wrong, which has its own exit code, apart
    // from the 1 for folders that are refused.
    EXPECT_EQ(run(web() + magazine()), 64);
}

}  // namespace

TEST_F(PublishTest, TheCheckGoesFirstAndItsErrorsStopThePublishingUnlessForced) {
    // Opened for appending, so the page keeps its content and gains one link to a page that does
    // not exist.
    std::ofstream(magazine_dir->file("data/index.htm"), std::ios::app) << "<A HREF=\"nowhere.htm\">gone</A>";
    EXPECT_EQ(run(web() + magazine() + "'" + dir.file("site") + "'"), 1);
    EXPECT_NE(err_text.find("data/index.htm:"), std::string::npos) << err_text;
    EXPECT_NE(err_text.find("leads nowhere"), std::string::npos) << err_text;
    EXPECT_NE(err_text.find("not published (--force publishes all the same)"), std::string::npos) << err_text;
    EXPECT_FALSE(fs::exists(dir.file("site/magazine.bundle")));
    // The broken link is still there: --force does not skip the check, it only turns the refusal
    // into a notice.
    EXPECT_EQ(run("--force " + web() + magazine() + "'" + dir.file("site") + "'"), 0) << err_text;
    EXPECT_NE(err_text.find("published all the same (--force)"), std::string::npos) << err_text;
    EXPECT_TRUE(fs::exists(dir.file("site/magazine.bundle")));
}
