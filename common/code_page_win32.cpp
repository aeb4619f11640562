#include "code_page_win32.h"

#include <windows.h>

namespace platform {

std::wstring WideText(const std::string& ansi) {
  if (ansi.empty()) return std::wstring();
  const int size = static_cast<int>(ansi.size());
  const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size, &wide[0], length) != length) {
    return std::wstring();
  }
  return wide;
}

bool IsWholeText(const std::string& ansi, const std::wstring& wide) {
  // An empty conversion of a non-empty text is no valid text in the code page.
  if (ansi.empty() || wide.empty()) return ansi.empty() && wide.empty();
  return WideText(ansi) == wide;
}

unsigned AnsiCodePage() { return GetACP(); }

}  // namespace platform
