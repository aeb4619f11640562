// Names in any script under a Western code page. The programs' manifest makes UTF-8 their ANSI code
// page, so installation folders and files named in Japanese, Greek, Chinese or Cyrillic reach them
// whole. This binary has no such manifest: it works in code page 1252, as the suite's Wine gives it
// (LANG=C.UTF-8), and reaches those names through the Unicode calls only. The programs built
// without the setting stand for a Windows that ignores it: they still refuse to rewrite an entry
// their code page cannot hold.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "args.h"
#include "debug_trace.h"
#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"
#include "unique_handle.h"

namespace {

using e2e::kLite;
using e2e::kMarker;
using e2e::WindowsDirectory;
using WideNames = std::vector<std::wstring>;
// A file opened by CreateFileW: INVALID_HANDLE_VALUE when it failed.
using UniqueFile = win::UniqueHandle<HANDLE, win::SnapshotTraits>;

std::wstring WideAscii(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], size, nullptr, nullptr);
  return utf8;
}

bool ExistsW(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteW(const std::wstring& path, const std::string& content) {
  const UniqueFile file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file) << Utf8(path) << ": error " << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
}

std::string ReadW(const std::wstring& path) {
  const UniqueFile file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return "(cannot be opened)";
  char buffer[4096];
  DWORD got = 0;
  if (!ReadFile(file.get(), buffer, sizeof(buffer), &got, nullptr)) return "(cannot be read)";
  return std::string(buffer, got);
}

// The plain files in `directory` (which ends in its separator), sorted.
WideNames ListW(const std::wstring& directory) {
  WideNames names;
  WIN32_FIND_DATAW entry;
  const win::UniqueFind search(FindFirstFileW((directory + L"*").c_str(), &entry));
  if (!search) return names;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
  } while (FindNextFileW(search.get(), &entry));
  std::sort(names.begin(), names.end());
  return names;
}

std::string Printed(const WideNames& names) {
  std::string printed;
  for (const std::wstring& name : names) printed += " \"" + Utf8(name) + "\"";
  return printed;
}

// Every folder of `path` (a full path ending in its separator), one level after the other.
void MakeDirectoriesW(const std::wstring& path) {
  for (std::size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
    const std::wstring folder = path.substr(0, at);
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) << Utf8(folder);
  }
}

// Removes `directory` (ending in its separator) with everything in it.
void RemoveTreeW(const std::wstring& directory) {
  WIN32_FIND_DATAW entry;
  {
    const win::UniqueFind search(FindFirstFileW((directory + L"*").c_str(), &entry));
    if (search) {
      do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTreeW(directory + name + L"\\");
        } else {
          SetFileAttributesW((directory + name).c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW((directory + name).c_str());
        }
      } while (FindNextFileW(search.get(), &entry));
    }
  }
  RemoveDirectoryW(directory.c_str());
}

// Runs `program` through the Unicode call with exactly `commandLine` in `directory`; its exit code.
// It is ended when it outlives `ms`.
DWORD RunW(const std::wstring& program, std::wstring commandLine, const std::wstring& directory, DWORD ms) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                      directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
    ADD_FAILURE() << "cannot start " << Utf8(program) << ", error " << GetLastError();
    return STILL_ACTIVE;
  }
  const win::UniqueObject process(info.hProcess);
  const win::UniqueObject thread(info.hThread);
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(process.get(), ms) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.get(), &code);
  } else {
    ADD_FAILURE() << Utf8(program) << " still runs after " << ms << " ms";
    TerminateProcess(process.get(), 1);
  }
  return code;
}

// Without code page 1252 here these scenarios would not show what a Western system does.
TEST(WesternCodePage, IsTheAnsiCodePageOfThisRun) {
  ASSERT_EQ(GetACP(), 1252u) << "run the suite's Wine under LANG=C.UTF-8, without LC_ALL";
}

// ---- A product installed in a folder named in another script ----

struct Installation {
  const char* name;
  std::wstring top;        // the folder made for the scenario, above the installation directory
  std::wstring directory;  // the installation directory
  std::wstring named;      // the installation directory as the installer's command names it
};

void PrintTo(const Installation& c, std::ostream* os) { *os << c.name; }

