// The rule that lets files still in use go at the next restart, held to the access lists that a
// Windows 10 or 11 client ships with, as icacls lists them (Wine keeps a folder's access as Unix
// permissions, so these are descriptors built from SDDL, not folders). Each case is a product's
// directory, then the folders above it up to the root of the system drive.
#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <ostream>
#include <string>
#include <vector>

#include "restart_rule_win32.h"

namespace {

// NT SERVICE\TrustedInstaller; "RAC" stands for ALL RESTRICTED APPLICATION PACKAGES and "AC" for
// ALL APPLICATION PACKAGES below, written as SIDs.
#define TI "S-1-5-80-956008885-3418522649-1831038044-1850903775-2180152815"
#define AC "S-1-15-2-1"
#define RAC "S-1-15-2-2"

// C:\  BUILTIN\Administrators:(OI)(CI)(F)  NT AUTHORITY\SYSTEM:(OI)(CI)(F)  BUILTIN\Users:(OI)(CI)(RX)
//      NT AUTHORITY\Authenticated Users:(OI)(CI)(IO)(M)  NT AUTHORITY\Authenticated Users:(AD)
#define ROOT_ENTRIES "(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)(A;;LC;;;AU)"
const char kRoot[] = "O:SYG:SYD:" ROOT_ENTRIES;
const char kRootOwnedByTrustedInstaller[] = "O:" TI "G:SYD:" ROOT_ENTRIES;

// C:\Program Files (x86): owned by TrustedInstaller, protected.
const char kProgramFilesX86[] =
    "O:" TI "G:" TI "D:PAI(A;;FA;;;" TI ")(A;CIIO;GA;;;" TI ")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)"
    "(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)"
    "(A;;0x1200a9;;;" AC ")(A;OICIIO;GXGR;;;" AC ")(A;;0x1200a9;;;" RAC ")(A;OICIIO;GXGR;;;" RAC ")";
// A product's folder that an elevated installer made there: owned by Administrators; the inherit-only
// entries above are its effective ones (Administrators and SYSTEM full, Users read), and passed on.
const char kProductUnderProgramFilesX86[] =
    "O:BAG:SYD:AI(A;ID;FA;;;" TI ")(A;CIIOID;GA;;;" TI ")(A;ID;FA;;;SY)(A;OICIIOID;GA;;;SY)(A;ID;FA;;;BA)"
    "(A;OICIIOID;GA;;;BA)(A;ID;0x1200a9;;;BU)(A;OICIIOID;GXGR;;;BU)(A;OICIIOID;GA;;;CO)(A;ID;0x1200a9;;;" AC ")"
    "(A;OICIIOID;GXGR;;;" AC ")(A;ID;0x1200a9;;;" RAC ")(A;OICIIOID;GXGR;;;" RAC ")";

// C:\ProgramData: owned by SYSTEM, protected; Users may add files and folders (WD,AD,WEA,WA).
const char kProgramData[] =
    "O:SYG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICIIO;GA;;;CO)(A;OICI;0x1200a9;;;BU)(A;CI;0x116;;;BU)";
const char kProductUnderProgramData[] =
    "O:BAG:SYD:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;ID;FA;;;BA)(A;OICIIOID;GA;;;CO)(A;OICIID;0x1200a9;;;BU)"
    "(A;CIID;0x116;;;BU)";

// A folder that an elevated administrator made at the root: owned by Administrators, with the
// root's entries inherited; its inherit-only Modify entry is an effective (I)(M) one there.
const char kMadeAtTheRoot[] =
    "O:BAG:SYD:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)"
    "(A;OICIIOID;SDGXGWGR;;;AU)";
// The same folder after the IT page's line:
//   icacls FOLDER /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX
const char kAfterTheLine[] = "O:BAG:SYD:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
// A folder made inside a folder after that line: what it inherits.
const char kInsideAfterTheLine[] = "O:BAG:SYD:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)";

struct RestartCase {
  const char* name;
  std::vector<const char*> folders;  // SDDL: the directory, then each folder above it
  std::size_t folder;                // the folder that refuses (or the last one judged)
  const char* verdict;               // why not, with what it names; "" where the files may go at the restart
};

void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class RestartRule : public ::testing::TestWithParam<RestartCase> {};

TEST_P(RestartRule, JudgesEachFolderByWhatAppliesToIt) {
  std::vector<admin_only::Descriptor> folders;
  for (const char* sddl : GetParam().folders) {
    folders.emplace_back();
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1,
                                                                     &folders.back().descriptor, nullptr))
        << sddl << ", error " << GetLastError();
  }
  const RestartVerdict verdict = JudgeRestartDeletion(folders);
  const admin_only::ChangeVerdict& refusal = verdict.refusal;
  EXPECT_EQ(std::string(refusal.why == nullptr ? "" : refusal.why) + refusal.detail, GetParam().verdict);
  EXPECT_EQ(verdict.folder, GetParam().folder);
}

