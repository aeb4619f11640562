// The Uninstaller under Wine: chaining, removal through Wine's own Add/Remove Programs, the hand-over
// mode, files let go during the sweep and settings keys. What the copy finds at its path is in
// relocation_e2e_test.cpp. Files left to the next restart are in
// pending_operations_e2e_test.cpp. The sweep guard's places are in sweep_guard_e2e_test.cpp; the
// wait for an uninstaller's copy, the exit codes and the arguments a caller adds are in
// chained_start_e2e_test.cpp.
#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "args.h"
#include "debug_trace.h"
#include "paths.h"
#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"
#include "uninstaller_scenario.h"
#include "unique_handle.h"

namespace {

using e2e::Child;
using e2e::kLite;
using e2e::kMarker;
using e2e::WindowsDirectory;

using namespace uninstaller_scenario;

// Arguments as a program would split them: what a started process receives of a command line.
std::vector<std::string> ArgumentsOf(const std::string& commandLine) { return args::SplitArguments(commandLine); }

// ---- Chaining with -R ----

TEST_F(Uninstaller, ChainingWritesTheExactValueAndLeavesTheCopyInTheWindowsDirectory) {
  const std::string uninstaller = PlaceUninstaller();
  const std::string plain = " \"C:\\Program Files\\numiDesk\\unins000.exe\" -fC:\\x\\a.exe ";
  e2e::SetUninstallString(kLite, plain);

  EXPECT_EQ(RunUninstaller(uninstaller, "-R"), 0u);

  const std::string copy = WindowsDirectory() + "Uninstaller.exe";
  const e2e::RegValue value = e2e::GetUninstallString(kLite);
  EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(value.data, "\"" + copy + "\" " + kMarker + plain + '\0');
  ASSERT_TRUE(e2e::FileExists(copy));
  EXPECT_EQ(e2e::ReadText(copy), e2e::ReadText(e2e::DistProgram("Uninstaller.exe")));

  // Chaining again changes nothing; a lower-case -r chains as well.
  EXPECT_EQ(RunUninstaller(uninstaller, "-r"), 0u);
  EXPECT_EQ(e2e::GetUninstallString(kLite).data, value.data);
  EXPECT_FALSE(e2e::FileExists(Record())) << "chaining must never run the uninstall";
}

std::string Sz(const std::string& text) { return text + '\0'; }

enum class Entry { NoKey, NoValue, Value };

struct ChainCase {
  const char* name;
  Entry entry;
  DWORD type;         // of the value before
  std::string bytes;  // as stored before
  bool rewritten;     // chained afterwards (always as REG_SZ)
  std::string commandAfter;
  DWORD exitCode;     // of -R: 0 chained, 1605 nothing to chain, 1603 not chained
};

const char kQuiet[] = "QuietUninstallString";

// Each case for "UninstallString" (the entry then has no quiet command) and for
// "QuietUninstallString" (beside a plain "UninstallString").
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class UninstallerChaining : public Uninstaller,
                            public ::testing::WithParamInterface<std::tuple<ChainCase, const char*>> {};

TEST_P(UninstallerChaining, RewritesOnlyAReadableStringEntry) {
  const ChainCase& c = std::get<0>(GetParam());
  const std::string valueName = std::get<1>(GetParam());
  const bool quiet = valueName == kQuiet;
  const std::string entry = std::string(e2e::kUninstallRoot) + kLite;
  if (c.entry != Entry::NoKey) e2e::CreateKey(HKEY_LOCAL_MACHINE, entry);
  if (c.entry == Entry::Value) e2e::SetValue(HKEY_LOCAL_MACHINE, entry, valueName, c.type, c.bytes);
  if (quiet && c.entry != Entry::NoKey) e2e::SetString(HKEY_LOCAL_MACHINE, entry, "UninstallString", "u.exe /plain");
  const std::string uninstaller = PlaceUninstaller();

  // A missing quiet command is not created: an entry without one gets none, and is chained whole.
  EXPECT_EQ(RunUninstaller(uninstaller, "-R"), quiet && c.entry == Entry::NoValue ? 0u : c.exitCode);

  const bool rewritten = c.rewritten && !(quiet && c.entry == Entry::NoValue);
  const e2e::RegValue after = e2e::GetValue(HKEY_LOCAL_MACHINE, entry, valueName);
  if (rewritten) {
    EXPECT_EQ(after.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(after.data, Sz("\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker + c.commandAfter));
  } else if (c.entry == Entry::NoKey) {
    EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, entry)) << "the key is never created";
  } else if (c.entry == Entry::NoValue) {
    EXPECT_FALSE(after.exists) << "created";
  } else {
    EXPECT_EQ(after.type, c.type);
    EXPECT_EQ(after.data, c.bytes);
  }
  if (quiet && c.entry != Entry::NoKey) {
    EXPECT_EQ(e2e::GetUninstallString(kLite).data,
              Sz("\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker + "u.exe /plain"));
  } else if (c.entry != Entry::NoKey) {
    EXPECT_FALSE(e2e::GetValue(HKEY_LOCAL_MACHINE, entry, kQuiet).exists) << "an entry without one gets none";
  }
}

const ChainCase kChainCases[] = {
    {"ExpandStringBecomesString", Entry::Value, REG_EXPAND_SZ, Sz("%ProgramFiles%\\u.exe -fC:\\a\\b.exe"), true,
     "%ProgramFiles%\\u.exe -fC:\\a\\b.exe", 0},
    {"AlreadyChainedGetsTheNewWrapper", Entry::Value, REG_SZ, Sz("\"C:\\Old\\U.exe\" <NDL_CUSTOM_UNINSTALLER>u.exe /x"),
     true, "u.exe /x", 0},
    {"TextEndsAtTheFirstNul", Entry::Value, REG_SZ, Sz(std::string("u.exe /x\0junk", 13)), true, "u.exe /x", 0},
    {"ValueWithoutTerminatingNul", Entry::Value, REG_SZ, "u.exe /x", true, "u.exe /x", 0},
    // Created, as chaining always did, but with no command of the installer's there is nothing to remove.
    {"MissingValueIsCreated", Entry::NoValue, REG_NONE, "", true, "", 1605},
    {"DwordLeftAlone", Entry::Value, REG_DWORD, std::string("\x01\x00\x00\x00", 4), false, "", 1603},
    {"BinaryLeftAlone", Entry::Value, REG_BINARY, "u.exe", false, "", 1603},
    {"MultiStringLeftAlone", Entry::Value, REG_MULTI_SZ, std::string("u.exe\0x\0\0", 9), false, "", 1603},
    {"MissingKeyLeftAlone", Entry::NoKey, REG_NONE, "", false, "", 1605},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallerChaining,
                         ::testing::Combine(::testing::ValuesIn(kChainCases),
                                            ::testing::Values("UninstallString", kQuiet)),
                         [](const ::testing::TestParamInfo<std::tuple<ChainCase, const char*>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

// How often `part` occurs in `text`.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

TEST_F(Uninstaller, ChainingTwiceKeepsOneMarkerInEachValue) {
  const std::string entry = std::string(e2e::kUninstallRoot) + kLite;
  const std::string plain = "\"C:\\Program Files\\numiDesk\\unins000.exe\" -f\"C:\\Program Files\\numiDesk\\a.exe\"";
  const std::string quiet = plain + " /SILENT";
  e2e::SetUninstallString(kLite, plain);
  e2e::SetString(HKEY_LOCAL_MACHINE, entry, kQuiet, quiet, REG_EXPAND_SZ);
  const std::string uninstaller = PlaceUninstaller();
  const std::string wrapper = "\"" + WindowsDirectory() + "Uninstaller.exe\" ";

  for (const char* argument : {"-R", "-r"}) {
    SCOPED_TRACE(argument);
    EXPECT_EQ(RunUninstaller(uninstaller, argument), 0u);
    const e2e::RegValue chainedPlain = e2e::GetUninstallString(kLite);
    const e2e::RegValue chainedQuiet = e2e::GetValue(HKEY_LOCAL_MACHINE, entry, kQuiet);
    EXPECT_EQ(chainedPlain.data, Sz(wrapper + kMarker + plain));
    EXPECT_EQ(chainedQuiet.data, Sz(wrapper + kMarker + quiet));
    EXPECT_EQ(chainedQuiet.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(Occurrences(chainedPlain.data, kMarker), 1u);
    EXPECT_EQ(Occurrences(chainedQuiet.data, kMarker), 1u);
  }
}

TEST_F(Uninstaller, FileNameSelectsTheEntryThatIsChained) {
  e2e::SetUninstallString(kLite, "lite.exe");
  e2e::SetUninstallString("RateComputeRefresh for Writers", "rcrw.exe");
  const std::string uninstaller = PlaceUninstaller("rcrw-ssw_helper.exe");

  EXPECT_EQ(RunUninstaller(uninstaller, "-R"), 0u);

  EXPECT_EQ(e2e::GetUninstallString("RateComputeRefresh for Writers").data,
            "\"" + WindowsDirectory() + "rcrw-ssw_helper.exe\" " + kMarker + "rcrw.exe" + '\0');
  EXPECT_EQ(e2e::GetUninstallString(kLite).data, std::string("lite.exe") + '\0');
}

TEST_F(Uninstaller, ChainsNothingWhenTheCopyCannotBeMade) {
  // A directory where the copy should go: CopyFileA fails and no file exists there.
  const std::string blocked = WindowsDirectory() + "BlockedUninstaller.exe";
  ASSERT_TRUE(CreateDirectoryA(blocked.c_str(), nullptr));
  e2e::SetUninstallString(kLite, "u.exe /x");
  const std::string uninstaller = PlaceUninstaller("BlockedUninstaller.exe");

  EXPECT_EQ(RunUninstaller(uninstaller, "-R"), 1603u) << "a chaining that did not happen reads as success";
  RemoveDirectoryA(blocked.c_str());

  EXPECT_EQ(e2e::GetUninstallString(kLite).data, std::string("u.exe /x") + '\0') << "the entry must stay usable";
}

TEST_F(Uninstaller, ChainsWhenRunFromTheWindowsDirectoryItself) {
  const std::string copy = WindowsDirectory() + "SelfUninstaller.exe";
  ASSERT_TRUE(CopyFileA(e2e::DistProgram("Uninstaller.exe").c_str(), copy.c_str(), FALSE));
  placed_.push_back("SelfUninstaller.exe");
  e2e::SetUninstallString(kLite, "u.exe /x");

  EXPECT_EQ(RunUninstaller(copy, "-R"), 0u);

  EXPECT_EQ(e2e::GetUninstallString(kLite).data, "\"" + copy + "\" " + kMarker + "u.exe /x" + '\0');
}

// ---- Chaining: what it never writes back, and what it never chains ----

std::wstring WideAscii(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Whether the ANSI code page holds every character of `text` as it is, without a look-alike.
bool CodePageHolds(const std::wstring& text) {
  BOOL usedDefault = FALSE;
  const int size =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, nullptr, 0, nullptr, &usedDefault);
  return size > 0 && !usedDefault;
}

// The installer's command written through the Unicode calls, as a Unicode installer writes it. A
// character that the ANSI code page cannot hold reads through the ANSI calls as "?" or as a
// look-alike, and a rewrite would store that in place of the installer's command for good. The
// shipped programs run in UTF-8, which holds every character; the loss check guards the build
// without that setting, which runs as on a Windows that keeps the system's code page (this
// binary's code page here).
struct CodePageCase {
  const char* name;
  std::wstring command;
  bool held;  // whether the system's ANSI code page holds it whole
};

class UninstallerCodePage : public Uninstaller, public ::testing::WithParamInterface<CodePageCase> {};

TEST_P(UninstallerCodePage, InUtf8RewritesEveryEntryWhole) {
  const CodePageCase& c = GetParam();
  const std::string entry = std::string(e2e::kUninstallRoot) + kLite;
  e2e::SetWideString(HKEY_LOCAL_MACHINE, entry, L"UninstallString", c.command);
  const std::string uninstaller = PlaceUninstaller();

  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" -R");

  EXPECT_EQ(run.exitCode, 0u);
  const e2e::WideValue after = e2e::GetWideString(HKEY_LOCAL_MACHINE, entry, L"UninstallString");
  ASSERT_TRUE(after.exists);
  EXPECT_TRUE(after.text == WideAscii("\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker) + c.command)
      << ::testing::PrintToString(e2e::LinesOf(run, "Uninstaller"));
}

TEST_P(UninstallerCodePage, InTheSystemCodePageRewritesOnlyAnEntryWhoseWholeTextItHolds) {
  const CodePageCase& c = GetParam();
  ASSERT_EQ(CodePageHolds(c.command), c.held) << "the ANSI code page here is " << GetACP();
  const std::string entry = std::string(e2e::kUninstallRoot) + kLite;
  e2e::SetWideString(HKEY_LOCAL_MACHINE, entry, L"UninstallString", c.command);
  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe", e2e::SystemCodePageProgram("Uninstaller.exe"));

  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" -R");

  EXPECT_EQ(run.exitCode, c.held ? 0u : 1603u);
  const e2e::WideValue after = e2e::GetWideString(HKEY_LOCAL_MACHINE, entry, L"UninstallString");
  ASSERT_TRUE(after.exists);
  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  ASSERT_FALSE(lines.empty());
  if (c.held) {
    EXPECT_TRUE(after.text == WideAscii("\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker) + c.command);
  } else {
    EXPECT_TRUE(after.text == c.command) << "the installer's own command was replaced";
    const std::string refusal = "Uninstaller: entry not chained: the read failed: the text read is not the value's "
                                "whole text: the ANSI code page " + std::to_string(GetACP()) +
                                " cannot hold some of its characters; left as it is";
    EXPECT_NE(std::find(lines.begin(), lines.end(), refusal), lines.end()) << ::testing::PrintToString(lines);
  }
}

const CodePageCase kCodePageCases[] = {
    // Read through the ANSI calls as C:\??\unins000.exe -f"C:\??\numiDesk.exe".
    {"CharactersOutsideTheCodePage", L"C:\\\u6570\u5b57\\unins000.exe -f\"C:\\\u6570\u5b57\\numiDesk.exe\"", false},
    // Read as C:\App\...: a valid path, but another one.
    {"LookAlikesOfTheCodePage", L"\"C:\\\u0100pp\\unins000.exe\" -f\"C:\\\u0100pp\\numiDesk.exe\"", false},
    {"CharactersOfTheCodePage", L"\"C:\\Gr\u00f6\u00dfe\\unins000.exe\" -f\"C:\\Gr\u00f6\u00dfe\\numiDesk.exe\"", true},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallerCodePage, ::testing::ValuesIn(kCodePageCases),
                         [](const ::testing::TestParamInfo<CodePageCase>& info) { return info.param.name; });

// The removal reads the entry through the ANSI calls too. An entry written under another code page
// (chained there, removed here) holds "Ā", which reads here as "A": the command read names another
// program, and another folder after " -f", where a person keeps a program and files of the same
// names. Where the system's code page stays (the build without the UTF-8 setting), nothing is
// started and nothing deleted, and the run says why.
TEST_F(Uninstaller, StartsNothingWhenTheCodePageCannotHoldTheChainedCommand) {
  const std::string lookAlike = scratch_ / "App\\";  // what "Āpp" reads as
  ASSERT_TRUE(CreateDirectoryA(lookAlike.c_str(), nullptr));
  ASSERT_TRUE(CopyFileA(e2e::Fixture("fake_uninstaller.exe").c_str(), (lookAlike + "fake_uninstaller.exe").c_str(),
                        FALSE));
  e2e::WriteText(lookAlike + "letter.txt", "a person's");
  const std::wstring own = WideAscii(scratch_.path()) + L"\u0100pp\\";
  const std::wstring command = L"\"" + own + L"fake_uninstaller.exe\" remove \"" + WideAscii(kLite) + L"\" \"" +
                               WideAscii(Record()) + L"\" -f\"" + own + L"app.exe\"";
  ASSERT_FALSE(CodePageHolds(command)) << "the ANSI code page here is " << GetACP();
  const std::string entry = std::string(e2e::kUninstallRoot) + kLite;
  e2e::SetWideString(HKEY_LOCAL_MACHINE, entry, L"UninstallString",
                     WideAscii("\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker) + command);
  InstallSettings();
  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe", e2e::SystemCodePageProgram("Uninstaller.exe"));

  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" x", 60000, scratch_.path());

  EXPECT_EQ(run.exitCode, e2e::kNotRemoved) << "the entry could not be read: nothing was started";
  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  EXPECT_FALSE(e2e::FileExists(Record())) << "a program was started";
  EXPECT_TRUE(e2e::FileExists(lookAlike + "letter.txt"));
  EXPECT_TRUE(e2e::FileExists(lookAlike + "fake_uninstaller.exe"));
  EXPECT_TRUE(SettingsUntouched());
  const std::string refusal = "Uninstaller: nothing started: the read failed: the text read is not the value's "
                              "whole text: the ANSI code page " + std::to_string(GetACP()) +
                              " cannot hold some of its characters; not started";
  EXPECT_NE(std::find(lines.begin(), lines.end(), refusal), lines.end()) << ::testing::PrintToString(lines);
}

// Runs `program` through the Unicode call with exactly `commandLine`; its exit code.
DWORD RunWide(const std::wstring& program, std::wstring commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    ADD_FAILURE() << "cannot start the program, error " << GetLastError();
    return STILL_ACTIVE;
  }
  const win::UniqueObject process(info.hProcess);
  const win::UniqueObject thread(info.hThread);
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(process.get(), 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.get(), &code);
  return code;
}

// The program's own file name holds a character that the code page reads as a look-alike: "Ā"
// comes through the ANSI calls as "A". The copy's path would name another file, here an
// Uninstaller that lies there already, and the entry would be chained to that one. So it is where
// the system's code page stays (the build without the UTF-8 setting).
TEST_F(Uninstaller, ChainsNothingWhenTheCodePageCannotHoldTheProgramsFileName) {
  const std::wstring fileName = L"\u0100Uninstaller.exe";
  ASSERT_FALSE(CodePageHolds(fileName)) << "the ANSI code page here is " << GetACP();
  const std::wstring uninstaller = WideAscii(scratch_.path()) + fileName;
  ASSERT_TRUE(
      CopyFileW(WideAscii(e2e::SystemCodePageProgram("Uninstaller.exe")).c_str(), uninstaller.c_str(), FALSE));
  const std::string lookAlike = WindowsDirectory() + "AUninstaller.exe";
  ASSERT_TRUE(CopyFileA(e2e::DistProgram("Uninstaller.exe").c_str(), lookAlike.c_str(), FALSE));
  placed_.push_back("AUninstaller.exe");
  e2e::SetUninstallString(kLite, "u.exe /x");

  EXPECT_EQ(RunWide(uninstaller, L"\"" + uninstaller + L"\" -R"), 1603u) << "a chaining refused reads as success";

  EXPECT_EQ(e2e::GetUninstallString(kLite).data, Sz("u.exe /x"));
  const std::wstring copy = WideAscii(WindowsDirectory()) + fileName;
  EXPECT_EQ(GetFileAttributesW(copy.c_str()), INVALID_FILE_ATTRIBUTES) << "a copy under the whole name";
  DeleteFileW(copy.c_str());
}

// In UTF-8 the same name comes through whole: the copy carries it, the entry names it, and the
// file of the look-alike name is not touched.
TEST_F(Uninstaller, InUtf8ChainsUnderTheProgramsWholeFileName) {
  const std::wstring fileName = L"\u0100Uninstaller.exe";
  const std::wstring uninstaller = WideAscii(scratch_.path()) + fileName;
  ASSERT_TRUE(CopyFileW(WideAscii(e2e::DistProgram("Uninstaller.exe")).c_str(), uninstaller.c_str(), FALSE));
  const std::string lookAlike = WindowsDirectory() + "AUninstaller.exe";
  ASSERT_TRUE(CopyFileA(e2e::Fixture("fake_uninstaller.exe").c_str(), lookAlike.c_str(), FALSE));
  placed_.push_back("AUninstaller.exe");
  const std::wstring copy = WideAscii(WindowsDirectory()) + fileName;
  e2e::SetUninstallString(kLite, "u.exe /x");

  EXPECT_EQ(RunWide(uninstaller, L"\"" + uninstaller + L"\" -R"), 0u);

  const e2e::WideValue after =
      e2e::GetWideString(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite, L"UninstallString");
  EXPECT_TRUE(after.text == L"\"" + copy + L"\" " + WideAscii(kMarker) + L"u.exe /x");
  EXPECT_NE(GetFileAttributesW(copy.c_str()), INVALID_FILE_ATTRIBUTES) << "no copy under the whole name";
  EXPECT_EQ(e2e::ReadText(lookAlike), e2e::ReadText(e2e::Fixture("fake_uninstaller.exe")));
  DeleteFileW(copy.c_str());
}

// ---- Removal ----

TEST_F(Uninstaller, RemovalThroughAddRemoveProgramsCleansUpOnlyOnceTheEntryIsGone) {
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  e2e::WriteText(install_ + ".keep", "dot files stay");
  ASSERT_TRUE(CreateDirectoryA((install_ + "Sub").c_str(), nullptr));
  e2e::WriteText(install_ + "Sub\\inner.txt", "subdirectories stay");
  InstallSettings();
  const std::string installerCommand = InstallerCommand("gate-remove", install_ + "app.exe");
  e2e::SetUninstallString(kLite, installerCommand);
  e2e::SetString(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite, "DisplayName", "numiDesk Lite");
  ASSERT_EQ(RunUninstaller(PlaceUninstaller(), "-R"), 0u);
  Child app = e2e::StartMainApplication();

  // Wine's Add/Remove Programs runs the chained value as it stands and waits for it.
  Child removal = e2e::Start(WindowsDirectory() + "system32\\uninstaller.exe", "uninstaller.exe --remove numidesklite");
  ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::FileExists(Record()); }, 30000)) << "the chained uninstaller never ran";
  EXPECT_EQ(e2e::WaitForQuit(app), static_cast<DWORD>(e2e::kQuitReceived)) << "the close request did not land";
  EXPECT_EQ(ArgumentsOf(e2e::ReadText(Record())), ArgumentsOf(installerCommand));

  // While the chained uninstaller runs, nothing is deleted.
  Sleep(500);
  EXPECT_TRUE(InstalledFilesUntouched());
  EXPECT_TRUE(SettingsUntouched());

  e2e::WriteText(Record() + ".gate", "");
  EXPECT_EQ(e2e::WaitExit(removal, 60000), 0u);

  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite));
  for (const char* name : {"app.exe", "hidden.dat", "system.dat", "readonly.dat"}) {
    EXPECT_FALSE(e2e::FileExists(install_ + name)) << name;
  }
  EXPECT_TRUE(e2e::FileExists(install_ + ".keep"));
  EXPECT_TRUE(e2e::FileExists(install_ + "Sub\\inner.txt"));
  EXPECT_TRUE(e2e::DirectoryExists(install_));
  ExpectSettingsDeleted();
  EXPECT_TRUE(e2e::FileExists(WindowsDirectory() + "Uninstaller.exe")) << "the relocated copy stays";
  e2e::Kill(app);
  e2e::Kill(removal);
}

TEST_F(Uninstaller, HandOverRunsTheUninstallFromTheRelocatedCopy) {
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  InstallSettings();
  e2e::SetUninstallString(kLite, InstallerCommand("remove", "\"" + install_ + "app.exe\""));
  const std::string uninstaller = PlaceUninstaller("HandOverUninstaller.exe");

  EXPECT_EQ(RunUninstaller(uninstaller, "", e2e::kPatience), 0u);

  // The first process has started the relocated copy and ended; wait for the copy to finish.
  EXPECT_TRUE(e2e::WaitUntil([] { return !e2e::ProcessRunning("HandOverUninstaller.exe"); }, 60000));
  EXPECT_FALSE(e2e::DirectoryExists(install_)) << "the installation directory was not removed";
  ExpectSettingsDeleted();
  EXPECT_TRUE(e2e::FileExists(WindowsDirectory() + "HandOverUninstaller.exe"));
  EXPECT_TRUE(e2e::FileExists(uninstaller)) << "the program outside the installation directory stays";
  EXPECT_EQ(ArgumentsOf(e2e::ReadText(Record())),
            ArgumentsOf(InstallerCommand("remove", "\"" + install_ + "app.exe\"")));
  // The copy was started in the Windows directory, and the chained uninstaller inherited it.
  EXPECT_EQ(e2e::ReadText(Record() + ".cwd") + "\\", WindowsDirectory());
}

// ---- A silent removal: QuietUninstallString ----

struct FormCase {
  const char* name;
  bool quiet;  // started as a management tool starts a silent removal; otherwise as the control panel does
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class UninstallerRemovalForm : public Uninstaller, public ::testing::WithParamInterface<FormCase> {};

// An entry with both values: whichever of them starts the run, its own command is run.
TEST_P(UninstallerRemovalForm, RunsTheCommandOfTheValueThatStartedItAndCleansUp) {
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  InstallSettings();
  const std::string entry = std::string(e2e::kUninstallRoot) + kLite;
  const std::string plain = InstallerCommand("remove", install_ + "app.exe");
  const std::string quiet = InstallerCommand("remove", install_ + "app.exe") + " /SILENT";
  e2e::SetUninstallString(kLite, plain);
  e2e::SetString(HKEY_LOCAL_MACHINE, entry, kQuiet, quiet);
  e2e::SetString(HKEY_LOCAL_MACHINE, entry, "DisplayName", "numiDesk Lite");
  ASSERT_EQ(RunUninstaller(PlaceUninstaller(), "-R"), 0u);
  const std::string chainedQuiet = e2e::GetValue(HKEY_LOCAL_MACHINE, entry, kQuiet).data;
  ASSERT_EQ(chainedQuiet, Sz("\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker + quiet));
  Child app = e2e::StartMainApplication();

  // A management tool runs the value as a command line, the program taken from its first item.
  Child removal = GetParam().quiet ? e2e::Start("", chainedQuiet.c_str())
                                   : e2e::Start(WindowsDirectory() + "system32\\uninstaller.exe",
                                                "uninstaller.exe --remove numidesklite");
  EXPECT_EQ(e2e::WaitExit(removal, 60000), 0u);
  e2e::Kill(removal);

  EXPECT_EQ(e2e::WaitForQuit(app), static_cast<DWORD>(e2e::kQuitReceived)) << "not asked to quit";
  e2e::Kill(app);
  EXPECT_EQ(ArgumentsOf(e2e::ReadText(Record())), ArgumentsOf(GetParam().quiet ? quiet : plain));
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, entry));
  EXPECT_FALSE(e2e::DirectoryExists(install_)) << "the installation directory was not removed";
  ExpectSettingsDeleted();
}

const FormCase kFormCases[] = {
    {"QuietUninstallStringByAManagementTool", true},
    {"UninstallStringByAddRemovePrograms", false},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallerRemovalForm, ::testing::ValuesIn(kFormCases),
                         [](const ::testing::TestParamInfo<FormCase>& info) { return info.param.name; });

// A main application that takes a while to end after the close request, as one that saves its work
// on the way out: the run waits for it (up to its limit) before it starts the installer's
// uninstaller, so what it saves is there before the clean-up, which then removes it too.
TEST_F(Uninstaller, SlowApplicationEndsBeforeTheCleanUp) {
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  InstallSettings();
  e2e::SetUninstallString(kLite, InstallerCommand("remove", install_ + "app.exe"));
  ASSERT_EQ(RunUninstaller(PlaceUninstaller(), "-R"), 0u);
  const std::string program = e2e::Fixture("standin_app.exe");
  Child app = e2e::Start(program, "\"" + program + "\" numiDesk 10000 \"" + install_ + "saved.ini\"");
  ASSERT_NE(e2e::WaitForMainWindow(app.pid), nullptr);

  const std::string chained = e2e::GetUninstallString(kLite).data;
  const e2e::TracedRun run =
      e2e::RunTraced(WindowsDirectory() + "Uninstaller.exe", chained.substr(0, chained.find('\0')), 60000);

  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(e2e::WaitForQuit(app), static_cast<DWORD>(e2e::kQuitReceived)) << "not asked to quit";
  e2e::Kill(app);
  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  const auto ended = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("Uninstaller: close request: the application ended (process ", 0) == 0;
  });
  EXPECT_NE(ended, lines.end()) << ::testing::PrintToString(lines);
  EXPECT_FALSE(e2e::DirectoryExists(install_)) << "left: " << ::testing::PrintToString(e2e::ListFiles(install_));
  ExpectSettingsDeleted();
}

class UninstallerEntryGone : public Uninstaller, public ::testing::WithParamInterface<const char*> {};

TEST_P(UninstallerEntryGone, CleansUpWhenNoChainedCommandIsLeft) {
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  InstallSettings();
  e2e::SetUninstallString(kLite, InstallerCommand(GetParam(), install_ + "app.exe"));

  EXPECT_EQ(RunUninstaller(PlaceUninstaller(), "x"), 0u);

  EXPECT_FALSE(e2e::DirectoryExists(install_));
  ExpectSettingsDeleted();
}

// The key removed, the value removed, or only the marker left behind.
INSTANTIATE_TEST_SUITE_P(Table, UninstallerEntryGone, ::testing::Values("remove", "clear-value", "marker-only"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

struct StopCase {
  const char* name;
  const char* action;        // what the chained uninstaller does
  bool startable = true;     // false: the chained program does not exist
};

class UninstallerStops : public Uninstaller, public ::testing::WithParamInterface<StopCase> {};

// How long a run whose chained program cannot be started may take: it has nothing to wait for.
constexpr DWORD kUnattendedEnd = 10000;

TEST_P(UninstallerStops, DeletesNothingWhileTheEntryIsNotPositivelyGone) {
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  InstallSettings();
  const std::string command = GetParam().startable ? InstallerCommand(GetParam().action, install_ + "app.exe")
                                                   : "\"" + scratch_ / "missing.exe" + "\" -f" + install_ + "app.exe";
  e2e::SetUninstallString(kLite, command);

  // Under a display the shell would report a missing program in an error box and wait for somebody
  // to dismiss it; an unattended run must end on its own, showing nothing.
  char display[256] = {};
  ASSERT_TRUE(GetParam().startable || GetEnvironmentVariableA("DISPLAY", display, sizeof(display)) != 0)
      << "run this under a display";

  Child run = e2e::Start(PlaceUninstaller(), "Uninstaller.exe start");
  if (GetParam().startable) {
    EXPECT_EQ(e2e::WaitExit(run, 30000), e2e::kNotRemoved) << "the product is still there";
  } else {
    bool boxShown = false;
    const bool ended = e2e::WaitUntil(
        [&] {
          boxShown = boxShown || e2e::FindTopLevelWindow(run.pid, "#32770") != nullptr;
          return e2e::WaitExit(run, 0) != STILL_ACTIVE;
        },
        kUnattendedEnd);
    EXPECT_TRUE(ended) << "still running after " << kUnattendedEnd << " ms";
    EXPECT_FALSE(boxShown) << "the Uninstaller showed a box";
    if (!ended) e2e::Kill(run);
    EXPECT_EQ(e2e::WaitExit(run, 0), e2e::kNotRemoved) << "nothing was started";
  }

  EXPECT_TRUE(InstalledFilesUntouched());
  EXPECT_TRUE(e2e::DirectoryExists(install_));
  EXPECT_TRUE(SettingsUntouched());
  EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kCompany));
}

const StopCase kStopCases[] = {
    {"CancelledUninstall", "keep"},
    {"SecondReadFails", "dword"},
    {"ChainedProgramMissing", "", false},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallerStops, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST_F(Uninstaller, WithoutAChainedCommandOnlyTheCloseRequestIsMade) {
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  InstallSettings();
  for (const char* value : {"none", "\"C:\\W\\U.exe\" <NDL_CUSTOM_UNINSTALLER>"}) {
    SCOPED_TRACE(value);
    if (std::string(value) != "none") e2e::SetUninstallString(kLite, value);
    Child app = e2e::StartMainApplication();
    EXPECT_EQ(RunUninstaller(PlaceUninstaller(), "start"), e2e::kNothingToRemove);
    EXPECT_EQ(e2e::WaitForQuit(app), static_cast<DWORD>(e2e::kQuitReceived));
    e2e::Kill(app);
    EXPECT_TRUE(InstalledFilesUntouched());
    EXPECT_TRUE(SettingsUntouched());
  }
}

// A second product of the same company keeps its settings, and with them the company key, while
// this product's keys go.
TEST_F(Uninstaller, AnotherProductsKeyKeepsTheCompanyKeyUnderTheMachine) {
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  InstallSettings();
  e2e::SetString(HKEY_LOCAL_MACHINE, kOtherProduct, "Licence", "another product's");
  e2e::SetString(HKEY_LOCAL_MACHINE, std::string(kOtherProduct) + "\\Options", "v", "1");
  e2e::SetUninstallString(kLite, InstallerCommand("remove", install_ + "app.exe"));

  EXPECT_EQ(RunUninstaller(PlaceUninstaller(), "x"), 0u);

  EXPECT_FALSE(e2e::DirectoryExists(install_));
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kSuite));
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kSuiteLite));
  EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, kSuite));
  EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kCompany)) << "another product's key is left under it";
  EXPECT_EQ(e2e::GetValue(HKEY_LOCAL_MACHINE, kOtherProduct, "Licence").data, std::string("another product's") + '\0');
  EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, std::string(kOtherProduct) + "\\Options"));
  EXPECT_TRUE(e2e::KeyExists(HKEY_CURRENT_USER, kCompany)) << "a subkey is left under it";
}

