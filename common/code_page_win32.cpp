/*
 * Converts text between the ANSI code page and UTF-16, and builds the whole-text check and the
 * upper-casing on those conversions. Each conversion asks Windows for the length first, then fills
 * a buffer of that size; a failure in either step gives an empty result.
 */
#include "code_page_win32.h"

#include <windows.h>

#include <algorithm>

namespace platform {

std::vector<wchar_t> WideText(const std::string& ansi) {
  if (ansi.empty()) return std::vector<wchar_t>();
  const int size = static_cast<int>(ansi.size());
  // The flag makes invalid bytes fail the call instead of being replaced. With the size given, no
  // closing NUL is counted.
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
  // Sizes are compared first, so `wide` is not read past `length`. A name "Ā" that arrived as "A"
  // converts back to "A" and gives false.
  return converted.size() == length && std::equal(converted.begin(), converted.end(), wide);
}

std::string AnsiText(const wchar_t* wide, std::size_t length) {
  if (length == 0) return std::string();
  const int count = static_cast<int>(length);
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, count, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string ansi(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, wide, count, &ansi[0], size, nullptr, nullptr) != size) return std::string();
  return ansi;
}

std::string UpperCase(const std::string& ansi) {
  std::vector<wchar_t> wide = WideText(ansi);
  if (wide.empty()) return ansi;
  (void)CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  const std::string upper = AnsiText(wide.data(), wide.size());
  // A failed conversion back returns the text unchanged rather than losing it.
  return upper.empty() ? ansi : upper;
}

unsigned AnsiCodePage() { return GetACP(); }

}  // namespace platform
