#include "platform.h"

#include <windows.h>

#include "args.h"

namespace platform {

std::string OwnPath() {
  // A full buffer means the path may have been cut: try again with a larger one.
  for (DWORD size = MAX_PATH + 1; size <= 65536; size *= 2) {
    std::string buffer(size, '\0');
    const DWORD length = GetModuleFileNameA(nullptr, &buffer[0], size);
    if (length == 0) return std::string();
    if (length < size - 1) {
      buffer.resize(length);
      return buffer;
    }
  }
  return std::string();
}

std::vector<std::string> CommandLineArguments() {
  const char* line = GetCommandLineA();
  return args::SplitArguments(line != nullptr ? line : "");
}

bool SystemLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != FALSE; }

}  // namespace platform
