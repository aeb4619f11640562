// A per-user installation under Wine: its entry under HKEY_CURRENT_USER chained through a copy in
// the person's %LOCALAPPDATA%\Programs\Common, and removed through that entry, quietly and with
// "/S" appended. Wine's account is an administrator, so what shows that no administrator rights are
// needed is what the runs did not write: nothing under HKEY_LOCAL_MACHINE (either view) and nothing
// in the Windows directory. Beside a machine-wide installation of the same product, each removal
// handles its own entry, folder and keys only.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "debug_trace.h"
#include "e2e_support.h"
#include "per_user_scenario.h"
#include "registry_support.h"
#include "uninstall_scenario.h"
#include "uninstaller_scenario.h"

namespace {

using e2e::kLite;
using e2e::kMarker;
using e2e::WindowsDirectory;

using namespace uninstaller_scenario;
using namespace per_user_scenario;

// The watch itself: a machine-wide chaining's writes (the entry in the 32-bit view, the copy in the
// Windows directory) are seen, so that "nothing written" below says something.
TEST_F(PerUser, MachineWatchSeesAMachineWideChainingsWrites) {
  e2e::SetUninstallString(kLite, InstallerCommand("remove", "\"" + install_ + "app.exe\""));
  placed_.push_back("Uninstaller.exe");
  const std::string uninstaller = PlaceUninstaller();

  const MachineWatch watch;
  ASSERT_EQ(RunUninstaller(uninstaller, "-R:machine"), 0u);
  const std::vector<std::string> written = watch.Written();

  for (const char* place : {"HKLM\\SOFTWARE", "HKLM\\SOFTWARE (32-bit view)", "the Windows directory"}) {
    EXPECT_NE(std::find(written.begin(), written.end(), place), written.end()) << place << " not seen";
  }
}

// -R:user, and -R alone where only the person has an entry: the copy goes into their own
// Programs\Common and both values of their entry name it; nothing of the machine's is written.
class PerUserChaining : public PerUser, public ::testing::WithParamInterface<const char*> {};

TEST_P(PerUserChaining, ChainsThePersonsEntryAndWritesNothingOfTheMachines) {
  InstallPerUser();
  const std::string plain = UserValue("UninstallString");
  const std::string quiet = UserValue("QuietUninstallString");
  const std::string uninstaller = PlaceUninstaller();

  const MachineWatch watch;
  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" " + GetParam());
  const std::vector<std::string> written = watch.Written();

  EXPECT_EQ(run.exitCode, 0u) << ::testing::PrintToString(run.lines);
  EXPECT_TRUE(e2e::HasLineWith(run.lines, "per-user installation: the person's own entry (HKCU) is chained"));
  const std::string chained = "\"" + userCopy_ + "\" " + kMarker;
  EXPECT_EQ(UserValue("UninstallString"), chained + plain);
  EXPECT_EQ(UserValue("QuietUninstallString"), chained + quiet);
  EXPECT_EQ(e2e::ReadText(userCopy_), e2e::ReadText(e2e::DistProgram("Uninstaller.exe"))) << "the copy is this build";
  EXPECT_TRUE(written.empty()) << "written: " << ::testing::PrintToString(written);
  EXPECT_FALSE(MachineEntryInView(KEY_WOW64_32KEY));
  EXPECT_FALSE(MachineEntryInView(KEY_WOW64_64KEY));
  EXPECT_FALSE(e2e::FileExists(WindowsDirectory() + "Uninstaller.exe"));
  EXPECT_TRUE(UserFilesUntouched());
  EXPECT_TRUE(UserKeysUntouched());
  EXPECT_TRUE(MachineKeysUntouched());
}

INSTANTIATE_TEST_SUITE_P(Forms, PerUserChaining, ::testing::Values("-R:user", "-r:USER", "-R"));

// Where both entries exist, -R chains the machine's exactly as before and leaves the person's,
// which -R:user then chains; and -R:machine never falls to the person's entry.
TEST_F(PerUser, WhereBothEntriesExistEachFormChainsItsOwn) {
  InstallPerUser();
  const std::string before = UserValue("UninstallString");
  e2e::SetUninstallString(kLite, InstallerCommand("remove", "\"" + install_ + "app.exe\""));
  placed_.push_back("Uninstaller.exe");
  const std::string uninstaller = PlaceUninstaller();

  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" -R");

  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_FALSE(e2e::HasLineWith(run.lines, "per-user installation")) << ::testing::PrintToString(run.lines);
  const std::string machineValue = e2e::GetUninstallString(kLite).data.c_str();
  EXPECT_EQ(machineValue.rfind("\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker, 0), 0u) << machineValue;
  EXPECT_EQ(UserValue("UninstallString"), before) << "the person's entry is left as it is";
  EXPECT_FALSE(e2e::FileExists(userCopy_));

  EXPECT_EQ(RunUninstaller(uninstaller, "-R:user"), 0u);
  EXPECT_EQ(UserValue("UninstallString"), "\"" + userCopy_ + "\" " + kMarker + before);
  EXPECT_EQ(std::string(e2e::GetUninstallString(kLite).data.c_str()), machineValue) << "the machine's is left as it is";
}

TEST_F(PerUser, MachineFormNeverChainsThePersonsEntry) {
  InstallPerUser();
  const std::string before = UserValue("UninstallString");
  placed_.push_back("Uninstaller.exe");
  const std::string uninstaller = PlaceUninstaller();

  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" -R:machine");

  EXPECT_EQ(run.exitCode, 1605u) << "no machine entry to chain";
  EXPECT_TRUE(e2e::HasLineWith(run.lines, "mode: chaining")) << ::testing::PrintToString(run.lines);
  EXPECT_EQ(UserValue("UninstallString"), before);
  EXPECT_FALSE(e2e::FileExists(userCopy_));
  EXPECT_FALSE(MachineEntryInView(KEY_WOW64_32KEY)) << "no entry is made";
}

