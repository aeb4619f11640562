// The programs' trace, read as a debugger reads it: the lines that explain each outcome.
#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <string>
#include <vector>

#include "admin_only_win32.h"
#include "debug_trace.h"
#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"

namespace {

using e2e::Child;
using e2e::kLite;
using Lines = std::vector<std::string>;

// `text` with every "{install}" replaced by `install`.
std::string Expand(std::string text, const std::string& install) {
  const std::string placeholder = "{install}";
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
    text.replace(at, placeholder.size(), install);
    at += install.size();
  }
  return text;
}

// Whether `actual` holds the `expected` lines in this order (others may come between them). An
// expected line ending in "*" matches every line that begins with the text before the "*".
bool HasInOrder(const Lines& actual, const Lines& expected) {
  std::size_t next = 0;
  for (const std::string& want : expected) {
    const bool prefix = !want.empty() && want.back() == '*';
    const std::string text = prefix ? want.substr(0, want.size() - 1) : want;
    while (next < actual.size() && !(prefix ? actual[next].compare(0, text.size(), text) == 0 : actual[next] == text)) {
      ++next;
    }
    if (next == actual.size()) return false;
    ++next;
  }
  return true;
}

std::string Show(const Lines& lines) {
  std::string shown;
  for (const std::string& line : lines) shown += "  " + line + "\n";
  return shown;
}

class Trace : public e2e::UninstallScenario {
 protected:
  Trace() : install_(scratch_ / "Product\\") {}

  void SetUp() override {
    UninstallScenario::SetUp();
    ASSERT_TRUE(CreateDirectoryA(install_.c_str(), nullptr));
    MakeFiles(install_, {"app.exe", "a.dat", "b.dat"});
    InstallSettings();
  }

  // Runs the Uninstaller in uninstall mode under the debugger; its trace, which ends by naming the
  // run's exit code.
  Lines RunUninstaller() {
    const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");
    const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" x", 60000, scratch_.path());
    Lines lines = e2e::LinesOf(run, "Uninstaller");
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) {
      EXPECT_EQ(lines.back(), "Uninstaller: exit code " + std::to_string(run.exitCode));
    }
    return lines;
  }

  std::string install_;
};

// ---- Why a removal did what it did ----

struct TraceCase {
  const char* name;
  const char* action;  // what the chained uninstaller does; null: no uninstall entry at all
  const char* dashF;   // the file named after " -f"
  bool lockApp;        // app.exe held open by another process past the deadline
  Lines expected;      // in order; the last one, the exit code, is the run's last line
};

class UninstallerTrace : public Trace, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(UninstallerTrace, ExplainsTheOutcome) {
  const TraceCase& c = GetParam();
  if (c.action != nullptr) e2e::SetUninstallString(kLite, InstallerCommand(c.action, std::string(" -f") + Expand(c.dashF, install_)));
  Child locker;
  if (c.lockApp) {
    locker = e2e::Start(e2e::Fixture("file_locker.exe"),
                        "file_locker.exe \"" + install_ + "app.exe\" 60000 \"" + scratch_ / "locked" + "\"");
    ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::FileExists(scratch_ / "locked"); }, e2e::kPatience));
  }

  const Lines lines = RunUninstaller();
  e2e::Kill(locker);

  Lines expected;
  for (const std::string& line : c.expected) expected.push_back(Expand(line, install_));
  EXPECT_TRUE(HasInOrder(lines, expected)) << "expected, in this order:\n" << Show(expected) << "trace:\n" << Show(lines);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(HasInOrder({lines.back()}, {expected.back()})) << "the run should end with " << expected.back();
  EXPECT_EQ(lines.front(), "Uninstaller: DLL search limited to the system directory");
}

