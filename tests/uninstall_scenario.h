// A product installed for an uninstall scenario: its uninstall entry, installation directory and
// settings keys, and a copy of the Uninstaller to run against them. The copy relocated into the
// Windows directory is removed again after the test.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "registry_support.h"

namespace e2e {

const char kLite[] = "NumiDeskLite";
const char kMarker[] = "<NDL_CUSTOM_UNINSTALLER>";
const char kSuiteKey[] = "SOFTWARE\\Tessavon\\numiDesk";
const char kCompanyKey[] = "SOFTWARE\\Tessavon";

// The uninstall run's own exit codes, as the README and the integration guide give them.
constexpr DWORD kNothingToRemove = 1605;   // no entry, or no command in it
constexpr DWORD kNotRemoved = 1603;        // not started, or ended with 0 and left the entry

inline std::string WindowsDirectory() {
  char buffer[MAX_PATH] = {};
  GetWindowsDirectoryA(buffer, sizeof(buffer));
  return std::string(buffer) + "\\";
}

// The temporary folder (%TEMP%), with its trailing backslash.
inline std::string TempDirectory() {
  char folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(sizeof(folder), folder);
  EXPECT_TRUE(length > 0 && length < sizeof(folder));
  return folder;
}

// The test's name, usable as a directory name.
inline std::string CurrentTestName() {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

class UninstallScenario : public ::testing::Test {
 protected:
  UninstallScenario() : scratch_(CurrentTestName()) {}

  void SetUp() override { ResetRegistry(); }

  void TearDown() override {
    ResetRegistry();
    for (const std::string& name : placed_) DeleteFileA((WindowsDirectory() + name).c_str());
  }

  static void ResetRegistry() {
    ForgetPendingDeletions();
    DeleteKeyTree(HKEY_LOCAL_MACHINE, kUninstallRoot + std::string(kLite));
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) DeleteKeyTree(root, kCompanyKey);
  }

  // A copy of the Uninstaller under `fileName` in the scratch directory: of the build under test,
  // or of `build` (SystemCodePageProgram("Uninstaller.exe"), for one).
  std::string PlaceUninstaller(const std::string& fileName, const std::string& build = DistProgram("Uninstaller.exe")) {
    const std::string path = scratch_ / fileName;
    EXPECT_TRUE(CopyFileA(build.c_str(), path.c_str(), FALSE)) << path;
    placed_.push_back(fileName);
    return path;
  }

  std::string Record() const { return scratch_ / "record.txt"; }

  // The installer's own uninstall command: the stand-in chained uninstaller doing `action`,
  // with `tail` behind it (" -f" and the file path, for instance).
  std::string InstallerCommand(const std::string& action, const std::string& tail) const {
    return "\"" + Fixture("fake_uninstaller.exe") + "\" " + action + " \"" + kLite + "\" \"" + Record() +
           "\"" + tail;
  }

  void InstallSettings() { SetString(HKEY_LOCAL_MACHINE, std::string(kSuiteKey) + "\\Options", "v", "1"); }
  bool SettingsPresent() const { return KeyExists(HKEY_LOCAL_MACHINE, std::string(kSuiteKey) + "\\Options"); }

  // Plain files with the given names in `directory` (which ends in its separator).
  static void MakeFiles(const std::string& directory, const std::vector<std::string>& names) {
    for (const std::string& name : names) WriteText(directory + name, name);
  }
  static bool AllExist(const std::string& directory, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      if (!FileExists(directory + name)) return false;
    }
    return true;
  }
  static bool NoneExists(const std::string& directory, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      if (FileExists(directory + name)) return false;
    }
    return true;
  }

  // Runs `program` with exactly `commandLine`; its exit code.
  static DWORD RunProgram(const std::string& program, const std::string& commandLine, DWORD ms = 60000) {
    return e2e::Run(program, commandLine, ms);
  }

  ScratchDir scratch_;
  std::vector<std::string> placed_;
};

}  // namespace e2e
