// A real per-user installer: the integration guide's per-user NSIS example (docs/integration.md,
// built from the page itself with the kit's per-user form, NUMIDESK_SCOPE user), installed
// silently into the person's AppData\Local\Programs, chained by -R:user and removed through its
// entry. Wine's account is an administrator, so "without administrator rights" is shown by what was
// not written: nothing under HKEY_LOCAL_MACHINE, in either registry view, and nothing in the
// Windows directory. Then beside the guide's machine-wide example, each removed alone.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "installed_product.h"
#include "registry_support.h"
#include "uninstall_scenario.h"

namespace {

using e2e::kCompanyKey;
using e2e::kLite;
using e2e::kLiteSettings;
using e2e::kMarker;
using e2e::kUserSettings;
using e2e::ShellFolder;
using e2e::WindowsDirectory;

const char kPerUserInstaller[] = "guide\\numidesk-lite-user-setup.exe";
const char kMachineInstaller[] = "guide\\numidesk-lite-setup.exe";
const char kUserLiteSettings[] = "SOFTWARE\\Tessavon\\numiDeskLite";  // under HKCU

std::string Entry() { return std::string(e2e::kUninstallRoot) + kLite; }

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// Everything under a key in one registry view: each key ("path\") and each value
// ("path\name", its type and bytes).
using RegistryState = std::map<std::string, std::string>;

void ReadRegistry(HKEY root, const std::string& path, REGSAM view, RegistryState& state) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
    state[path + "\\"] = "(not readable)";
    return;
  }
  state[path + "\\"] = "";
  // One buffer for every level: each name and value is copied out before the next read.
  static std::vector<char> name(16384);
  static std::vector<char> data(1 << 20);
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD type = 0;
    DWORD dataLength = static_cast<DWORD>(data.size());
    const LONG result = RegEnumValueA(key, i, name.data(), &nameLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.data()), &dataLength);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) {
      // Wine's Perflib keys answer every index with an error: the key's values end there.
      state[path + "\\"] = "(values: error " + std::to_string(result) + ")";
      break;
    }
    state[path + "\\" + std::string(name.data(), nameLength)] =
        std::to_string(type) + ":" + std::string(data.data(), dataLength);
  }
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    if (RegEnumKeyExA(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::string subkey(name.data(), nameLength);
    // The 32-bit view is read as a view of its own: in it, Wow6432Node leads back to itself.
    if (lstrcmpiA(subkey.c_str(), "Wow6432Node") == 0) continue;
    ReadRegistry(root, path + "\\" + subkey, view, state);
  }
  RegCloseKey(key);
}

// HKEY_LOCAL_MACHINE as both registry views see it: SOFTWARE whole, and of SYSTEM the Session
// Manager, where what is left to a restart is kept. SYSTEM's other keys are Wine's own to change
// while programs run (its display driver and services write them when a program first shows a
// window).
struct MachineRegistry {
  RegistryState view64;
  RegistryState view32;
};

MachineRegistry ReadMachineRegistry() {
  MachineRegistry registry;
  for (const char* top : {"SOFTWARE", "SYSTEM\\CurrentControlSet\\Control\\Session Manager"}) {
    ReadRegistry(HKEY_LOCAL_MACHINE, top, KEY_WOW64_64KEY, registry.view64);
    ReadRegistry(HKEY_LOCAL_MACHINE, top, KEY_WOW64_32KEY, registry.view32);
  }
  return registry;
}

