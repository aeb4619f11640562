#include "exit_codes.h"

#include <gtest/gtest.h>

namespace {

struct CodeCase {
  const char* name;
  unsigned long uninstallerCode;
  bool entryGone;
  unsigned long runCode;
  bool cleansUp;
};

class RunExitCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(RunExitCode, IsTheUninstallersButNeverSuccessWithTheEntryLeft) {
  EXPECT_EQ(exit_codes::AfterTheUninstaller(GetParam().uninstallerCode, GetParam().entryGone), GetParam().runCode);
}

TEST_P(RunExitCode, CleansUpOnlyOnceTheEntryIsGoneAndNoOtherInstallationRuns) {
  EXPECT_EQ(exit_codes::CleansUp(GetParam().uninstallerCode, GetParam().entryGone), GetParam().cleansUp);
}

const CodeCase kCodeCases[] = {
    {"Removed", 0, true, 0, true},
    {"RemovedRestartNeeded", 3010, true, 3010, true},
    {"NsisCancelled", 1, false, 1, false},
    {"NsisAborted", 2, false, 2, false},
    {"MsiCancelled", 1602, false, 1602, false},
    {"MsiUnknownProduct", 1605, false, 1605, false},
    {"SuccessButTheEntryLeft", 0, false, exit_codes::kNotRemoved, false},
    {"FailureThoughTheEntryWent", 5, true, 5, true},
    // Another installation runs: the entry it took out may come back with its rollback.
    {"AnotherInstallationRunsTheEntryGone", 1618, true, 1618, false},
    {"AnotherInstallationRunsTheEntryLeft", 1618, false, 1618, false},
    {"MsiUnknownProductTheEntryGone", 1605, true, 1605, true},
};

INSTANTIATE_TEST_SUITE_P(Table, RunExitCode, ::testing::ValuesIn(kCodeCases),
                         [](const ::testing::TestParamInfo<CodeCase>& info) { return info.param.name; });

TEST(HandOverExitCode, IsTheLastCopysUnlessTheWaitGaveUpWithoutOne) {
  EXPECT_EQ(exit_codes::AfterTheHandOver(0, false), 0u);
  EXPECT_EQ(exit_codes::AfterTheHandOver(1602, false), 1602u);
  EXPECT_EQ(exit_codes::AfterTheHandOver(0, true), exit_codes::kHandOverTimedOut);
  EXPECT_EQ(exit_codes::kHandOverTimedOut, 1460u);  // ERROR_TIMEOUT, as the guide gives it
  EXPECT_EQ(exit_codes::kAnotherRemovalRuns, 1618u);  // ERROR_INSTALL_ALREADY_RUNNING
  EXPECT_EQ(exit_codes::AfterTheHandOver(2, true), 2u);  // a copy that ended with a code keeps it
  // Given up with nothing but success on record, the entry still there: not removed.
  EXPECT_EQ(exit_codes::AfterTheUninstaller(exit_codes::AfterTheHandOver(0, true), false), 1460u);
}

}  // namespace

namespace {

using exit_codes::CleanUpEnd;

struct CleanUpCodeCase {
  const char* name;
  unsigned long code;  // the run's code before the clean-up's end is known
  CleanUpEnd end;
  unsigned long runCode;
};

class CleanUpExitCode : public ::testing::TestWithParam<CleanUpCodeCase> {};

TEST_P(CleanUpExitCode, SaysWhatIsLeft) {
  EXPECT_EQ(exit_codes::AfterTheCleanUp(GetParam().code, GetParam().end), GetParam().runCode);
}

const CleanUpCodeCase kCleanUpCodeCases[] = {
    {"NothingLeft", 0, CleanUpEnd::Clean, 0},
    {"LeftToTheRestart", 0, CleanUpEnd::RestartNeeded, 3010},
    {"FilesLeft", 0, CleanUpEnd::FilesLeft, 145},
    // The installer already asked for a restart: it stays asked for, and files left outrank it.
    {"UninstallerRestartNothingLeft", 3010, CleanUpEnd::Clean, 3010},
    {"UninstallerRestartLeftToTheRestart", 3010, CleanUpEnd::RestartNeeded, 3010},
    {"UninstallerRestartFilesLeft", 3010, CleanUpEnd::FilesLeft, 145},
    // Any other code of the uninstaller's is its own news, and stands.
    {"UninstallerFailureFilesLeft", 5, CleanUpEnd::FilesLeft, 5},
    {"RestartInitiatedLeftToTheRestart", 1641, CleanUpEnd::RestartNeeded, 1641},
};

INSTANTIATE_TEST_SUITE_P(Table, CleanUpExitCode, ::testing::ValuesIn(kCleanUpCodeCases),
                         [](const ::testing::TestParamInfo<CleanUpCodeCase>& info) { return info.param.name; });

}  // namespace
