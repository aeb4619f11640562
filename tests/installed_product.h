// A product installed by a real installer for a scenario: numiDesk Lite in a folder of Program
// Files, its main application started from there, removed as the control panel removes it. Beside
// it, a file and a key that are not the product's and must never be touched.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <string>

#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"

namespace e2e {

const char kLiteSettings[] = "SOFTWARE\\Tessavon\\numiDeskLite";  // written by the installer under HKLM
const char kUserSettings[] = "SOFTWARE\\Tessavon\\numiDesk";      // under HKCU
const char kNeighbourKey[] = "SOFTWARE\\TessavonNeighbour";       // must never be touched

// A shell folder (CSIDL_PROGRAM_FILES, ...), with its trailing backslash.
inline std::string ShellFolder(int csidl) {
  char folder[MAX_PATH] = {};
  EXPECT_EQ(SHGetFolderPathA(nullptr, csidl, nullptr, 0, folder), S_OK);
  return std::string(folder) + "\\";
}

class InstalledProduct : public UninstallScenario {
 protected:
  // The product goes into `programFiles`numiDesk\; the neighbour file lies in `programFiles`.
  explicit InstalledProduct(const std::string& programFiles)
      : programFiles_(programFiles),
        install_(programFiles + "numiDesk\\"),
        neighbourFile_(programFiles + "suite-neighbour.txt") {}

  void SetUp() override {
    UninstallScenario::SetUp();
    CleanUp();
    placed_.push_back("Uninstaller.exe");  // the relocated copy that the installer's -R makes
    WriteText(neighbourFile_, "not the product's");
    SetString(HKEY_LOCAL_MACHINE, kNeighbourKey, "v", "1");
  }

  void TearDown() override {
    Kill(app_);
    CleanUp();
    UninstallScenario::TearDown();
  }

  virtual void CleanUp() {
    RemoveTree(install_);
    DeleteFileA(neighbourFile_.c_str());
    DeleteKeyTree(HKEY_LOCAL_MACHINE, kNeighbourKey);
  }

  // Runs `installer`, one of the installers built beside the test binaries, silently (/S); its exit
  // code, or STILL_ACTIVE (and the installer ended) when it outlives `ms`.
  static DWORD RunInstaller(const std::string& installer, DWORD ms = 120000) {
    const std::string path = e2e::Fixture(installer);
    return e2e::Run(path, "\"" + path + "\" /S", ms);
  }

  // Starts the installed main application; it then makes a file of its own beside itself.
  void StartApplication() {
    const std::string program = install_ + "numiDesk.exe";
    app_ = Start(program, "\"" + program + "\"", install_);
    ASSERT_NE(WaitForMainWindow(app_.pid), nullptr);
    WriteText(install_ + "recent.ini", "made by the application");
  }

  // Removes the product as the control panel does; returns when Add/Remove Programs has ended.
  void RemoveThroughAddRemovePrograms() {
    EXPECT_EQ(e2e::Run(WindowsDirectory() + "system32\\uninstaller.exe", "uninstaller.exe --remove NumiDeskLite",
                       120000),
              0u);
  }

  bool EntryExists() const { return KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallRoot) + kLite); }

  // Nothing of the product is left: its files and the one the application made, the directory, the
  // entry, the settings keys.
  void ExpectNothingOfTheProductLeft() const {
    EXPECT_FALSE(EntryExists());
    EXPECT_FALSE(DirectoryExists(install_)) << "left: " << ::testing::PrintToString(ListFiles(install_));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kLiteSettings));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUserSettings));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kCompanyKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kCompanyKey));
  }

  void ExpectNothingOutsideTheProductTouched() const {
    EXPECT_TRUE(FileExists(neighbourFile_));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kNeighbourKey));
    EXPECT_TRUE(FileExists(WindowsDirectory() + "Uninstaller.exe")) << "the relocated copy stays";
    EXPECT_TRUE(DirectoryExists(programFiles_));
  }

  const std::string programFiles_;
  const std::string install_;
  const std::string neighbourFile_;
  Child app_;
};

}  // namespace e2e
