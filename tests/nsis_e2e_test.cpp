// A real installer: numiDesk Lite as an NSIS author builds it (tests/fixtures/nsis, with the
// integration kit), installed silently and removed through Wine's Add/Remove Programs or, with the
// kit's entry, silently as a management tool removes it. Once with the kit's uninstall entry, and
// once with the plain NSIS command, whose uninstaller hands its work over to a copy of itself.
// Its next version upgrades it through the kit's macro, and the kit tells when -R chained nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // An old uninstaller left waiting for a click, after a failure.
    e2e::KillProcesses("uninst.exe", 5000);
    InstalledProduct::TearDown();
  }

  void CleanUp() override {
    InstalledProduct::CleanUp();
    DeleteFileA(record_.c_str());
  }

  // The installation directory as NSIS writes $INSTDIR: without its trailing backslash.
  std::string InstDir() const { return install_.substr(0, install_.size() - 1); }

  // Installs the product silently with `installer`.
  void Install(const std::string& installer) {
    ASSERT_EQ(RunInstaller(installer), 0u);
    ASSERT_TRUE(AllExist(install_, {"numiDesk.exe", "units.dat", "uninst.exe", "Uninstaller.exe", "Setcopy.exe",
                                         "Quitter.exe"}));
    ASSERT_TRUE(e2e::FileExists(WindowsDirectory() + "Uninstaller.exe")) << "the installer did not run -R";
    ASSERT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kLiteSettings));
    ASSERT_TRUE(e2e::KeyExists(HKEY_CURRENT_USER, kUserSettings));
  }

  // "UninstallString" as the kit writes it, before -R chains it.
  std::string KitCommand() const {
    return "\"" + install_ + "uninst.exe\" -f\"" + install_ + "Uninstaller.exe\" _?=" + InstDir();
  }
  std::string ChainedKitCommand() const {
    return "\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker + KitCommand();
  }
  std::string EntryValue(const char* name) const {
    const e2e::RegValue value = e2e::GetValue(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite, name);
    return value.data.empty() ? std::string() : value.data.substr(0, value.data.size() - 1);  // without its NUL
  }

  const std::string record_;  // where the NSIS uninstaller notes the folder it runs from
};

std::string Chained(const std::string& command) {
  return "\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker + command + '\0';
}

// Removed through Add/Remove Programs (UninstallString), or silently as a management tool removes
// it (QuietUninstallString, started with CreateProcess).
class NsisKitProduct : public NsisProduct, public ::testing::WithParamInterface<bool> {};

TEST_P(NsisKitProduct, EntryIsChainedAndTheRemovalLeavesNothingOfTheProduct) {
  const bool quiet = GetParam();
  Install("numidesk_lite_kit.exe");
  // ` -f` names a file that lies in the installation directory itself: the Uninstaller.
  EXPECT_EQ(EntryValue("UninstallString"), ChainedKitCommand());
  EXPECT_EQ(EntryValue("InstallLocation"), InstDir());
  const std::string entry = std::string(e2e::kUninstallRoot) + kLite;
  const std::string uninstaller = "\"" + install_ + "uninst.exe\"";
  const std::string dashF = " -f\"" + install_ + "Uninstaller.exe\" _?=" + InstDir();
  const std::string chainedQuiet = e2e::GetValue(HKEY_LOCAL_MACHINE, entry, "QuietUninstallString").data;
  EXPECT_EQ(chainedQuiet, Chained(uninstaller + " /S" + dashF));
  StartApplication();

  if (quiet) {
    EXPECT_EQ(e2e::Run("", chainedQuiet.c_str(), 120000), 0u);
  } else {
    RemoveThroughAddRemovePrograms();
  }

  EXPECT_EQ(e2e::WaitForQuit(app_), static_cast<DWORD>(e2e::kQuitReceived)) << "not asked to quit";
  // The NSIS uninstaller ran, in place, and the Uninstaller waited for it.
  ASSERT_TRUE(e2e::FileExists(record_)) << "the NSIS uninstaller did not run";
  EXPECT_EQ(FirstLine(e2e::ReadText(record_)), InstDir());
  ExpectNothingOfTheProductLeft();
  ExpectNothingOutsideTheProductTouched();
}

INSTANTIATE_TEST_SUITE_P(Removal, NsisKitProduct, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return info.param ? std::string("QuietUninstallString") : std::string("AddRemovePrograms");
});

