#include "kit_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct TypeCase {
  const char* name;
  unsigned long type;
  bool commitWithoutImpersonation;
};

class KitCleanUpType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(KitCleanUpType, IsJudgedByItsScheduleAndImpersonation) {
  EXPECT_EQ(kit_rules::IsCommitWithoutImpersonation(GetParam().type), GetParam().commitWithoutImpersonation)
      << GetParam().type;
}

const TypeCase kTypeCases[] = {
    {"WixCommitIgnored", 3698, true},                 // 50 + 64 + 512 + 1024 + 2048, as WiX writes it
    {"CommitChecked", 3634, true},                    // the same with its outcome checked
    {"CommitOf64BitScript", 3698 | 0x1000, true},     // other bits do not matter
    {"WixlImmediate", 2162, false},                   // 50 + 64 + 2048: what wixl 0.101 writes
    {"Immediate", 50, false},
    {"DeferredElevated", 3186, false},                // 50 + 64 + 1024 + 2048: deferred, not commit
    {"CommitImpersonated", 1650, false},              // 50 + 64 + 512 + 1024: runs as the user
    {"RollbackElevated", 50 + 64 + 256 + 1024 + 2048, false},
    {"CommitAndRollbackBits", 3698 | 0x100, false},   // no valid schedule
    {"CommitBitWithoutScript", 50 + 64 + 512 + 2048, false},  // immediate, "first sequence" bits
};

INSTANTIATE_TEST_SUITE_P(Table, KitCleanUpType, ::testing::ValuesIn(kTypeCases),
                         [](const ::testing::TestParamInfo<TypeCase>& info) { return info.param.name; });

TEST(ThisRemovalsMark, IsOneWrittenAtOrAfterTheRemovalsStart) {
  const std::uint64_t start = 133500000000000000ull;
  EXPECT_TRUE(kit_rules::IsThisRemovalsMark(start, start));
  EXPECT_TRUE(kit_rules::IsThisRemovalsMark(start + 1, start));
  EXPECT_FALSE(kit_rules::IsThisRemovalsMark(start - 1, start));
  EXPECT_FALSE(kit_rules::IsThisRemovalsMark(0, start));
  // An unknown start takes no mark, however new.
  EXPECT_FALSE(kit_rules::IsThisRemovalsMark(start, 0));
  EXPECT_FALSE(kit_rules::IsThisRemovalsMark(~0ull, 0));
}

TEST(RemovalStartTime, IsWrittenAndReadBackAsDecimalDigits) {
  for (const std::uint64_t time : {0ull, 7ull, 10ull, 133500000000000000ull, ~0ull}) {
    char text[21];
    kit_rules::FormatTime(time, text);
    EXPECT_EQ(std::string(text), std::to_string(time));
    std::uint64_t read = 1;
    EXPECT_TRUE(kit_rules::ParseTime(text, read)) << text;
    EXPECT_EQ(read, time);
  }
}

TEST(RemovalStartTime, AnythingButDigitsThatFitIsRefused) {
  for (const char* text : {"", " 1", "1 ", "-1", "+1", "12a", "0x10", "18446744073709551616",
                           "99999999999999999999", "000000000000000000001"}) {
    std::uint64_t read = 5;
    EXPECT_FALSE(kit_rules::ParseTime(text, read)) << '"' << text << '"';
    EXPECT_EQ(read, 5u) << "changed by a refused text";
  }
  std::uint64_t read = 0;
  EXPECT_TRUE(kit_rules::ParseTime("18446744073709551615", read));
  EXPECT_EQ(read, ~0ull);
  EXPECT_TRUE(kit_rules::ParseTime("00000000000000000001", read));
  EXPECT_EQ(read, 1u);
}

}  // namespace
