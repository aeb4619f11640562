/*
 * Works on single bytes without locale or code page, so positions and counts are in bytes, not
 * characters.
 */
#include "text.h"

namespace text {

std::size_t Find(const std::string& in, const std::string& what) {
  if (in.empty() || what.empty()) return 0;
  const std::size_t at = in.find(what);
  // npos has to be caught before the shift to counting from 1: "bc" in "abcabc" is at index 1 and
  // gives 2.
  return at == std::string::npos ? 0 : at + 1;
}

std::string UpperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

namespace {
// Without the cast, a signed char of 0xA0 would be negative, count as at most 32 and be trimmed.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::string Trim(const std::string& s) {
  std::size_t first = 0;
  std::size_t last = s.size();
  while (first < last && IsTrimmed(s[first])) ++first;
  while (last > first && IsTrimmed(s[last - 1])) --last;
  return s.substr(first, last - first);
}

std::string RemoveFirst(const std::string& s, long long n) {
  if (n <= 0) return s;
  if (static_cast<unsigned long long>(n) >= s.size()) return std::string();
  return s.substr(static_cast<std::size_t>(n));
}

std::string TakeFirst(const std::string& s, long long n) {
  if (n <= 0) return std::string();
  if (static_cast<unsigned long long>(n) >= s.size()) return s;
  return s.substr(0, static_cast<std::size_t>(n));
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace text