// Every file and folder below `directory`, with its size and last write time.
void ReadFolder(const std::string& directory, std::map<std::string, std::string>& state) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((directory + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = directory + name;
    const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    state[path] = folder ? "folder"
                         : std::to_string(found.nFileSizeLow) + " bytes, written " +
                               std::to_string(found.ftLastWriteTime.dwHighDateTime) + "." +
                               std::to_string(found.ftLastWriteTime.dwLowDateTime);
    if (folder && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) ReadFolder(path + "\\", state);
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

// What differs between two states, one line each, for the failure message.
std::string Differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
  std::string lines;
  for (const auto& [name, value] : before) {
    const auto now = after.find(name);
    if (now == after.end()) {
      lines += "gone: " + name + "\n";
    } else if (now->second != value) {
      lines += "changed: " + name + "\n";
    }
  }
  for (const auto& [name, value] : after) {
    if (before.count(name) == 0) lines += "new: " + name + "\n";
  }
  return lines;
}

// What a per-user product must leave as it found it: HKEY_LOCAL_MACHINE in both views and the
// Windows directory.
class MachineState {
 public:
  MachineState() : registry_(ReadMachineRegistry()) { ReadFolder(WindowsDirectory(), windows_); }

  // Fails the test, naming each difference, where the machine is not as it was.
  void ExpectUnchanged(const char* after) const {
    const MachineRegistry registry = ReadMachineRegistry();
    EXPECT_EQ(Differences(registry_.view64, registry.view64), "") << "HKLM, 64-bit view, after " << after;
    EXPECT_EQ(Differences(registry_.view32, registry.view32), "") << "HKLM, 32-bit view, after " << after;
    std::map<std::string, std::string> windows;
    ReadFolder(WindowsDirectory(), windows);
    EXPECT_EQ(Differences(windows_, windows), "") << "the Windows directory, after " << after;
  }

 private:
  MachineRegistry registry_;
  std::map<std::string, std::string> windows_;
};

class PerUserProduct : public e2e::InstalledProduct {
 protected:
  PerUserProduct()
      : InstalledProduct(ShellFolder(CSIDL_LOCAL_APPDATA) + "Programs\\"),
        copy_(ShellFolder(CSIDL_LOCAL_APPDATA) + "Programs\\Common\\Uninstaller.exe"),
        machineInstall_(ShellFolder(CSIDL_PROGRAM_FILES) + "numiDesk\\") {}

  void SetUp() override {
    // AppData\Local\Programs, where the neighbour file goes, before any per-user installation.
    (void)CreateDirectoryA(programFiles_.c_str(), nullptr);
    InstalledProduct::SetUp();
  }

  void TearDown() override {
    // An NSIS uninstaller left waiting for a click, after a failure.
    e2e::KillProcesses("uninst.exe", 5000);
    e2e::KillProcesses("Un.exe", 5000);
    InstalledProduct::TearDown();
  }

  void CleanUp() override {
    InstalledProduct::CleanUp();
    e2e::DeleteKeyTree(HKEY_CURRENT_USER, Entry());
    e2e::RemoveTree(machineInstall_);
    (void)DeleteFileA(copy_.c_str());
    for (int menu : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) e2e::RemoveTree(ShellFolder(menu) + "numiDesk\\");
  }

  std::string InstDir() const { return install_.substr(0, install_.size() - 1); }

  // Installs the guide's per-user example silently: into AppData\Local\Programs\numiDesk, its
  // entry under HKCU, chained in front of the copy in Programs\Common.
  void InstallPerUser() {
    ASSERT_EQ(RunInstaller(kPerUserInstaller), 0u) << "the per-user installer did not chain its entry (3)";
    ASSERT_TRUE(AllExist(install_, {"numiDesk.exe", "uninst.exe", "Uninstaller.exe", "Setcopy.exe", "Quitter.exe"}))
        << ::testing::PrintToString(e2e::ListFiles(install_));
    ASSERT_TRUE(e2e::FileExists(copy_)) << "-R:user made no copy in Programs\\Common";
    ASSERT_TRUE(e2e::ReadText(copy_) == e2e::ReadText(install_ + "Uninstaller.exe")) << "not the Uninstaller";
    // What the application keeps of the person's choices, and its other settings key.
    e2e::SetString(HKEY_CURRENT_USER, kUserSettings, "Units", "metric");
    e2e::SetString(HKEY_CURRENT_USER, kUserLiteSettings, "Window", "maximised");
  }

  // Installs the guide's machine-wide example silently, into Program Files.
  void InstallMachineWide() {
    ASSERT_EQ(RunInstaller(kMachineInstaller), 0u) << "the machine-wide installer did not chain its entry (3)";
    ASSERT_TRUE(AllExist(machineInstall_, {"numiDesk.exe", "uninst.exe", "Uninstaller.exe", "Setcopy.exe",
                                           "Quitter.exe"}));
    ASSERT_TRUE(e2e::FileExists(WindowsDirectory() + "Uninstaller.exe"));
    e2e::SetString(HKEY_LOCAL_MACHINE, kLiteSettings, "Seats", "5");
  }

  // The per-user entry's value `name`, without its NUL; "" where there is none.
  static std::string UserEntryValue(const char* name) {
    const e2e::RegValue value = e2e::GetValue(HKEY_CURRENT_USER, Entry(), name);
    return value.data.empty() ? std::string() : value.data.substr(0, value.data.size() - 1);
  }
  static std::string MachineEntryValue(const char* name) {
    const e2e::RegValue value = e2e::GetValue(HKEY_LOCAL_MACHINE, Entry(), name);
    return value.data.empty() ? std::string() : value.data.substr(0, value.data.size() - 1);
  }

  // "UninstallString" as the kit writes it (`quiet`: "QuietUninstallString"), chained in front of
  // the per-user copy.
  std::string ChainedUserCommand(bool quiet) const {
    return "\"" + copy_ + "\" " + kMarker + "\"" + install_ + "uninst.exe\"" + (quiet ? " /S" : "") + " -f\"" +
           install_ + "Uninstaller.exe\" _?=" + InstDir();
  }

  // Runs a removal command as a script or a management tool does; its exit code.
  static DWORD Remove(const std::string& command) {
    const DWORD code = e2e::Run("", command, 120000);
    EXPECT_NE(code, static_cast<DWORD>(STILL_ACTIVE)) << "the removal did not end: " << command;
    return code;
  }

  bool UserEntryExists() const { return e2e::KeyExists(HKEY_CURRENT_USER, Entry()); }

  // Nothing of the per-user product is left, and the folders above it stay.
  void ExpectNothingOfThePerUserProductLeft() const {
    EXPECT_FALSE(UserEntryExists());
    EXPECT_FALSE(e2e::DirectoryExists(install_)) << "left: " << ::testing::PrintToString(e2e::ListFiles(install_));
    EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, kUserSettings));
    EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, kUserLiteSettings));
    EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, kCompanyKey));
    EXPECT_FALSE(e2e::FileExists(ShellFolder(CSIDL_PROGRAMS) + "numiDesk\\Uninstall numiDesk.lnk"));
    EXPECT_TRUE(e2e::FileExists(neighbourFile_)) << "AppData\\Local\\Programs was swept";
    EXPECT_TRUE(e2e::FileExists(copy_)) << "the per-user copy stays, as the one in the Windows directory does";
  }

  // The machine-wide product is installed, whole.
  void ExpectMachineWideProductWhole(const std::string& uninstallString) const {
    EXPECT_EQ(MachineEntryValue("UninstallString"), uninstallString);
    EXPECT_TRUE(AllExist(machineInstall_, {"numiDesk.exe", "uninst.exe", "Uninstaller.exe", "Setcopy.exe",
                                           "Quitter.exe"}))
        << ::testing::PrintToString(e2e::ListFiles(machineInstall_));
    EXPECT_EQ(e2e::GetValue(HKEY_LOCAL_MACHINE, kLiteSettings, "Seats").data, std::string("5") + '\0');
    EXPECT_TRUE(e2e::FileExists(WindowsDirectory() + "Uninstaller.exe"));
    EXPECT_TRUE(e2e::FileExists(ShellFolder(CSIDL_COMMON_PROGRAMS) + "numiDesk\\Uninstall numiDesk.lnk"));
  }

  void ExpectNothingOfTheMachineWideProductLeft() const {
    EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, Entry()));
    EXPECT_FALSE(e2e::DirectoryExists(machineInstall_))
        << "left: " << ::testing::PrintToString(e2e::ListFiles(machineInstall_));
    EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kLiteSettings));
    EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kCompanyKey));
  }

  // The per-user product is installed, whole, with the person's settings.
  void ExpectPerUserProductWhole() const {
    EXPECT_EQ(UserEntryValue("UninstallString"), ChainedUserCommand(false));
    EXPECT_TRUE(AllExist(install_, {"numiDesk.exe", "uninst.exe", "Uninstaller.exe", "Setcopy.exe", "Quitter.exe"}))
        << ::testing::PrintToString(e2e::ListFiles(install_));
    EXPECT_EQ(e2e::GetValue(HKEY_CURRENT_USER, kUserSettings, "Units").data, std::string("metric") + '\0');
    EXPECT_TRUE(e2e::FileExists(copy_));
  }

  const std::string copy_;            // the Uninstaller's per-user copy that -R:user makes
  const std::string machineInstall_;  // the machine-wide example's installation directory
};