const RestartCase kRestartCases[] = {
    // C:\Program Files (x86)\numiDesk
    {"UnderProgramFilesX86", {kProductUnderProgramFilesX86, kProgramFilesX86, kRoot}, 2, ""},
    {"UnderProgramFilesX86RootOwnedByTrustedInstaller",
     {kProductUnderProgramFilesX86, kProgramFilesX86, kRootOwnedByTrustedInstaller},
     2,
     ""},
    // C:\ProgramData\numiDesk: Users may add files to it.
    {"UnderProgramData", {kProductUnderProgramData, kProgramData, kRoot}, 0, "it may be written to by S-1-5-32-545"},
    // C:\numiDesk, as an administrator made it: every signed-in person may change it.
    {"AtTheRootUnchanged", {kMadeAtTheRoot, kRoot}, 0, "it may be written to by S-1-5-11"},
    // C:\numiDesk after the IT page's line.
    {"AtTheRootAfterTheLine", {kAfterTheLine, kRoot}, 1, ""},
    // C:\Apps\numiDesk, the line given on C:\Apps (as the IT page gives it).
    {"InAFolderAtTheRootAfterTheLine", {kInsideAfterTheLine, kAfterTheLine, kRoot}, 2, ""},
    // C:\Apps\numiDesk, the line given on the product's folder alone: C:\Apps, which every signed-in
    // person may change, lets them move it.
    {"InAnUnchangedFolderAtTheRoot", {kAfterTheLine, kMadeAtTheRoot, kRoot}, 1, "it may be written to by S-1-5-11"},
    // An inherit-only entry still counts on the directory itself: what is made inside gets it.
    {"DirectoryPassingOnModifyToUsers",
     {"O:BAG:SYD:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICIIO;SDGXGWGR;;;AU)", kRoot},
     0,
     "it may be written to by S-1-5-11"},
    {"FolderAboveOwnedByUsers", {kAfterTheLine, "O:BUG:SYD:PAI(A;OICI;FA;;;BA)", kRoot}, 1,
     "it is owned by S-1-5-32-545"},
    {"NothingToJudge", {}, 0, "no folder to judge"},
};

INSTANTIATE_TEST_SUITE_P(WindowsAsItShips, RestartRule, ::testing::ValuesIn(kRestartCases),
                         [](const ::testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

// A folder whose owner and access could not be read refuses.
TEST(RestartRuleUnread, FolderAboveRefuses) {
  std::vector<admin_only::Descriptor> folders(2);
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(kAfterTheLine, SDDL_REVISION_1,
                                                                   &folders[0].descriptor, nullptr));
  folders[1].error = ERROR_ACCESS_DENIED;
  const RestartVerdict verdict = JudgeRestartDeletion(folders);
  EXPECT_EQ(verdict.folder, 1u);
  EXPECT_EQ(std::string(verdict.refusal.why == nullptr ? "" : verdict.refusal.why) + verdict.refusal.detail,
            "its owner and access cannot be read, error 5");
}

}  // namespace