const TraceCase kTraceCases[] = {
    {"NoEntry", nullptr, "", false,
     {"Uninstaller: mode: uninstall, product key: NumiDeskLite",
      "Uninstaller: close request: no window of class TUnitConverter32",
      "Uninstaller: installation directory: \"\"",
      "Uninstaller: nothing started: the uninstall entry does not exist",
      "Uninstaller: exit code 1605"}},
    {"EntryStillHoldsTheCommand", "keep", "{install}app.exe", false,
     {"Uninstaller: chained command: *",
      "Uninstaller: waiting for process *",
      "Uninstaller: wait ended: the process ended with exit code 0",
      "Uninstaller: second read: the entry still holds the chained command, no clean-up",
      "Uninstaller: exit code 1603"}},
    {"SecondReadFails", "dword", "{install}app.exe", false,
     {"Uninstaller: wait ended: the process ended with exit code 0",
      "Uninstaller: second read: the read failed: the value is of type 4, not a string, no clean-up",
      "Uninstaller: exit code 1603"}},
    {"HandOverFollowed", "hand-over-late-remove", "{install}app.exe", false,
     {"Uninstaller: wait ended: the process ended with exit code 0",
      "Uninstaller: hand-over: the entry still holds the chained command; waiting for the copies of the chained "
      "program that it started",
      "Uninstaller: hand-over: waiting for process *",
      "Uninstaller: hand-over: entry read again: the uninstall entry does not exist",
      "Uninstaller: second read: the uninstall entry does not exist, cleaning up",
      "Uninstaller: sweep: 3 files deleted, 0 left",
      "Uninstaller: clean-up finished",
      "Uninstaller: exit code 0"}},
    {"DriveRootRefused", "remove", "C:\\app.exe", false,
     {"Uninstaller: installation directory: \"C:\\\"",
      "Uninstaller: second read: the uninstall entry does not exist, cleaning up",
      "Uninstaller: sweep guard: refused \"C:\\\": the root \"C:\\\"",
      "Uninstaller: key deleted: HKLM\\SOFTWARE\\Tessavon\\numiDesk",
      "Uninstaller: clean-up finished",
      "Uninstaller: exit code 0"}},
    {"WindowsDirectoryRefused", "remove", "C:\\windows\\app.exe", false,
     {"Uninstaller: installation directory: \"C:\\windows\\\"",
      "Uninstaller: second read: the uninstall entry does not exist, cleaning up",
      "Uninstaller: sweep guard: refused \"C:\\windows\\\": the shared folder \"C:\\WINDOWS\"",
      "Uninstaller: key deleted: HKLM\\SOFTWARE\\Tessavon\\numiDesk",
      "Uninstaller: clean-up finished",
      "Uninstaller: exit code 0"}},
    // The installer's own uninstaller removed the directory (Windows Installer does): nothing is
    // refused, it is gone.
    {"DirectoryAlreadyGone", "remove", "{install}gone\\app.exe", false,
     {"Uninstaller: second read: the uninstall entry does not exist, cleaning up",
      "Uninstaller: already gone: \"{install}gone\\\"",
      "Uninstaller: key deleted: HKLM\\SOFTWARE\\Tessavon\\numiDesk",
      "Uninstaller: clean-up finished",
      "Uninstaller: exit code 0"}},
    {"LockedFileLeftToTheRestart", "remove", "{install}app.exe", true,
     {"Uninstaller: sweep guard: \"{install}\" may be swept",
      "Uninstaller: left after the deadline: \"{install}app.exe\", error 32",
      "Uninstaller: deleted at the next restart: \"{install}app.exe\"",
      "Uninstaller: sweep: 2 files deleted, 0 left, 1 to go at the next restart",
      "Uninstaller: directory kept: \"{install}\", error 145",
      "Uninstaller: directory removed at the next restart, once empty: \"{install}\"",
      "Uninstaller: clean-up finished",
      "Uninstaller: exit code 3010"}},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallerTrace, ::testing::ValuesIn(kTraceCases),
                         [](const ::testing::TestParamInfo<TraceCase>& info) { return info.param.name; });

