// The setup dialog without its window: the lists it offers, what it selects
// from the stored settings, the warnings it shows, and the values "OK"
// collects. Works in the current directory, which holds "zinbrel.ini", the
// directory "skins" and the data directories.
#pragma once

#include "config/settings.h"
#include "platform/setup_dialog.h"

#include <string>
#include <vector>

constexpr const char* SETUP_SKINS_DIRECTORY = "skins";
constexpr const char* SETUP_SKIN_SUFFIX = ".skn";
constexpr const char* SETUP_INDEX_PAGE = "index.htm";
constexpr const char* SETUP_SKIN_WARNING_CAPTION = "unknown skin";
constexpr const char* SETUP_SKIN_WARNING_TEXT = "previously selected skin not found!";
constexpr const char* SETUP_DATA_WARNING_CAPTION = "unknown data directory";
constexpr const char* SETUP_DATA_WARNING_TEXT = "previously selected data directory not found!";

// The sizes the screen box always offers, in this order.
constexpr int SETUP_SCREEN_SIZE_COUNT = 5;
constexpr const char* SETUP_SCREEN_SIZES[SETUP_SCREEN_SIZE_COUNT] = {"640", "800", "1024", "1152", "1280"};

// Sorts names without regard to case (a to z only); names equal that way
// keep byte order, so the order is always the same.
void sort_names(std::vector<std::string>& names);

// The files "*.skn" of "skins" (suffix matched without regard to case),
// sorted; empty when there is no "skins". Names that zinbrel.ini cannot
// store (is_storable_name: white space or control bytes) are not offered.
std::vector<std::string> list_skin_files();

// The sub-directories of the current directory that hold "index.htm",
// sorted, without names zinbrel.ini cannot store.
std::vector<std::string> list_data_directories();

// The first entry that begins with `prefix` without regard to case, or -1.
int find_by_prefix(const std::vector<std::string>& names, const std::string& prefix);

// The dialog's opening state from the stored settings and the directory:
// both lists, their selections (a stored name matching no entry adds its
// warning and selects the first entry; an empty stored name, as on a first
// run, selects silently the reader's default skin when it is listed, else
// the first entry), the screen list with the stored
// width appended when it is not offered, and the check boxes.
SetupDialogState open_setup_state(const SetupSettings& settings);

// "Default" clicked: the screen box is usable exactly while it is unchecked.
void set_default_checked(SetupDialogState& state, bool checked);

// The values "OK" writes: the boxes (three of them inverted) and the texts
// of the three lists; an empty list gives an empty name.
SetupSettings collect_setup_settings(const SetupDialogState& state);
