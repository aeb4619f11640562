// Files still in use at the end of the sweep: left to Windows to delete at the next restart where
// only administrators may change the installation directory and move the folders above it, set
// aside under a name of their own where they can be renamed, and never taken from a product
// installed again before that restart. The rule itself, on the access lists Windows ships with, is
// in restart_rule_test.cpp.
#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "debug_trace.h"
#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"
#include "uninstaller_scenario.h"

namespace {

using e2e::Child;
using namespace uninstaller_scenario;

// Files held open past the sweep's deadline by another program.
class UninstallerLockedFiles : public Uninstaller {
 protected:
  // Starts a program that holds each of `names` open, without sharing its deletion, for a minute.
  void Lock(std::initializer_list<const char*> names) {
    for (const char* name : names) lockers_.push_back(e2e::HoldFile(install_ + name, 60000));
  }
  void Unlock() {
    for (Child& locker : lockers_) e2e::Kill(locker);
    lockers_.clear();
  }
  void TearDown() override {
    Unlock();
    Uninstaller::TearDown();
  }


  std::vector<Child> lockers_;
};

// Files still in use at the deadline go at the next restart, and the directory with them once it is
// empty then; the run says so with 3010 (removed, restart needed). One deadline for the whole sweep,
// not one per file.
TEST_F(UninstallerLockedFiles, GoAtTheNextRestartAndTheRunSaysSo) {
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  InstallSettings();
  e2e::SetUninstallString(kLite, InstallerCommand("remove", install_ + "app.exe"));
  ASSERT_NO_FATAL_FAILURE(Lock({"app.exe", "system.dat"}));

  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(RunUninstaller(PlaceUninstaller(), "x"), 3010u);
  const ULONGLONG elapsed = GetTickCount64() - start;

  EXPECT_TRUE(e2e::FileExists(install_ + "app.exe"));
  EXPECT_TRUE(e2e::FileExists(install_ + "system.dat"));
  for (const char* name : {"hidden.dat", "readonly.dat"}) EXPECT_FALSE(e2e::FileExists(install_ + name));
  EXPECT_GE(elapsed, 15000u);
  EXPECT_LT(elapsed, 25000u);
  ExpectSettingsDeleted();
  // Only what this run left: the two files, then their directory.
  const std::vector<std::string> expected = {e2e::AtRestart(install_ + "app.exe"), e2e::AtRestart(install_ + "system.dat"),
                                             e2e::AtRestart(install_)};
  std::vector<std::string> pending = e2e::PendingDeletions();
  std::sort(pending.begin(), pending.end() - (pending.empty() ? 0 : 1));
  EXPECT_EQ(pending, expected);

  Unlock();
  e2e::RestartWindows();
  EXPECT_FALSE(e2e::DirectoryExists(install_)) << "left: " << ::testing::PrintToString(e2e::ListFiles(install_));
  EXPECT_TRUE(e2e::PendingDeletions().empty());
}

// Where others than administrators may change the directory, or move a folder above it, a link
// made before the restart could send a deletion elsewhere: nothing is left to the restart, the
// files stay, and the run says that files were left (145).
struct UsersMayChangeCase {
  const char* name;
  bool above;         // Everyone may change the folder above the directory, not the directory
  const char* line;   // the trace line that says why; "{above}" is the folder above
};

class UninstallerLockedFilesUsersMayChange : public UninstallerLockedFiles,
                                             public ::testing::WithParamInterface<UsersMayChangeCase> {};

TEST_P(UninstallerLockedFilesUsersMayChange, StayAndTheRunSaysSo) {
  const UsersMayChangeCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  e2e::SetUninstallString(kLite, InstallerCommand("remove", install_ + "app.exe"));
  // Everyone may change it (Wine keeps an access list as the Unix file's mode, so only owner and
  // Everyone stay as set).
  const std::string changed = c.above ? scratch_.path() : install_;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
      "D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;WD)", SDDL_REVISION_1, &descriptor, nullptr));
  ASSERT_TRUE(SetFileSecurityA(changed.c_str(), DACL_SECURITY_INFORMATION, descriptor));
  LocalFree(descriptor);
  ASSERT_NO_FATAL_FAILURE(Lock({"app.exe"}));

  const e2e::TracedRun run = e2e::RunTraced(PlaceUninstaller(), "Uninstaller.exe x", 60000);

  EXPECT_EQ(run.exitCode, 145u);
  std::string line = c.line;
  const std::string above = scratch_.path().substr(0, scratch_.path().size() - 1);
  if (line.find("{above}") != std::string::npos) line.replace(line.find("{above}"), 7, above);
  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << ::testing::PrintToString(lines);
  EXPECT_TRUE(e2e::PendingDeletions().empty());
  Unlock();
  e2e::RestartWindows();
  EXPECT_TRUE(e2e::FileExists(install_ + "app.exe"));
  EXPECT_FALSE(e2e::FileExists(install_ + "readonly.dat"));
}

