// Invariant checks for the fuzz harnesses: a broken invariant aborts, so libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                          \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      std::fprintf(stderr, "invariant broken at %s:%d: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (false)

namespace fuzz {

inline bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

inline bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

inline std::size_t CountOf(const std::string& s, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++count;
  return count;
}

// The next NUL-ended field of `input` from `at`; the rest when there is no NUL.
inline std::string NextField(const std::string& input, std::size_t& at) {
  const std::size_t end = input.find('\0', at);
  if (end == std::string::npos) {
    std::string field = input.substr(at < input.size() ? at : input.size());
    at = input.size();
    return field;
  }
  std::string field = input.substr(at, end - at);
  at = end + 1;
  return field;
}

}  // namespace fuzz