struct RemovalCase {
  const char* name;
  bool quietValue;  // the entry's QuietUninstallString; otherwise its UninstallString with " /S"
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class PerUserRemoval : public PerUserProduct, public ::testing::WithParamInterface<RemovalCase> {};

// Installed and chained for the person, without a trace on the machine; removed through the entry
// silently, the main application asked to quit, and nothing of the product left.
TEST_P(PerUserRemoval, ChainedAndRemovedThroughTheEntryWithoutTouchingTheMachine) {
  const MachineState machine;
  ASSERT_NO_FATAL_FAILURE(InstallPerUser());
  ASSERT_TRUE(StartsWith(install_, ShellFolder(CSIDL_LOCAL_APPDATA) + "Programs\\"));
  EXPECT_EQ(UserEntryValue("UninstallString"), ChainedUserCommand(false));
  EXPECT_EQ(UserEntryValue("QuietUninstallString"), ChainedUserCommand(true));
  EXPECT_EQ(UserEntryValue("InstallLocation"), InstDir());
  EXPECT_EQ(UserEntryValue("DisplayName"), "numiDesk Lite");
  EXPECT_EQ(UserEntryValue("DisplayVersion"), "1.0.0");
  EXPECT_EQ(UserEntryValue("Publisher"), "Tessavon");
  EXPECT_TRUE(e2e::FileExists(ShellFolder(CSIDL_PROGRAMS) + "numiDesk\\Uninstall numiDesk.lnk"))
      << "the shortcut goes into the person's own Start menu";
  machine.ExpectUnchanged("the installation");
  StartApplication();

  const std::string command = GetParam().quietValue ? UserEntryValue("QuietUninstallString")
                                                    : UserEntryValue("UninstallString") + " /S";
  EXPECT_EQ(Remove(command), 0u);

  EXPECT_EQ(e2e::WaitForQuit(app_), static_cast<DWORD>(e2e::kQuitReceived)) << "not asked to quit";
  ExpectNothingOfThePerUserProductLeft();
  machine.ExpectUnchanged("the removal");
}

const RemovalCase kRemovalCases[] = {
    {"QuietUninstallString", true},
    {"UninstallStringWithSlashS", false},
};

INSTANTIATE_TEST_SUITE_P(Entry, PerUserRemoval, ::testing::ValuesIn(kRemovalCases),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) { return info.param.name; });

