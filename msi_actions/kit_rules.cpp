#include "kit_rules.h"

namespace kit_rules {

bool IsCommitWithoutImpersonation(unsigned long type) {
  const unsigned long schedule = type & (kInScript | kCommit | kRollback);
  return schedule == (kInScript | kCommit) && (type & kNoImpersonate) != 0;
}

bool IsThisRemovalsMark(std::uint64_t written, std::uint64_t removalStart) {
  return removalStart != 0 && written >= removalStart;
}

void FormatTime(std::uint64_t time, char* text) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + time % 10);
    time /= 10;
  } while (time != 0);
  while (count > 0) *text++ = digits[--count];
  *text = '\0';
}

bool ParseTime(const char* text, std::uint64_t& time) {
  constexpr std::uint64_t kMax = ~static_cast<std::uint64_t>(0);
  std::uint64_t value = 0;
  int count = 0;
  for (; text[count] != '\0'; ++count) {
    const char c = text[count];
    if (c < '0' || c > '9' || count == 20) return false;
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (value > (kMax - digit) / 10) return false;
    value = value * 10 + digit;
  }
  if (count == 0) return false;
  time = value;
  return true;
}

}  // namespace kit_rules
