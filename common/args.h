// The command-line argument rule shared by the programs.
//
// The first item (the program as it was started) is skipped. Items are separated by runs of
// characters with codes 1 to 32; bytes 0x80 to 0xFF are ordinary. Where an item would begin, a
// pair of double quotes is skipped. Inside an item a double quote opens a stretch that runs to
// the next double quote or to the end; the quotes are dropped and separators inside belong to the
// item. A backslash is an ordinary character. Argument 0 is never taken from the command line:
// the programs ask Windows for their own path.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace args {

// Arguments 1, 2, ... of a command line (element 0 of the result is argument 1). The text ends at
// its first NUL byte, as a command line from Windows does.
std::vector<std::string> SplitArguments(const std::string& commandLine);

// The command line from where argument n (from 1) begins to its end, as it was given, quotes and
// separators kept. Empty when there is no argument n.
std::string TextFrom(const std::string& commandLine, std::size_t n);

// Argument n (from 1) of the split arguments; the empty text beyond the last one.
std::string ArgumentAt(const std::vector<std::string>& arguments, std::size_t n);

}  // namespace args