TEST_F(Uninstaller, WithoutDashFOnlyTheSettingsKeysGo) {
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  InstallSettings();
  e2e::SetUninstallString(kLite, InstallerCommand("remove", "") + "  /silent");  // " -f" then a blank

  EXPECT_EQ(RunUninstaller(PlaceUninstaller(), "x"), 0u);

  EXPECT_TRUE(InstalledFilesUntouched());
  EXPECT_TRUE(e2e::FileExists(Record()));
  ExpectSettingsDeleted();
}

// ---- An expandable uninstall command ----

// An environment variable of this process, and so of every program it starts, for one scenario.
const char kMachineEnvironment[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// A variable of the machine's environment (Session Manager), which this process then has too, as a
// session started after the change would.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    e2e::SetString(HKEY_LOCAL_MACHINE, kMachineEnvironment, name, value);
    EXPECT_TRUE(SetEnvironmentVariableA(name, value.c_str()));
  }
  ~ScopedVariable() {
    win::UniqueKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMachineEnvironment, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, key.put()) ==
        ERROR_SUCCESS) {
      (void)RegDeleteValueA(key.get(), name_);  // may be gone already
    }
    SetEnvironmentVariableA(name_, nullptr);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
};

class UninstallerExpandableEntry : public Uninstaller {
 protected:
  // The stand-in chained uninstaller named through %SUITE_TOOLS%, with `dashF` after " -f".
  std::string Command(const std::string& tools, const std::string& dashF) const {
    return "\"" + tools + "\\fake_uninstaller.exe\" remove \"" + kLite + "\" \"" + Record() + "\" -f\"" + dashF +
           "\"";
  }

