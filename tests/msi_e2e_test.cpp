// Windows Installer: numiDesk Lite as a WiX author builds it (tests/fixtures/wix, with the WiX kit),
// built by wixl and installed with `msiexec /qn`. Removed through Wine's Add/Remove Programs, through
// the entry's quiet form as a management tool removes it, by msiexec itself, and after a repair;
// upgraded by its next version. After msiexec /x, the package's last step reports the clean-up in the
// removal's log and asks for the restart it needs; a package built with wixl alone refuses to install.
#include <gtest/gtest.h>

#include <windows.h>

#include <msi.h>

#include <string>
#include <vector>

#include "debug_trace.h"
#include "e2e_support.h"
#include "installed_product.h"
#include "registry_support.h"
#include "uninstall_scenario.h"

namespace {

using e2e::kLite;
using e2e::kLiteSettings;
using e2e::kMarker;
using e2e::kUserSettings;
using e2e::TempDirectory;
using e2e::WindowsDirectory;

const char kProductCode[] = NUMIDESK_LITE_PRODUCT_CODE;
const char kNextProductCode[] = NUMIDESK_LITE_2_PRODUCT_CODE;  // numidesk_lite_2.msi, a major upgrade

std::string MsiExec() { return WindowsDirectory() + "system32\\msiexec.exe"; }

// Whether msiexec's exit code is that of an installation or removal that failed and rolled back:
// Windows Installer's 1603, or 1627, which Wine's msiexec gives for it.
bool RolledBack(DWORD exitCode) { return exitCode == 1603 || exitCode == 1627; }

// The package's SystemFolder: the 32-bit system folder (SysWOW64 on 64-bit Windows), with its
// trailing backslash.
std::string SystemFolder() {
  char folder[MAX_PATH] = {};
  if (GetSystemWow64DirectoryA(folder, sizeof(folder)) == 0) GetSystemDirectoryA(folder, sizeof(folder));
  return std::string(folder) + "\\";
}

// The root of the Windows directory's drive, "C:\\".
std::string SystemDrive() { return WindowsDirectory().substr(0, 3); }

bool ProductInstalled(const char* productCode = kProductCode) {
  return MsiQueryProductStateA(productCode) == INSTALLSTATE_DEFAULT;
}

// A registry string as the scenarios compare it: without its terminating NUL.
std::string Text(const e2e::RegValue& value) { return value.data.substr(0, value.data.find('\0')); }

// A 32-bit package puts its ProgramFilesFolder into Program Files (x86) on 64-bit Windows.
class MsiProduct : public e2e::InstalledProduct {
 public:
  // The kit's entry runs cmd.exe and msiexec.exe from the 32-bit system folder (SysWOW64 on 64-bit
  // Windows). Wine here either has no 32-bit programs there (it cannot run them), or runs each
  // through qemu-user in a minute or more. So for the length of the suite, in this run's own
  // prefix, the 64-bit programs of the system directory stand in for them, and the 32-bit ones
  // are put back afterwards.
  static void SetUpTestSuite() {
    if (SystemFolder() == WindowsDirectory() + "system32\\") return;  // no 32-bit system folder
    CreateDirectoryA(SystemFolder().c_str(), nullptr);
    for (const char* program : {"cmd.exe", "msiexec.exe"}) {
      const std::string path = SystemFolder() + program;
      if (e2e::FileExists(path)) {
        ASSERT_TRUE(MoveFileExA(path.c_str(), (path + kKept).c_str(), MOVEFILE_REPLACE_EXISTING)) << path;
      }
      ASSERT_TRUE(CopyFileA((WindowsDirectory() + "system32\\" + program).c_str(), path.c_str(), FALSE)) << path;
      standIns_.push_back(path);
    }
  }
  static void TearDownTestSuite() {
    for (const std::string& path : standIns_) {
      DeleteFileA(path.c_str());
      if (e2e::FileExists(path + kKept)) (void)MoveFileA((path + kKept).c_str(), path.c_str());
    }
    standIns_.clear();
  }

 protected:
  MsiProduct()
      : InstalledProduct(e2e::ShellFolder(CSIDL_PROGRAM_FILESX86)),
        note_(TempDirectory() + "numidesk-lite-msi-removal.txt"),
        package_(e2e::Fixture("numidesk_lite.msi")) {}

  void TearDown() override {
    e2e::Kill(app_);
    // A removal that failed half-way, or a usage box, would leave msiexec waiting.
    e2e::KillProcesses("msiexec.exe", 5000);
    for (const char* code : {kProductCode, kNextProductCode}) {
      if (ProductInstalled(code)) (void)e2e::Run(MsiExec(), "msiexec /x " + std::string(code) + " /qn", 120000);
    }
    InstalledProduct::TearDown();
  }