const UsersMayChangeCase kUsersMayChangeCases[] = {
    {"TheDirectory", false,
     "Uninstaller: nothing is left to the next restart: the directory is not only administrators' to change: it may "
     "be written to by S-1-1-0"},
    {"AFolderAboveIt", true,
     "Uninstaller: nothing is left to the next restart: others than administrators may move what is in \"{above}\": "
     "it may be written to by S-1-1-0"},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallerLockedFilesUsersMayChange, ::testing::ValuesIn(kUsersMayChangeCases),
                         [](const ::testing::TestParamInfo<UsersMayChangeCase>& info) { return info.param.name; });

// A restart after a removal that left nothing changes nothing: a product installed again in the
// same folder keeps its files.
TEST_F(UninstallerLockedFiles, RestartAfterACleanRemovalChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  e2e::SetUninstallString(kLite, InstallerCommand("remove", install_ + "app.exe"));
  EXPECT_EQ(RunUninstaller(PlaceUninstaller(), "x"), 0u);
  EXPECT_FALSE(e2e::DirectoryExists(install_));
  EXPECT_TRUE(e2e::PendingDeletions().empty());

  ASSERT_TRUE(CreateDirectoryA(install_.c_str(), nullptr));
  e2e::WriteText(install_ + "app.exe", "installed again");
  e2e::RestartWindows();
  EXPECT_EQ(e2e::ReadText(install_ + "app.exe"), "installed again");
}

// Held by a program that shares its deletion: the file is deleted through its handle, but where the
// file system has no POSIX deletion (Wine has none) its name, and so the directory, stays until that
// program lets it go. Looked at again until the deadline: a holder that lets go by then leaves
// nothing (0); one that holds on past it leaves the directory to the restart (3010), never a
// directory left behind unnoticed with 0.
struct SharedDeletionCase {
  const char* name;
  DWORD holdMs;
  DWORD exitCode;
};

class UninstallerSharedDeletion : public UninstallerLockedFiles,
                                  public ::testing::WithParamInterface<SharedDeletionCase> {};

TEST_P(UninstallerSharedDeletion, NeverLeavesTheDirectoryUnnoticed) {
  const SharedDeletionCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  e2e::SetUninstallString(kLite, InstallerCommand("remove", install_ + "app.exe"));
  lockers_.push_back(e2e::HoldFile(install_ + "system.dat", c.holdMs, "share-delete"));

  const e2e::TracedRun run = e2e::RunTraced(PlaceUninstaller(), "Uninstaller.exe x", 60000);

  EXPECT_EQ(run.exitCode, c.exitCode);
  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  const std::string pendingLine = "Uninstaller: deletion pending: \"" + install_ +
                                  "system.dat\" keeps its name until the program that holds it lets it go";
  const bool saysPending = std::find(lines.begin(), lines.end(), pendingLine) != lines.end();
  if (c.exitCode == 0) {
    EXPECT_FALSE(saysPending) << ::testing::PrintToString(lines);
    EXPECT_FALSE(e2e::DirectoryExists(install_)) << ::testing::PrintToString(lines);
    return;
  }
  EXPECT_TRUE(saysPending) << ::testing::PrintToString(lines);
  EXPECT_EQ(e2e::PendingDeletions(), std::vector<std::string>{e2e::AtRestart(install_)});
  Unlock();
  EXPECT_TRUE(e2e::WaitUntil([&] { return !e2e::FileExists(install_ + "system.dat"); }, e2e::kPatience))
      << "the deleted file went when its holder let it go";
  e2e::RestartWindows();
  EXPECT_FALSE(e2e::DirectoryExists(install_));
}

const SharedDeletionCase kSharedDeletionCases[] = {
    {"LetGoBeforeTheDeadline", 4000, 0},
    {"HeldPastTheDeadline", 60000, 3010},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallerSharedDeletion, ::testing::ValuesIn(kSharedDeletionCases),
                         [](const ::testing::TestParamInfo<SharedDeletionCase>& info) { return info.param.name; });

// The product installed again, in the same folder, before the restart: its files written anew, its
// entry written in plain form, and the installed Uninstaller's -R, as both kits run it on every
// installation and repair.
class UninstallerInstalledAgain : public UninstallerLockedFiles {
 protected:
  static constexpr const char* kFiles[] = {"app.exe", "hidden.dat", "system.dat", "readonly.dat"};

  void InstallAgain(bool chain) {
    for (const char* name : kFiles) {
      ASSERT_TRUE(SetFileAttributesA((install_ + name).c_str(), FILE_ATTRIBUTE_NORMAL) ||
                  !e2e::FileExists(install_ + name));
      e2e::WriteText(install_ + name, "installed again");
    }
    e2e::SetUninstallString(kLite, InstallerCommand("remove", install_ + "app.exe"));
    if (!chain) return;
    const std::string installed = install_ + "Uninstaller.exe";
    ASSERT_TRUE(CopyFileA(e2e::DistProgram("Uninstaller.exe").c_str(), installed.c_str(), FALSE));
    placed_.push_back("Uninstaller.exe");  // its copy in the Windows directory goes after the test
    EXPECT_EQ(RunUninstaller(installed, "-R"), 0u);
  }

