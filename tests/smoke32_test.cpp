// Smoke of the shipped 32-bit programs (dist/win32), run by 64-bit Wine's 32-bit half. Each 32-bit
// process start costs about a minute here, so the suite starts only a handful; everything around
// them (set-up, checks) is done by this 64-bit program, with the registry in the 32-bit view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"

namespace {

constexpr DWORD kProcessTimeout = 600000;  // a 32-bit process start alone takes 50-75 s here

using e2e::kLite;
using e2e::kMarker;
using e2e::WindowsDirectory;

std::string Dist32(const std::string& name) { return e2e::Dist32Program(name); }

// The 32-bit failing program, started once, before the first case, on a window station that nobody
// sees, and waited for on a thread of its own: Wine's CreateProcess returns only once the new
// process has started, which takes a 32-bit one about a minute here, so its minute passes while the
// other cases run. The last case checks how it ended.
class FailingProgram32 : public ::testing::Environment {
 public:
  static constexpr const char* kPolicyKey = "SOFTWARE\\Policies\\Tessavon\\numiDesk";

  void SetUp() override {
    scratch_ = std::make_unique<e2e::ScratchDir>("smoke32-failing");
    station_ = std::make_unique<e2e::UnseenWindowStation>();
    // Its report goes to the trace file that the machine's policy asks for (the 32-bit view).
    e2e::SetString(HKEY_LOCAL_MACHINE, kPolicyKey, "TraceFolder", scratch_->path());
    const std::string program = e2e::Test32Program("failing_program.exe");
    if (!station_->made() || !e2e::FileExists(program)) return;
    run_ = std::thread([program] {
      e2e::Child child = e2e::Start(program, "failing_program.exe application access \"" + *scratch_ / "rva.txt" + "\"",
                                    "", e2e::kUnseenDesktop);
      if (!child.process) return;
      started_ = true;
      exitCode_ = e2e::WaitExit(child, kProcessTimeout);
      if (exitCode_ == STILL_ACTIVE) e2e::Kill(child);
    });
  }
  void TearDown() override {
    Ended();
    e2e::DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Policies\\Tessavon");
    station_.reset();
    scratch_.reset();
  }

  // Once the program has ended (or was killed after kProcessTimeout): whether it started at all.
  static bool Ended() {
    if (run_.joinable()) run_.join();
    return started_;
  }

  static std::unique_ptr<e2e::ScratchDir> scratch_;
  static std::unique_ptr<e2e::UnseenWindowStation> station_;
  static std::thread run_;
  static bool started_;
  static DWORD exitCode_;
};
std::unique_ptr<e2e::ScratchDir> FailingProgram32::scratch_;
std::unique_ptr<e2e::UnseenWindowStation> FailingProgram32::station_;
std::thread FailingProgram32::run_;
bool FailingProgram32::started_ = false;
DWORD FailingProgram32::exitCode_ = STILL_ACTIVE;
const auto* const kFailingProgram32 = ::testing::AddGlobalTestEnvironment(new FailingProgram32);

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

// Last, so that the failing program's start overlapped the cases above: the 32-bit failure report
// ends the program on its own with its code where nobody can answer a box, and traces the report.
TEST(Smoke32, AFailingProgramReportsWhereNobodySeesIt) {
  ASSERT_TRUE(FailingProgram32::station_->made()) << "no window station that nobody sees";
  ASSERT_TRUE(FailingProgram32::Ended())
      << "the 32-bit failing program did not start: " << e2e::Test32Program("failing_program.exe");
  const DWORD exitCode = FailingProgram32::exitCode_;
  EXPECT_EQ(exitCode, 1u) << (exitCode == STILL_ACTIVE ? "it still runs: a box waits where nobody sees it" : "");
  const std::string trace = e2e::ReadText(*FailingProgram32::scratch_ / "numiDesk-trace.log");
  // Through qemu-user, the fault of a 32-bit program reaches Wine as an illegal instruction
  // (C000001D); a kernel that runs 32-bit programs itself gives the access violation. Either way the
  // report names the instruction that wrote through the null pointer.
  std::smatch match;
  ASSERT_TRUE(std::regex_search(
      trace, match,
      std::regex("failure shown to nobody, no box: Application Error: Exception (EAccessViolation|EExternalException) "
                 "in module failing_program\\.exe at ([0-9A-F]{8})\\. (Access violation writing address 0{8}|"
                 "External exception C000001D)\\.")))
      << trace;
  const unsigned long reported = std::strtoul(match[2].str().c_str(), nullptr, 16);
  const unsigned long function =
      std::strtoul(e2e::ReadText(*FailingProgram32::scratch_ / "rva.txt").c_str(), nullptr, 16);
  EXPECT_GE(reported, function);
  EXPECT_LT(reported, function + 16) << "the address is not that of the failing function";
}

}  // namespace