  void CleanUp() override {
    InstalledProduct::CleanUp();
    DeleteFileA(note_.c_str());
  }

  // The kit's removal command, with msiexec's `options` behind the product code.
  // Both programs by their full path, cmd.exe without the user's AutoRun (/d), and -f naming the
  // Uninstaller's own file.
  std::string KitCommand(const std::string& options, const char* productCode = kProductCode) const {
    return "\"" + SystemFolder() + "cmd.exe\" /d /c start \"\" /wait \"" + SystemFolder() + "msiexec.exe\" /x " +
           std::string(productCode) + options + " & rem -f\"" + install_ + "Uninstaller.exe\"";
  }
  // The same, chained behind the relocated Uninstaller.
  std::string Chained(const std::string& command) const {
    return "\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker + command;
  }

  std::string EntryValue(const char* name) const {
    return Text(e2e::GetValue(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite, name));
  }

  void Install() {
    ASSERT_EQ(e2e::Run(MsiExec(), "msiexec /i \"" + package_ + "\" /qn", 120000), 0u);
    ASSERT_TRUE(ProductInstalled());
    ASSERT_TRUE(AllExist(install_, {"numiDesk.exe", "Uninstaller.exe", "Setcopy.exe", "Quitter.exe"}));
    ASSERT_TRUE(e2e::FileExists(WindowsDirectory() + "Uninstaller.exe")) << "the package did not run -R";
    ASSERT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kLiteSettings));
  }

  // A repair as `msiexec /f` makes it (Wine's msiexec does not take /f): every component again, files
  // and registry values, in the options /f has when none are given.
  void Repair() {
    ASSERT_EQ(e2e::Run(MsiExec(), "msiexec /i \"" + package_ + "\" REINSTALL=ALL REINSTALLMODE=pecms /qn", 120000),
              0u);
  }

  // The settings that the application makes, which the package knows nothing of, under both roots.
  void MakeApplicationSettings() {
    e2e::SetString(HKEY_CURRENT_USER, kUserSettings, "Units", "metric");
    e2e::SetString(HKEY_LOCAL_MACHINE, kUserSettings, "Licence", "site");
  }

  // The main application makes a file and settings of its own, which the package knows nothing of.
  void StartApplicationWithSettings() {
    StartApplication();
    e2e::SetString(HKEY_CURRENT_USER, kUserSettings, "Units", "metric");
  }

  // Removes the product as a management tool does: the entry's QuietUninstallString, started as it
  // stands, waited for.
  void RemoveThroughQuietForm() {
    const std::string quiet = EntryValue("QuietUninstallString");
    ASSERT_FALSE(quiet.empty());
    EXPECT_EQ(e2e::Run(std::string(), quiet, 120000), 0u);
  }

  // The user interface level that msiexec removed the product at, from the package's note.
  std::string RemovalUiLevel() const {
    const std::string note = e2e::ReadText(note_);
    const std::size_t at = note.find("UILevel=");
    return at == std::string::npos ? "(no removal noted)" : note.substr(at + 8);
  }

  // The whole removal: the application was asked to quit, msiexec removed the package and no
  // msiexec is left waiting on a box, nothing of the product is left, and nothing else is touched.
  void ExpectRemovedCompletely() {
    EXPECT_EQ(e2e::WaitForQuit(app_), static_cast<DWORD>(e2e::kQuitReceived)) << "not asked to quit";
    EXPECT_FALSE(e2e::ProcessRunning("msiexec.exe"));
    EXPECT_FALSE(ProductInstalled());
    ExpectNothingOfTheProductLeft();
    ExpectNothingOutsideTheProductTouched();
  }

  const std::string note_;  // where the package notes a removal
  const std::string package_;
  static constexpr const char* kKept = ".suite-kept";  // a 32-bit program's name while it stands aside
  static std::vector<std::string> standIns_;  // programs this suite placed in the system folder
};

std::vector<std::string> MsiProduct::standIns_;