// The removal through the person's entry, as Add/Remove Programs starts it and as a management tool
// starts the quiet one, with and without "/S" behind it.
struct RemovalCase {
  const char* name;
  const char* value;
  const char* added;
};

class PerUserRemoval : public PerUser, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(PerUserRemoval, LeavesNothingOfTheProductAndTouchesNothingOfTheMachines) {
  const RemovalCase& c = GetParam();
  InstallPerUser();
  const std::string uninstaller = PlaceUninstaller();
  ChainPerUser(uninstaller);
  ASSERT_FALSE(HasFailure());
  const std::string value = UserValue(c.value);
  const std::vector<std::string> pendingBefore = e2e::PendingDeletions();

  const MachineWatch watch;
  const DWORD exitCode = e2e::Run(userCopy_, value + c.added, 60000);
  const std::vector<std::string> written = watch.Written();

  EXPECT_EQ(exitCode, 0u);
  ExpectNothingOfThePersonsInstallationLeft();
  EXPECT_TRUE(written.empty()) << "written: " << ::testing::PrintToString(written);
  EXPECT_TRUE(MachineKeysUntouched());
  EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kCompany));
  EXPECT_EQ(e2e::PendingDeletions(), pendingBefore);
  EXPECT_TRUE(e2e::FileExists(userCopy_)) << "the copy stays, as the machine's does";
  // The value's own command ran, with what the caller added behind it.
  const std::string record = e2e::ReadText(Record());
  EXPECT_EQ(record.find(" /quiet") != std::string::npos, std::string(c.value) == "QuietUninstallString") << record;
  if (*c.added != '\0') {
    EXPECT_EQ(record.size() >= 3 ? record.substr(record.size() - 3) : record, " /S") << record;
  }
}

const RemovalCase kRemovalCases[] = {
    {"Plain", "UninstallString", ""},
    {"PlainWithS", "UninstallString", " /S"},
    {"Quiet", "QuietUninstallString", ""},
    {"QuietWithS", "QuietUninstallString", " /S"},
};

INSTANTIATE_TEST_SUITE_P(Table, PerUserRemoval, ::testing::ValuesIn(kRemovalCases),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) { return info.param.name; });

// A file in use at the sweep's deadline stays: nothing of a per-user removal is left to a restart,
// which needs an administrator. The run ends with 145 and the trace names the file.
TEST_F(PerUser, FileInUseStaysWithNothingLeftToARestart) {
  InstallPerUser();
  const std::string uninstaller = PlaceUninstaller();
  ChainPerUser(uninstaller);
  ASSERT_FALSE(HasFailure());
  const std::string value = UserValue("UninstallString");
  e2e::ForgetPendingDeletions();
  e2e::Child locker = e2e::HoldFile(userInstall_ + "data.dat", 60000);
  ASSERT_FALSE(HasFailure());

  const e2e::TracedRun run = e2e::RunTraced(userCopy_, value, 90000);
  e2e::Kill(locker);

  EXPECT_EQ(run.exitCode, 145u) << ::testing::PrintToString(run.lines);
  EXPECT_TRUE(e2e::FileExists(userInstall_ + "data.dat"));
  EXPECT_TRUE(NoneExists(userInstall_, {"app.exe", "readonly.dat"}));
  EXPECT_TRUE(e2e::PendingDeletions().empty()) << ::testing::PrintToString(e2e::PendingDeletions());
  EXPECT_TRUE(e2e::HasLineWith(run.lines, "left after the deadline: \"" + userInstall_ + "data.dat\""))
      << ::testing::PrintToString(run.lines);
  EXPECT_TRUE(e2e::HasLineWith(run.lines, "a per-user product's removal leaves nothing to a restart"));
  EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, kEntry));
  EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, kSuite));
  EXPECT_TRUE(MachineKeysUntouched());
}

