// SIGINT and SIGTERM: what they do to the reader, also while a message box
// is open.
#pragma once

// Blocks SIGINT and SIGTERM in the calling thread (so in every thread started
// later): a quit signal waits until take_quit_signals takes it. Called first
// in main, before any other thread exists. Every process forked later starts
// with the two signals unblocked.
void watch_quit_signals();

// From here on quit signals (also one that came before) are taken on a
// thread of their own: while a message box is shown a quit signal ends the
// process at once (see quit_box_shown); otherwise it becomes the display
// library's quit event, as the window's close box does. The window takes them
// once the display library has started, a box as it is shown: until then the
// process has a single thread, in which the C library's reading of a file
// character by character (the display library's input-method tables) takes
// no lock per character. Watches them first when that was not done.
void take_quit_signals();

// True once a quit signal has arrived. A signal that comes before the window
// system is started cannot become an event yet; the window asks here once it
// has started it.
bool quit_signal_received();

// Between these two calls a message box is being shown: a quit signal ends
// the process with `exit_code`, and a process forked meanwhile (the box's own)
// is killed by the system when this process ends, however it ends. After a
// quit signal that has not ended the reader yet, quit_box_shown ends it.
void quit_box_shown(int exit_code);
void quit_box_closed();
