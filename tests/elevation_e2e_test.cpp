// The Uninstaller started without an elevated token, as Windows starts a program whose manifest asks
// for none from a person's desktop or a per-user installer. Wine runs every process elevated, but it
// keeps the limited token linked to that one (TokenLinkedToken), and a process started with it reads
// TokenIsElevated 0. A mode that acts on the machine's installation then starts itself again through
// "runas" and does nothing of the mode itself; Wine's "runas" starts the program with the same
// limited token, so the run started again stops unelevated, and the first ends with its code. A
// per-user run needs no elevation and starts nothing again.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "debug_trace.h"
#include "e2e_support.h"
#include "per_user_scenario.h"
#include "registry_support.h"
#include "uninstall_scenario.h"
#include "uninstaller_scenario.h"
#include "unique_handle.h"

namespace {

using e2e::kLite;
using e2e::WindowsDirectory;

using namespace uninstaller_scenario;
using namespace per_user_scenario;

constexpr char kStartedAgain[] = "elevation: started again elevated, waiting for it";

bool TokenIsElevated(HANDLE token) {
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  EXPECT_TRUE(GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size)) << GetLastError();
  return elevation.TokenIsElevated != 0;
}

// A primary token of this person without elevation: the limited one linked to this process's own.
win::UniqueObject LimitedToken() {
  win::UniqueObject own;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, own.put())) << GetLastError();
  TOKEN_LINKED_TOKEN linked = {};
  DWORD size = 0;
  EXPECT_TRUE(GetTokenInformation(own.get(), TokenLinkedToken, &linked, sizeof(linked), &size)) << GetLastError();
  const win::UniqueObject linkedToken(linked.LinkedToken);
  win::UniqueObject primary;
  EXPECT_TRUE(DuplicateTokenEx(linkedToken.get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary,
                               primary.put()))
      << GetLastError();
  return primary;
}

class Elevation : public PerUser {
 protected:
  void SetUp() override {
    PerUser::SetUp();
    token_ = LimitedToken();
    ASSERT_TRUE(token_.valid());
    ASSERT_FALSE(TokenIsElevated(token_.get())) << "Wine gives no limited token: nothing here says anything";
  }

  // Runs `program` with exactly `commandLine` with the limited token, traced.
  e2e::TracedRun RunLimited(const std::string& program, const std::string& commandLine) {
    return e2e::RunTraced(program, commandLine, 60000, "", nullptr, nullptr, token_.get());
  }

  win::UniqueObject token_;
};

TEST_F(Elevation, ThisProcessRunsElevatedAsWineRunsEveryOne) {
  win::UniqueObject own;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, own.put()));
  EXPECT_TRUE(TokenIsElevated(own.get())) << "the scenarios that start the Uninstaller plainly run it elevated";
}

// Each mode that acts on the machine's installation, started without elevation: started again
// through "runas", nothing of the mode done unelevated (nothing of the machine's written, the
// product's command never run, the entry and files left), and the code of the run started again.
struct MachineCase {
  const char* name;
  const char* arguments;  // after the program's name; "<entry>" is the entry's UninstallString
};

class MachineModeWithoutElevation : public Elevation, public ::testing::WithParamInterface<MachineCase> {};

TEST_P(MachineModeWithoutElevation, IsStartedAgainElevatedAndDoesNothingItself) {
  const std::string uninstaller = PlaceUninstaller();
  InstallMachineWide(uninstaller);
  ASSERT_FALSE(HasFailure());
  const std::string entryBefore = e2e::GetUninstallString(kLite).data.c_str();
  const std::string machineCopy = WindowsDirectory() + "Uninstaller.exe";
  const std::string arguments = GetParam().arguments;
  // The uninstall run as Add/Remove Programs starts it: the entry's own command line.
  const std::string commandLine = arguments == "<entry>" ? entryBefore
                                  : arguments == "-cleanup" ? "\"" + machineCopy + "\" -cleanup \"" + install_ + "\""
                                                             : "\"" + uninstaller + "\" " + arguments;
  const std::string program = arguments == "<entry>" || arguments == "-cleanup" ? machineCopy : uninstaller;

  const MachineWatch watch;
  const e2e::TracedRun run = RunLimited(program, commandLine);
  const std::vector<std::string> written = watch.Written();

  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  EXPECT_TRUE(e2e::HasLineWith(lines, kStartedAgain)) << ::testing::PrintToString(lines);
  // Wine's "runas" gives no elevation: the run started again stops at once.
  EXPECT_TRUE(e2e::HasLineWith(lines, "elevation: the elevated run ended with 1603")) << ::testing::PrintToString(lines);
  EXPECT_EQ(run.exitCode, 1603u);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Uninstaller: exit code 1603") << "the run's last line";
  EXPECT_TRUE(written.empty()) << "written: " << ::testing::PrintToString(written);
  EXPECT_EQ(std::string(e2e::GetUninstallString(kLite).data.c_str()), entryBefore);
  EXPECT_FALSE(e2e::FileExists(Record())) << "the product's uninstall command ran: " << e2e::ReadText(Record());
  EXPECT_TRUE(e2e::FileExists(install_ + "app.exe"));
  EXPECT_TRUE(MachineKeysUntouched());
}

