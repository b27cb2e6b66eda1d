// Operating-system file services: the working directory, directory listing,
// and the one helper through which every magazine file is opened.
//
// Magazines are often made on Windows, where "\" separates directories and
// names are compared without regard to case. resolve_magazine_path finds the
// file such a name means on this system:
//   1. the name exactly as written;
//   2. the name with every "\" read as "/";
//   3. (2) with each path component matched without regard to case against
//      the entries of its directory (a to z only, the system's one
//      upper-casing rule); the first matching entry in sorted order wins.
// When none of them finds an entry and the name holds bytes beyond ASCII, the
// three tries are made again with the name's ISO 8859-1 bytes written as
// UTF-8, the form this system's file names mostly have.
// "zinbrel.ini" is opened by its exact name and does not come through here.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/file_buffer.h"

// The path to open for `name`, by the three tries above; the name unchanged
// when none of them finds an existing entry (so the open fails as usual).
std::string resolve_magazine_path(const std::string& name);

// Each byte of an ISO 8859-1 text as its UTF-8 sequence.
std::string latin1_to_utf8(const std::string& text);

// How open_regular_file opens a file.
enum class FileAccess { READ, READ_WRITE };

// The one gate through which both programs open the files they read: pages,
// pictures, fonts, skins, modules and "zinbrel.ini". The open is made with
// O_NONBLOCK, so a FIFO without a writer or a device cannot hold it, and
// fstat of that same descriptor then decides: only a regular file is kept
// (back in blocking mode); a FIFO, device, socket or directory is closed
// again and counts as missing. nullptr when `path` (used exactly as given)
// names no regular file that opens with this access.
FILE* open_regular_file(const std::string& path, FileAccess access = FileAccess::READ);

// Reads the regular file at exactly `path` whole into `buffer`; false (and
// the buffer released) as for open_regular_file, or on a read error.
bool read_regular_file(const std::string& path, FileBuffer& buffer);

// Replaces the file at `path` with `bytes` so that a crash, a kill or a full
// disk leaves either the old file or the whole new one:
//   1. the file replaced is the one a chain of symlinks at `path` ends at, so
//      the links stay links;
//   2. the bytes go to that file's name + ".tmp" (never through a symlink
//      there), with the old file's permission bits when it exists;
//   3. the temporary file is synced, renamed over the file, and the
//      directory is synced so that the rename itself is on the disk.
// False when a step up to the rename fails; the old file is then unchanged,
// the temporary file removed (unless its name was taken by something else),
// and errno holds the reason of the step that failed. The directory sync comes after the rename and does not change the
// result.
bool replace_file_durably(const std::string& path, const std::string& bytes);

// Results of find_write_target.
constexpr int WRITE_TARGET_INSIDE = 0;      // `target` is the file to replace, inside the folder
constexpr int WRITE_TARGET_OUTSIDE = 1;     // a link whose last target lies outside the folder
constexpr int WRITE_TARGET_NO_FILE = 2;     // a link that ends at no regular file (dangling, a loop, a folder)

// Where a write to the entry `name` (one file name, no slash) of the working
// directory would land, judged after resolving every link and ".." of both
// (realpath): a missing entry or one that is no link is replaced where it
// is, a link only when its last target is a regular file inside the working
// directory. `target` is then the absolute path to replace, with no link in
// it, so a write there cannot leave the folder.
int find_write_target(const std::string& name, std::string& target);

// True when no part of `relative` ("/"-separated names below `folder`)
// that exists is a symbolic link, so that a file written at folder +
// "/" + relative lands below `folder` and nowhere a link leads.
bool no_link_below(const std::string& folder, const std::string& relative);

// open_regular_file of resolve_magazine_path(name), for reading.
FILE* open_magazine_file(const std::string& name);

// True when the name (after resolution) is a regular file that opens for
// reading.
bool magazine_file_readable(const std::string& name);

// The process working directory ("" when it cannot be read).
std::string current_directory();

// Changes the working directory; a directory name is resolved like a file
// name first. Returns true on success.
bool change_directory(const std::string& path);

// Changes the working directory to exactly `path`, as a folder named on a
// command line is entered: no name resolution. Returns 0, or the system's
// error number (an errno value) of the failure; an empty path is ENOENT.
int enter_directory(const std::string& path);

// The directory that holds the running program's file, from /proc/self/exe
// ("" when it cannot be told).
std::string program_directory();

// Names of the regular files of `directory` whose names end in `suffix`,
// compared without regard to case (suffix ".skn" for "*.skn"), in the order
// the directory yields them.
std::vector<std::string> list_files_with_suffix(const std::string& directory,
                                                const std::string& suffix);

// Names of the sub-directories of `directory`, without "." and "..", in the
// order the directory yields them.
std::vector<std::string> list_subdirectories(const std::string& directory);

// True when `path` names an existing regular file.
bool file_exists(const std::string& path);
