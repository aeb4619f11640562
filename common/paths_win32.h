// Paths as Windows resolves them: full, long and comparable forms, and what a path names.
#pragma once

#include <windows.h>

#include <string>

#include "read_whole.h"

namespace platform {

// Windows' path functions return the length they wrote, or the size they need when the buffer is
// too small; ReadWhole grows the buffer until the text fits either way.
template <typename Fill>
std::string ReadPath(Fill fill) {
  return ReadWhole([&](char* buffer, std::size_t size) -> std::size_t {
    return fill(buffer, static_cast<DWORD>(size));
  });
}

// `path` made full against the current directory (GetFullPathNameA); empty on failure.
std::string FullPathOf(const std::string& path);

// A full path with "." and ".." resolved and short names expanded, for comparing folders.
std::string NormalizedPath(const std::string& path);

// The normalized path upper-cased by Windows' rules for every letter (UpperCase), so that folders
// compare without regard to case beyond the ASCII letters too, in UTF-8 as in any code page.
std::string ComparablePath(const std::string& path);

// Whether `path` names an existing file that is not a directory.
bool IsPlainFile(const std::string& path);

}  // namespace platform
