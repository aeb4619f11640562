// The Uninstaller's copy in the Windows directory under Wine: what it finds at the copy's path, and
// what -R, -copy and the hand-over do with it. Only the Uninstaller's own earlier copy is replaced;
// another program, or a file that cannot be told to be the Uninstaller, is never overwritten,
// chained or started.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "debug_trace.h"
#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"
#include "uninstaller_scenario.h"

namespace {

using e2e::Child;
using e2e::kLite;
using e2e::kMarker;
using e2e::WindowsDirectory;

using namespace uninstaller_scenario;

std::string Sz(const std::string& text) { return text + '\0'; }

// A file already at the copy's path. Only the Uninstaller's own earlier copy is replaced and
// chained; another program that happens to carry the name is neither.
struct AtCopyPathCase {
  const char* name;
  bool foreign;   // another program, else an earlier copy of the Uninstaller
  bool inUse;     // held open by another process, which keeps it from being overwritten
  bool readOnly;
};

class UninstallerAtCopyPath : public Uninstaller, public ::testing::WithParamInterface<AtCopyPathCase> {
 protected:
  // Puts the case's file at the copy's path (`before`, its bytes); a process holds it open while
  // the returned child runs, where the case says so.
  Child PlaceAtCopyPath(const AtCopyPathCase& c) {
    // An earlier copy differs from this build by what follows its image, which leaves it a program.
    before_ = c.foreign ? e2e::ReadText(e2e::Fixture("fake_uninstaller.exe"))
                        : e2e::ReadText(e2e::DistProgram("Uninstaller.exe")) + "an earlier build";
    e2e::WriteText(copy_, before_);
    placed_.push_back("Uninstaller.exe");
    if (c.readOnly) {
      EXPECT_TRUE(e2e::ReadOnlyIsEnforced(scratch_.path()));
      EXPECT_TRUE(SetFileAttributesA(copy_.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    return c.inUse ? e2e::HoldFile(copy_, 60000) : Child();
  }

  const std::string copy_ = WindowsDirectory() + "Uninstaller.exe";
  std::string before_;
};

TEST_P(UninstallerAtCopyPath, ChainsOnlyACopyOfTheUninstaller) {
  const AtCopyPathCase& c = GetParam();
  const std::string& copy = copy_;
  Child locker = PlaceAtCopyPath(c);
  ASSERT_FALSE(HasFailure());
  const std::string& before = before_;
  e2e::SetUninstallString(kLite, "u.exe /x");
  const std::string uninstaller = PlaceUninstaller();

  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" -R");
  e2e::Kill(locker);
  const DWORD attributes = GetFileAttributesA(copy.c_str());
  SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that it can be removed afterwards

  // An earlier copy in use is chained as it is: the product can be removed through it.
  EXPECT_EQ(run.exitCode, c.foreign ? 1603u : 0u);
  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  ASSERT_FALSE(lines.empty());
  if (c.foreign) {
    EXPECT_TRUE(e2e::ReadText(copy) == before) << "another program was overwritten";
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, c.readOnly ? DWORD{FILE_ATTRIBUTE_READONLY} : DWORD{0});
    EXPECT_EQ(e2e::GetUninstallString(kLite).data, Sz("u.exe /x")) << "another program was chained";
    const std::string refusal = "Uninstaller: copy not written: \"" + copy +
                                "\" is there and is not the Uninstaller (it does not carry the Uninstaller's mark)";
    EXPECT_NE(std::find(lines.begin(), lines.end(), refusal), lines.end()) << ::testing::PrintToString(lines);
  } else {
    // Overwritten unless it is in use; chained either way, as it is the Uninstaller.
    EXPECT_TRUE(e2e::ReadText(copy) == (c.inUse ? before : e2e::ReadText(e2e::DistProgram("Uninstaller.exe"))))
        << (c.inUse ? "the earlier copy in use was changed" : "the earlier copy was not replaced");
    EXPECT_EQ(e2e::GetUninstallString(kLite).data, Sz("\"" + copy + "\" " + kMarker + "u.exe /x"));
  }
}

const AtCopyPathCase kAtCopyPathCases[] = {
    {"ForeignProgramInUse", true, true, false},
    {"ForeignProgramReadOnly", true, false, true},
    {"EarlierCopyInUse", false, true, false},
    {"EarlierCopyReadOnly", false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallerAtCopyPath, ::testing::ValuesIn(kAtCopyPathCases),
                         [](const ::testing::TestParamInfo<AtCopyPathCase>& info) { return info.param.name; });

// -copy, which the Windows Installer kit runs before a package's files go: the clean-up that follows
// runs the program at the copy's path, so -copy says whether the Uninstaller is there. It replaces
// an earlier copy it can, keeps one in use (the removal may run from it), never touches another
// program, and never touches the entry.
TEST_P(UninstallerAtCopyPath, CopyForTheCleanUpIsOnlyTheUninstaller) {
  const AtCopyPathCase& c = GetParam();
  Child locker = PlaceAtCopyPath(c);
  ASSERT_FALSE(HasFailure());
  e2e::SetUninstallString(kLite, "u.exe /x");
  const std::string uninstaller = PlaceUninstaller();

  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" -copy");
  e2e::Kill(locker);
  SetFileAttributesA(copy_.c_str(), FILE_ATTRIBUTE_NORMAL);

  EXPECT_EQ(run.exitCode, c.foreign ? 1603u : 0u);
  EXPECT_TRUE(e2e::ReadText(copy_) == (c.foreign || c.inUse ? before_ : e2e::ReadText(e2e::DistProgram("Uninstaller.exe"))));
  EXPECT_EQ(e2e::GetUninstallString(kLite).data, Sz("u.exe /x")) << "-copy touched the entry";
  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Uninstaller: exit code " + std::to_string(run.exitCode));
}

TEST_F(Uninstaller, CopyForTheCleanUpPutsAMissingCopyBack) {
  const std::string copy = WindowsDirectory() + "Uninstaller.exe";
  placed_.push_back("Uninstaller.exe");
  DeleteFileA(copy.c_str());
  const std::string uninstaller = PlaceUninstaller();

  EXPECT_EQ(RunUninstaller(uninstaller, "-copy"), 0u);

  EXPECT_TRUE(e2e::ReadText(copy) == e2e::ReadText(e2e::DistProgram("Uninstaller.exe")));
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite)) << "an entry was made";
}

