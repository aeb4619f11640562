// A real installer: numiDesk Lite as an NSIS author builds it (tests/fixtures/nsis, with the
// integration kit), installed silently and removed through Wine's Add/Remove Programs. Once with
// the kit's uninstall entry, and once with the plain NSIS command, whose outcome is pinned down.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"

namespace {

using e2e::Child;
using e2e::kLite;
using e2e::kMarker;
using e2e::WindowsDirectory;

const char kLiteSettings[] = "SOFTWARE\\Tessavon\\numiDeskLite";  // written by the installer under HKLM
const char kUserSettings[] = "SOFTWARE\\Tessavon\\numiDesk";      // written by the installer under HKCU
const char kNeighbourKey[] = "SOFTWARE\\TessavonNeighbour";       // must never be touched

std::string ProgramFiles() {
  char folder[MAX_PATH] = {};
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, folder), S_OK);
  return std::string(folder) + "\\";
}

std::string TempDirectory() {
  char folder[MAX_PATH + 1] = {};
  GetTempPathA(sizeof(folder), folder);
  return folder;
}

// The first line of a text file, without its line end.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && lstrcmpiA(text.substr(0, prefix.size()).c_str(), prefix.c_str()) == 0;
}

class NsisProduct : public e2e::UninstallScenario {
 protected:
  NsisProduct()
      : install_(ProgramFiles() + "numiDesk\\"),
        record_(TempDirectory() + "numidesk-lite-uninstall.txt"),
        neighbourFile_(ProgramFiles() + "suite-neighbour.txt") {}

  void SetUp() override {
    UninstallScenario::SetUp();
    CleanUp();
    placed_.push_back("Uninstaller.exe");  // the relocated copy that the installer's -R makes
    e2e::WriteText(neighbourFile_, "not the product's");
    e2e::SetString(HKEY_LOCAL_MACHINE, kNeighbourKey, "v", "1");
  }

  void TearDown() override {
    e2e::Kill(app_);
    // The NSIS uninstaller's copy in %TEMP%, should one still run after a failure: it would
    // remove the next test's product.
    e2e::KillProcesses("Un.exe", 5000);
    CleanUp();
    UninstallScenario::TearDown();
  }

  void CleanUp() {
    e2e::RemoveTree(install_);
    DeleteFileA(record_.c_str());
    DeleteFileA(neighbourFile_.c_str());
    e2e::DeleteKeyTree(HKEY_LOCAL_MACHINE, kNeighbourKey);
  }

  // The installation directory as NSIS writes $INSTDIR: without its trailing backslash.
  std::string InstDir() const { return install_.substr(0, install_.size() - 1); }

  // Installs the product silently with `installer`, one of the installers built beside this test.
  void Install(const std::string& installer) {
    const std::string path = e2e::Fixture(installer);
    ASSERT_EQ(e2e::Run(path, "\"" + path + "\" /S", 120000), 0u);
    ASSERT_TRUE(AllExist(install_, {"numiDesk.exe", "units.dat", "uninst.exe", "Uninstaller.exe", "Setcopy.exe",
                                         "Quitter.exe"}));
    ASSERT_TRUE(e2e::FileExists(WindowsDirectory() + "Uninstaller.exe")) << "the installer did not run -R";
    ASSERT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kLiteSettings));
    ASSERT_TRUE(e2e::KeyExists(HKEY_CURRENT_USER, kUserSettings));
  }

  // Starts the installed main application; it then makes a file of its own beside itself.
  void StartApplication() {
    const std::string program = install_ + "numiDesk.exe";
    app_ = e2e::Start(program, "\"" + program + "\"", install_);
    ASSERT_NE(e2e::WaitForMainWindow(app_.pid), nullptr);
    e2e::WriteText(install_ + "recent.ini", "made by the application");
  }

  // Removes the product as the control panel does; returns when Add/Remove Programs has ended.
  void RemoveThroughAddRemovePrograms() {
    EXPECT_EQ(e2e::Run(WindowsDirectory() + "system32\\uninstaller.exe", "uninstaller.exe --remove NumiDeskLite",
                       120000),
              0u);
  }

  bool EntryExists() const { return e2e::KeyExists(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite); }

  void ExpectNothingOutsideTheProductTouched() const {
    EXPECT_TRUE(e2e::FileExists(neighbourFile_));
    EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kNeighbourKey));
    EXPECT_TRUE(e2e::FileExists(WindowsDirectory() + "Uninstaller.exe")) << "the relocated copy stays";
    EXPECT_TRUE(e2e::DirectoryExists(ProgramFiles()));
  }

  const std::string install_;
  const std::string record_;  // where the NSIS uninstaller notes the folder it runs from
  const std::string neighbourFile_;
  Child app_;
};

