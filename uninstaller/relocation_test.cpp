#include "relocation.h"

#include <gtest/gtest.h>

namespace {

struct StepCase {
  const char* name;
  FoundAtCopy found;
  CopyStep step;
};

class CopyStepRule : public ::testing::TestWithParam<StepCase> {};

TEST_P(CopyStepRule, OverwritesOnlyTheUninstaller) { EXPECT_EQ(CopyStepFor(GetParam().found), GetParam().step); }

const StepCase kStepCases[] = {
    {"NothingThere", FoundAtCopy::Nothing, CopyStep::WriteNew},
    {"TheUninstaller", FoundAtCopy::Uninstaller, CopyStep::Replace},
    {"AnotherProgram", FoundAtCopy::OtherProgram, CopyStep::Leave},
    {"CannotBeIdentified", FoundAtCopy::Unidentified, CopyStep::Leave},
};

INSTANTIATE_TEST_SUITE_P(Table, CopyStepRule, ::testing::ValuesIn(kStepCases),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

}  // namespace