  // Installs the product with its uninstall command written as REG_EXPAND_SZ, chains it, and
  // removes it through Wine's Add/Remove Programs, started in the scratch directory; `removed`:
  // whether the chained uninstaller is to run.
  void RemoveThroughAddRemovePrograms(const std::string& expandable, bool removed = true) {
    ASSERT_NO_FATAL_FAILURE(InstallFiles());
    InstallSettings();
    e2e::SetUninstallString(kLite, expandable, REG_EXPAND_SZ);
    e2e::SetString(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite, "DisplayName", "numiDesk Lite");
    ASSERT_EQ(RunUninstaller(PlaceUninstaller(), "-R"), 0u);
    const e2e::RegValue chained = e2e::GetUninstallString(kLite);
    EXPECT_EQ(chained.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(chained.data, "\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker + expandable + '\0')
        << "the entry keeps its variables";

    Child removal = e2e::Start(WindowsDirectory() + "system32\\uninstaller.exe",
                               "uninstaller.exe --remove numidesklite", scratch_.path());
    EXPECT_EQ(e2e::WaitExit(removal, 60000), 0u);
    e2e::Kill(removal);
    if (!removed) return;
    ASSERT_TRUE(e2e::FileExists(Record())) << "the chained uninstaller never ran";
    EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite));
  }

