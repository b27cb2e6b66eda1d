// The setup program's dialog window: what it shows and what "OK" hands back.
// The record is plain; the window itself is drawn by the GUI toolkit behind
// run_setup_dialog, and nothing else sees the toolkit.
#pragma once

#include <string>
#include <vector>

// The six check boxes, in the order of the dialog.
enum SetupCheck {
    SETUP_CHECK_DEFAULT = 0,      // "Default": use_skin_size
    SETUP_CHECK_FULLSCREEN = 1,   // "Fullscreen": fullscreen
    SETUP_CHECK_TRUE_COLOR = 2,   // "32Bit TrueColor": not no_true_color
    SETUP_CHECK_SOUND = 3,        // "Sound System": not no_sound
    SETUP_CHECK_EFFECTS = 4,      // "Special FX": not no_effects
    SETUP_CHECK_PLAY_ALL = 5,     // "Play all modules": play_all_modules
    SETUP_CHECK_COUNT = 6,
};

// A warning box shown before the dialog appears.
struct SetupDialogWarning {
    std::string caption;
    std::string text;
};

// Everything the dialog shows. A list index of -1 selects nothing (an empty
// list). While SETUP_CHECK_DEFAULT is checked the screen box is disabled.
struct SetupDialogState {
    std::vector<std::string> skins;
    int skin_index = -1;
    std::vector<std::string> screen_sizes;
    int screen_index = -1;
    std::string screen_text;
    std::vector<std::string> data_dirs;
    int data_dir_index = -1;
    bool checks[SETUP_CHECK_COUNT] = {};
    bool screen_enabled = true;
    std::vector<SetupDialogWarning> warnings;
};

enum SetupDialogResult {
    SETUP_DIALOG_OK = 0,          // "OK": the state holds the final choices
    SETUP_DIALOG_CANCEL = 1,      // "Abbrechen", Escape or the close box
    SETUP_DIALOG_NO_WINDOW = 2,   // no display: the window could not be created
};

// Opens the display, builds the dialog "Setup" from `state`, shows the
// warnings in order, then the dialog, and waits until it is closed. On
// SETUP_DIALOG_OK the list indices, the screen text and the checks of
// `state` are the dialog's final ones.
SetupDialogResult run_setup_dialog(SetupDialogState& state);

// An error box with an OK button; the text also goes to standard error as
// "caption: text". Without a display only standard error is used.
void show_setup_error(const char* caption, const char* text);