// The command an NSIS author writes first: the NSIS uninstaller hands over to a copy of itself in
// %TEMP% and ends at once. The Uninstaller's second read still finds the entry, so it waits for
// the copy, and cleans up once the copy has removed the entry.
// Removed silently while another program holds two of its files (its uninstaller leaves them, the
// clean-up leaves them to the restart: 3010), installed again before that restart (the usual
// "install it again to fix it"), then restarted: every installed file is there, and the entry.
TEST_F(NsisProduct, InstalledAgainBeforeTheRestartKeepsEveryFile) {
  Install("numidesk_lite_kit.exe");
  std::vector<e2e::Child> lockers;
  for (const char* name : {"numiDesk.exe", "units.dat"}) lockers.push_back(e2e::HoldFile(install_ + name, 90000));
  const std::string quiet =
      e2e::GetValue(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite, "QuietUninstallString").data;

  EXPECT_EQ(e2e::Run("", quiet.c_str(), 120000), 3010u);
  EXPECT_FALSE(EntryExists());
  EXPECT_FALSE(e2e::PendingDeletions().empty());
  for (e2e::Child& locker : lockers) e2e::Kill(locker);

  Install("numidesk_lite_kit.exe");
  e2e::RestartWindows();

  EXPECT_TRUE(AllExist(install_, {"numiDesk.exe", "units.dat", "uninst.exe", "Uninstaller.exe", "Setcopy.exe",
                                  "Quitter.exe"}))
      << ::testing::PrintToString(e2e::ListFiles(install_));
  EXPECT_TRUE(EntryExists());
  EXPECT_EQ(EntryValue("UninstallString"), ChainedKitCommand());
}

TEST_F(NsisProduct, PlainNsisCommandHandsOverToItsCopyAndTheRemovalStillLeavesNothing) {
  Install("numidesk_lite_plain.exe");
  EXPECT_EQ(e2e::GetUninstallString(kLite).data,
            Chained("\"" + install_ + "uninst.exe\" -f\"" + install_ + "numiDesk.exe\""));
  StartApplication();

  RemoveThroughAddRemovePrograms();

  EXPECT_EQ(e2e::WaitForQuit(app_), static_cast<DWORD>(e2e::kQuitReceived)) << "not asked to quit";
  // The NSIS uninstaller's own removal ran from its copy in %TEMP%.
  ASSERT_TRUE(e2e::FileExists(record_)) << "the NSIS uninstaller did not run";
  const std::string ranFrom = FirstLine(e2e::ReadText(record_));
  EXPECT_TRUE(StartsWithNoCase(ranFrom, TempDirectory())) << ranFrom;
  ExpectNothingOfTheProductLeft();
  ExpectNothingOutsideTheProductTouched();
}

// The next version's installer removes the installed one with the kit's upgrade macro: through
// the NSIS uninstaller alone, in place, so that the Uninstaller's clean-up does not run and the
// user's settings stay. Then it installs and chains itself as the first one did.
TEST_F(NsisProduct, UpgradeThroughTheKitsMacroKeepsTheSettingsAndChainsTheNewVersion) {
  Install("numidesk_lite_kit.exe");
  ASSERT_EQ(EntryValue("DisplayVersion"), "1.0");
  // What the application keeps of the user's choices, which no installer writes.
  e2e::SetString(HKEY_CURRENT_USER, kUserSettings, "Window", "maximised");
  e2e::SetString(HKEY_LOCAL_MACHINE, std::string(kLiteSettings) + "\\Licence", "Seats", "5");

  EXPECT_EQ(RunInstaller("numidesk_lite_kit_2.exe"), 0u);

  // The installed version's own uninstaller ran, in place, and removed it.
  ASSERT_TRUE(e2e::FileExists(record_)) << "the installed version was not removed";
  EXPECT_EQ(FirstLine(e2e::ReadText(record_)), InstDir());
  // The settings stay.
  EXPECT_EQ(e2e::GetValue(HKEY_CURRENT_USER, kUserSettings, "Window").data, std::string("maximised") + '\0');
  EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, std::string(kLiteSettings) + "\\Licence"));
  // The new version is installed and chained.
  EXPECT_EQ(EntryValue("DisplayVersion"), "2.0");
  EXPECT_EQ(EntryValue("UninstallString"), ChainedKitCommand());
  EXPECT_TRUE(AllExist(install_, {"numiDesk.exe", "units.dat", "uninst.exe", "Uninstaller.exe", "Setcopy.exe",
                                  "Quitter.exe"}));
  ExpectNothingOutsideTheProductTouched();
}

// A script removes the product with its "UninstallString" and " /S" behind it: the switch reaches
// the NSIS uninstaller, in front of its `_?=`, and an uninstaller that shows its pages unless told
// otherwise runs silently.
TEST_F(NsisProduct, UninstallStringWithSlashSRemovesSilently) {
  Install("numidesk_lite_loud.exe");
  ASSERT_EQ(EntryValue("UninstallString"), ChainedKitCommand());

  const DWORD code = e2e::Run("", ChainedKitCommand() + " /S", 60000);
  ASSERT_NE(code, static_cast<DWORD>(STILL_ACTIVE)) << "the removal waited for somebody to click";
  EXPECT_EQ(code, 0u);
  ASSERT_TRUE(e2e::FileExists(record_)) << "the NSIS uninstaller did not run";
  EXPECT_EQ(FirstLine(e2e::ReadText(record_)), InstDir()) << "not run in place";
  ExpectNothingOfTheProductLeft();
  ExpectNothingOutsideTheProductTouched();
}

