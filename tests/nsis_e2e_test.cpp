// A real installer: numiDesk Lite as an NSIS author builds it (tests/fixtures/nsis, with the
// integration kit), installed silently and removed through Wine's Add/Remove Programs. Once with
// the kit's uninstall entry, and once with the plain NSIS command, whose uninstaller hands its
// work over to a copy of itself.
#include <gtest/gtest.h>

#include <string>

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

// The first line of a text file, without its line end.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && lstrcmpiA(text.substr(0, prefix.size()).c_str(), prefix.c_str()) == 0;
}

class NsisProduct : public e2e::InstalledProduct {
 protected:
  NsisProduct()
      : InstalledProduct(e2e::ShellFolder(CSIDL_PROGRAM_FILES)),
        record_(TempDirectory() + "numidesk-lite-uninstall.txt") {}

  void TearDown() override {
    // The NSIS uninstaller's copy in %TEMP%, should one still run after a failure: it would
    // remove the next test's product.
    e2e::KillProcesses("Un.exe", 5000);
    InstalledProduct::TearDown();
  }

  void CleanUp() override {
    InstalledProduct::CleanUp();
    DeleteFileA(record_.c_str());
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

  const std::string record_;  // where the NSIS uninstaller notes the folder it runs from
};

std::string Chained(const std::string& command) {
  return "\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker + command + '\0';
}

TEST_F(NsisProduct, KitEntryIsChainedAndTheRemovalLeavesNothingOfTheProduct) {
  Install("numidesk_lite_kit.exe");
  EXPECT_EQ(e2e::GetUninstallString(kLite).data,
            "\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker + "\"" + install_ + "uninst.exe\" -f\"" +
                install_ + "numiDesk.exe\" _?=" + InstDir() + '\0');
  StartApplication();

  RemoveThroughAddRemovePrograms();

  EXPECT_EQ(e2e::WaitExit(app_, e2e::kPatience), static_cast<DWORD>(e2e::kQuitReceived)) << "not asked to quit";
  // The NSIS uninstaller ran, in place, and the Uninstaller waited for it.
  ASSERT_TRUE(e2e::FileExists(record_)) << "the NSIS uninstaller did not run";
  EXPECT_EQ(FirstLine(e2e::ReadText(record_)), InstDir());
  ExpectNothingOfTheProductLeft();
  ExpectNothingOutsideTheProductTouched();
}

// The command an NSIS author writes first: the NSIS uninstaller hands over to a copy of itself in
// %TEMP% and ends at once. The Uninstaller's second read still finds the entry, so it waits for
// the copy, and cleans up once the copy has removed the entry.
TEST_F(NsisProduct, PlainNsisCommandHandsOverToItsCopyAndTheRemovalStillLeavesNothing) {
  Install("numidesk_lite_plain.exe");
  EXPECT_EQ(e2e::GetUninstallString(kLite).data,
            Chained("\"" + install_ + "uninst.exe\" -f\"" + install_ + "numiDesk.exe\""));
  StartApplication();

  RemoveThroughAddRemovePrograms();

  EXPECT_EQ(e2e::WaitExit(app_, e2e::kPatience), static_cast<DWORD>(e2e::kQuitReceived)) << "not asked to quit";
  // The NSIS uninstaller's own removal ran from its copy in %TEMP%.
  ASSERT_TRUE(e2e::FileExists(record_)) << "the NSIS uninstaller did not run";
  const std::string ranFrom = FirstLine(e2e::ReadText(record_));
  EXPECT_TRUE(StartsWithNoCase(ranFrom, TempDirectory())) << ranFrom;
  ExpectNothingOfTheProductLeft();
  ExpectNothingOutsideTheProductTouched();
}

}  // namespace