const std::wstring kGreekTop = L"C:\\\u03a0\u03c1\u03bf\u03b3\u03c1\u03ac\u03bc\u03bc\u03b1\u03c4\u03b1\\";
const Installation kInstallations[] = {
    // C:\Programme\数字デスク\numiDesk.exe lies in it
    {"JapaneseFolder", L"C:\\Programme\\", L"C:\\Programme\\\u6570\u5b57\u30c7\u30b9\u30af\\",
     L"C:\\Programme\\\u6570\u5b57\u30c7\u30b9\u30af\\"},
    // C:\Προγράμματα\numiDesk\numiDesk.exe lies in it
    {"GreekFolder", kGreekTop, kGreekTop + L"numiDesk\\", kGreekTop + L"numiDesk\\"},
    // The same folder, which the installer's command names C:\ΠΡΟΓΡΆΜΜΑΤΑ\NUMIDESK: it is that folder all the same.
    {"GreekFolderNamedInCapitals", kGreekTop, kGreekTop + L"numiDesk\\",
     L"C:\\\u03a0\u03a1\u039f\u0393\u03a1\u0386\u039c\u039c\u0391\u03a4\u0391\\NUMIDESK\\"},
};

// The product's files: its program, a note in Japanese (説明.txt), a guide in Greek (οδηγός.txt).
const WideNames kProductFiles = {L"numiDesk.exe", L"\u8aac\u660e.txt",
                                 L"\u03bf\u03b4\u03b7\u03b3\u03cc\u03c2.txt", L"plain.dat"};

class UnicodeInstallation : public e2e::UninstallScenario, public ::testing::WithParamInterface<Installation> {
 protected:
  void SetUp() override {
    UninstallScenario::SetUp();
    const Installation& place = GetParam();
    RemoveTreeW(place.top);
    MakeDirectoriesW(place.directory);
    for (const std::wstring& name : kProductFiles) WriteW(place.directory + name, Utf8(name));
    ASSERT_EQ(ListW(place.directory).size(), kProductFiles.size());
    InstallSettings();
    // Written through the Unicode calls, as a Unicode installer writes it.
    command_ = L"\"" + WideAscii(e2e::Fixture("fake_uninstaller.exe")) + L"\" remove \"" + WideAscii(kLite) +
               L"\" \"" + WideAscii(Record()) + L"\" -f" + place.named + L"numiDesk.exe";
    e2e::SetWideString(HKEY_LOCAL_MACHINE, Entry(), L"UninstallString", command_);
    e2e::SetWideString(HKEY_LOCAL_MACHINE, Entry(), L"DisplayName", L"numiDesk Lite");
  }

  void TearDown() override {
    RemoveTreeW(GetParam().top);
    UninstallScenario::TearDown();
  }

  static std::string Entry() { return std::string(e2e::kUninstallRoot) + kLite; }
  static std::wstring StoredCommand() {
    return e2e::GetWideString(HKEY_LOCAL_MACHINE, Entry(), L"UninstallString").text;
  }

  std::wstring command_;
};

TEST_P(UnicodeInstallation, IsChainedAndRemovedThroughAddRemoveProgramsWithNothingLeft) {
  const Installation& place = GetParam();
  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");

  const e2e::TracedRun chaining = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" -R");

  EXPECT_EQ(chaining.exitCode, 0u);
  const std::wstring chained = L"\"" + WideAscii(WindowsDirectory()) + L"Uninstaller.exe\" " + WideAscii(kMarker) +
                               command_;
  ASSERT_TRUE(StoredCommand() == chained)
      << "stored: " << Utf8(StoredCommand()) << "\n"
      << ::testing::PrintToString(e2e::LinesOf(chaining, "Uninstaller"));

  // Wine's Add/Remove Programs runs the chained value as it stands and waits for it.
  EXPECT_EQ(e2e::Run(WindowsDirectory() + "system32\\uninstaller.exe", "uninstaller.exe --remove NumiDeskLite",
                     120000),
            0u);

  // The installer's own command reached its uninstaller whole, as Unicode gave it.
  ASSERT_TRUE(e2e::FileExists(Record() + ".utf8")) << "the chained uninstaller never ran";
  EXPECT_EQ(args::SplitArguments(e2e::ReadText(Record() + ".utf8")), args::SplitArguments(Utf8(command_)));
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, Entry()));
  for (const std::wstring& name : kProductFiles) {
    EXPECT_FALSE(ExistsW(place.directory + name)) << Utf8(name);
  }
  EXPECT_FALSE(ExistsW(place.directory)) << "left:" << Printed(ListW(place.directory));
  EXPECT_TRUE(ExistsW(place.top)) << "the folder above is no part of the product";
  EXPECT_FALSE(SettingsPresent());
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, e2e::kCompanyKey));
}

