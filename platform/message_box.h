// Message boxes: a caption, a text and an OK button.
#pragma once

// Shows the box and waits until it is closed. The text always goes to
// standard error as well ("caption: text"), so a reader without a display, and
// the preview tool, still say what went wrong. Only standard error is used
// with message_boxes_headless set, and in a program that has not asked for
// boxes with use_message_box_windows (which alone brings in the display
// library's boxes). While the box is open, SIGINT or SIGTERM
// ends the process at once with `exit_code_on_signal` (a fatal error's box
// passes its own code), and the box goes with it.
void show_message_box(const char* caption, const char* text, int exit_code_on_signal = 0);

// The reader asks for boxes first thing in main.
void use_message_box_windows();

// Tools and tests that must never open a window set this once at start.
void set_message_boxes_headless(bool headless);

// The reader's window (the display library's, opaque; null: none). Under a
// window manager, boxes shown while it is set belong to that window, so the
// manager keeps them with it; without one they have no owner.
void set_message_box_owner(void* window);
