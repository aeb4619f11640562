#include "self_mark.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MarkCase {
  const char* name;
  std::string bytes;
  bool isMark;
};

class SelfMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(SelfMark, IsRecognisedOnlyExactly) { EXPECT_EQ(IsSelfMark(GetParam().bytes), GetParam().isMark); }

const std::string kMark = UNINSTALLER_SELF_MARK_TEXT;

const MarkCase kMarkCases[] = {
    {"Exact", kMark, true},
    {"WithClosingNul", kMark + '\0', true},
    {"Empty", "", false},
    {"Cut", kMark.substr(0, kMark.size() - 1), false},
    {"Longer", kMark + "!", false},
    {"TwoNuls", kMark + std::string(2, '\0'), false},
    {"OtherCase", "NUMIDESK UNINSTALLER: NEVER CHAINED TO ITSELF", false},
    {"Prefixed", " " + kMark, false},
};

INSTANTIATE_TEST_SUITE_P(Table, SelfMark, ::testing::ValuesIn(kMarkCases),
                         [](const ::testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

}  // namespace