TEST_F(MsiProduct, KitEntryIsChainedAndTheRemovalThroughAddRemoveProgramsLeavesNothing) {
  ASSERT_NO_FATAL_FAILURE(Install());
  EXPECT_EQ(EntryValue("UninstallString"), Chained(KitCommand("")));
  EXPECT_EQ(EntryValue("QuietUninstallString"), Chained(KitCommand(" /qn")));
  EXPECT_EQ(EntryValue("DisplayName"), "numiDesk Lite");
  // The package's own entry is there for Windows Installer, hidden from Add/Remove Programs.
  const e2e::RegValue hidden =
      e2e::GetValue(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kProductCode, "SystemComponent");
  EXPECT_EQ(hidden.type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(hidden.data, std::string("\1\0\0\0", 4));
  StartApplicationWithSettings();

  RemoveThroughAddRemovePrograms();

  EXPECT_EQ(RemovalUiLevel(), "5") << "msiexec removed the product with its full user interface";
  ExpectRemovedCompletely();
}

// A script removes the product with its UninstallString and msiexec's /qn behind it, the commonest
// habit of all: the switch reaches msiexec in front of the kit's "& rem", where cmd.exe would take it
// for part of the comment, and the removal has no user interface (which, as SYSTEM with nobody at
// the screen, would wait for ever).
TEST_F(MsiProduct, QnAddedToUninstallStringReachesMsiexec) {
  ASSERT_NO_FATAL_FAILURE(Install());
  StartApplicationWithSettings();

  EXPECT_EQ(e2e::Run(std::string(), EntryValue("UninstallString") + " /qn", 120000), 0u);

  EXPECT_EQ(RemovalUiLevel(), "2") << "msiexec removed the product with its user interface";
  ExpectRemovedCompletely();
}

// A management tool removes the product through the quiet form: the Uninstaller runs the quiet
// command, and msiexec removes the product without a user interface.
TEST_F(MsiProduct, QuietFormRemovesSilentlyAndLeavesNothing) {
  ASSERT_NO_FATAL_FAILURE(Install());
  StartApplicationWithSettings();

  RemoveThroughQuietForm();

  EXPECT_EQ(RemovalUiLevel(), "2") << "msiexec removed the product without a user interface";
  ExpectRemovedCompletely();
}

// A repair writes the package's registry values again, the entry's plain commands among them, and
// then runs -R again: both values end up chained, and the relocated copy is back.
TEST_F(MsiProduct, RepairWritesTheEntryAgainAndChainsIt) {
  ASSERT_NO_FATAL_FAILURE(Install());
  e2e::SetUninstallString(kLite, "left by someone else");
  e2e::SetString(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite, "QuietUninstallString",
                 "left by someone else");
  ASSERT_TRUE(DeleteFileA((WindowsDirectory() + "Uninstaller.exe").c_str()));

  Repair();

  EXPECT_EQ(EntryValue("UninstallString"), Chained(KitCommand("")));
  EXPECT_EQ(EntryValue("QuietUninstallString"), Chained(KitCommand(" /qn")));
  EXPECT_TRUE(e2e::FileExists(WindowsDirectory() + "Uninstaller.exe"));
  StartApplicationWithSettings();
  RemoveThroughAddRemovePrograms();
  ExpectRemovedCompletely();
}

// A management tool removes the package by msiexec itself, not through the entry: the package's own
// actions ask the application to quit before the files go, and sweep what msiexec leaves (the file
// the application made, the directory, the settings keys) under the Uninstaller's guard.
TEST_F(MsiProduct, RemovalByMsiexecItselfLeavesNothing) {
  ASSERT_NO_FATAL_FAILURE(Install());
  StartApplicationWithSettings();
  MakeApplicationSettings();

  EXPECT_EQ(e2e::Run(MsiExec(), "msiexec /x " + std::string(kProductCode) + " /qn", 120000), 0u);

  EXPECT_EQ(RemovalUiLevel(), "2");
  ExpectRemovedCompletely();
}

// A major upgrade removes the old version without the clean-up: the files and the settings that the
// application made stay, the next version is installed whole, and its entry is chained.
TEST_F(MsiProduct, MajorUpgradeKeepsTheSettings) {
  ASSERT_NO_FATAL_FAILURE(Install());
  MakeApplicationSettings();
  e2e::WriteText(install_ + "recent.ini", "made by the application");

  ASSERT_EQ(e2e::Run(MsiExec(), "msiexec /i \"" + e2e::Fixture("numidesk_lite_2.msi") + "\" /qn", 120000), 0u);

  EXPECT_FALSE(ProductInstalled());
  EXPECT_TRUE(ProductInstalled(kNextProductCode));
  EXPECT_TRUE(AllExist(install_, {"numiDesk.exe", "Uninstaller.exe", "Setcopy.exe", "Quitter.exe", "recent.ini"}));
  EXPECT_EQ(Text(e2e::GetValue(HKEY_CURRENT_USER, kUserSettings, "Units")), "metric");
  EXPECT_EQ(Text(e2e::GetValue(HKEY_LOCAL_MACHINE, kUserSettings, "Licence")), "site");
  EXPECT_EQ(EntryValue("UninstallString"), Chained(KitCommand("", kNextProductCode)));

  // The next version's removal by msiexec cleans up as the first version's does.
  EXPECT_EQ(e2e::Run(MsiExec(), "msiexec /x " + std::string(kNextProductCode) + " /qn", 120000), 0u);
  EXPECT_FALSE(ProductInstalled(kNextProductCode));
  ExpectNothingOfTheProductLeft();
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kUserSettings));
  ExpectNothingOutsideTheProductTouched();
}