TEST_F(Uninstaller, HandOverNeverStartsAnotherProgramAtTheCopysPath) {
  const std::string copy = WindowsDirectory() + "HandOverUninstaller.exe";
  // A program that keeps running until it is told to quit: were it started, it would still run.
  ASSERT_TRUE(CopyFileA(e2e::Fixture("standin_app.exe").c_str(), copy.c_str(), FALSE));
  e2e::SetUninstallString(kLite, InstallerCommand("remove", "\"" + install_ + "app.exe\""));
  const std::string uninstaller = PlaceUninstaller("HandOverUninstaller.exe");

  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\"");

  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_FALSE(e2e::ProcessRunning("HandOverUninstaller.exe")) << "the program at the copy's path was started";
  e2e::KillProcesses("HandOverUninstaller.exe", 5000);
  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Uninstaller: hand-over: nothing started, there is no copy of the Uninstaller at \"" + copy +
                              "\"");
  EXPECT_TRUE(e2e::ReadText(copy) == e2e::ReadText(e2e::Fixture("standin_app.exe"))) << "overwritten";
  EXPECT_FALSE(e2e::FileExists(Record())) << "the uninstall ran";
}

// A file at the copy's path that nobody else may even read: a program holds it open sharing
// nothing. Whatever it is, it cannot be told to be the Uninstaller, so nothing is written over it,
// nothing is chained in front of it and nothing is started from it.
struct UnreadableCase {
  const char* name;
  bool foreign;           // another program, else an earlier copy of the Uninstaller
  const char* arguments;  // the mode: -R, -copy, or none for the hand-over
  DWORD exitCode;
};

class UninstallerAtUnreadableCopyPath : public Uninstaller, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UninstallerAtUnreadableCopyPath, WritesChainsAndStartsNothing) {
  const UnreadableCase& c = GetParam();
  const std::string copy = WindowsDirectory() + "Uninstaller.exe";
  const std::string before = c.foreign ? e2e::ReadText(e2e::Fixture("lingerer.exe"))
                                       : e2e::ReadText(e2e::DistProgram("Uninstaller.exe")) + "an earlier build";
  e2e::WriteText(copy, before);
  placed_.push_back("Uninstaller.exe");
  Child locker = e2e::HoldFile(copy, 60000, "exclusive");
  ASSERT_FALSE(HasFailure()) << "the copy's path is not held";
  e2e::SetUninstallString(kLite, "u.exe /x");
  const std::string uninstaller = PlaceUninstaller();

  const std::string arguments = c.arguments[0] != '\0' ? std::string(" ") + c.arguments : std::string();
  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\"" + arguments);
  const bool started = e2e::ProcessRunning("Uninstaller.exe");
  e2e::KillProcesses("Uninstaller.exe", 5000);
  e2e::Kill(locker);

  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_TRUE(e2e::ReadText(copy) == before) << "the file at the copy's path was overwritten";
  EXPECT_EQ(e2e::GetUninstallString(kLite).data, Sz("u.exe /x")) << "chained in front of a file it could not read";
  EXPECT_FALSE(started) << "the file at the copy's path was started";
  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  const std::string refusal = "Uninstaller: copy not written: \"" + copy +
                              "\" is there and could not be read, error 32: it is never overwritten unless it is the "
                              "Uninstaller";
  EXPECT_NE(std::find(lines.begin(), lines.end(), refusal), lines.end()) << ::testing::PrintToString(lines);
}

const UnreadableCase kUnreadableCases[] = {
    {"OtherProgramRemovalChaining", true, "-R", 1603},
    {"OtherProgramCopyForTheCleanUp", true, "-copy", 1603},
    {"OtherProgramHandOver", true, "", 0},
    {"EarlierCopyRemovalChaining", false, "-R", 1603},
    {"EarlierCopyCopyForTheCleanUp", false, "-copy", 1603},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallerAtUnreadableCopyPath, ::testing::ValuesIn(kUnreadableCases),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

}  // namespace
