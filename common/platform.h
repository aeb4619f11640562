// What the programs ask of Windows about themselves and the code page.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The full path of the running program file, read whole however long it is.
std::string OwnPath();

// The process's command line, as it was given.
std::string CommandLine();

// Whether the command line, as CommandLine gives it, is its whole text: a character that the ANSI
// code page cannot hold comes through as "?" or as a look-alike, and a path in it then names
// another folder than the one it was given as.
bool CommandLineIsWholeText();

// Arguments 1, 2, ... of the process's command line.
std::vector<std::string> CommandLineArguments();

// The ANSI code page's lead-byte test.
bool SystemLeadByte(unsigned char c);

}  // namespace platform