// The kit's command form carries the exit code of what it starts through cmd.exe's `start /wait`, and
// the run ends with it: msiexec's for a product it does not know, and a stand-in uninstaller's
// cancel code in the same form. Nothing is removed.
TEST_F(MsiProduct, KitCommandCarriesTheUninstallersExitCode) {
  ASSERT_NO_FATAL_FAILURE(Install());
  const std::string quiet = EntryValue("QuietUninstallString");
  const std::string record = TempDirectory() + "numidesk-lite-standin.txt";
  const std::string standIn =
      "\"" + e2e::Fixture("fake_uninstaller.exe") + "\" keep:1602 " + kLite + " \"" + record + "\"";
  struct Case {
    const char* name;
    std::string started;  // what `start /wait` starts in the kit's quiet form
    DWORD exitCode;
  };
  const Case cases[] = {
      {"UnknownProduct", "MsiExec.exe /x {00000000-1111-2222-3333-444444444444} /qn", 1605},
      {"Cancelled", standIn, 1602},
  };
  // The kit's form: `...cmd.exe /c start "" /wait <started> & rem -f"..."`.
  const std::size_t from = quiet.find("/wait ");
  const std::size_t to = quiet.find(" & rem ");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to) << quiet;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string value = quiet.substr(0, from + 6) + c.started + quiet.substr(to);
    e2e::SetString(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite, "QuietUninstallString", value);

    EXPECT_EQ(e2e::Run(std::string(), value, 120000), c.exitCode);

    EXPECT_TRUE(ProductInstalled());
    EXPECT_TRUE(AllExist(install_, {"numiDesk.exe", "Uninstaller.exe", "Setcopy.exe", "Quitter.exe"}));
    EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kLiteSettings));
  }
  DeleteFileA(record.c_str());
}

// A removal that fails after the files have gone rolls back, and Windows Installer puts the product
// back: the clean-up, a commit action, never ran, so the files and the settings that the
// application made are still there. (Wine's msiexec puts back neither the package's files nor its
// registration; what the clean-up would have deleted is what this shows.)
TEST_F(MsiProduct, RemovalThatRollsBackCleansUpNothing) {
  ASSERT_NO_FATAL_FAILURE(Install());
  MakeApplicationSettings();
  e2e::WriteText(install_ + "recent.ini", "made by the application");

  const DWORD exitCode =
      e2e::Run(MsiExec(), "msiexec /x " + std::string(kProductCode) + " /qn NUMIDESK_TEST_FAIL_LATE=1", 120000);

  EXPECT_TRUE(RolledBack(exitCode)) << exitCode;
  EXPECT_TRUE(e2e::FileExists(install_ + "recent.ini")) << "the clean-up ran before the removal was committed";
  EXPECT_EQ(Text(e2e::GetValue(HKEY_CURRENT_USER, kUserSettings, "Units")), "metric");
  EXPECT_EQ(Text(e2e::GetValue(HKEY_LOCAL_MACHINE, kUserSettings, "Licence")), "site");
  ExpectNothingOutsideTheProductTouched();
}

// The copy in the Windows directory, which the clean-up runs, is gone (an antivirus or an
// administrator removed an unknown program from the Windows folder): the package's own Uninstaller
// puts it back before the files go, and msiexec's removal cleans up as ever.
TEST_F(MsiProduct, RemovalPutsAMissingCopyBackAndCleansUp) {
  ASSERT_NO_FATAL_FAILURE(Install());
  StartApplicationWithSettings();
  MakeApplicationSettings();
  ASSERT_TRUE(DeleteFileA((WindowsDirectory() + "Uninstaller.exe").c_str()));

  EXPECT_EQ(e2e::Run(MsiExec(), "msiexec /x " + std::string(kProductCode) + " /qn", 120000), 0u);

  ExpectRemovedCompletely();
}

// Another program lies at the copy's path: the removal never runs it, as SYSTEM, with -cleanup. It
// stops before any file goes and says so with its exit code (and the package's log names the
// action); given NUMIDESKHELPERS_NOCLEANUP=1 it removes the package without the clean-up.
class MsiProductWithForeignCopy : public MsiProduct, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    DeleteFileA(started_.c_str());
    MsiProduct::TearDown();
  }
  const std::string started_ = TempDirectory() + "fake_uninstaller.txt";  // its record, once started
};