// One full removal, line by line: the example the integration guide shows.
TEST_F(Trace, FullRemovalLineByLine) {
  const std::string command = InstallerCommand("remove", " -f" + install_ + "app.exe");
  e2e::SetUninstallString(kLite, command);
  Child app = e2e::StartMainApplication();

  const Lines lines = RunUninstaller();
  e2e::Kill(app);

  const std::string fake = e2e::Fixture("fake_uninstaller.exe");
  const Lines expected = {
      "Uninstaller: DLL search limited to the system directory",
      "Uninstaller: mode: uninstall, product key: NumiDeskLite",
      "Uninstaller: close request: window of class TUnitConverter32 found, WM_QUIT posted",
      "Uninstaller: close request: the application ended (process *",
      "Uninstaller: installation directory: \"" + install_ + "\"",
      "Uninstaller: chained command: \"" + command + "\"",
      "Uninstaller: starting \"" + fake + "\" with parameters \"" + command.substr(fake.size() + 2) + "\"",
      "Uninstaller: waiting for process *",
      "Uninstaller: wait ended: the process ended with exit code 0",
      "Uninstaller: second read: the uninstall entry does not exist, cleaning up",
      "Uninstaller: sweep guard: \"" + install_ + "\" may be swept",
      "Uninstaller: sweep: 3 files deleted, 0 left",
      "Uninstaller: directory removed: \"" + install_ + "\"",
      "Uninstaller: key deleted: HKLM\\SOFTWARE\\Tessavon\\numiDesk",
      "Uninstaller: key not there: HKLM\\SOFTWARE\\Tessavon\\numiDeskLite",
      "Uninstaller: key not there: HKCU\\SOFTWARE\\Tessavon\\numiDesk",
      "Uninstaller: key deleted: HKLM\\SOFTWARE\\Tessavon",
      "Uninstaller: key not there: HKCU\\SOFTWARE\\Tessavon",
      "Uninstaller: clean-up finished",
      "Uninstaller: exit code 0",
  };
  ASSERT_EQ(lines.size(), expected.size()) << "trace:\n" << Show(lines);
  EXPECT_TRUE(HasInOrder(lines, expected)) << "expected:\n" << Show(expected) << "trace:\n" << Show(lines);
  EXPECT_FALSE(e2e::DirectoryExists(install_));
}

// A chained command that leads back to the Uninstaller is named and not started.
TEST_F(Trace, ACommandLeadingBackToTheUninstallerIsNotStarted) {
  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");
  e2e::SetUninstallString(kLite, "\"" + uninstaller + "\" x -f" + install_ + "app.exe");
  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" x", 60000, scratch_.path());
  EXPECT_EQ(run.exitCode, e2e::kNotRemoved);
  const Lines lines = e2e::LinesOf(run, "Uninstaller");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "Uninstaller: not started: the chained command leads back to the Uninstaller, \"" + uninstaller + "\"")
      << Show(lines);
  EXPECT_EQ(lines.back(), "Uninstaller: exit code 1603");
  EXPECT_TRUE(AllExist(install_, {"app.exe", "a.dat", "b.dat"}));
}

// The clean-up that the WiX kit runs late in a package's removal (-cleanup DIRECTORY) sweeps only once
// the removal has taken the entry away; it starts nothing.
struct CleanUpCase {
  const char* name;
  bool entry;       // the entry still holds a chained command
  Lines expected;   // in order
  bool swept;
};

class CleanUpTrace : public Trace, public ::testing::WithParamInterface<CleanUpCase> {};

TEST_P(CleanUpTrace, SweepsOnlyOnceTheEntryIsGone) {
  const CleanUpCase& c = GetParam();
  if (c.entry) e2e::SetUninstallString(kLite, InstallerCommand("remove", " -f" + install_ + "app.exe"));
  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");
  const e2e::TracedRun run =
      e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" -cleanup \"" + install_ + "\"", 60000, scratch_.path());
  EXPECT_EQ(run.exitCode, 0u);
  const Lines lines = e2e::LinesOf(run, "Uninstaller");
  Lines expected;
  for (const std::string& line : c.expected) expected.push_back(Expand(line, install_));
  EXPECT_TRUE(HasInOrder(lines, expected)) << "expected, in this order:\n" << Show(expected) << "trace:\n" << Show(lines);
  EXPECT_EQ(e2e::DirectoryExists(install_), !c.swept);
  EXPECT_EQ(SettingsPresent(), !c.swept);
  EXPECT_FALSE(e2e::FileExists(Record())) << "the clean-up started the chained command";
}

