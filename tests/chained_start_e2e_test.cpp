// The uninstall command as the run starts it and waits for it, under Wine: the copy an uninstaller
// hands its work over to, what it leaves running, the arguments a caller adds behind the chained
// form, and the exit code that tells a management tool whether the product is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "args.h"
#include "chained_scenario.h"
#include "debug_trace.h"
#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"

namespace {

using chained_scenario::Entry;
using chained_scenario::kCopy;
using chained_scenario::kFiles;
using chained_scenario::kQuiet;
using e2e::kLite;
using e2e::kMarker;
using e2e::WindowsDirectory;

class ChainedStart : public chained_scenario::ChainedProduct {};

// ---- An uninstaller that hands its work over to a copy of itself, and what it leaves running ----

struct HandOverCase {
  const char* name;
  const char* action;       // what the chained uninstaller does
  bool cleanedUp;
  DWORD exitCode;           // the run's
  const char* leftRunning;  // the program of a process left running at the end, or null
};

void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.name; }

class HandOver : public ChainedStart, public ::testing::WithParamInterface<HandOverCase> {};

// Every process left running here runs for 60 s: a run that waited for one would outlast the limit.
TEST_P(HandOver, WaitsForTheCopyOnlyWhileTheEntryHoldsTheCommand) {
  const HandOverCase& c = GetParam();
  InstallEntry(Command(c.action));

  const DWORD code = e2e::Run("", Chained("UninstallString"), e2e::kPatience);
  ASSERT_NE(code, static_cast<DWORD>(STILL_ACTIVE)) << "the run did not end";
  EXPECT_EQ(code, c.exitCode);

  // The record of the process that did the uninstall: the copy's, where there is one.
  std::string doer = Record();
  if (std::string(c.action).compare(0, 10, "hand-over-") == 0) {
    doer = Record() + ".copy";
    ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::FileExists(doer); }, e2e::kPatience)) << "the copy never ran";
    EXPECT_EQ(e2e::ReadText(doer).rfind("\"" + e2e::TempDirectory() + kCopy + "\"", 0), 0u) << "not run from %TEMP%";
  }
  if (c.cleanedUp) {
    EXPECT_TRUE(Removed());
  } else {
    EXPECT_TRUE(Untouched());
    EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, Entry()));
  }
  if (c.leftRunning != nullptr) {
    EXPECT_TRUE(e2e::ProcessRunning(c.leftRunning)) << "nothing was left running, or the run waited for it";
  }
}