TEST_P(MsiProductWithForeignCopy, IsNeverRun) {
  const bool noCleanUp = GetParam();
  ASSERT_NO_FATAL_FAILURE(Install());
  MakeApplicationSettings();
  e2e::WriteText(install_ + "recent.ini", "made by the application");
  const std::string copy = WindowsDirectory() + "Uninstaller.exe";
  const std::string foreign = e2e::ReadText(e2e::Fixture("fake_uninstaller.exe"));
  e2e::WriteText(copy, foreign);
  DeleteFileA(started_.c_str());

  const DWORD exitCode = e2e::Run(MsiExec(),
                                  "msiexec /x " + std::string(kProductCode) + " /qn" +
                                      (noCleanUp ? " NUMIDESKHELPERS_NOCLEANUP=1" : ""),
                                  120000);

  EXPECT_FALSE(e2e::FileExists(started_)) << "the program at the copy's path was started: " << e2e::ReadText(started_);
  EXPECT_TRUE(e2e::ReadText(copy) == foreign) << "another program was overwritten";
  EXPECT_TRUE(e2e::FileExists(install_ + "recent.ini"));
  EXPECT_EQ(Text(e2e::GetValue(HKEY_CURRENT_USER, kUserSettings, "Units")), "metric");
  if (noCleanUp) {
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(ProductInstalled());
    EXPECT_FALSE(e2e::FileExists(install_ + "numiDesk.exe"));
  } else {
    EXPECT_TRUE(RolledBack(exitCode)) << exitCode;
    EXPECT_TRUE(AllExist(install_, {"numiDesk.exe", "Uninstaller.exe", "Setcopy.exe", "Quitter.exe"}))
        << "files went before the removal stopped";
  }
}

INSTANTIATE_TEST_SUITE_P(Removal, MsiProductWithForeignCopy, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithoutTheCleanUp") : std::string("Plain");
                         });

// With another program at the copy's path, -R cannot chain: it says so with its exit code, and the
// kit's check of it stops the installation, which rolls back, instead of leaving a product whose
// entry runs that program.
TEST_F(MsiProduct, ChainingThatFailsStopsTheInstallation) {
  const std::string copy = WindowsDirectory() + "Uninstaller.exe";
  const std::string foreign = e2e::ReadText(e2e::Fixture("fake_uninstaller.exe"));
  e2e::WriteText(copy, foreign);

  const DWORD exitCode = e2e::Run(MsiExec(), "msiexec /i \"" + package_ + "\" /qn", 120000);

  EXPECT_TRUE(RolledBack(exitCode)) << exitCode;
  EXPECT_FALSE(ProductInstalled());
  EXPECT_TRUE(e2e::ReadText(copy) == foreign) << "another program was overwritten";
  EXPECT_EQ(EntryValue("UninstallString").find(kMarker), std::string::npos) << "another program was chained";
}

// A product written for 1.0.0's first WiX kit, which took the main program's File Id as
// NumiDeskMainFile (tests/fixtures/previous), builds with the current kit and works as it did: its
// entry shows the main program's icon and is chained, and msiexec's removal leaves nothing.
TEST_F(MsiProduct, FirstKitsProductBuildsAndWorks) {
  const std::string package = e2e::Fixture("previous\\wix_example_first_kit.msi");
  ASSERT_EQ(e2e::Run(MsiExec(), "msiexec /i \"" + package + "\" /qn", 120000), 0u);
  EXPECT_EQ(EntryValue("DisplayIcon"), install_ + "numiDesk.exe");
  EXPECT_EQ(EntryValue("UninstallString").find(Chained("")), 0u) << EntryValue("UninstallString");
  StartApplication();
  MakeApplicationSettings();

  EXPECT_EQ(e2e::Run(MsiExec(), "msiexec /x \"" + package + "\" /qn", 120000), 0u);

  EXPECT_EQ(e2e::WaitForQuit(app_), static_cast<DWORD>(e2e::kQuitReceived)) << "not asked to quit";
  ExpectNothingOfTheProductLeft();
  ExpectNothingOutsideTheProductTouched();
}