  static std::string Tools() {
    return paths::DirectoryPart(e2e::Fixture("fake_uninstaller.exe"), paths::NoLeadBytes);
  }
};

TEST_F(UninstallerExpandableEntry, IsRemovedWithItsVariablesExpandedAsWindowsWouldHave) {
  const ScopedVariable tools("SUITE_TOOLS", Tools());
  const ScopedVariable product("SUITE_PRODUCT", paths::DirectoryPart(install_, paths::NoLeadBytes));

  ASSERT_NO_FATAL_FAILURE(RemoveThroughAddRemovePrograms(Command("%SUITE_TOOLS%", "%SUITE_PRODUCT%\\app.exe")));

  EXPECT_EQ(ArgumentsOf(e2e::ReadText(Record())), ArgumentsOf(Command(Tools(), install_ + "app.exe")));
  EXPECT_FALSE(e2e::DirectoryExists(install_)) << "the installation directory was not swept";
  ExpectSettingsDeleted();
}

TEST_F(UninstallerExpandableEntry, WithAnUnknownVariableStartsNothingAndSweepsNothing) {
  const ScopedVariable tools("SUITE_TOOLS", Tools());
  // Unexpanded, the path is relative: taken against the current directory, it would name this.
  const std::string relative = scratch_ / "%SUITE_NO_SUCH_VARIABLE%\\";
  ASSERT_TRUE(CreateDirectoryA(relative.c_str(), nullptr));
  e2e::WriteText(relative + "app.exe", "not the product's");
  e2e::WriteText(scratch_ / "beside.txt", "not the product's");

  ASSERT_NO_FATAL_FAILURE(RemoveThroughAddRemovePrograms(Command("%SUITE_TOOLS%", "%SUITE_NO_SUCH_VARIABLE%\\app.exe"), false));

  // No environment sets it, so the machine's does not: nothing is started and nothing deleted.
  EXPECT_FALSE(e2e::FileExists(Record())) << "the chained uninstaller was started";
  EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite));
  EXPECT_TRUE(e2e::FileExists(relative + "app.exe"));
  EXPECT_TRUE(e2e::FileExists(scratch_ / "beside.txt"));
  EXPECT_TRUE(InstalledFilesUntouched());
  EXPECT_TRUE(SettingsUntouched());
}

