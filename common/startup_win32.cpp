#include "startup.h"

#include <windows.h>

#include "trace.h"

namespace startup {

namespace {

// Present from Windows 8 on, and on Windows 7 with update KB2533623: looked up rather than
// imported, so that the programs still start where it is missing.
using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

}  // namespace

void HardenAndName(const char* programName) {
  // GetModuleHandleA loads nothing: kernel32 is in every process already.
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  const bool limited = setDefault != nullptr && setDefault(kSearchSystem32) != FALSE;
  const DWORD error = limited ? 0 : GetLastError();
  // Without it, at least the current directory leaves the search order.
  const bool currentDirectoryLeft = !limited && SetDllDirectoryA("") != FALSE;

  trace::SetProgram(programName);
  if (limited) {
    trace::Line("DLL search limited to the system directory");
  } else if (setDefault == nullptr) {
    trace::Line("DLL search not limited: SetDefaultDllDirectories is missing; current directory ",
                currentDirectoryLeft ? "left out" : "still searched");
  } else {
    trace::Line("DLL search not limited: SetDefaultDllDirectories failed, error ", trace::Decimal(error),
                "; current directory ", currentDirectoryLeft ? "left out" : "still searched");
  }
}

}  // namespace startup