// IT departments install into a folder of their own (INSTALLDIR=...). The next version finds the
// installed one by its entry's InstallLocation, as the guide's example does: the installed
// version's Quitter asks the running application to quit before InstallValidate, and the upgrade
// goes into that folder, not into the default one.
TEST_F(MsiProduct, MajorUpgradeFindsAProductInACustomFolder) {
  const std::string custom = SystemDrive() + "Apps\\numiDesk\\";
  struct Removed {
    std::string folder;
    ~Removed() { e2e::RemoveTree(folder); e2e::RemoveTree(SystemDrive() + "Apps\\"); }
  } removed{custom};
  ASSERT_EQ(e2e::Run(MsiExec(), "msiexec /i \"" + package_ + "\" INSTALLDIR=\"" + custom + "\" /qn", 120000), 0u);
  ASSERT_TRUE(AllExist(custom, {"numiDesk.exe", "Uninstaller.exe", "Quitter.exe"}));
  EXPECT_EQ(EntryValue("InstallLocation"), custom);
  const std::string program = custom + "numiDesk.exe";
  app_ = e2e::Start(program, "\"" + program + "\"", custom);
  ASSERT_NE(e2e::WaitForMainWindow(app_.pid), nullptr);

  ASSERT_EQ(e2e::Run(MsiExec(), "msiexec /i \"" + e2e::Fixture("numidesk_lite_2.msi") + "\" /qn", 120000), 0u);

  EXPECT_EQ(e2e::WaitForQuit(app_), static_cast<DWORD>(e2e::kQuitReceived)) << "not asked to quit";
  EXPECT_TRUE(ProductInstalled(kNextProductCode));
  EXPECT_TRUE(AllExist(custom, {"numiDesk.exe", "Uninstaller.exe", "Setcopy.exe", "Quitter.exe"}));
  EXPECT_EQ(EntryValue("InstallLocation"), custom);
  EXPECT_FALSE(e2e::DirectoryExists(install_)) << "the upgrade went into the default folder";
  EXPECT_EQ(e2e::Run(MsiExec(), "msiexec /x " + std::string(kNextProductCode) + " /qn", 120000), 0u);
  EXPECT_FALSE(e2e::DirectoryExists(custom));
}

// ---- The clean-up's result, after the removal ----

// What the clean-up leaves for the package's last step (common/clean_up_mark.h), 32-bit view.
const char kMarkRoot[] = "SOFTWARE\\NumiDeskHelpers";
const char kMarkParent[] = "SOFTWARE\\NumiDeskHelpers\\CleanUp";
const std::string kMark = std::string(kMarkParent) + "\\NumiDeskLite";

// A FILETIME (UTC) `seconds` ago.
ULONGLONG SecondsAgo(ULONGLONG seconds) {
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  return ((static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime) - seconds * 10000000ull;
}

// A clean-up result as the Uninstaller leaves it: exit code, lines (REG_MULTI_SZ in UTF-16) and when.
void LeaveMark(const std::string& key, DWORD exitCode, const std::vector<std::string>& lines, ULONGLONG written) {
  std::string report;
  for (const std::string& line : lines) {
    for (const char c : line) report += std::string{c, '\0'};  // ASCII as UTF-16
    report += std::string(2, '\0');
  }
  report += std::string(2, '\0');
  e2e::SetValue(HKEY_LOCAL_MACHINE, key, "ExitCode", REG_DWORD,
                std::string(reinterpret_cast<const char*>(&exitCode), sizeof(exitCode)));
  e2e::SetValue(HKEY_LOCAL_MACHINE, key, "Report", REG_MULTI_SZ, report);
  e2e::SetValue(HKEY_LOCAL_MACHINE, key, "Written", REG_QWORD,
                std::string(reinterpret_cast<const char*>(&written), sizeof(written)));
}

// msiexec /x with its verbose log: what the package's last step writes there, and its exit code.
class MsiProductRemovalReport : public MsiProduct {
 protected:
  void SetUp() override {
    MsiProduct::SetUp();
    e2e::DeleteKeyTree(HKEY_LOCAL_MACHINE, kMarkRoot);
    DeleteFileA(log_.c_str());
  }
  void TearDown() override {
    for (e2e::Child& locker : lockers_) e2e::Kill(locker);
    lockers_.clear();
    e2e::KillProcesses("msiexec.exe", 5000);
    e2e::DeleteKeyTree(HKEY_LOCAL_MACHINE, kMarkRoot);
    DeleteFileA(log_.c_str());
    MsiProduct::TearDown();
  }

  // Holds the installation directory's `name` open, without sharing its deletion, for 90 s: past the
  // clean-up's deadline of 15 s.
  void Hold(const std::string& name) { lockers_.push_back(e2e::HoldFile(install_ + name, 90000)); }

  std::string RemovalCommand() const {
    return "msiexec /x " + std::string(kProductCode) + " /qn /l*v \"" + log_ + "\"";
  }

  // The lines of the log that the package's own steps wrote ("NumiDeskHelpers: ..."), in order.
  std::vector<std::string> KitLines() const {
    std::vector<std::string> lines;
    const std::string text = e2e::ReadText(log_);
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("NumiDeskHelpers: ", 0) == 0) lines.push_back(line);
      at = end + 1;
    }
    return lines;
  }


  const std::string log_ = TempDirectory() + "numidesk-lite-msi-removal.log";
  std::vector<e2e::Child> lockers_;
};

// Where `lines` holds `line`: its index, or -1.
int IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) return static_cast<int>(i);
  }
  return -1;
}