// ---- Never chained to itself ----

struct SelfChainCase {
  const char* name;
  const char* registered;  // file name of the Uninstaller the installer registered as its command
  const char* chaining;    // file name of the Uninstaller that chained the entry with -R
};

class UninstallerSelfChain : public Uninstaller, public ::testing::WithParamInterface<SelfChainCase> {
 protected:
  void TearDown() override {
    // Should a chain of Uninstallers run on, end it here, so that it cannot reach later tests.
    for (const char* name : {GetParam().registered, GetParam().chaining}) {
      e2e::KillProcesses(name);
      placed_.push_back(name);  // and remove the copies it left in the Windows directory
    }
    Uninstaller::TearDown();
  }

  bool AnyRunning() const {
    return e2e::ProcessRunning(GetParam().registered) || e2e::ProcessRunning(GetParam().chaining);
  }
};

// An installer registered the Uninstaller itself as its uninstall command and chained it. The
// removal ends, no Uninstaller runs on or starts again, and nothing is deleted.
TEST_P(UninstallerSelfChain, RemovalEndsWithoutStartingItselfAndDeletesNothing) {
  const SelfChainCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  InstallSettings();
  const std::string registered = install_ + c.registered;
  ASSERT_TRUE(CopyFileA(e2e::DistProgram("Uninstaller.exe").c_str(), registered.c_str(), FALSE));
  e2e::SetUninstallString(kLite, "\"" + registered + "\"");
  e2e::SetString(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite, "DisplayName", "numiDesk Lite");
  const std::string chaining = std::string(c.chaining) == c.registered ? registered : PlaceUninstaller(c.chaining);
  ASSERT_EQ(RunUninstaller(chaining, "-R"), 0u);
  const std::string chained = e2e::GetUninstallString(kLite).data;
  ASSERT_EQ(chained, "\"" + WindowsDirectory() + c.chaining + "\" " + kMarker + "\"" + registered + "\"" + '\0');

  Child app = e2e::StartMainApplication();

  EXPECT_EQ(e2e::Run(WindowsDirectory() + "system32\\uninstaller.exe", "uninstaller.exe --remove numidesklite",
                     e2e::kPatience),
            0u);

  EXPECT_EQ(e2e::WaitForQuit(app), static_cast<DWORD>(e2e::kQuitReceived)) << "the removal did not run";
  e2e::Kill(app);

  EXPECT_TRUE(e2e::WaitUntil([&] { return !AnyRunning(); }, 5000)) << "an Uninstaller still runs";
  Sleep(2000);
  EXPECT_FALSE(AnyRunning()) << "an Uninstaller started again";
  EXPECT_TRUE(InstalledFilesUntouched());
  EXPECT_TRUE(e2e::FileExists(registered));
  EXPECT_TRUE(SettingsUntouched());
  EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, kCompany));
  EXPECT_EQ(e2e::GetUninstallString(kLite).data, chained);
}

