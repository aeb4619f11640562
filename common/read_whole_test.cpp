#include "read_whole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Behaves like GetModuleFileNameA for a module at `path`: copies what fits, returns `size` and
// leaves out the NUL when the path is cut.
struct ModuleFileName {
  std::string path;
  int calls = 0;
  std::size_t operator()(char* buffer, std::size_t size) {
    ++calls;
    const std::size_t copied = std::min(path.size(), size);
    std::memcpy(buffer, path.data(), copied);
    if (copied < size) buffer[copied] = '\0';
    return copied;
  }
};

TEST(ReadWhole, ReadsAShortPathAtOnce) {
  ModuleFileName fill{"C:\\windows\\Uninstaller.exe"};
  EXPECT_EQ(platform::ReadWhole(std::ref(fill)), fill.path);
  EXPECT_EQ(fill.calls, 1);
}

TEST(ReadWhole, ReadsAPathLongerThanTheFirstBufferWhole) {
  for (std::size_t length : {259u, 260u, 261u, 300u, 1000u, 32767u}) {
    ModuleFileName fill{"C:\\" + std::string(length - 3, 'd')};
    EXPECT_EQ(platform::ReadWhole(std::ref(fill)), fill.path) << length;
  }
}

// Behaves like GetFullPathNameA and the directory functions: when the text does not fit, writes
// nothing and returns the size it needs, NUL included.
struct NeedsSize {
  std::string text;
  std::size_t operator()(char* buffer, std::size_t size) const {
    if (text.size() + 1 > size) return text.size() + 1;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return text.size();
  }
};

TEST(ReadWhole, AlsoReadsThroughCallsThatReportTheSizeTheyNeed) {
  for (std::size_t length : {10u, 259u, 260u, 261u, 600u, 5000u}) {
    const NeedsSize fill{std::string(length, 'p')};
    EXPECT_EQ(platform::ReadWhole(fill), fill.text) << length;
  }
}

TEST(ReadWhole, GivesNothingRatherThanACutText) {
  ModuleFileName tooLong{std::string(70000, 'x')};
  EXPECT_EQ(platform::ReadWhole(std::ref(tooLong)), "");
  ModuleFileName failing{""};
  EXPECT_EQ(platform::ReadWhole(std::ref(failing)), "");
}

}  // namespace