// A file the application made, still in use at the clean-up's deadline, goes at the next restart:
// msiexec /x ends with 3010 (a Windows parent sees the whole code), its log holds the clean-up's
// lines, and nothing of the result is left in the registry.
TEST_F(MsiProductRemovalReport, FileInUseLeftToTheRestartEndsWith3010) {
  ASSERT_NO_FATAL_FAILURE(Install());
  MakeApplicationSettings();
  e2e::WriteText(install_ + "recent.ini", "made by the application");
  ASSERT_NO_FATAL_FAILURE(Hold("recent.ini"));

  const DWORD exitCode = e2e::Run(MsiExec(), RemovalCommand(), 120000);

  EXPECT_EQ(exitCode, 3010u);
  EXPECT_FALSE(ProductInstalled());
  const std::vector<std::string> lines = KitLines();
  const int atRestart = IndexOf(
      lines, "NumiDeskHelpers: Uninstaller: deleted at the next restart: \"" + install_ + "recent.ini\"");
  const int sweep =
      IndexOf(lines, "NumiDeskHelpers: Uninstaller: sweep: 0 files deleted, 0 left, 1 to go at the next restart");
  const int end = IndexOf(lines, "NumiDeskHelpers: Uninstaller: exit code 3010");
  EXPECT_TRUE(atRestart >= 0 && sweep > atRestart && end > sweep) << ::testing::PrintToString(lines);
  EXPECT_TRUE(e2e::HasLineWith(lines, "NumiDeskHelpers: the clean-up ended with exit code 3010: files still in use go "
                                   "at the next restart"))
      << ::testing::PrintToString(lines);
  const std::vector<std::string> expected = {e2e::AtRestart(install_ + "recent.ini"), e2e::AtRestart(install_)};
  EXPECT_EQ(e2e::PendingDeletions(), expected);
  // The settings went as ever.
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kUserSettings));
  // The result read, the key goes, and its parents with it, which hold nothing else.
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kMarkRoot));
}

// A removal that leaves nothing ends with 0 and its log says what the clean-up deleted. Another
// product's result beside this one's stays, and the folder that holds it.
TEST_F(MsiProductRemovalReport, CleanRemovalEndsWith0AndItsLogSaysWhatWasDeleted) {
  ASSERT_NO_FATAL_FAILURE(Install());
  MakeApplicationSettings();
  e2e::WriteText(install_ + "recent.ini", "made by the application");
  const std::string other = std::string(kMarkParent) + "\\RateRefreshForWriters";
  LeaveMark(other, 0, {"Uninstaller: exit code 0"}, SecondsAgo(5));

  const DWORD exitCode = e2e::Run(MsiExec(), RemovalCommand(), 120000);

  EXPECT_EQ(exitCode, 0u);
  ExpectNothingOfTheProductLeft();
  EXPECT_TRUE(e2e::PendingDeletions().empty());
  const std::vector<std::string> lines = KitLines();
  for (const std::string& line : {
           std::string("NumiDeskHelpers: Uninstaller: sweep: 1 files deleted, 0 left"),
           std::string("NumiDeskHelpers: Uninstaller: directory removed: \"") + install_ + "\"",
           std::string("NumiDeskHelpers: Uninstaller: key deleted: HKLM\\") + kUserSettings,
           std::string("NumiDeskHelpers: Uninstaller: exit code 0"),
       }) {
    EXPECT_GE(IndexOf(lines, line), 0) << line << " not in " << ::testing::PrintToString(lines);
  }
  EXPECT_TRUE(e2e::HasLineWith(lines, "NumiDeskHelpers: the clean-up ended with exit code 0"))
      << ::testing::PrintToString(lines);
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kMark));
  EXPECT_EQ(e2e::GetValue(HKEY_LOCAL_MACHINE, other, "ExitCode").data, std::string(4, '\0'))
      << "another product's result was touched";
}

// The clean-up ended before it left its result (here it is ended while it waits for a file in use):
// a result that an earlier removal left, which says 3010, is not taken for this removal's, nor is
// none at all; msiexec ends with 0, the log says that no result of this removal's clean-up was
// there, and the earlier one is deleted.
struct NoResultCase {
  const char* name;
  bool earlierResult;  // an earlier removal's result is there, written an hour ago
  const char* line;    // the start of the log's line that says so
};

class MsiProductRemovalWithoutResult : public MsiProductRemovalReport,
                                       public ::testing::WithParamInterface<NoResultCase> {};