struct UpgradeCase {
  const char* name;
  const char* installed;  // the installer of the version installed first
};

void PrintTo(const UpgradeCase& c, std::ostream* os) { *os << c.name; }

class NsisSilentUpgrade : public NsisProduct, public ::testing::WithParamInterface<UpgradeCase> {};

// `setup.exe /S` of the next version removes the installed one as silently as it runs itself, and
// waits until that removal is done, whatever entry the installed version wrote.
TEST_P(NsisSilentUpgrade, EndsOnItsOwnAndTheNewVersionStays) {
  Install(GetParam().installed);
  ASSERT_EQ(EntryValue("DisplayVersion"), "1.0");

  const DWORD code = RunInstaller("numidesk_lite_kit_2.exe", 60000);
  ASSERT_NE(code, static_cast<DWORD>(STILL_ACTIVE)) << "the upgrade did not end: an old uninstaller waits for a click";
  EXPECT_EQ(code, 0u);

  // The installed version's own uninstaller ran, in place.
  ASSERT_TRUE(e2e::FileExists(record_)) << "the installed version was not removed";
  EXPECT_EQ(FirstLine(e2e::ReadText(record_)), InstDir()) << "not run in place: nobody waited for its copy";
  // Longer than the old uninstall takes: a copy of it still at work would remove the new version.
  Sleep(5000);
  EXPECT_EQ(EntryValue("DisplayVersion"), "2.0");
  EXPECT_EQ(EntryValue("UninstallString"), ChainedKitCommand());
  EXPECT_TRUE(AllExist(install_, {"numiDesk.exe", "units.dat", "uninst.exe", "Uninstaller.exe", "Setcopy.exe",
                                  "Quitter.exe"}));
  EXPECT_TRUE(e2e::KeyExists(HKEY_CURRENT_USER, kUserSettings)) << "an upgrade keeps the settings";
  ExpectNothingOutsideTheProductTouched();
}

const UpgradeCase kUpgradeCases[] = {
    {"OldUninstallerSilentOnlyWhenAsked", "numidesk_lite_loud.exe"},
    {"OldPlainEntryWithoutInPlaceFolder", "numidesk_lite_plain.exe"},
};

INSTANTIATE_TEST_SUITE_P(Upgrade, NsisSilentUpgrade, ::testing::ValuesIn(kUpgradeCases),
                         [](const ::testing::TestParamInfo<UpgradeCase>& info) { return info.param.name; });

// Another program where the Uninstaller's copy would go: -R chains nothing, and the kit tells the
// installer, which here ends with exit code 3. The entry stays as the kit wrote it.
TEST_F(NsisProduct, KitTellsTheInstallerWhenTheEntryIsNotChained) {
  const std::string foreign = WindowsDirectory() + "Uninstaller.exe";
  ASSERT_TRUE(CopyFileA(e2e::Fixture("fake_uninstaller.exe").c_str(), foreign.c_str(), FALSE));

  EXPECT_EQ(RunInstaller("numidesk_lite_kit.exe"), 3u);

  EXPECT_EQ(EntryValue("UninstallString"), KitCommand());
  EXPECT_TRUE(e2e::ReadText(foreign) == e2e::ReadText(e2e::Fixture("fake_uninstaller.exe"))) << "overwritten";
}

// What a release engineer wrote for 1.0.0, the guide's NSIS example (tests/fixtures/previous), built
// with the current kit: it installs, chains both values and puts its shortcut in place, and its
// removal through the quiet value asks the application to quit and leaves nothing of the product.
TEST_F(NsisProduct, PreviousReleasesExampleBuildsAndWorks) {
  ASSERT_EQ(RunInstaller("previous\\numidesk-lite-setup.exe"), 0u);
  ASSERT_TRUE(AllExist(install_, {"numiDesk.exe", "uninst.exe", "Uninstaller.exe", "Setcopy.exe", "Quitter.exe"}));
  EXPECT_EQ(EntryValue("UninstallString"), ChainedKitCommand());
  const std::string quiet = EntryValue("QuietUninstallString");
  std::string expectedQuiet = ChainedKitCommand();
  expectedQuiet.insert(expectedQuiet.find(" -f"), " /S");
  EXPECT_EQ(quiet, expectedQuiet);
  const std::string shortcut =
      e2e::ShellFolder(CSIDL_COMMON_PROGRAMS) + "numiDesk\\Uninstall numiDesk.lnk";
  EXPECT_TRUE(e2e::FileExists(shortcut));
  StartApplication();

  EXPECT_EQ(e2e::Run("", quiet, 120000), 0u);

  EXPECT_EQ(e2e::WaitForQuit(app_), static_cast<DWORD>(e2e::kQuitReceived)) << "not asked to quit";
  EXPECT_FALSE(e2e::FileExists(shortcut));
  ExpectNothingOfTheProductLeft();
  ExpectNothingOutsideTheProductTouched();
}

}  // namespace