const SelfChainCase kSelfChainCases[] = {
    {"PlainName", "Uninstaller.exe", "Uninstaller.exe"},
    {"OtherName", "numiDeskRemover.exe", "numiDeskRemover.exe"},
    {"CopyUnderAnotherName", "numiDeskRemover.exe", "Uninstaller.exe"},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallerSelfChain, ::testing::ValuesIn(kSelfChainCases),
                         [](const ::testing::TestParamInfo<SelfChainCase>& info) { return info.param.name; });

// ---- Locked files ----

// A file held for 3 s, then released; or deleted by the process that held it, as it lets it go.
class UninstallerFileLetGo : public Uninstaller, public ::testing::WithParamInterface<const char*> {};

TEST_P(UninstallerFileLetGo, DuringTheSweepIsGoneLongBeforeTheDeadline) {
  ASSERT_NO_FATAL_FAILURE(InstallFiles());
  e2e::SetUninstallString(kLite, InstallerCommand("remove", install_ + "app.exe"));
  Child locker = e2e::Start(e2e::Fixture("file_locker.exe"), "file_locker.exe \"" + install_ + "app.exe\" 3000 \"" +
                                                                  scratch_ / "locked" + "\" " + GetParam());
  ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::FileExists(scratch_ / "locked"); }, e2e::kPatience));

  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(RunUninstaller(PlaceUninstaller(), "x"), 0u);
  const ULONGLONG elapsed = GetTickCount64() - start;

  EXPECT_FALSE(e2e::FileExists(install_ + "app.exe"));
  EXPECT_FALSE(e2e::DirectoryExists(install_));
  EXPECT_LT(elapsed, 14000u) << "the sweep went on after the file was gone";
  e2e::Kill(locker);
}

INSTANTIATE_TEST_SUITE_P(Table, UninstallerFileLetGo, ::testing::Values("release", "delete"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "delete" ? "DeletedByAnotherProcess" : "Released";
                         });

}  // namespace
