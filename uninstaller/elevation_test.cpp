#include "elevation.h"

#include <gtest/gtest.h>

#include "exit_codes.h"

namespace {

struct ElevationCase {
  const char* name;
  Mode mode;
  Scope scope;
  bool needsElevation;
};

class Elevation : public ::testing::TestWithParam<ElevationCase> {};

TEST_P(Elevation, IsNeededExactlyWhereTheModeActsOnTheMachines) {
  EXPECT_EQ(NeedsElevation(GetParam().mode, GetParam().scope), GetParam().needsElevation);
}

const ElevationCase kElevationCases[] = {
    {"MachineChaining", Mode::Chaining, Scope::Machine, true},
    {"PersonalChaining", Mode::Chaining, Scope::User, false},
    {"MachineHandOver", Mode::HandOver, Scope::Machine, true},
    {"PersonalHandOver", Mode::HandOver, Scope::User, false},
    {"MachineUninstall", Mode::Uninstall, Scope::Machine, true},
    {"PersonalUninstall", Mode::Uninstall, Scope::User, false},
    // The copy in the Windows directory and the clean-up after a package's removal are the machine's
    // whatever scope they are given.
    {"CopyForTheCleanUp", Mode::PlaceCopy, Scope::Machine, true},
    {"CopyForTheCleanUpGivenThePersons", Mode::PlaceCopy, Scope::User, true},
    {"CleanUp", Mode::CleanUp, Scope::Machine, true},
    {"CleanUpGivenThePersons", Mode::CleanUp, Scope::User, true},
};

INSTANTIATE_TEST_SUITE_P(Table, Elevation, ::testing::ValuesIn(kElevationCases),
                         [](const ::testing::TestParamInfo<ElevationCase>& info) { return info.param.name; });

TEST(ElevationFailed, EndsAsTheUserExitOnlyWhereThePersonSaidNo) {
  EXPECT_EQ(AfterTheElevationFailed(1223), 1602u);  // ERROR_CANCELLED: ERROR_INSTALL_USEREXIT
  EXPECT_EQ(exit_codes::kElevationRefused, 1602u);
  EXPECT_EQ(AfterTheElevationFailed(2), 1603u);     // ERROR_FILE_NOT_FOUND
  EXPECT_EQ(AfterTheElevationFailed(5), 1603u);     // ERROR_ACCESS_DENIED
  EXPECT_EQ(AfterTheElevationFailed(1155), 1603u);  // ERROR_NO_ASSOCIATION
  EXPECT_EQ(AfterTheElevationFailed(0), 1603u);     // failed without saying why
}

}  // namespace