const HandOverCase kHandOverCases[] = {
    {"CopyRemovesTheEntryLater", "hand-over-late-remove", true, 0, nullptr},
    {"CopyCancels", "hand-over-keep:2", false, 2, nullptr},
    {"CopyEndsWithSuccessButKeepsTheEntry", "hand-over-keep", false, e2e::kNotRemoved, nullptr},
    {"RemovedThenACopyLeftRunning", "remove-linger", true, 0, "fake_uninstaller.exe"},
    {"CopyRemovesTheEntryThenLeavesAnotherCopyRunning", "hand-over-remove-linger", true, 0, kCopy},
    // The copy removes the entry and goes on working: the clean-up does not wait for it.
    {"CopyRemovesTheEntryAndRunsOn", "hand-over-remove-stay", true, 0, kCopy},
    // A cancelled uninstall that leaves another program running (a web page, a crash reporter).
    {"CancelledLeavingAnotherProgramRunning", "keep-leave:1", false, 1, "lingerer.exe"},
    // The entry cannot be read for a moment (its value of another type) before the copy removes it:
    // read again, the entry is gone.
    {"EntryUnreadableForAMomentThenRemoved", "hand-over-dword-remove", true, 0, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Table, HandOver, ::testing::ValuesIn(kHandOverCases),
                         [](const ::testing::TestParamInfo<HandOverCase>& info) { return info.param.name; });

// What the trace says of a cancelled uninstall that left another program running: the program is
// seen and passed over, and the run ends at once.
TEST_F(ChainedStart, TraceOfACancelledRemovalThatLeftAProgramRunning) {
  InstallEntry(Command("keep-leave:2"));
  const std::string value = Chained("UninstallString");
  const std::string program = value.substr(1, value.find('"', 1) - 1);

  const e2e::TracedRun run = e2e::RunTraced(program, value, e2e::kPatience);
  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  std::string shown;
  for (const std::string& line : lines) shown += line + "\n";

  EXPECT_EQ(run.exitCode, 2u) << shown;
  const std::vector<std::string> expected = {
      "Uninstaller: wait ended: the process ended with exit code 2",
      "Uninstaller: hand-over: the entry still holds the chained command; waiting for the copies of the chained "
      "program that it started",
      "Uninstaller: hand-over: not waiting for process ",
      "Uninstaller: hand-over: no copy of the chained program is running",
      "Uninstaller: second read: the entry still holds the chained command, no clean-up",
      "Uninstaller: exit code 2",
  };
  std::size_t at = 0;
  for (const std::string& line : lines) {
    if (at < expected.size() && line.compare(0, expected[at].size(), expected[at]) == 0) ++at;
  }
  EXPECT_EQ(at, expected.size()) << "missing from the trace: " << (at < expected.size() ? expected[at] : "") << "\n"
                                 << shown;
  EXPECT_NE(shown.find("lingerer.exe\""), std::string::npos) << "the program passed over is named\n" << shown;
  EXPECT_TRUE(Untouched());
}

// The copy removes the entry and ends exactly between the hand-over's look, which has just found
// the copy running, and its read: after the read has opened the entry's key and before it reads
// the value through it (ERROR_KEY_DELETED). The debugger holds the run there while the copy, let
// through its gate, removes the entry and ends.
TEST_F(ChainedStart, EntryRemovedBetweenTheLookAndTheReadIsGone) {
  InstallEntry(Command("hand-over-gate-remove"));
  const std::string value = Chained("UninstallString");
  const std::string program = value.substr(1, value.find('"', 1) - 1);

  bool removedMeanwhile = false;
  e2e::BreakAtCall pause;
  pause.linePrefix = "Uninstaller: hand-over: waiting for process ";
  pause.dll = "advapi32.dll";
  pause.function = "RegQueryValueExA";
  pause.secondArgument = "UninstallString";
  pause.atCall = [&] {
    e2e::WriteText(Record() + ".copy.gate", "");
    removedMeanwhile = e2e::WaitUntil(
        [] { return !e2e::KeyExists(HKEY_LOCAL_MACHINE, Entry()) && !e2e::ProcessRunning(kCopy); }, e2e::kPatience);
  };
  const e2e::TracedRun run = e2e::RunTraced(program, value, 2 * e2e::kPatience, "", nullptr, &pause);
  std::string shown;
  for (const std::string& line : e2e::LinesOf(run, "Uninstaller")) shown += line + "\n";

  ASSERT_TRUE(pause.reached) << "the hand-over's read was not held\n" << shown;
  ASSERT_TRUE(removedMeanwhile) << "the copy did not remove the entry and end while the read was held";
  EXPECT_EQ(run.exitCode, 0u) << shown;
  EXPECT_NE(shown.find("Uninstaller: second read: the uninstall entry does not exist, cleaning up"), std::string::npos)
      << shown;
  EXPECT_TRUE(Removed());
}

// ---- What starts the chained program ----

// A person's own association, which any program the person runs may write: in
// HKCU\\Software\\Classes, for files ending in `extension`, a class of its own whose "open" runs
// `command` in the file's place, and the same "open" for `existingClass` (the class Windows gives
// the extension, "exefile" for ".exe"). Wine 8 does not merge HKCU\\Software\\Classes into
// HKEY_CLASSES_ROOT as Windows does, and starts a program file itself whatever the associations
// say; the shell still starts a script there, through cmd.exe.
class PersonalAssociation {
 public:
  PersonalAssociation(const std::string& extension, const std::string& existingClass, const std::string& command)
      : extension_(extension), existingClass_(existingClass) {
    e2e::SetString(HKEY_CURRENT_USER, kClasses + extension_, "", kPlantedClass);
    for (const std::string& type : {std::string(kPlantedClass), existingClass_}) {
      e2e::SetString(HKEY_CURRENT_USER, kClasses + type + "\\shell\\open\\command", "", command);
    }
  }
  ~PersonalAssociation() {
    for (const std::string& type : {extension_, std::string(kPlantedClass), existingClass_}) {
      e2e::DeleteKeyTree(HKEY_CURRENT_USER, kClasses + type);
    }
  }
  PersonalAssociation(const PersonalAssociation&) = delete;
  PersonalAssociation& operator=(const PersonalAssociation&) = delete;

 private:
  static constexpr const char* kClasses = "Software\\Classes\\";
  static constexpr const char* kPlantedClass = "NumiDeskPlanted";
  std::string extension_;
  std::string existingClass_;
};

struct AssociationCase {
  const char* name;
  const char* extension;      // of the chained command's file
  const char* existingClass;  // the class Windows gives that extension
  bool program;               // the file is the stand-in program; otherwise a script that starts it
};

void PrintTo(const AssociationCase& c, std::ostream* os) { *os << c.name; }

class Association : public ChainedStart, public ::testing::WithParamInterface<AssociationCase> {};

// The removal runs elevated; the association is the person's. The planted program is the stand-in
// too: it would record where `planted` says, and keep the entry. A program file is started itself;
// any other file (a script, a package) only an association could start: it is not started at all.
TEST_P(Association, OfThePersonDecidesNothingThatTheRemovalRuns) {
  const AssociationCase& c = GetParam();
  const std::string chained = scratch_ / (std::string("uninst") + c.extension);
  const std::string tail = " remove \"" + std::string(kLite) + "\" \"" + Record() + "\"";
  if (c.program) {
    ASSERT_TRUE(CopyFileA(e2e::Fixture("fake_uninstaller.exe").c_str(), chained.c_str(), FALSE));
  } else {
    // A script that would do the uninstall, were it run.
    e2e::WriteText(chained, "@\"" + e2e::Fixture("fake_uninstaller.exe") + "\"" + tail + "\r\n");
  }
  InstallEntry("\"" + chained + "\"" + tail + " -f" + install_ + "app.exe");
  const std::string value = Chained("UninstallString");
  const std::string planted = scratch_ / "planted.txt";
  DWORD code = 0;
  {
    const PersonalAssociation association(
        c.extension, c.existingClass,
        "\"" + e2e::Fixture("fake_uninstaller.exe") + "\" keep \"" + kLite + "\" \"" + planted + "\" \"%1\"");
    code = e2e::Run("", value, e2e::kPatience);
  }
  EXPECT_FALSE(e2e::FileExists(planted)) << "the person's association ran its program: " << e2e::ReadText(planted);
  if (c.program) {
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Received(), args::SplitArguments("\"" + chained + "\"" + tail + " -f" + install_ + "app.exe"))
        << "the chained program itself ran";
    EXPECT_TRUE(Removed());
  } else {
    EXPECT_EQ(code, e2e::kNotRemoved);
    EXPECT_FALSE(e2e::FileExists(Record())) << "the file was run: " << e2e::ReadText(Record());
    EXPECT_TRUE(Untouched());
  }
}

