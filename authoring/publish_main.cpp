// zinbrel-publish: makes a folder a static web server can serve, which shows
// the magazine in a browser: index.html, the web reader's script, worklet
// and WebAssembly, and the magazine's bundle. The magazine is checked first,
// as zinbrel-check checks it; its errors stop the publishing unless forced.
//
// usage: zinbrel-publish [--force] [--web-dir DIR] MAGAZINE_DIR OUT_DIR
// Exit status: 0 written, 1 a file could not be read or written or the
// check found errors, 64 an argument it does not take.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "authoring/magazine_check.h"
#include "base/exit_codes.h"
#include "platform/bundle.h"
#include "platform/files.h"
#include "shell/command_line.h"

namespace {

constexpr size_t OPTION_FORCE = 0;
constexpr size_t OPTION_WEB_DIR = 1;
constexpr int EXIT_PUBLISH_FAILED = 1;

const CommandSyntax PUBLISH_COMMAND = {
    "zinbrel-publish",
    {{"--force", nullptr, "publish even when the check finds errors, and write\ninto OUT_DIR even when it is not empty"},
     {"--web-dir", "DIR", "take the web reader from DIR (by default the one\ninstalled beside the program)"}},
    "MAGAZINE_DIR OUT_DIR",
    2,
    2,
    "\n"
    "Writes OUT_DIR/index.html, the web reader (zinbrel.js, zinbrel.wasm,\n"
    "zinbrel-worklet.js) and OUT_DIR/magazine.bundle, the whole magazine in\n"
    "one file. Served by any static web server that sends .wasm files as\n"
    "application/wasm (python3 -m http.server does), OUT_DIR shows the\n"
    "magazine in a browser. Links inside the magazine are never followed:\n"
    "they are left out and named.\n"
    "\n"
    "The magazine is checked first, as zinbrel-check checks it; its errors and\n"
    "warnings are printed, and errors stop the publishing unless --force.\n"
    "\n"
    "Exit status: 0 written, 1 a file could not be read or written or the\n"
    "check found errors, 64 an argument it does not take.",
};

// The files of the web reader, copied unchanged.
const char* const WEB_FILES[] = {"index.html", "zinbrel.js", "zinbrel.wasm", "zinbrel-worklet.js"};

// The web reader installed beside the program (share/zinbrel/web).
std::string default_web_dir() { return program_directory() + "/" + ZINBREL_WEB_FROM_BIN; }

bool folder_is_empty(const std::string& folder) {
    return list_subdirectories(folder).empty() && list_files_with_suffix(folder, "").empty();
}

int fail(const std::string& message) {
    std::fprintf(stderr, "zinbrel-publish: %s\n", message.c_str());
    return EXIT_PUBLISH_FAILED;
}

bool copy_file(const std::string& from, const std::string& to) {
    FileBuffer buffer;
    if (!read_regular_file(from, buffer)) return false;
    FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) return false;
    size_t size = size_t(buffer.size());
    bool written = std::fwrite(buffer.data(), 1, size, out) == size;
    return std::fclose(out) == 0 && written;
}

// OUT_DIR made when missing; an existing one must be an empty folder unless
// forced.
int prepare_out_dir(const std::string& out, bool force) {
    struct stat info{};
    if (::lstat(out.c_str(), &info) != 0) {
        if (::mkdir(out.c_str(), 0755) != 0) return fail("cannot make \"" + out + "\": " + std::strerror(errno));
        return EXIT_OK;
    }
    if (!S_ISDIR(info.st_mode)) return fail("\"" + out + "\" is not a folder");
    if (!force && !folder_is_empty(out))
        return fail("\"" + out + "\" is not empty (--force writes into it anyway)");
    return EXIT_OK;
}

// The findings of zinbrel-check without its notes, on standard error; its
// errors stop the publishing unless forced.
int check_first(const std::string& magazine, bool force) {
    CheckResult check = check_magazine(magazine);
    std::vector<Finding> printed = printed_findings(check, false);
    for (const Finding& finding : printed) std::fprintf(stderr, "%s\n", finding_line(finding).c_str());
    if (check_exit_status(check) == EXIT_OK) return EXIT_OK;
    std::string summary = summary_line(check, false);
    if (force) {
        std::fprintf(stderr, "zinbrel-publish: the check found %s; published all the same (--force)\n", summary.c_str());
        return EXIT_OK;
    }
    return fail("the check found " + summary + ": not published (--force publishes all the same)");
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    int exit_code = EXIT_OK;
    if (!read_command_line(PUBLISH_COMMAND, argc, argv, line, exit_code)) return exit_code;
    const std::string& magazine = line.operands[0];
    const std::string& out = line.operands[1];
    std::string web = line.given[OPTION_WEB_DIR] ? line.values[OPTION_WEB_DIR] : default_web_dir();
    struct stat info{};
    if (::stat(magazine.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return fail("\"" + magazine + "\" is not a magazine folder");
    for (const char* name : WEB_FILES)
        if (!file_exists(web + "/" + name)) return fail("the web reader is missing: no \"" + web + "/" + name + "\"");
    if (int result = check_first(magazine, line.given[OPTION_FORCE])) return result;
    if (int result = prepare_out_dir(out, line.given[OPTION_FORCE])) return result;
    BundleReport report;
    int32_t result = write_bundle(magazine, out + "/magazine.bundle", report);
    for (const std::string& skipped : report.skipped)
        std::fprintf(stderr, "zinbrel-publish: left out \"%s\": not a regular file or folder\n", skipped.c_str());
    if (result != BUNDLE_OK) return fail(std::string(bundle_result_text(result)) + " \"" + report.failed_path + "\"");
    for (const char* name : WEB_FILES)
        if (!copy_file(web + "/" + name, out + "/" + name)) return fail("cannot copy \"" + web + "/" + name + "\"");
    std::printf("zinbrel-publish: %s: %u files in %u folders, a bundle of %llu bytes\n", out.c_str(), report.files,
                report.directories, (unsigned long long)report.bytes);
    return EXIT_OK;
}