const CleanUpCase kCleanUpCases[] = {
    {"EntryGone", false,
     {"Uninstaller: mode: clean-up after the package's removal, product key: NumiDeskLite",
      "Uninstaller: installation directory: \"{install}\"",
      "Uninstaller: clean-up after the package's removal: the uninstall entry does not exist, cleaning up",
      "Uninstaller: sweep: 3 files deleted, 0 left", "Uninstaller: directory removed: \"{install}\"",
      "Uninstaller: clean-up finished", "Uninstaller: exit code 0"},
     true},
    {"EntryStillThere", true,
     {"Uninstaller: mode: clean-up after the package's removal, product key: NumiDeskLite",
      "Uninstaller: clean-up after the package's removal: the entry still holds the chained command, no clean-up",
      "Uninstaller: exit code 0"},
     false},
};

INSTANTIATE_TEST_SUITE_P(Table, CleanUpTrace, ::testing::ValuesIn(kCleanUpCases),
                         [](const ::testing::TestParamInfo<CleanUpCase>& info) { return info.param.name; });

// Chaining says where the copy went and what it chained in front of.
TEST_F(Trace, ChainingNamesTheCopyAndTheChainedCommand) {
  e2e::SetUninstallString(kLite, "u.exe /x");
  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");
  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" -R");
  const std::string copy = e2e::WindowsDirectory() + "Uninstaller.exe";
  EXPECT_EQ(e2e::LinesOf(run, "Uninstaller"),
            (Lines{"Uninstaller: DLL search limited to the system directory",
                   "Uninstaller: mode: chaining, product key: NumiDeskLite",
                   "Uninstaller: copy: \"" + copy + "\" written",
                   "Uninstaller: entry chained: \"" + copy + "\" in front of \"u.exe /x\"",
                   "Uninstaller: QuietUninstallString not chained: the entry has none",
                   "Uninstaller: exit code 0"}));
  EXPECT_EQ(run.exitCode, 0u);
}

// ---- The trace file that an administrator asks for ----

const char kPolicyKey[] = "SOFTWARE\\Policies\\Tessavon\\numiDesk";
const char kCompanyPolicyKey[] = "SOFTWARE\\Policies\\Tessavon";

struct TraceFileCase {
  const char* name;
  const char* folder;   // the policy's TraceFolder; "{folder}" is a folder made for the case; null: no value
  const char* access;   // the folder's access list (SDDL); null: as it was made
  bool written;         // the programs append their lines to the trace file in the folder
  const char* refusal;  // the first line, which says why nothing is written; null where nothing is refused
};

// A file's access list in SDDL; empty when it cannot be read.
std::string AccessOf(const std::string& path) {
  DWORD size = 0;
  (void)GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
  std::vector<char> descriptor(size);
  if (size == 0 || !GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size, &size)) return "";
  char* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                            &text, nullptr)) {
    return "";
  }
  const std::string access = text;
  LocalFree(text);
  return access;
}

class TraceFile : public ::testing::TestWithParam<TraceFileCase> {
 protected:
  TraceFile() : scratch_(e2e::CurrentTestName()), folder_(scratch_ / "trace\\") {}
  void SetUp() override {
    e2e::DeleteKeyTree(HKEY_LOCAL_MACHINE, kCompanyPolicyKey);
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
  }
  void TearDown() override { e2e::DeleteKeyTree(HKEY_LOCAL_MACHINE, kCompanyPolicyKey); }

  e2e::ScratchDir scratch_;
  const std::string folder_;
};