class SideBySide : public PerUserProduct, public ::testing::WithParamInterface<bool> {};

// The same product installed for the machine and for the person: each removal removes its own
// entry, folder and keys only, whichever goes first.
TEST_P(SideBySide, EachRemovedAloneLeavesTheOtherWhole) {
  const bool perUserFirst = GetParam();
  ASSERT_NO_FATAL_FAILURE(InstallMachineWide());
  ASSERT_NO_FATAL_FAILURE(InstallPerUser());
  const std::string machineCommand = MachineEntryValue("UninstallString");
  ASSERT_TRUE(StartsWith(machineCommand, "\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker));
  ASSERT_EQ(UserEntryValue("UninstallString"), ChainedUserCommand(false)) << "-R:user chained the machine's entry";
  EXPECT_EQ(MachineEntryValue("DisplayVersion"), "1.0.0");
  EXPECT_EQ(MachineEntryValue("Publisher"), "Tessavon");

  if (perUserFirst) {
    const MachineState machine;
    EXPECT_EQ(Remove(UserEntryValue("QuietUninstallString")), 0u);
    ExpectNothingOfThePerUserProductLeft();
    ExpectMachineWideProductWhole(machineCommand);
    machine.ExpectUnchanged("the per-user removal");

    EXPECT_EQ(Remove(MachineEntryValue("QuietUninstallString")), 0u);
    ExpectNothingOfTheMachineWideProductLeft();
  } else {
    EXPECT_EQ(Remove(MachineEntryValue("QuietUninstallString")), 0u);
    ExpectNothingOfTheMachineWideProductLeft();
    ExpectPerUserProductWhole();  // its settings too: they are the per-user installation's

    const MachineState machine;
    EXPECT_EQ(Remove(UserEntryValue("QuietUninstallString")), 0u);
    ExpectNothingOfThePerUserProductLeft();
    machine.ExpectUnchanged("the per-user removal");
  }
}

INSTANTIATE_TEST_SUITE_P(Order, SideBySide, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return info.param ? std::string("PerUserFirst") : std::string("MachineWideFirst");
});

}  // namespace
