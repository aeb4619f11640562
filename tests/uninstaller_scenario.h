// The product that the Uninstaller's scenarios install: an installation directory in a scratch
// folder, its files and settings keys, the stand-in uninstaller's command, and the Uninstaller run
// against them.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"

namespace uninstaller_scenario {

using e2e::kLite;

inline constexpr char kCompany[] = "SOFTWARE\\Tessavon";
inline constexpr char kSuite[] = "SOFTWARE\\Tessavon\\numiDesk";
inline constexpr char kSuiteLite[] = "SOFTWARE\\Tessavon\\numiDeskLite";
inline constexpr char kNeighbour[] = "SOFTWARE\\TessavonNeighbour";  // must never be touched
inline constexpr char kOtherProduct[] = "SOFTWARE\\Tessavon\\ChartDesk";  // another product of the company
inline const std::string kProducts[] = {kLite, "Swift-Sum-Wizard", "Rate Refresh for Writers",
                                               "RateComputeRefresh for Writers"};

// Every product's entry and both companies' keys, beyond what the shared scenario resets.
inline void ResetAllKeys() {
  for (const std::string& product : kProducts) e2e::DeleteKeyTree(HKEY_LOCAL_MACHINE, e2e::kUninstallRoot + product);
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    e2e::DeleteKeyTree(root, kCompany);
    e2e::DeleteKeyTree(root, kNeighbour);
  }
}

class Uninstaller : public e2e::UninstallScenario {
 protected:
  Uninstaller() : install_(scratch_ / "Product\\") {}

  void SetUp() override {
    UninstallScenario::SetUp();
    ResetAllKeys();
    ASSERT_TRUE(CreateDirectoryA(install_.c_str(), nullptr));
  }

  void TearDown() override {
    ResetAllKeys();
    UninstallScenario::TearDown();
  }

  std::string PlaceUninstaller(const std::string& fileName = "Uninstaller.exe",
                               const std::string& build = e2e::DistProgram("Uninstaller.exe")) {
    return UninstallScenario::PlaceUninstaller(fileName, build);
  }

  // The installer's own uninstall command: the stand-in chained uninstaller with `action`, naming
  // `dashF` after " -f".
  std::string InstallerCommand(const std::string& action, const std::string& dashF) const {
    return UninstallScenario::InstallerCommand(action, " -f" + dashF);
  }

  // Files of an installed product, and its settings keys. A read-only file among them: the Wine
  // here must refuse what Windows refuses for it, or the sweep's way past that goes untested.
  void InstallFiles() {
    ASSERT_TRUE(e2e::ReadOnlyIsEnforced(install_));
    e2e::WriteText(install_ + "app.exe", "app");
    e2e::WriteText(install_ + "hidden.dat", "h");
    e2e::WriteText(install_ + "system.dat", "s");
    e2e::WriteText(install_ + "readonly.dat", "r");
    SetFileAttributesA((install_ + "hidden.dat").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA((install_ + "system.dat").c_str(), FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesA((install_ + "readonly.dat").c_str(), FILE_ATTRIBUTE_READONLY);
  }
  void InstallSettings() {
    e2e::SetString(HKEY_LOCAL_MACHINE, std::string(kSuite) + "\\Options\\Deeper", "v", "1");
    e2e::SetString(HKEY_LOCAL_MACHINE, kSuiteLite, "v", "1");
    e2e::SetString(HKEY_LOCAL_MACHINE, kCompany, "Company", "values do not keep the key");
    e2e::SetString(HKEY_CURRENT_USER, std::string(kSuite) + "\\Window", "v", "1");
    e2e::SetString(HKEY_CURRENT_USER, kSuiteLite, "v", "not one of the keys deleted");
    e2e::SetString(HKEY_LOCAL_MACHINE, kNeighbour, "v", "1");
  }
  bool SettingsUntouched() const {
    return e2e::KeyExists(HKEY_LOCAL_MACHINE, std::string(kSuite) + "\\Options\\Deeper") &&
           e2e::KeyExists(HKEY_LOCAL_MACHINE, kSuiteLite) && e2e::KeyExists(HKEY_CURRENT_USER, kSuite) &&
           e2e::KeyExists(HKEY_CURRENT_USER, kSuiteLite);
  }
  void ExpectSettingsDeleted() const {
    EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kSuite));
    EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kSuiteLite));
    EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, kSuite));
    EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kCompany)) << "no subkey was left, only a value";
    EXPECT_TRUE(e2e::KeyExists(HKEY_CURRENT_USER, kSuiteLite)) << "not on the list";
    EXPECT_TRUE(e2e::KeyExists(HKEY_CURRENT_USER, kCompany)) << "a subkey is left under it";
    EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kNeighbour));
  }
  bool InstalledFilesUntouched() const {
    for (const char* name : {"app.exe", "hidden.dat", "system.dat", "readonly.dat"}) {
      if (!e2e::FileExists(install_ + name)) return false;
    }
    return true;
  }

  // Runs the Uninstaller at `path` with `arguments`; its exit code.
  DWORD RunUninstaller(const std::string& path, const std::string& arguments, DWORD ms = 60000) {
    return e2e::Run(path, "\"" + path + "\" " + arguments, ms);
  }

  std::string install_;
};

}  // namespace uninstaller_scenario