TEST_P(TraceFile, WrittenOnlyToASoundFolderThatThePolicyNames) {
  const TraceFileCase& c = GetParam();
  const std::string folder = c.folder == nullptr ? std::string() : Expand(c.folder, folder_);
  if (c.folder != nullptr) e2e::SetString(HKEY_LOCAL_MACHINE, kPolicyKey, "TraceFolder", folder);
  if (c.access != nullptr) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(c.access, SDDL_REVISION_1, &descriptor, nullptr));
    EXPECT_TRUE(SetFileSecurityA(folder_.c_str(), DACL_SECURITY_INFORMATION, descriptor));
    LocalFree(descriptor);
  }
  const std::string quitter = e2e::DistProgram("Quitter.exe");
  const std::string setcopy = e2e::DistProgram("Setcopy.exe");

  // Two programs, one after the other, append to the same file.
  const Lines quitterLines = e2e::LinesOf(e2e::RunTraced(quitter, "Quitter.exe", 30000, scratch_.path()), "Quitter");
  const Lines setcopyLines = e2e::LinesOf(
      e2e::RunTraced(setcopy, "Setcopy.exe \"" + (scratch_ / "none.none") + "\"", 30000, scratch_.path()), "Setcopy");

  const std::string file = folder_ + "numiDesk-trace.log";
  if (c.written) {
    const std::string written = e2e::ReadText(file);
    // "YYYY-MM-DD HH:MM:SS.mmm pid N Quitter: ..."
    std::vector<std::string> lines;
    for (std::size_t from = 0, to; (to = written.find('\n', from)) != std::string::npos; from = to + 1) {
      lines.push_back(written.substr(from, to - from));
    }
    Lines traced = quitterLines;
    traced.insert(traced.end(), setcopyLines.begin(), setcopyLines.end());
    ASSERT_EQ(lines.size(), traced.size()) << written;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::size_t at = lines[i].find(" pid ");
      ASSERT_EQ(at, 23u) << lines[i];
      EXPECT_EQ(lines[i][4], '-');
      EXPECT_EQ(lines[i][13], ':');
      const std::size_t text = lines[i].find(' ', at + 5);
      ASSERT_NE(text, std::string::npos) << lines[i];
      EXPECT_EQ(lines[i].substr(text + 1), traced[i]) << "the file holds the lines of the debug output";
    }
    // Whatever the folder passes on, the file is administrators' and SYSTEM's alone.
    // (Wine keeps a file's access as Unix permissions: the owner's and SYSTEM's entries read back.)
    const std::string access = AccessOf(file);
    for (const char* others : {";;;WD)", ";;;BU)", ";;;AU)"}) EXPECT_EQ(access.find(others), std::string::npos) << access;
  } else {
    EXPECT_FALSE(e2e::FileExists(file));
    EXPECT_FALSE(e2e::FileExists(scratch_ / "numiDesk-trace.log"));
    const std::string refusal =
        c.refusal == nullptr ? "DLL search limited to the system directory" : Expand(c.refusal, folder_);
    for (const Lines* lines : {&quitterLines, &setcopyLines}) {
      ASSERT_FALSE(lines->empty());
      EXPECT_EQ(lines->front().substr(lines->front().find(": ") + 2), refusal) << Show(*lines);
    }
  }
}

// Everybody may read what is made in the folder, and change nothing of the folder itself.
const char kEverybodyReadsTheFiles[] = "D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICIIO;FR;;;WD)";

const TraceFileCase kTraceFileCases[] = {
    {"NoPolicy", nullptr, nullptr, false, nullptr},
    {"SoundFolder", "{install}", nullptr, true, nullptr},
    {"FolderWhoseFilesEverybodyReads", "{install}", kEverybodyReadsTheFiles, true, nullptr},
    {"RelativePath", "trace", nullptr, false,
     "trace file: refused \"trace\": not a full local path (a drive letter, \":\" and \"\\\")"},
    {"FolderEverybodyWrites", "{install}", "D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;WD)", false,
     "trace file: refused \"{install}\": it may be written to by S-1-1-0"},
    {"MissingFolder", "{install}missing", nullptr, false, "trace file: refused \"{install}missing\": it cannot be opened, error 2"},
};

INSTANTIATE_TEST_SUITE_P(Table, TraceFile, ::testing::ValuesIn(kTraceFileCases),
                         [](const ::testing::TestParamInfo<TraceFileCase>& info) { return info.param.name; });

