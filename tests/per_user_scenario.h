// A per-user installation under Wine, for the scenarios of the person's own scope: its files in
// %LOCALAPPDATA%\Programs\numiDesk, its entry under HKEY_CURRENT_USER, the copy in the person's
// Programs\Common, and a watch on everything of the machine's that a run could write.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"
#include "uninstaller_scenario.h"

namespace per_user_scenario {

using e2e::kLite;
using e2e::kMarker;
using e2e::WindowsDirectory;

using namespace uninstaller_scenario;

inline const std::string kEntry = std::string(e2e::kUninstallRoot) + kLite;

inline std::string LocalAppData() {
  char folder[MAX_PATH] = {};
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder), S_OK);
  return std::string(folder) + "\\";
}

// Whether the machine's entry exists in the registry view `view` (KEY_WOW64_32KEY or _64KEY).
inline bool MachineEntryInView(REGSAM view) {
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
inline std::vector<std::string> SystemKeysToWatch() {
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

}  // namespace per_user_scenario
