#include "paths_win32.h"

#include "code_page_win32.h"

namespace platform {

std::string FullPathOf(const std::string& path) {
  return ReadPath([&](char* buffer, DWORD size) { return GetFullPathNameA(path.c_str(), size, buffer, nullptr); });
}

std::string NormalizedPath(const std::string& path) {
  const std::string full = FullPathOf(path);
  if (full.empty()) return full;
  const std::string longPath = ReadPath([&](char* buffer, DWORD size) {
    return GetLongPathNameA(full.c_str(), buffer, size);
  });
  return longPath.empty() ? full : longPath;
}

std::string ComparablePath(const std::string& path) { return UpperCase(NormalizedPath(path)); }

bool IsPlainFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace platform
