// The exit codes of the programs, and the one way library code may end the
// process: running out of memory.
//
// Library code (render/, image/, skin/, ...) reports every other failure as a
// result code; the programs turn those into the exit codes and messages below.
#pragma once

#include <cstdlib>
#include <new>

// Every program: a normal end.
constexpr int EXIT_OK = 0;

// The reader and the preview tool, on fatal conditions of the start-up.
constexpr int EXIT_FATAL_DIRECTORY = 1;   // base, skins or data directory; backgrounds
constexpr int EXIT_FATAL_FONT = 1;        // a skin font that cannot be loaded or used
constexpr int EXIT_FATAL_POINTER = 2;     // a skin pointer picture that does not load
constexpr int EXIT_FATAL_WINDOW = 3;      // no window
constexpr int EXIT_FATAL_INDEX = 4;       // the first page does not load
constexpr int EXIT_OUT_OF_MEMORY = 1;

// The command-line tools.
constexpr int EXIT_TOOL_FAILED = 1;       // a directory to enter or a file to write failed
constexpr int EXIT_USAGE = 64;            // arguments the preview tool does not take
constexpr int EXIT_GENERATOR_USAGE = 2;   // the demo generator without its one argument
constexpr int EXIT_CHECK_ERRORS = 1;      // zinbrel-check found an error
constexpr int EXIT_CHECK_UNREADABLE = 2;  // zinbrel-check cannot read the magazine at all

// Ends the process with EXIT_OUT_OF_MEMORY and no message: an allocation the
// caller sized and checked beforehand still failed.
[[noreturn]] inline void exit_out_of_memory() { std::exit(EXIT_OUT_OF_MEMORY); }

// Makes every failed allocation, by new or new (std::nothrow) alike, end the
// process through exit_out_of_memory instead of throwing std::bad_alloc
// (which nothing catches, and which would abort). Each program calls it
// first thing in main.
inline void install_out_of_memory_exit() { std::set_new_handler(exit_out_of_memory); }