  void ExpectInstalledAgain() {
    for (const char* name : kFiles) EXPECT_EQ(e2e::ReadText(install_ + name), "installed again") << name;
  }
};

// Held by a program that does not share its deletion: the files are left to the restart by name,
// and the installation's -R withdraws those deletions, and the directory's.
TEST_F(UninstallerInstalledAgain, BeforeTheRestartKeepsWhatItInstalled) {
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  e2e::SetUninstallString(kLite, InstallerCommand("remove", install_ + "app.exe"));
  ASSERT_NO_FATAL_FAILURE(Lock({"app.exe", "system.dat"}));
  EXPECT_EQ(RunUninstaller(PlaceUninstaller(), "x"), 3010u);
  ASSERT_EQ(e2e::PendingDeletions().size(), 3u);
  Unlock();

  ASSERT_NO_FATAL_FAILURE(InstallAgain(true));
  EXPECT_TRUE(e2e::PendingDeletions().empty()) << ::testing::PrintToString(e2e::PendingDeletions());
  e2e::RestartWindows();

  ExpectInstalledAgain();
  EXPECT_TRUE(e2e::FileExists(install_ + "Uninstaller.exe"));
}

// Another program's deletion pending in the same key stays: only the installation folder's go.
TEST_F(UninstallerInstalledAgain, WithdrawsNoOtherDeletion) {
  const std::string other = scratch_ / "other.tmp";
  e2e::WriteText(other, "another program's");
  ASSERT_TRUE(MoveFileExA(other.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  const std::string inside = install_ + "stale.dat";
  e2e::WriteText(inside, "left by an earlier removal");
  ASSERT_TRUE(MoveFileExA(inside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));

  ASSERT_NO_FATAL_FAILURE(InstallAgain(true));

  EXPECT_EQ(e2e::PendingDeletions(), std::vector<std::string>{e2e::AtRestart(other)});
  e2e::RestartWindows();
  EXPECT_FALSE(e2e::FileExists(other));
  EXPECT_TRUE(e2e::FileExists(inside));
  ExpectInstalledAgain();
}

// A program that runs from the directory: its file cannot be deleted, but it can be renamed. It is
// set aside, and that name goes at the restart; the name is free at once, so an installation
// writes the new program there while the old one still runs, and keeps it, -R or not.
class UninstallerRunningProgram : public UninstallerInstalledAgain, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    e2e::Kill(running_);
    UninstallerInstalledAgain::TearDown();
  }
  Child running_;
};

TEST_P(UninstallerRunningProgram, IsSetAsideAndItsNameIsFreeForTheNextInstallation) {
  const bool installAgain = GetParam();
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  ASSERT_TRUE(SetFileAttributesA((install_ + "app.exe").c_str(), FILE_ATTRIBUTE_NORMAL));
  ASSERT_TRUE(CopyFileA(e2e::Fixture("lingerer.exe").c_str(), (install_ + "app.exe").c_str(), FALSE));
  running_ = e2e::Start(install_ + "app.exe", "app.exe 120000");
  e2e::SetUninstallString(kLite, InstallerCommand("remove", install_ + "app.exe"));

  const e2e::TracedRun run = e2e::RunTraced(PlaceUninstaller(), "Uninstaller.exe x", 60000);

  EXPECT_EQ(run.exitCode, 3010u);
  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  const auto setAside = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("Uninstaller: set aside as ", 0) == 0;
  });
  ASSERT_NE(setAside, lines.end()) << ::testing::PrintToString(lines);
  EXPECT_NE(setAside->find("\\~removed-"), std::string::npos) << *setAside;
  EXPECT_NE(setAside->find("-app.exe\" and deleted at the next restart: \"" + install_ + "app.exe\""), std::string::npos)
      << *setAside;
  EXPECT_FALSE(e2e::FileExists(install_ + "app.exe")) << "the name is free";
  const std::vector<std::string> files = e2e::ListFiles(install_);
  ASSERT_EQ(files.size(), 1u) << ::testing::PrintToString(files);
  EXPECT_EQ(files[0].rfind("~removed-", 0), 0u) << files[0];
  EXPECT_EQ(e2e::PendingDeletions(), (std::vector<std::string>{e2e::AtRestart(install_ + files[0]), e2e::AtRestart(install_)}));

  if (installAgain) {
    ASSERT_NO_FATAL_FAILURE(InstallAgain(false));  // while the old program still runs
  }
  e2e::Kill(running_);
  e2e::RestartWindows();

  if (installAgain) {
    ExpectInstalledAgain();
    EXPECT_FALSE(e2e::FileExists(install_ + files[0]));
  } else {
    EXPECT_FALSE(e2e::DirectoryExists(install_)) << ::testing::PrintToString(e2e::ListFiles(install_));
  }
  EXPECT_TRUE(e2e::PendingDeletions().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, UninstallerRunningProgram, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "InstalledAgainBeforeTheRestart" : "NothingInstalledAgain";
                         });

}  // namespace
