#include "code_page_win32.h"

#include <windows.h>

#include <algorithm>

namespace platform {

std::vector<wchar_t> WideText(const std::string& ansi) {
  if (ansi.empty()) return std::vector<wchar_t>();
  const int size = static_cast<int>(ansi.size());
  const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size, nullptr, 0);
  if (length <= 0) return std::vector<wchar_t>();
  std::vector<wchar_t> wide(static_cast<std::size_t>(length));
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size, wide.data(), length) != length) {
    return std::vector<wchar_t>();
  }
  return wide;
}

bool IsWholeText(const std::string& ansi, const wchar_t* wide, std::size_t length) {
  // An empty conversion of a non-empty text is no valid text in the code page.
  if (ansi.empty() || length == 0) return ansi.empty() && length == 0;
  const std::vector<wchar_t> converted = WideText(ansi);
  return converted.size() == length && std::equal(converted.begin(), converted.end(), wide);
}

std::string UpperCase(const std::string& ansi) {
  std::vector<wchar_t> wide = WideText(ansi);
  if (wide.empty()) return ansi;
  const int length = static_cast<int>(wide.size());
  (void)CharUpperBuffW(wide.data(), static_cast<DWORD>(length));
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return ansi;
  std::string upper(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, wide.data(), length, &upper[0], size, nullptr, nullptr) != size) return ansi;
  return upper;
}

unsigned AnsiCodePage() { return GetACP(); }

}  // namespace platform
