// Message boxes with no owner window: a caption, a text and an OK button.
#pragma once

// Shows the box and waits until it is closed. The text always goes to
// standard error as well ("caption: text"), so a reader without a display, and
// the preview tool, still say what went wrong. With message_boxes_headless
// set, only standard error is used.
void show_message_box(const char* caption, const char* text);

// Tools and tests that must never open a window set this once at start.
void set_message_boxes_headless(bool headless);