const MachineCase kMachineCases[] = {
    {"Chaining", "-R"},
    {"MachineChaining", "-R:machine"},
    {"CopyForTheCleanUp", "-copy"},
    {"CleanUp", "-cleanup"},
    {"HandOver", ""},
    {"UninstallRun", "<entry>"},
};

INSTANTIATE_TEST_SUITE_P(Table, MachineModeWithoutElevation, ::testing::ValuesIn(kMachineCases),
                         [](const ::testing::TestParamInfo<MachineCase>& info) { return info.param.name; });

// Elevated, as every scenario elsewhere runs it, the machine's removal runs itself, as before.
TEST_F(Elevation, MachineRemovalElevatedRunsItselfAsBefore) {
  const std::string uninstaller = PlaceUninstaller();
  InstallMachineWide(uninstaller);
  ASSERT_FALSE(HasFailure());
  const std::string entry = e2e::GetUninstallString(kLite).data.c_str();

  const e2e::TracedRun run = e2e::RunTraced(WindowsDirectory() + "Uninstaller.exe", entry);

  EXPECT_EQ(run.exitCode, 0u) << ::testing::PrintToString(run.lines);
  EXPECT_FALSE(e2e::HasLineWith(run.lines, "elevation:")) << ::testing::PrintToString(run.lines);
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite));
  EXPECT_FALSE(e2e::DirectoryExists(install_));
}

// The person's own chaining and removal, without elevation: each runs itself, starts nothing again,
// and does what it does elevated.
TEST_F(Elevation, PersonalChainingRunsUnelevated) {
  InstallPerUser();
  const std::string plain = UserValue("UninstallString");
  const std::string uninstaller = PlaceUninstaller();

  for (const char* form : {"-R:user", "-R"}) {
    SCOPED_TRACE(form);
    const e2e::TracedRun run = RunLimited(uninstaller, "\"" + uninstaller + "\" " + form);

    EXPECT_EQ(run.exitCode, 0u) << ::testing::PrintToString(run.lines);
    EXPECT_FALSE(e2e::HasLineWith(run.lines, "elevation:")) << ::testing::PrintToString(run.lines);
    EXPECT_EQ(UserValue("UninstallString"), "\"" + userCopy_ + "\" " + e2e::kMarker + plain);
    EXPECT_TRUE(e2e::FileExists(userCopy_));
  }
}

TEST_F(Elevation, PersonalRemovalRunsUnelevated) {
  InstallPerUser();
  const std::string uninstaller = PlaceUninstaller();
  ChainPerUser(uninstaller);
  ASSERT_FALSE(HasFailure());

  const MachineWatch watch;
  const e2e::TracedRun run = RunLimited(userCopy_, UserValue("QuietUninstallString"));
  const std::vector<std::string> written = watch.Written();

  EXPECT_EQ(run.exitCode, 0u) << ::testing::PrintToString(run.lines);
  EXPECT_FALSE(e2e::HasLineWith(run.lines, "elevation:")) << ::testing::PrintToString(run.lines);
  EXPECT_TRUE(e2e::HasLineWith(run.lines, "per-user installation: the person's own entry (HKCU) is removed"));
  ExpectNothingOfThePersonsInstallationLeft();
  EXPECT_TRUE(written.empty()) << "written: " << ::testing::PrintToString(written);
}

}  // namespace
