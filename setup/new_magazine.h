// A new magazine made in one step (`zinbrel-setup --new DIR`): the demo's
// psychedelic skin with its pictures, fonts, pointers and modules, settings
// that open a window at the skin's size with sound on and effects off, two
// pages that say what to edit next, and a short README.txt.
#pragma once

#include <string>

enum NewMagazineResult {
    NEW_MAGAZINE_OK = 0,
    NEW_MAGAZINE_NOT_EMPTY = 1,       // the folder exists and holds something
    NEW_MAGAZINE_DEMO_MISSING = 2,    // a file of the demo's skin cannot be read
    NEW_MAGAZINE_WRITE_FAILED = 3,    // a folder or file of the new magazine cannot be made
};

struct NewMagazineReport {
    NewMagazineResult result = NEW_MAGAZINE_OK;
    std::string path;  // the file or folder the failure concerns
    int error = 0;     // the system's error number, where there is one
};

// The files of the demo's skins folder that the new magazine takes, in the
// order they are copied.
constexpr int NEW_MAGAZINE_SKIN_FILE_COUNT = 12;
extern const char* const NEW_MAGAZINE_SKIN_FILES[NEW_MAGAZINE_SKIN_FILE_COUNT];

// Makes the magazine in `folder` (created, with its parents, when missing)
// from the demo magazine in `demo_folder`. Refuses a folder that exists and
// is not empty, so nothing of the user's is overwritten and no link found in
// it is followed.
NewMagazineReport make_new_magazine(const std::string& folder, const std::string& demo_folder);

// The message for a failed report, naming the path and the cause.
std::string new_magazine_message(const NewMagazineReport& report);
