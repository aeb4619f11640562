// Smoke of the shipped 32-bit programs (dist/win32), run by 64-bit Wine's 32-bit half. Each 32-bit
// process start costs about a minute here, so the suite starts only a handful; everything around
// them (set-up, checks) is done by this 64-bit program, with the registry in the 32-bit view.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"

namespace {

constexpr DWORD kProcessTimeout = 600000;  // a 32-bit process start alone takes 50-75 s here

using e2e::kLite;
using e2e::kMarker;
using e2e::WindowsDirectory;

std::string Dist32(const std::string& name) { return e2e::Dist32Program(name); }

// -R chains the relocated copy in the 32-bit view; removal through Add/Remove Programs then runs
// that 32-bit copy, which runs a 64-bit stand-in uninstaller and cleans up in the 32-bit view.
TEST(Smoke32, ChainingAndRemovalThroughAddRemovePrograms) {
  e2e::ScratchDir scratch("smoke32-uninstaller");
  const std::string install = scratch / "Product\\";
  ASSERT_TRUE(CreateDirectoryA(install.c_str(), nullptr));
  ASSERT_TRUE(e2e::ReadOnlyIsEnforced(install));
  e2e::WriteText(install + "app.exe", "app");
  e2e::WriteText(install + "readonly.dat", "r");
  SetFileAttributesA((install + "readonly.dat").c_str(), FILE_ATTRIBUTE_READONLY);
  e2e::SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon\\numiDesk\\Options", "v", "1");
  e2e::SetString(HKEY_CURRENT_USER, "SOFTWARE\\Tessavon\\numiDesk", "v", "1");
  const std::string record = scratch / "record.txt";
  const std::string command = "\"" + e2e::Fixture("fake_uninstaller.exe") + "\" remove \"" + kLite + "\" \"" +
                              record + "\" -f" + install + "app.exe";
  e2e::SetUninstallString(kLite, command);
  e2e::SetString(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite, "DisplayName", "numiDesk Lite");
  const std::string uninstaller = scratch / "Uninstaller.exe";
  ASSERT_TRUE(CopyFileA(Dist32("Uninstaller.exe").c_str(), uninstaller.c_str(), FALSE));

  ASSERT_EQ(e2e::Run(uninstaller, "\"" + uninstaller + "\" -R", kProcessTimeout), 0u);

  const std::string copy = WindowsDirectory() + "Uninstaller.exe";
  ASSERT_EQ(e2e::GetUninstallString(kLite).data, "\"" + copy + "\" " + kMarker + command + '\0');
  ASSERT_EQ(e2e::ReadText(copy), e2e::ReadText(Dist32("Uninstaller.exe")));

  EXPECT_EQ(e2e::Run(WindowsDirectory() + "system32\\uninstaller.exe", "uninstaller.exe --remove NumiDeskLite",
                     kProcessTimeout),
            0u);

  EXPECT_TRUE(e2e::FileExists(record)) << "the chained uninstaller did not run";
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite));
  EXPECT_FALSE(e2e::FileExists(install + "app.exe"));
  EXPECT_FALSE(e2e::FileExists(install + "readonly.dat"));
  EXPECT_FALSE(e2e::DirectoryExists(install));
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon\\numiDesk"));
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon"));
  EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Tessavon"));
  DeleteFileA(copy.c_str());
}

TEST(Smoke32, SetcopyCopiesByExtension) {
  e2e::ScratchDir source("smoke32-setcopy-source");
  e2e::ScratchDir target("smoke32-setcopy-target");
  const std::string setcopy = source / "Setcopy.exe";
  ASSERT_TRUE(CopyFileA(Dist32("Setcopy.exe").c_str(), setcopy.c_str(), FALSE));
  e2e::WriteText(source / "one.plg", "one");
  e2e::WriteText(source / "two.plg", "two");
  e2e::WriteText(source / "other.txt", "other");
  e2e::WriteText(target / "one.plg", "old");

  EXPECT_EQ(e2e::Run(setcopy, "Setcopy.exe \"" + target / "any.plg\"", kProcessTimeout), 0u);

  EXPECT_EQ(e2e::ReadText(target / "one.plg"), "one");
  EXPECT_EQ(e2e::ReadText(target / "two.plg"), "two");
  EXPECT_FALSE(e2e::FileExists(target / "other.txt"));
  EXPECT_FALSE(e2e::FileExists(target / "Setcopy.exe"));
}

TEST(Smoke32, QuitterClosesTheMainApplication) {
  e2e::Child app = e2e::StartMainApplication();
  EXPECT_EQ(e2e::Run(Dist32("Quitter.exe"), "Quitter.exe", kProcessTimeout), 0u);
  EXPECT_EQ(e2e::WaitForQuit(app), static_cast<DWORD>(e2e::kQuitReceived));
  e2e::Kill(app);
}

}  // namespace
