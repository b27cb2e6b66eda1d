// zinbrel-check: a magazine read the way the reader reads it, with the same
// loaders (settings, skin, fonts, backgrounds, pointers, pages, pictures,
// modules), and a list of what its author should look at. The findings and
// their kinds, and the check of one page, are in shell/page_check.h.
//
// Contents, in the order data flows through them
//   1. The result
//   2. check_magazine
//   3. Printing: one line per finding, the summary, the exit status
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/page_check.h"

// ---------------------------------------------------------------------------
// 1. The result
// ---------------------------------------------------------------------------

struct CheckResult {
    std::vector<Finding> findings;
    bool unreadable = false;  // the magazine could not be read at all
    int32_t pages = 0;        // page files read
};

// ---------------------------------------------------------------------------
// 2. check_magazine
// ---------------------------------------------------------------------------

// Reads the magazine in base_dir: zinbrel.ini, the skin with its pictures,
// fonts, pointers and modules, every page reachable from index.htm and
// help.htm (and on music disks each module's page), then every other page
// file (*.htm, *.html) of the data directory and its sub-directories. The
// working directory is the same afterwards.
CheckResult check_magazine(const std::string& base_dir);

// ---------------------------------------------------------------------------
// 3. Printing
// ---------------------------------------------------------------------------

// Notes are about other readers, so they are printed only when asked for;
// this line explains them once, after them.
constexpr const char* CHECK_NOTES_EXPLAINED =
    "notes: the first reader of such magazines, a Windows program, and the readers made after it read a page byte "
    "for byte as Windows editors saved it: ISO 8859-1 text, CR LF line ends, names exactly as written, <HTML> "
    "first. This reader reads the page either way; a note matters only where the magazine should also work there.";
// The findings to print, in their order: every one, or all but the notes.
std::vector<Finding> printed_findings(const CheckResult& result, bool notes);
// "2 errors, 1 warning, 0 notes in 5 pages" with notes; without them "2
// errors, 1 warning in 5 pages", with the number of notes left out when
// there are any; "cannot be read" wording when the magazine could not be read
// at all.
std::string summary_line(const CheckResult& result, bool notes = true);
// The findings as one JSON array, an object each with "file", "line",
// "severity", "code" and "text"; bytes that are not UTF-8 are read as
// ISO 8859-1.
std::string json_findings(const std::vector<Finding>& findings);
// EXIT_OK without errors, EXIT_CHECK_ERRORS with one, EXIT_CHECK_UNREADABLE
// when the magazine cannot be read at all.
int check_exit_status(const CheckResult& result);
