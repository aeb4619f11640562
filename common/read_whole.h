// Reading a text whole through a Windows call that fills a caller's buffer and cuts the text
// when the buffer is too small.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// `fill(buffer, size)` writes at most `size` characters and returns how many it wrote; a result
// of `size` or `size - 1` may mean the text was cut (GetModuleFileNameA returns `size` then, and
// may leave out the NUL), so the read is repeated with a buffer twice as large. 0 is a failure.
template <typename Fill>
std::string ReadWhole(Fill fill, std::size_t size = 261, std::size_t limit = 65536) {
  for (; size <= limit; size *= 2) {
    std::string buffer(size, '\0');
    const std::size_t length = fill(&buffer[0], size);
    if (length == 0) return std::string();
    if (length < size - 1) {
      buffer.resize(length);
      return buffer;
    }
  }
  return std::string();
}

}  // namespace platform
