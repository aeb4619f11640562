#include "sweep_guard.h"

#include <gtest/gtest.h>

#include "test_code_pages.h"

namespace {

const std::vector<std::string> kShared = {"C:\\windows", "C:\\Program Files",
                                          "C:\\users\\Public\\Documents"};

struct SweepCase {
  const char* name;
  const char* directory;
  bool maySweep;
};

class SweepGuard : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweepGuard, AllowsOnlyAFolderOfItsOwn) {
  EXPECT_EQ(MaySweep(GetParam().directory, kShared, paths::NoLeadBytes), GetParam().maySweep);
}

const SweepCase kSweepCases[] = {
    {"ProductFolder", "C:\\Program Files\\numiDesk\\", true},
    {"ProductFolderWithoutBackslash", "C:\\Apps\\numiDesk", true},
    {"UncProductFolder", "\\\\srv\\share\\numiDesk\\", true},
    {"Empty", "", false},
    {"Relative", "numiDesk\\", false},
    {"RootRelative", "\\numiDesk\\", false},
    {"DriveRelative", "C:numiDesk\\", false},
    {"DriveOnly", "C:", false},
    {"DriveRoot", "C:\\", false},
    {"DriveRootDoubled", "D:\\\\", false},
    {"ShareRoot", "\\\\srv\\share\\", false},
    {"ShareRootWithoutBackslash", "\\\\srv\\share", false},
    {"ServerOnly", "\\\\srv\\", false},
    {"DevicePath", "\\\\?\\C:\\Apps\\numiDesk\\", false},
    {"DeviceNamespace", "\\\\.\\C:\\Apps\\", false},
    {"WindowsDirectory", "C:\\WINDOWS\\", false},
    {"ProgramFilesOtherCase", "c:\\program files", false},
    {"SharedFolderWithBackslashes", "C:\\users\\public\\documents\\\\", false},
    {"InsideWindowsDirectory", "C:\\windows\\numiDesk\\", true},
    {"WindowsThroughAdminShare", "\\\\localhost\\C$\\Windows\\", false},
    {"RootThroughAdminShare", "\\\\127.0.0.1\\c$\\", false},
    {"ProductThroughAdminShare", "\\\\srv\\C$\\Apps\\numiDesk\\", true},
    {"OrdinaryShareNamedLikeAFolder", "\\\\srv\\windows\\x\\", true},
};

INSTANTIATE_TEST_SUITE_P(Table, SweepGuard, ::testing::ValuesIn(kSweepCases),
                         [](const ::testing::TestParamInfo<SweepCase>& info) { return info.param.name; });

TEST(DrivePathOfAdminShare, MapsOnlyDriveLetterShares) {
  EXPECT_EQ(DrivePathOfAdminShare("\\\\srv\\D$\\Apps"), "D:\\Apps");
  EXPECT_EQ(DrivePathOfAdminShare("\\\\srv\\d$"), "d:\\");
  EXPECT_EQ(DrivePathOfAdminShare("\\\\srv\\share\\Apps"), "\\\\srv\\share\\Apps");
  EXPECT_EQ(DrivePathOfAdminShare("\\\\srv\\AB$\\Apps"), "\\\\srv\\AB$\\Apps");
  EXPECT_EQ(DrivePathOfAdminShare("C:\\Apps"), "C:\\Apps");
}

TEST(SamePath, FoldsAsciiButNotTrailBytes) {
  // In code page 932, 0x83 0x61 and 0x83 0x41 are different characters.
  EXPECT_FALSE(SamePath("C:\\\x83\x61", "C:\\\x83\x41", test_cp::Cp932LeadByte));
  EXPECT_TRUE(SamePath("C:\\\x83\x61x", "c:\\\x83\x61X\\", test_cp::Cp932LeadByte));
  // A trailing 0x5C that is a trail byte is part of the name, not a separator to drop.
  EXPECT_FALSE(SamePath("C:\\\x95\x5C", "C:\\\x95", test_cp::Cp932LeadByte));
}

}  // namespace
