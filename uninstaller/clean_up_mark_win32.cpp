#include "clean_up_mark_win32.h"

#include <windows.h>

#include "clean_up_mark.h"
#include "code_page_win32.h"
#include "trace.h"
#include "unique_handle.h"

namespace {

// Opens `path` under HKEY_LOCAL_MACHINE (32-bit view), made volatile where it is new.
LONG CreateVolatileKey(const std::string& path, win::UniqueKey& key) {
  return RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                         KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_WOW64_32KEY, nullptr, key.put(), nullptr);
}

// The lines as one REG_MULTI_SZ in UTF-16: each line, its NUL, and a NUL at the end.
std::wstring MultiText(const std::vector<std::string>& lines) {
  std::wstring text;
  for (const std::string& line : lines) {
    const std::vector<wchar_t> wide = platform::WideText(line);
    text.append(wide.begin(), wide.end());
    text += L'\0';
  }
  text += L'\0';
  return text;
}

}  // namespace

void LeaveCleanUpMark(const std::string& productKey, unsigned long exitCode, const std::vector<std::string>& lines) {
  // Each level is made volatile where it is new: a volatile key cannot hold a lasting one, and
  // nothing of the mark outlives the next restart.
  win::UniqueKey root;
  win::UniqueKey parent;
  win::UniqueKey key;
  LONG made = CreateVolatileKey(clean_up_mark::kRootPath, root);
  if (made == ERROR_SUCCESS) made = CreateVolatileKey(clean_up_mark::kParentPath, parent);
  if (made == ERROR_SUCCESS) made = CreateVolatileKey(std::string(clean_up_mark::kParentPath) + "\\" + productKey, key);
  if (made != ERROR_SUCCESS) {
    trace::Line("clean-up result not left for the package: its key cannot be made, error ",
                trace::Decimal(static_cast<unsigned long>(made)));
    return;
  }
  const DWORD code = exitCode;
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG written = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  const std::wstring report = MultiText(lines);
  LONG set = RegSetValueExA(key.get(), clean_up_mark::kExitCode, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&code),
                            sizeof(code));
  if (set == ERROR_SUCCESS) {
    set = RegSetValueExW(key.get(), clean_up_mark::kReport, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(report.data()),
                         static_cast<DWORD>(report.size() * sizeof(wchar_t)));
  }
  // Last: a reader takes a mark only once it is written whole.
  if (set == ERROR_SUCCESS) {
    set = RegSetValueExA(key.get(), clean_up_mark::kWritten, 0, REG_QWORD, reinterpret_cast<const BYTE*>(&written),
                         sizeof(written));
  }
  if (set != ERROR_SUCCESS) {
    trace::Line("clean-up result not left for the package: a value cannot be written, error ",
                trace::Decimal(static_cast<unsigned long>(set)));
  }
}