// The hand-over (no arguments) where only the person has an entry: their own copy is made, chained
// and started, and it removes their installation; nothing of the machine's is written.
TEST_F(PerUser, HandOverStartsThePersonsOwnCopy) {
  InstallPerUser();
  const std::string uninstaller = PlaceUninstaller("HandOverUninstaller.exe");
  const std::string copy = LocalAppData() + "Programs\\Common\\HandOverUninstaller.exe";

  const MachineWatch watch;
  EXPECT_EQ(RunUninstaller(uninstaller, "", e2e::kPatience), 0u);
  // The first process has started the person's copy and ended; wait for the copy to finish.
  EXPECT_TRUE(e2e::WaitUntil([] { return !e2e::ProcessRunning("HandOverUninstaller.exe"); }, 60000));
  const std::vector<std::string> written = watch.Written();

  ExpectNothingOfThePersonsInstallationLeft();
  EXPECT_TRUE(e2e::FileExists(copy));
  EXPECT_TRUE(written.empty()) << "written: " << ::testing::PrintToString(written);
  EXPECT_FALSE(e2e::FileExists(WindowsDirectory() + "HandOverUninstaller.exe"));
  EXPECT_TRUE(MachineKeysUntouched());
  SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(copy.c_str());
}

// A person's entry chained to the machine's copy in the Windows directory: that copy removes the
// machine's installation all the same, and never starts the command of the person's entry, which
// any program of theirs may write.
TEST_F(PerUser, MachinesCopyNeverServesThePersonsEntry) {
  InstallPerUser();
  const std::string uninstaller = PlaceUninstaller();
  InstallMachineWide(uninstaller);
  ASSERT_FALSE(HasFailure());
  const std::string machineCopy = WindowsDirectory() + "Uninstaller.exe";
  const std::string personsCommand = UserValue("UninstallString");
  e2e::SetString(HKEY_CURRENT_USER, kEntry, "UninstallString",
                 "\"" + machineCopy + "\" " + kMarker + personsCommand);
  const std::string machineValue = e2e::GetUninstallString(kLite).data.c_str();

  const e2e::TracedRun run = e2e::RunTraced(machineCopy, machineValue);

  EXPECT_EQ(run.exitCode, 0u) << ::testing::PrintToString(run.lines);
  EXPECT_TRUE(e2e::HasLineWith(run.lines, "the person's entry names this program, but it does not run from the "
                                          "person's own copy: the machine's installation is removed"))
      << ::testing::PrintToString(run.lines);
  EXPECT_FALSE(MachineEntryInView(KEY_WOW64_32KEY));
  EXPECT_FALSE(e2e::DirectoryExists(install_));
  EXPECT_EQ(e2e::ReadText(Record()).find(" remove-user "), std::string::npos) << "the person's command ran";
  EXPECT_TRUE(e2e::KeyExists(HKEY_CURRENT_USER, kEntry));
  EXPECT_TRUE(UserFilesUntouched());
  EXPECT_TRUE(UserKeysUntouched());
}

// A machine-wide and a per-user installation side by side: each removal takes its own entry,
// folder and keys, and leaves the other's.
class SideBySide : public PerUser, public ::testing::WithParamInterface<bool> {};

TEST_P(SideBySide, EachRemovalLeavesTheOthersEntryFolderAndKeys) {
  const bool machineFirst = GetParam();
  InstallPerUser();
  const std::string uninstaller = PlaceUninstaller();
  InstallMachineWide(uninstaller);
  ChainPerUser(uninstaller);
  ASSERT_FALSE(HasFailure());
  const std::string machineValue = e2e::GetUninstallString(kLite).data.c_str();
  const std::string userValue = UserValue("UninstallString");
  const std::string machineCopy = WindowsDirectory() + "Uninstaller.exe";

  if (machineFirst) {
    EXPECT_EQ(e2e::Run(machineCopy, machineValue, 60000), 0u);
    EXPECT_FALSE(MachineEntryInView(KEY_WOW64_32KEY));
    EXPECT_FALSE(e2e::DirectoryExists(install_));
    EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kSuite));
    EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kSuiteLite));
    EXPECT_EQ(UserValue("UninstallString"), userValue);
    EXPECT_TRUE(UserFilesUntouched());
    EXPECT_TRUE(UserKeysUntouched()) << "the person's keys are their own installation's";
    EXPECT_TRUE(e2e::FileExists(userCopy_));
  } else {
    EXPECT_EQ(e2e::Run(userCopy_, userValue, 60000), 0u);
    ExpectNothingOfThePersonsInstallationLeft();
    EXPECT_EQ(std::string(e2e::GetUninstallString(kLite).data.c_str()), machineValue);
    EXPECT_TRUE(InstalledFilesUntouched());
    EXPECT_TRUE(MachineKeysUntouched());
    EXPECT_TRUE(e2e::FileExists(machineCopy));
  }
}

INSTANTIATE_TEST_SUITE_P(Order, SideBySide, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "MachineRemoved" : "PersonsRemoved";
                         });

}  // namespace
