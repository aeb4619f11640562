#include "exit_codes.h"

#include <gtest/gtest.h>

namespace {

struct CodeCase {
  const char* name;
  unsigned long uninstallerCode;
  bool entryGone;
  unsigned long runCode;
};

class RunExitCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(RunExitCode, IsTheUninstallersButNeverSuccessWithTheEntryLeft) {
  EXPECT_EQ(exit_codes::AfterTheUninstaller(GetParam().uninstallerCode, GetParam().entryGone), GetParam().runCode);
}

const CodeCase kCodeCases[] = {
    {"Removed", 0, true, 0},
    {"RemovedRestartNeeded", 3010, true, 3010},
    {"NsisCancelled", 1, false, 1},
    {"NsisAborted", 2, false, 2},
    {"MsiCancelled", 1602, false, 1602},
    {"MsiUnknownProduct", 1605, false, 1605},
    {"SuccessButTheEntryLeft", 0, false, exit_codes::kNotRemoved},
    {"FailureThoughTheEntryWent", 5, true, 5},
};

INSTANTIATE_TEST_SUITE_P(Table, RunExitCode, ::testing::ValuesIn(kCodeCases),
                         [](const ::testing::TestParamInfo<CodeCase>& info) { return info.param.name; });

TEST(HandOverExitCode, IsTheLastCopysUnlessTheWaitGaveUpWithoutOne) {
  EXPECT_EQ(exit_codes::AfterTheHandOver(0, false), 0u);
  EXPECT_EQ(exit_codes::AfterTheHandOver(1602, false), 1602u);
  EXPECT_EQ(exit_codes::AfterTheHandOver(0, true), exit_codes::kHandOverTimedOut);
  EXPECT_EQ(exit_codes::kHandOverTimedOut, 1460u);  // ERROR_TIMEOUT, as the guide gives it
  EXPECT_EQ(exit_codes::AfterTheHandOver(2, true), 2u);  // a copy that ended with a code keeps it
  // Given up with nothing but success on record, the entry still there: not removed.
  EXPECT_EQ(exit_codes::AfterTheUninstaller(exit_codes::AfterTheHandOver(0, true), false), 1460u);
}

}  // namespace
