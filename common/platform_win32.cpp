#include "platform.h"

#include <windows.h>

#include "args.h"
#include "read_whole.h"

namespace platform {

std::string OwnPath() {
  return ReadWhole([](char* buffer, std::size_t size) -> std::size_t {
    return GetModuleFileNameA(nullptr, buffer, static_cast<DWORD>(size));
  });
}

std::string CommandLine() {
  const char* line = GetCommandLineA();
  return line != nullptr ? line : "";
}

std::vector<std::string> CommandLineArguments() { return args::SplitArguments(CommandLine()); }

bool SystemLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != FALSE; }

}  // namespace platform