TEST_F(NsisProduct, KitEntryIsChainedAndTheRemovalLeavesNothingOfTheProduct) {
  Install("numidesk_lite_kit.exe");
  EXPECT_EQ(e2e::GetUninstallString(kLite).data,
            "\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker + "\"" + install_ + "uninst.exe\" -f\"" +
                install_ + "numiDesk.exe\" _?=" + InstDir() + '\0');
  StartApplication();

  RemoveThroughAddRemovePrograms();

  EXPECT_EQ(e2e::WaitForQuit(app_), static_cast<DWORD>(e2e::kQuitReceived)) << "not asked to quit";
  // The NSIS uninstaller ran, in place, and the Uninstaller waited for it.
  ASSERT_TRUE(e2e::FileExists(record_)) << "the NSIS uninstaller did not run";
  EXPECT_EQ(FirstLine(e2e::ReadText(record_)), InstDir());
  EXPECT_FALSE(EntryExists());
  // Nothing of the product is left: files, the one the application made, directory, settings keys.
  EXPECT_FALSE(e2e::DirectoryExists(install_)) << "left: " << ::testing::PrintToString(e2e::ListFiles(install_));
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kLiteSettings));
  EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, kUserSettings));
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, e2e::kCompanyKey));
  EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, e2e::kCompanyKey));
  ExpectNothingOutsideTheProductTouched();
}

// The command an NSIS author writes first: the NSIS uninstaller hands over to a copy of itself in
// %TEMP% and ends, so the Uninstaller's wait returns at once, its second read still finds the
// entry, and it cleans up nothing. The copy then removes what it knows of; the rest stays.
TEST_F(NsisProduct, PlainNsisCommandEndsBeforeTheUninstallAndLeavesTheRest) {
  Install("numidesk_lite_plain.exe");
  EXPECT_EQ(e2e::GetUninstallString(kLite).data, "\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker + "\"" +
                                                     install_ + "uninst.exe\" -f\"" + install_ + "numiDesk.exe\"" +
                                                     '\0');
  StartApplication();

  RemoveThroughAddRemovePrograms();

  EXPECT_EQ(e2e::WaitForQuit(app_), static_cast<DWORD>(e2e::kQuitReceived)) << "not asked to quit";
  // The NSIS uninstaller's own removal, from its copy in %TEMP%, finishes after the removal ended.
  ASSERT_TRUE(e2e::WaitUntil([&] { return !EntryExists() && !e2e::FileExists(install_ + "uninst.exe"); }, 60000))
      << "the NSIS uninstaller did not finish";
  const std::string ranFrom = FirstLine(e2e::ReadText(record_));
  EXPECT_TRUE(StartsWithNoCase(ranFrom, TempDirectory())) << ranFrom;
  EXPECT_TRUE(NoneExists(install_, {"numiDesk.exe", "units.dat", "uninst.exe"}));
  // No clean-up by the Uninstaller: the directory, the helpers, the application's file and the
  // settings keys stay for good.
  EXPECT_EQ(e2e::ListFiles(install_), (e2e::Names{"Quitter.exe", "Setcopy.exe", "Uninstaller.exe", "recent.ini"}));
  EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kLiteSettings));
  EXPECT_TRUE(e2e::KeyExists(HKEY_CURRENT_USER, kUserSettings));
  ExpectNothingOutsideTheProductTouched();
}

}  // namespace