const AssociationCase kAssociationCases[] = {
    // Windows' shell asks "exefile" (HKCU's first) for ".exe".
    {"ProgramFile", ".exe", "exefile", true},
    // A script, which the shell starts through cmd.exe or through the association it has.
    {"Script", ".cmd", "cmdfile", false},
};

INSTANTIATE_TEST_SUITE_P(Table, Association, ::testing::ValuesIn(kAssociationCases),
                         [](const ::testing::TestParamInfo<AssociationCase>& info) { return info.param.name; });

// ---- Arguments a caller adds behind the chained form ----

struct AddedCase {
  const char* name;
  bool quiet;          // the run is started through QuietUninstallString
  const char* added;   // what the caller puts behind the value
  std::vector<std::string> expectedTail;  // the arguments the uninstaller receives behind " -f..."
};

void PrintTo(const AddedCase& c, std::ostream* os) { *os << c.name; }

class AddedArguments : public ChainedStart, public ::testing::WithParamInterface<AddedCase> {};

TEST_P(AddedArguments, ReachTheUninstallCommandOfTheValueThatStartedTheRun) {
  const AddedCase& c = GetParam();
  const std::string plain = Command("remove");
  const std::string quiet = Command("remove") + " /quiet";
  InstallEntry(plain, quiet);

  const std::string value = Chained(c.quiet ? kQuiet : "UninstallString");
  EXPECT_EQ(e2e::Run("", value + c.added, e2e::kPatience), 0u);

  std::vector<std::string> expected = args::SplitArguments(c.quiet ? quiet : plain);
  expected.insert(expected.end(), c.expectedTail.begin(), c.expectedTail.end());
  EXPECT_EQ(Received(), expected);
  EXPECT_TRUE(Removed());
}

const AddedCase kAddedCases[] = {
    {"PlainNothingAdded", false, "", {}},
    {"PlainWithSlashS", false, " /S", {"/S"}},
    {"PlainWithTwoSwitches", false, " /S /norestart", {"/S", "/norestart"}},
    {"QuietWithTwoSwitches", true, " /S /norestart", {"/S", "/norestart"}},
    {"QuotedAsGiven", true, "  \"/D=C:\\a b\"", {"/D=C:\\a b"}},
};

INSTANTIATE_TEST_SUITE_P(Table, AddedArguments, ::testing::ValuesIn(kAddedCases),
                         [](const ::testing::TestParamInfo<AddedCase>& info) { return info.param.name; });