// Where Windows ignores the setting, the code page of the system stays, and so does the refusal to
// store a command it cannot hold: the entry is left as the installer wrote it.
TEST_P(UnicodeInstallation, IsLeftAsItIsWhereTheSystemCodePageStays) {
  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe", e2e::SystemCodePageProgram("Uninstaller.exe"));

  const e2e::TracedRun chaining = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" -R");

  EXPECT_EQ(chaining.exitCode, 1603u) << "a chaining refused reads as success";
  EXPECT_TRUE(StoredCommand() == command_) << "stored: " << Utf8(StoredCommand());
  const std::vector<std::string> lines = e2e::LinesOf(chaining, "Uninstaller");
  const std::string refusal = "Uninstaller: entry not chained: the read failed: the text read is not the value's "
                              "whole text: the ANSI code page 1252 cannot hold some of its characters; left as it is";
  EXPECT_NE(std::find(lines.begin(), lines.end(), refusal), lines.end()) << ::testing::PrintToString(lines);
  EXPECT_TRUE(ListW(GetParam().directory).size() == kProductFiles.size()) << "nothing of the product is touched";
  EXPECT_TRUE(SettingsPresent());
}

INSTANTIATE_TEST_SUITE_P(Table, UnicodeInstallation, ::testing::ValuesIn(kInstallations),
                         [](const ::testing::TestParamInfo<Installation>& info) { return info.param.name; });

// ---- The clean-up after a package's removal, given a folder in another script ----
// Windows Installer's custom action hands the folder over on the command line. A build that works
// in code page 1252 reads C:\...\Łódź as C:\...\Lódz, another folder, which may well exist: it
// does nothing. The shipped build reads the folder whole and sweeps it, and only it.

struct CleanUpFolderCase {
  const char* name;
  bool systemCodePage;  // the build without the UTF-8 setting
  bool swept;           // Łódź is swept
};

class CleanUpFolderInAnotherScript : public e2e::UninstallScenario,
                                     public ::testing::WithParamInterface<CleanUpFolderCase> {};

TEST_P(CleanUpFolderInAnotherScript, SweepsThatFolderOrNothing) {
  const CleanUpFolderCase& c = GetParam();
  const std::wstring top = WideAscii(scratch_.path());
  const std::wstring given = top + L"\u0141\u00f3d\u017a\\";  // Łódź
  const std::wstring lookAlike = top + L"L\u00f3dz\\";       // Lódz, as code page 1252 reads it
  for (const std::wstring& folder : {given, lookAlike}) {
    MakeDirectoriesW(folder);
    WriteW(folder + L"data.dat", "data");
  }
  const std::string uninstaller =
      PlaceUninstaller("Uninstaller.exe", c.systemCodePage ? e2e::SystemCodePageProgram("Uninstaller.exe")
                                                           : e2e::DistProgram("Uninstaller.exe"));
  const std::wstring program = WideAscii(uninstaller);

  // No uninstall entry: the package's removal has taken it away.
  EXPECT_EQ(RunW(program, L"\"" + program + L"\" -cleanup \"" + given + L"\"", top, 60000), 0u);

  EXPECT_EQ(ExistsW(given + L"data.dat"), !c.swept);
  EXPECT_EQ(ExistsW(given), !c.swept);
  EXPECT_TRUE(ExistsW(lookAlike + L"data.dat")) << "a folder that was never given was swept";
}

const CleanUpFolderCase kCleanUpFolderCases[] = {
    {"Shipped", false, true},
    {"SystemCodePage", true, false},
};

INSTANTIATE_TEST_SUITE_P(Table, CleanUpFolderInAnotherScript, ::testing::ValuesIn(kCleanUpFolderCases),
                         [](const ::testing::TestParamInfo<CleanUpFolderCase>& info) { return info.param.name; });

// ---- A file of the directory whose name the code page cannot hold ----
// The build without the UTF-8 setting works in code page 1252, where a file named in Japanese has
// no ANSI name that opens it ("??.txt" names nothing): it is left at once, said so, and counted as
// a file left, while the other files go.

class NameBeyondTheCodePage : public e2e::UninstallScenario {};