// The owner-and-access rule itself, on access lists that Wine cannot keep on a folder (it keeps a
// folder's access as Unix permissions): an entry that only passes on to what is made inside counts.
struct AccessCase {
  const char* name;
  const char* descriptor;  // SDDL
  const char* verdict;     // why others may change the folder, with what it names; "" where none may
};

class FolderAccess : public ::testing::TestWithParam<AccessCase> {};

TEST_P(FolderAccess, OnlyAdministratorsMayChangeIt) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(GetParam().descriptor, SDDL_REVISION_1, &descriptor,
                                                                   nullptr));
  const admin_only::ChangeVerdict verdict = admin_only::WhoMayChangeAsDescribed(descriptor);
  LocalFree(descriptor);
  EXPECT_EQ(std::string(verdict.why == nullptr ? "" : verdict.why) + verdict.detail, GetParam().verdict);
}

const AccessCase kAccessCases[] = {
    {"AdministratorsAndSystem", "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", ""},
    {"UsersMayRead", "O:BAD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)", ""},
    {"CreatorOwnerPassedOn", "O:BAD:(A;OICI;FA;;;BA)(A;OICIIO;GA;;;CO)", ""},
    {"EverybodyWritesWhatIsMadeInside", "O:BAD:(A;OICI;FA;;;BA)(A;OICIIO;FA;;;WD)", "it may be written to by S-1-1-0"},
    {"UsersMayChangeWhatIsMadeInside", "O:BAD:(A;OICI;FA;;;BA)(A;CIIO;GW;;;AU)", "it may be written to by S-1-5-11"},
    {"OwnedByUsers", "O:BUD:(A;OICI;FA;;;BA)", "it is owned by S-1-5-32-545"},
    {"NoAccessList", "O:BA", "it has no access list, so everybody may write to it"},
};

INSTANTIATE_TEST_SUITE_P(Table, FolderAccess, ::testing::ValuesIn(kAccessCases),
                         [](const ::testing::TestParamInfo<AccessCase>& info) { return info.param.name; });

// ---- DLL search hardening ----

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && lstrcmpiA(text.substr(0, prefix.size()).c_str(), prefix.c_str()) == 0;
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && lstrcmpiA(text.substr(text.size() - suffix.size()).c_str(), suffix.c_str()) == 0;
}

// ole32.dll is the DLL that Wine's ShellExecuteExA loads by name at run time. A copy of the
// planted DLL under that name lies beside the Uninstaller and in its current directory. CTest
// runs this binary with WINEDLLOVERRIDES=ole32=n,b (Wine takes it from the Unix environment a
// process starts with, not from one set later), so Wine takes the planted one wherever the
// search reaches that folder.
class Hardening : public Trace {
 protected:
  void SetUp() override {
    Trace::SetUp();
    ASSERT_TRUE(CopyFileA(e2e::Fixture("planted.dll").c_str(), (scratch_ / "ole32.dll").c_str(), FALSE));
  }
};

// Without hardening, the planted DLL is what a load by name finds: the plant and the override work,
// so the test below cannot pass for want of them.
TEST_F(Hardening, APlantedDllIsTakenByAProgramWithoutHardening) {
  const std::string loader = scratch_ / "load_by_name.exe";
  ASSERT_TRUE(CopyFileA(e2e::Fixture("load_by_name.exe").c_str(), loader.c_str(), FALSE));
  const e2e::TracedRun run = e2e::RunTraced(loader, "load_by_name.exe ole32.dll", 30000, scratch_.path());
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.lines, Lines{"planted DLL loaded: " + scratch_ / "ole32.dll"});
}

