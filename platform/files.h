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

// The path to open for `name`, by the three tries above; the name unchanged
// when none of them finds an existing entry (so the open fails as usual).
std::string resolve_magazine_path(const std::string& name);

// Each byte of an ISO 8859-1 text as its UTF-8 sequence.
std::string latin1_to_utf8(const std::string& text);

// fopen of resolve_magazine_path(name).
FILE* open_magazine_file(const std::string& name, const char* mode);

// True when the name (after resolution) is a file that opens for reading.
bool magazine_file_readable(const std::string& name);

// The process working directory ("" when it cannot be read).
std::string current_directory();

// Changes the working directory; a directory name is resolved like a file
// name first. Returns true on success.
bool change_directory(const std::string& path);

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
