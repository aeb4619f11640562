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
#include "registry_support.h"
#include "uninstall_scenario.h"
#include "uninstaller_scenario.h"

namespace {

using e2e::kLite;
using e2e::kMarker;
using e2e::WindowsDirectory;

using namespace uninstaller_scenario;

const std::string kEntry = std::string(e2e::kUninstallRoot) + kLite;

std::string LocalAppData() {
  char folder[MAX_PATH] = {};
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder), S_OK);
  return std::string(folder) + "\\";
}

// Whether the machine's entry exists in the registry view `view` (KEY_WOW64_32KEY or _64KEY).
bool MachineEntryInView(REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEntry.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The subkeys of HKLM\SYSTEM that a run could write: each but the control set's hardware profiles
// (HKEY_CURRENT_CONFIG), where Wine itself rewrites the display's font key when a program that the
// Uninstaller starts shows itself (across a hand-over, the only change in the prefix's system.reg;
// nothing of the Uninstaller's writes there). Wine
// keeps the control set under "CurrentControlSet" itself; Windows links that name to "ControlSet001"
// (both are watched).
std::vector<std::string> SystemKeysToWatch() {
  std::vector<std::string> watched;
  HKEY system = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM", 0, KEY_READ | KEY_WOW64_64KEY, &system), ERROR_SUCCESS);
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = sizeof(name);
    if (RegEnumKeyExA(system, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::string key = std::string("SYSTEM\\") + name;
    if (lstrcmpiA(name, "CurrentControlSet") != 0 && _strnicmp(name, "ControlSet", 10) != 0) {
      watched.push_back(key);
      continue;
    }
    HKEY controlSet = nullptr;
    if (RegOpenKeyExA(system, name, 0, KEY_READ | KEY_WOW64_64KEY, &controlSet) != ERROR_SUCCESS) continue;
    char part[256];
    for (DWORD j = 0;; ++j) {
      DWORD partLength = sizeof(part);
      if (RegEnumKeyExA(controlSet, j, part, &partLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      if (lstrcmpiA(part, "Hardware Profiles") != 0) watched.push_back(key + "\\" + part);
    }
    RegCloseKey(controlSet);
  }
  RegCloseKey(system);
  return watched;
}

// Watches, from its making on, everything of the machine's that a run could write: HKEY_LOCAL_MACHINE's
// SOFTWARE in both registry views and its SYSTEM (where the pending restart operations are kept; see
// SystemKeysToWatch), each with all its subkeys, and the Windows directory with everything in it.
class MachineWatch {
 public:
  MachineWatch() {
    Watch("SOFTWARE", KEY_WOW64_64KEY, "HKLM\\SOFTWARE");
    Watch("SOFTWARE", KEY_WOW64_32KEY, "HKLM\\SOFTWARE (32-bit view)");
    const std::vector<std::string> system = SystemKeysToWatch();
    EXPECT_NE(std::find(system.begin(), system.end(), "SYSTEM\\CurrentControlSet\\Control"), system.end())
        << ::testing::PrintToString(system);
    for (const std::string& key : system) Watch(key.c_str(), KEY_WOW64_64KEY, "HKLM\\" + key);
    windows_ = FindFirstChangeNotificationA(
        WindowsDirectory().c_str(), TRUE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    EXPECT_NE(windows_, INVALID_HANDLE_VALUE);
  }
  ~MachineWatch() {
    for (const Watched& watched : keys_) {
      RegCloseKey(watched.key);
      CloseHandle(watched.event);
    }
    if (windows_ != INVALID_HANDLE_VALUE) FindCloseChangeNotification(windows_);
  }
  MachineWatch(const MachineWatch&) = delete;
  MachineWatch& operator=(const MachineWatch&) = delete;

  // What was written since, once the notifications have had a moment to arrive; empty for nothing.
  std::vector<std::string> Written() const {
    Sleep(500);
    std::vector<std::string> written;
    for (const Watched& watched : keys_) {
      if (WaitForSingleObject(watched.event, 0) == WAIT_OBJECT_0) written.push_back(watched.name);
    }
    if (WaitForSingleObject(windows_, 0) == WAIT_OBJECT_0) written.push_back("the Windows directory");
    return written;
  }

 private:
  struct Watched {
    std::string name;
    HKEY key;
    HANDLE event;
  };

  void Watch(const char* path, REGSAM view, const std::string& name) {
    Watched watched{name, nullptr, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_NOTIFY | view, &watched.key), ERROR_SUCCESS) << name;
    EXPECT_EQ(RegNotifyChangeKeyValue(watched.key, TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                      watched.event, TRUE),
              ERROR_SUCCESS)
        << name;
    keys_.push_back(watched);
  }

  std::vector<Watched> keys_;
  HANDLE windows_ = INVALID_HANDLE_VALUE;
};

class PerUser : public Uninstaller {
 protected:
  PerUser()
      : userInstall_(LocalAppData() + "Programs\\numiDesk\\"),
        userCopy_(LocalAppData() + "Programs\\Common\\Uninstaller.exe") {}

  void SetUp() override {
    Uninstaller::SetUp();
    ResetPerUser();
  }

  void TearDown() override {
    ResetPerUser();
    Uninstaller::TearDown();
  }

  void ResetPerUser() {
    e2e::DeleteKeyTree(HKEY_CURRENT_USER, kEntry);
    e2e::RemoveTree(userInstall_);
    SetFileAttributesA(userCopy_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(userCopy_.c_str());
  }

  // The person's installation: its files in %LOCALAPPDATA%\Programs\numiDesk, its entry under
  // HKEY_CURRENT_USER (both values, removing that entry when run) and its settings keys; beside it,
  // the machine's settings keys, which are not its own.
  void InstallPerUser() {
    for (const std::string& folder : {LocalAppData() + "Programs", userInstall_}) {
      ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) << folder;
    }
    e2e::WriteText(userInstall_ + "app.exe", "app");
    e2e::WriteText(userInstall_ + "data.dat", "d");
    e2e::WriteText(userInstall_ + "readonly.dat", "r");
    SetFileAttributesA((userInstall_ + "readonly.dat").c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string dashF = "\"" + userInstall_ + "app.exe\"";
    e2e::SetString(HKEY_CURRENT_USER, kEntry, "DisplayName", "numiDesk Lite (per user)");
    e2e::SetString(HKEY_CURRENT_USER, kEntry, "UninstallString", InstallerCommand("remove-user", dashF));
    e2e::SetString(HKEY_CURRENT_USER, kEntry, "QuietUninstallString", InstallerCommand("remove-user", dashF) + " /quiet");
    e2e::SetString(HKEY_CURRENT_USER, std::string(kSuite) + "\\Window", "v", "1");
    e2e::SetString(HKEY_CURRENT_USER, kSuiteLite, "v", "1");
    InstallMachineKeys();
  }

  void InstallMachineKeys() {
    e2e::SetString(HKEY_LOCAL_MACHINE, std::string(kSuite) + "\\Options", "v", "1");
    e2e::SetString(HKEY_LOCAL_MACHINE, kSuiteLite, "v", "1");
    e2e::SetString(HKEY_LOCAL_MACHINE, kNeighbour, "v", "1");
  }

  // The machine's installation in the scratch folder, its entry chained through the Windows
  // directory's copy as -R:machine chains it.
  void InstallMachineWide(const std::string& uninstaller) {
    InstallFiles();
    e2e::SetUninstallString(kLite, InstallerCommand("remove", "\"" + install_ + "app.exe\""));
    InstallMachineKeys();
    placed_.push_back("Uninstaller.exe");
    ASSERT_EQ(RunUninstaller(uninstaller, "-R:machine"), 0u);
  }

  // A value of the person's entry, as text (up to its NUL).
  std::string UserValue(const char* name) const {
    return e2e::GetValue(HKEY_CURRENT_USER, kEntry, name).data.c_str();
  }

  // Chains the person's entry as the kit's per-user form does.
  void ChainPerUser(const std::string& uninstaller) {
    ASSERT_EQ(RunUninstaller(uninstaller, "-R:user"), 0u);
    ASSERT_EQ(UserValue("UninstallString").rfind("\"" + userCopy_ + "\" " + kMarker, 0), 0u) << UserValue("UninstallString");
  }

  bool UserFilesUntouched() const { return AllExist(userInstall_, {"app.exe", "data.dat", "readonly.dat"}); }

  bool UserKeysUntouched() const {
    return e2e::KeyExists(HKEY_CURRENT_USER, std::string(kSuite) + "\\Window") &&
           e2e::KeyExists(HKEY_CURRENT_USER, kSuiteLite);
  }

  bool MachineKeysUntouched() const {
    return e2e::KeyExists(HKEY_LOCAL_MACHINE, std::string(kSuite) + "\\Options") &&
           e2e::KeyExists(HKEY_LOCAL_MACHINE, kSuiteLite) && e2e::KeyExists(HKEY_LOCAL_MACHINE, kNeighbour);
  }

  void ExpectNothingOfThePersonsInstallationLeft() const {
    EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, kEntry));
    EXPECT_FALSE(e2e::DirectoryExists(userInstall_)) << ::testing::PrintToString(e2e::ListFiles(userInstall_));
    EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, kSuite));
    EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, kSuiteLite));
    EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, kCompany)) << "no other product's key was under it";
  }

  const std::string userInstall_;
  const std::string userCopy_;
};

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
