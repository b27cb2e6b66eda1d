// What a program itself says on standard error, told apart from what the
// desktop libraries it starts say there, and a zenity that says the latter on
// any machine.
//
// SDL's message box runs zenity where one is installed; without a display
// its Gtk prints a warning to the standard error it shares with the program.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"

// `err` without the lines in GLib's log format ("(zenity:42): Gtk-WARNING
// **: ...", "Gtk-Message: ...", "** (zenity:42): WARNING **: ..."): the
// program's own lines, in their order.
std::string program_lines(const std::string& err);

// A folder holding a zenity that prints Gtk's warnings of a missing display
// on standard error and fails, as the real one does. path_variable() is a
// PATH with that folder in front.
class NoisyZenity {
public:
    NoisyZenity();
    std::string path_variable() const;

private:
    TempDir dir_;
};