TEST_F(NameBeyondTheCodePage, IsLeftAtOnceAndCounted) {
  const std::string install = scratch_ / "Product\\";
  ASSERT_TRUE(CreateDirectoryA(install.c_str(), nullptr));
  MakeFiles(install, {"app.exe", "plain.dat"});
  const std::wstring note = WideAscii(install) + L"\u8aac\u660e.txt";  // 説明.txt
  WriteW(note, "note");
  InstallSettings();
  e2e::SetUninstallString(kLite, InstallerCommand("remove", " -f" + install + "app.exe"));
  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe", e2e::SystemCodePageProgram("Uninstaller.exe"));

  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" x", 60000, scratch_.path());

  const std::vector<std::string> lines = e2e::LinesOf(run, "Uninstaller");
  const auto hasLine = [&](const std::string& begin, const std::string& end) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.size() >= begin.size() + end.size() && line.compare(0, begin.size(), begin) == 0 &&
             line.compare(line.size() - end.size(), end.size(), end) == 0;
    });
  };
  EXPECT_EQ(run.exitCode, 145u) << "a file left reads as a clean removal";
  EXPECT_TRUE(ExistsW(note));
  EXPECT_FALSE(e2e::FileExists(install + "app.exe"));
  EXPECT_FALSE(e2e::FileExists(install + "plain.dat"));
  EXPECT_TRUE(hasLine("Uninstaller: sweep: left \"" + install, "\": the ANSI code page 1252 cannot hold its name"))
      << ::testing::PrintToString(lines);
  EXPECT_TRUE(hasLine("Uninstaller: sweep: 2 files deleted, 1 left", "")) << ::testing::PrintToString(lines);
  EXPECT_FALSE(hasLine("Uninstaller: left after the deadline", "")) << "it was tried by a name that names nothing";
  EXPECT_FALSE(SettingsPresent());
}

// ---- Setcopy: files named in other scripts ----

// отчёт.ndx and 报告.NDX match the extension .ndx; файл.txt does not.
const std::wstring kReport = L"\u043e\u0442\u0447\u0451\u0442.ndx";
const std::wstring kChineseReport = L"\u62a5\u544a.NDX";
const std::wstring kOtherFile = L"\u0444\u0430\u0439\u043b.txt";

struct UnicodeCopyCase {
  const char* name;
  std::wstring sourceSub;  // where Setcopy and its files lie, below the source scratch directory
  std::wstring targetSub;  // the target directory, below the target scratch directory
};

void PrintTo(const UnicodeCopyCase& c, std::ostream* os) { *os << c.name; }

const UnicodeCopyCase kUnicodeCopyCases[] = {
    {"PlainFolders", L"", L""},
    // The folders Источник and 目标
    {"FoldersInOtherScripts", L"\u0418\u0441\u0442\u043e\u0447\u043d\u0438\u043a\\", L"\u76ee\u6807\\"},
};

class UnicodeSetcopy : public ::testing::TestWithParam<UnicodeCopyCase> {};

TEST_P(UnicodeSetcopy, CopiesTheFilesOfTheExtensionWhateverTheirNames) {
  const UnicodeCopyCase& c = GetParam();
  e2e::ScratchDir sourceRoot("setcopy-utf8-src");
  e2e::ScratchDir targetRoot("setcopy-utf8-dst");
  const std::wstring source = WideAscii(sourceRoot.path()) + c.sourceSub;
  const std::wstring target = WideAscii(targetRoot.path()) + c.targetSub;
  MakeDirectoriesW(source);
  MakeDirectoriesW(target);
  const std::wstring program = source + L"Setcopy.exe";
  ASSERT_TRUE(CopyFileW(WideAscii(e2e::DistProgram("Setcopy.exe")).c_str(), program.c_str(), FALSE));
  for (const std::wstring& name : {kReport, kChineseReport, kOtherFile}) WriteW(source + name, Utf8(name));

  EXPECT_EQ(RunW(program, L"Setcopy.exe \"" + target + L"x.ndx\"", target, 30000), 0u);

  WideNames wanted = {kReport, kChineseReport};
  std::sort(wanted.begin(), wanted.end());
  const WideNames copied = ListW(target);
  EXPECT_TRUE(copied == wanted) << "copied:" << Printed(copied);
  for (const std::wstring& name : wanted) EXPECT_EQ(ReadW(target + name), Utf8(name)) << Utf8(name);
  EXPECT_EQ(ListW(source).size(), 4u) << "the source keeps its files:" << Printed(ListW(source));
  // The ANSI clean-up of the scratch directories cannot name these files.
  RemoveTreeW(WideAscii(sourceRoot.path()));
  RemoveTreeW(WideAscii(targetRoot.path()));
}

INSTANTIATE_TEST_SUITE_P(Table, UnicodeSetcopy, ::testing::ValuesIn(kUnicodeCopyCases),
                         [](const ::testing::TestParamInfo<UnicodeCopyCase>& info) { return info.param.name; });

}  // namespace
