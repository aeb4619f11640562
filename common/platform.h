// What the programs ask of Windows about themselves and the code page.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The full path of the running program file, read whole however long it is.
std::string OwnPath();

// The process's command line, as it was given.
std::string CommandLine();

// Arguments 1, 2, ... of the process's command line.
std::vector<std::string> CommandLineArguments();

// The ANSI code page's lead-byte test.
bool SystemLeadByte(unsigned char c);

}  // namespace platform
