#include "removal_lock.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct NameCase {
  const char* name;
  std::string productKey;
  std::string lockName;
};

class RemovalLock : public ::testing::TestWithParam<NameCase> {};

TEST_P(RemovalLock, IsNamedFromTheProductKey) { EXPECT_EQ(RemovalLockName(GetParam().productKey), GetParam().lockName); }

const NameCase kNameCases[] = {
    {"Lite", "NumiDeskLite", "Global\\numiDesk-removal-numidesklite"},
    {"Hyphens", "Swift-Sum-Wizard", "Global\\numiDesk-removal-swift_2Dsum_2Dwizard"},
    {"Blanks", "Rate Refresh for Writers", "Global\\numiDesk-removal-rate_20refresh_20for_20writers"},
    {"OtherCaseSameEntry", "NUMIDESKLITE", "Global\\numiDesk-removal-numidesklite"},
    {"Backslash", "a\\b", "Global\\numiDesk-removal-a_5Cb"},
    {"Underscore", "a_5Cb", "Global\\numiDesk-removal-a_5F5cb"},
    {"HighBytes", "\xE6\x95\xB0", "Global\\numiDesk-removal-_E6_95_B0"},
    {"Empty", "", "Global\\numiDesk-removal-"},
};

INSTANTIATE_TEST_SUITE_P(Table, RemovalLock, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

// Every byte: the part after "Global\" holds no backslash and nothing but letters, digits, "-" and
// "_"; and keys that differ other than by the case of ASCII letters never share a name.
TEST(RemovalLockName, IsSafeAndUniquePerEntry) {
  const std::string prefix = "Global\\numiDesk-removal-";
  std::set<std::string> names;
  std::set<std::string> folded;
  for (int byte = 1; byte < 256; ++byte) {
    for (const std::string& key : {std::string(1, static_cast<char>(byte)), "k" + std::string(1, static_cast<char>(byte)) + "_"}) {
      const std::string name = RemovalLockName(key);
      ASSERT_EQ(name.compare(0, prefix.size(), prefix), 0) << byte;
      for (const char c : name.substr(prefix.size())) {
        EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '_') << byte;
      }
      std::string lower = key;
      for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      if (folded.insert(lower).second) {
        EXPECT_TRUE(names.insert(name).second) << "shared by another key: " << byte;
      }
    }
  }
  // Escapes never meet kept text: "_" itself is always escaped.
  EXPECT_NE(RemovalLockName("a b"), RemovalLockName("a_20b"));
  EXPECT_NE(RemovalLockName("ab"), RemovalLockName("a-b"));
}

TEST(UserRemovalLockName, CarriesThePersonsSidAndNeverMeetsTheMachinesName) {
  const std::string ana = UserRemovalLockName("NumiDeskLite", "S-1-5-21-100-200-300-1001");
  EXPECT_EQ(ana, "Global\\numiDesk-removal-numidesklite-user-s_2D1_2D5_2D21_2D100_2D200_2D300_2D1001");
  EXPECT_NE(ana, UserRemovalLockName("NumiDeskLite", "S-1-5-21-100-200-300-1002"));
  EXPECT_NE(ana, UserRemovalLockName("Swift-Sum-Wizard", "S-1-5-21-100-200-300-1001"));
  EXPECT_EQ(ana, UserRemovalLockName("NUMIDESKLITE", "S-1-5-21-100-200-300-1001"));  // the same entry
  // No product key's machine lock is a person's lock: those names hold no "-" behind the prefix.
  for (const std::string& key : {std::string("NumiDeskLite-user-s_2D1"), std::string("NumiDeskLite"), std::string("-user-")}) {
    EXPECT_NE(RemovalLockName(key), UserRemovalLockName("NumiDeskLite", "S-1")) << key;
    EXPECT_EQ(RemovalLockName(key).find('-', std::string("Global\\numiDesk-removal-").size()), std::string::npos);
  }
}

}  // namespace