TEST_P(MsiProductRemovalWithoutResult, IsNoRestart) {
  const NoResultCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Install());
  e2e::WriteText(install_ + "recent.ini", "made by the application");
  const std::string earlierLine = "Uninstaller: deleted at the next restart: \"C:\\EarlierRemoval\\held.dat\"";
  if (c.earlierResult) LeaveMark(kMark, 3010, {earlierLine, "Uninstaller: exit code 3010"}, SecondsAgo(3600));
  ASSERT_NO_FATAL_FAILURE(Hold("recent.ini"));

  e2e::Child msiexec = e2e::Start(MsiExec(), RemovalCommand());
  // The clean-up runs once the package's files are gone; it waits for the held file until its deadline.
  const bool cleaningUp = e2e::WaitUntil(
      [&] { return !e2e::FileExists(install_ + "numiDesk.exe") && e2e::ProcessRunning("Uninstaller.exe"); }, 60000);
  ASSERT_TRUE(cleaningUp) << "the clean-up did not start";
  e2e::KillProcesses("Uninstaller.exe", 5000);
  const DWORD exitCode = e2e::WaitExit(msiexec, 120000);

  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(ProductInstalled());
  const std::vector<std::string> lines = KitLines();
  EXPECT_TRUE(e2e::HasLineWith(lines, c.line)) << ::testing::PrintToString(lines);
  EXPECT_EQ(IndexOf(lines, "NumiDeskHelpers: " + earlierLine), -1) << "an earlier removal's lines were taken";
  EXPECT_FALSE(e2e::HasLineWith(lines, "NumiDeskHelpers: the clean-up ended with")) << ::testing::PrintToString(lines);
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kMarkRoot));
}

const NoResultCase kNoResultCases[] = {
    {"EarlierRemovalsResult", true, "NumiDeskHelpers: no result of this removal's clean-up: the one there (written at "},
    {"NoResult", false, "NumiDeskHelpers: no result of this removal's clean-up: none was left"},
};

INSTANTIATE_TEST_SUITE_P(Table, MsiProductRemovalWithoutResult, ::testing::ValuesIn(kNoResultCases),
                         [](const ::testing::TestParamInfo<NoResultCase>& info) { return info.param.name; });

// A package built from the kit with wixl and nothing else has an immediate clean-up, which would
// remove nothing: it refuses to install, installs nothing, and says which step its build left out.
TEST_F(MsiProductRemovalReport, PackageBuiltWithoutTheMsibuildStepRefusesToInstall) {
  const std::string package = e2e::Fixture("numidesk_lite_wixl_only.msi");

  const DWORD exitCode =
      e2e::Run(MsiExec(), "msiexec /i \"" + package + "\" /qn /l*v \"" + log_ + "\"", 120000);

  EXPECT_EQ(exitCode, 1603u);
  EXPECT_FALSE(ProductInstalled());
  EXPECT_FALSE(e2e::DirectoryExists(install_)) << "left: " << ::testing::PrintToString(e2e::ListFiles(install_));
  EXPECT_FALSE(EntryExists());
  EXPECT_FALSE(e2e::FileExists(WindowsDirectory() + "Uninstaller.exe")) << "the package chained its entry";
  const std::string log = e2e::ReadText(log_);
  EXPECT_NE(log.find("msibuild product.msi -q \"UPDATE CustomAction SET Type = 3698 WHERE Action = "
                     "'NumiDeskHelpers_CleanUp'\""),
            std::string::npos)
      << log;
  EXPECT_TRUE(e2e::HasLineWith(KitLines(), "NumiDeskHelpers: NumiDeskHelpers_CleanUp has type 2162, not a commit action"))
      << ::testing::PrintToString(KitLines());
}


// Removed while another program holds an installed file and one the application made (both left to
// the restart: 3010), installed again before that restart, then restarted: every installed file is
// there, and the product with it. The installation's -R withdrew what the removal left to the
// restart in the folder, Windows Installer's own deletions there among them.
TEST_F(MsiProductRemovalReport, InstalledAgainBeforeTheRestartKeepsEveryFile) {
  ASSERT_NO_FATAL_FAILURE(Install());
  e2e::WriteText(install_ + "recent.ini", "made by the application");
  ASSERT_NO_FATAL_FAILURE(Hold("recent.ini"));
  ASSERT_NO_FATAL_FAILURE(Hold("numiDesk.exe"));
  EXPECT_EQ(e2e::Run(MsiExec(), RemovalCommand(), 120000), 3010u);
  EXPECT_FALSE(ProductInstalled());
  EXPECT_FALSE(e2e::PendingDeletions().empty());
  for (e2e::Child& locker : lockers_) e2e::Kill(locker);
  lockers_.clear();

  ASSERT_NO_FATAL_FAILURE(Install());
  e2e::RestartWindows();

  EXPECT_TRUE(ProductInstalled());
  EXPECT_TRUE(AllExist(install_, {"numiDesk.exe", "removal-note.exe", "Uninstaller.exe", "Setcopy.exe", "Quitter.exe"}))
      << ::testing::PrintToString(e2e::ListFiles(install_));
  EXPECT_TRUE(e2e::PendingDeletions().empty()) << ::testing::PrintToString(e2e::PendingDeletions());
}
}  // namespace