// The Uninstaller, at the moment it is about to call ShellExecuteExA for the first time, loads
// ole32.dll by name from a thread of its own: the load finds the system's, not the planted one.
TEST_F(Hardening, ThePlantedDllIsNotLoadedAtTheFirstShellExecute) {
  e2e::SetUninstallString(kLite, InstallerCommand("remove", " -f" + install_ + "app.exe"));
  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");
  const e2e::LoadAtLine load{"Uninstaller: starting ", "ole32.dll"};

  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" x", 60000, scratch_.path(), &load);

  EXPECT_EQ(run.exitCode, 0u);
  for (const std::string& line : run.lines) EXPECT_FALSE(StartsWithNoCase(line, "planted DLL loaded")) << line;
  // Builtin DLLs report the path Wine keeps them under; any ole32.dll outside the program's folder
  // is the system's.
  bool systemOle32 = false;
  for (const std::string& module : run.modules) {
    EXPECT_FALSE(StartsWithNoCase(module, scratch_.path())) << "loaded from the program's folder: " << module;
    systemOle32 = systemOle32 || EndsWithNoCase(module, "\\ole32.dll");
  }
  EXPECT_TRUE(systemOle32) << "the system's ole32.dll was never loaded; modules:\n" << Show(run.modules);
  // The hardening comes first, before the first ShellExecuteExA.
  const Lines lines = e2e::LinesOf(run, "Uninstaller");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Uninstaller: DLL search limited to the system directory");
  EXPECT_TRUE(HasInOrder(lines, {"Uninstaller: DLL search limited to the system directory", "Uninstaller: starting *",
                                 "Uninstaller: clean-up finished"}))
      << Show(lines);
  EXPECT_FALSE(e2e::DirectoryExists(install_)) << "the removal did not run its course";
}

// ---- Setcopy and Quitter ----

TEST(SetcopyTrace, ARefusedTargetGivesFailedWithItsError) {
  e2e::ScratchDir source("trace-setcopy-source");
  e2e::ScratchDir target("trace-setcopy-target");
  const std::string setcopy = source / "Setcopy.exe";
  ASSERT_TRUE(CopyFileA(e2e::DistProgram("Setcopy.exe").c_str(), setcopy.c_str(), FALSE));
  e2e::WriteText(source / "plugin.plg", "new");
  e2e::WriteText(target / "plugin.plg", "old");
  // Held open without write sharing, the target refuses the copy.
  win::UniqueObject inUse(CreateFileA((target / "plugin.plg").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
  ASSERT_NE(inUse.get(), INVALID_HANDLE_VALUE);

  const e2e::TracedRun run = e2e::RunTraced(setcopy, "Setcopy.exe \"" + target / "any.plg" + "\"");
  inUse.reset();

  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(e2e::LinesOf(run, "Setcopy"),
            (Lines{"Setcopy: DLL search limited to the system directory",
                   "Setcopy: ",
                   "Setcopy: Start copy",
                   "Setcopy: Params: " + setcopy + " " + target / "any.plg",
                   "Setcopy: Start search: " + source.path() + "*.plg",
                   "Setcopy: Copying " + source / "plugin.plg" + " " + target / "plugin.plg",
                   "Setcopy: Failed, error 32",  // ERROR_SHARING_VIOLATION: in use
                   "Setcopy: StopCopy"}));
  EXPECT_EQ(e2e::ReadText(target / "plugin.plg"), "old");
}

TEST(QuitterTrace, SaysWhetherTheWindowWasFound) {
  const std::string quitter = e2e::DistProgram("Quitter.exe");
  const e2e::TracedRun alone = e2e::RunTraced(quitter, "Quitter.exe");
  EXPECT_EQ(alone.exitCode, 0u);
  EXPECT_EQ(e2e::LinesOf(alone, "Quitter"),
            (Lines{"Quitter: DLL search limited to the system directory",
                   "Quitter: close request: no window of class TUnitConverter32"}));

  Child app = e2e::StartMainApplication();
  const e2e::TracedRun found = e2e::RunTraced(quitter, "Quitter.exe");
  EXPECT_EQ(found.exitCode, 0u);
  EXPECT_EQ(e2e::LinesOf(found, "Quitter"),
            (Lines{"Quitter: DLL search limited to the system directory",
                   "Quitter: close request: window of class TUnitConverter32 found, WM_QUIT posted"}));
  EXPECT_EQ(e2e::WaitForQuit(app), static_cast<DWORD>(e2e::kQuitReceived));
  e2e::Kill(app);
}

}  // namespace