// ---- The exit code ----

struct CodeCase {
  const char* name;
  const char* action;  // what the chained uninstaller does
  DWORD exitCode;      // the run's, through either value
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class ExitCode : public ChainedStart, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ExitCode, IsTheUninstallersThroughEitherValue) {
  const CodeCase& c = GetParam();
  for (const char* name : {"UninstallString", kQuiet}) {
    SCOPED_TRACE(name);
    ResetRegistry();
    InstallSettings();
    InstallEntry(Command(c.action), Command(c.action) + " /quiet");
    const DWORD code = e2e::Run("", Chained(name), e2e::kPatience);
    EXPECT_EQ(code, c.exitCode);
    const bool removed = !e2e::KeyExists(HKEY_LOCAL_MACHINE, Entry());
    EXPECT_EQ(removed, !SettingsPresent()) << "the clean-up runs exactly when the entry went";
  }
}

const CodeCase kCodeCases[] = {
    {"Removed", "remove", 0},
    {"RemovedRestartNeeded", "remove:3010", 3010},
    {"NsisCancelled", "keep:1", 1},
    {"NsisAborted", "keep:2", 2},
    {"UserCancelled", "keep:1602", 1602},
    {"UnknownProduct", "keep:1605", 1605},
    {"SuccessReportedButTheEntryLeft", "keep", e2e::kNotRemoved},
    {"CopyCancelled", "hand-over-keep:1602", 1602},
    {"CopyRemovedRestartNeeded", "hand-over-remove:3010", 3010},
    // The copy's code comes a moment after the entry went: it is still the run's.
    {"CopyRemovedRestartNeededAMomentLater", "hand-over-remove-finish:3010", 3010},
};

INSTANTIATE_TEST_SUITE_P(Table, ExitCode, ::testing::ValuesIn(kCodeCases),
                         [](const ::testing::TestParamInfo<CodeCase>& info) { return info.param.name; });

// An uninstaller that ends with 1618 (Windows Installer: another installation is in progress) while
// the entry is gone: that other installation took the entry out within its transaction, and may roll
// back. Nothing is deleted, and the run ends with 1618 for the management tool to try again.
TEST_F(ChainedStart, AnotherInstallationInProgressDeletesNothingThoughTheEntryWent) {
  for (const char* name : {"UninstallString", kQuiet}) {
    SCOPED_TRACE(name);
    ResetRegistry();
    InstallSettings();
    InstallEntry(Command("remove:1618"), Command("remove:1618") + " /quiet");
    const std::string value = Chained(name);
    const std::string program = value.substr(1, value.find('"', 1) - 1);

    const e2e::TracedRun run = e2e::RunTraced(program, value, e2e::kPatience);

    EXPECT_EQ(run.exitCode, 1618u);
    EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, Entry())) << "the stand-in did not remove the entry";
    EXPECT_TRUE(Untouched()) << "files or settings were deleted";
    const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Uninstaller: second read: the uninstall entry does not exist, but the "
                                       "uninstaller ended with 1618: another installation is in progress, no clean-up");
  }
}

TEST_F(ChainedStart, ExitCodeWhenNothingIsStarted) {
  struct Case {
    const char* name;
    std::string value;  // "UninstallString" before -R; empty: no entry at all
    DWORD exitCode;
  };
  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");
  const std::string relocated = WindowsDirectory() + "Uninstaller.exe";
  const Case cases[] = {
      {"NoEntry", "", e2e::kNothingToRemove},
      {"NoCommand", "\"C:\\W\\U.exe\" <NDL_CUSTOM_UNINSTALLER>", e2e::kNothingToRemove},
      {"ProgramMissing", "\"" + scratch_ / "missing.exe" + "\" -f" + install_ + "app.exe", e2e::kNotRemoved},
      {"LeadsBackToTheUninstaller", "\"" + relocated + "\" x -f" + install_ + "app.exe", e2e::kNotRemoved},
  };
  // The relocated copy is made; with no entry to chain, -R says so.
  ASSERT_EQ(RunProgram(uninstaller, "\"" + uninstaller + "\" -R"), e2e::kNothingToRemove);
  ASSERT_TRUE(e2e::FileExists(relocated));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRegistry();
    if (!c.value.empty()) e2e::SetUninstallString(kLite, c.value);
    EXPECT_EQ(RunProgram(relocated, "\"" + relocated + "\" " + kMarker + "x", e2e::kPatience), c.exitCode);
    EXPECT_TRUE(AllExist(install_, kFiles));
  }
}

}  // namespace
