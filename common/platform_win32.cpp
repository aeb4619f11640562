#include "platform.h"

#include <windows.h>

#include "args.h"
#include "code_page_win32.h"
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

bool CommandLineIsWholeText() {
  const wchar_t* wide = GetCommandLineW();
  return wide != nullptr && IsWholeText(CommandLine(), wide, static_cast<std::size_t>(lstrlenW(wide)));
}

std::vector<std::string> CommandLineArguments() { return args::SplitArguments(CommandLine()); }

bool SystemLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != FALSE; }

}  // namespace platform
