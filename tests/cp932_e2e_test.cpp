// Code page 932 under Wine: paths holding 0x95 0x5C, one double-byte character whose second byte
// is a backslash. This binary runs under LC_ALL=ja_JP.UTF-8 (see tests/CMakeLists.txt), which
// makes Wine's ANSI code page 932 for it and the programs it starts, unless their manifest asks for
// UTF-8. It runs twice: against the shipped programs, which run in UTF-8 and read these paths as
// UTF-8 text, and, with SUITE_CODE_PAGE_BUILD=system, against the build without that setting,
// which runs in code page 932 and its lead-byte rules, as on Windows before 10 version 1903.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "args.h"
#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"
#include "unique_handle.h"

namespace {

using e2e::kLite;
using e2e::kMarker;
using e2e::ListFiles;
using e2e::Names;

const std::string kHyo = "\x95\x5C";  // one character in code page 932; 0x5C is its trail byte

std::string Sz(const std::string& text) { return text + '\0'; }

// A program of the build this run tests (see above).
std::string Program(const std::string& name) {
  char build[16] = {};
  const DWORD length = GetEnvironmentVariableA("SUITE_CODE_PAGE_BUILD", build, sizeof(build));
  const bool system = length > 0 && length < sizeof(build) && std::string(build) == "system";
  return system ? e2e::SystemCodePageProgram(name) : e2e::DistProgram(name);
}


std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Without code page 932 every scenario here would test the single-byte rule instead.
TEST(CodePage932, IsTheAnsiCodePageOfThisRun) {
  ASSERT_EQ(GetACP(), 932u) << "run this binary under LC_ALL=ja_JP.UTF-8 with that locale generated";
  ASSERT_TRUE(IsDBCSLeadByte(0x95));
}

// The policy's trace folder ends in 表, whose second byte is that of "\": the trace file goes into
// that folder, not beside it into the folder above, which nobody judged.
TEST(Cp932TraceFile, GoesIntoAFolderWhoseLastByteIsThatOfABackslash) {
  ASSERT_TRUE(IsDBCSLeadByte(0x95)) << "code page 932 is not active: LC_ALL=ja_JP.UTF-8 missing";
  const char kPolicyKey[] = "SOFTWARE\\Policies\\Tessavon\\numiDesk";
  e2e::ScratchDir scratch(e2e::CurrentTestName());
  const std::string folder = scratch / kHyo;
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  e2e::SetString(HKEY_LOCAL_MACHINE, kPolicyKey, "TraceFolder", folder);
  const DWORD code = e2e::Run(Program("Setcopy.exe"), "Setcopy.exe \"" + (scratch / "none.none") + "\"");
  e2e::DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Policies\\Tessavon");
  EXPECT_NE(code, STILL_ACTIVE);
  EXPECT_TRUE(e2e::FileExists(folder + "\\numiDesk-trace.log")) << "not in the folder";
  EXPECT_FALSE(e2e::FileExists(scratch / (kHyo + "numiDesk-trace.log"))) << "beside the folder";
}

class Cp932Uninstall : public e2e::UninstallScenario {
 protected:
  void SetUp() override {
    ASSERT_TRUE(IsDBCSLeadByte(0x95)) << "code page 932 is not active: LC_ALL=ja_JP.UTF-8 missing";
    UninstallScenario::SetUp();
  }
};

TEST_F(Cp932Uninstall, InstallationDirectoryWithATrailByteBackslashIsSweptAndRemoved) {
  // C:\suite-e2e\<test>\表\ holding 表.exe, whose last 0x5C is a trail byte and no separator.
  const std::string install = scratch_ / (kHyo + "\\");
  ASSERT_TRUE(CreateDirectoryA(install.c_str(), nullptr));
  const Names files = {kHyo + ".exe", "a" + kHyo, "plain.dat"};
  MakeFiles(install, files);
  ASSERT_EQ(ListFiles(install), (Names{"a" + kHyo, "plain.dat", kHyo + ".exe"}));
  MakeFiles(scratch_.path(), {"beside.txt"});
  InstallSettings();
  const std::string plain = InstallerCommand("remove", " -f" + install + kHyo + ".exe");
  e2e::SetUninstallString(kLite, plain);
  // The program's own name holds the character too: its relocated copy keeps the whole name.
  const std::string fileName = kHyo + "Uninstaller.exe";
  const std::string uninstaller = PlaceUninstaller(fileName, Program("Uninstaller.exe"));

  EXPECT_EQ(RunProgram(uninstaller, "\"" + uninstaller + "\" -R"), 0u);
  const std::string copy = e2e::WindowsDirectory() + fileName;
  const std::string chained = "\"" + copy + "\" " + kMarker + plain;
  EXPECT_EQ(e2e::GetUninstallString(kLite).data, Sz(chained));
  ASSERT_TRUE(e2e::FileExists(copy));

  EXPECT_EQ(RunProgram(copy, chained), 0u);

  ASSERT_TRUE(e2e::FileExists(Record()));
  EXPECT_EQ(args::SplitArguments(e2e::ReadText(Record())), args::SplitArguments(plain));
  EXPECT_TRUE(NoneExists(install, files));
  EXPECT_FALSE(e2e::DirectoryExists(install));
  EXPECT_TRUE(e2e::FileExists(scratch_ / "beside.txt")) << "the directory above is no part of it";
  EXPECT_FALSE(SettingsPresent());
}

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Key names, each one below the one before, under the product's settings key.
using KeyChain = std::vector<std::string>;

// Opens the keys of `chain` (creating them when asked) one by one, each under the one above: the
// ANSI registry calls refuse a path of more than 260 characters, whatever the names in it.
bool ReachKeys(HKEY root, const KeyChain& chain, bool create) {
  const REGSAM access = (create ? KEY_ALL_ACCESS : KEY_READ) | KEY_WOW64_32KEY;
  win::UniqueKey key;
  HKEY parent = root;
  KeyChain names = {e2e::kSuiteKey};
  names.insert(names.end(), chain.begin(), chain.end());
  for (const std::string& name : names) {
    win::UniqueKey next;
    const LONG result =
        create ? RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, access, nullptr, next.put(), nullptr)
               : RegOpenKeyExA(parent, name.c_str(), 0, access, next.put());
    if (result != ERROR_SUCCESS) return false;
    key = std::move(next);
    parent = key.get();
  }
  return true;
}

TEST_F(Cp932Uninstall, SettingsKeysWithNamesOf255DoubleByteCharactersGoWithEverySubkeyAfterThem) {
  // 255 characters, the most a key name may have, are 510 bytes here. The registry lists names in
  // order, so 高 (0x8D 0x82) and its long form come after the long name of 表.
  const std::string longName = Repeat(kHyo, 255);
  const std::string later = "\x8D\x82";
  const std::string laterLong = Repeat(later, 255);
  const std::vector<KeyChain> chains = {
      {longName, longName}, {longName, longName, "deeper"}, {longName, "after"},
      {later},              {laterLong, kHyo},              {"plain"},
  };
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    for (const KeyChain& chain : chains) {
      ASSERT_TRUE(ReachKeys(root, chain, true)) << chain.front().size() << " bytes";
    }
  }
  e2e::SetUninstallString(kLite, InstallerCommand("remove", ""));

  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe", Program("Uninstaller.exe"));
  EXPECT_EQ(RunProgram(uninstaller, "\"" + uninstaller + "\" x"), 0u);

  ASSERT_TRUE(e2e::FileExists(Record())) << "the chained uninstaller did not run";
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    SCOPED_TRACE(root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER");
    for (const KeyChain& chain : chains) {
      EXPECT_FALSE(ReachKeys(root, chain, false)) << chain.front().size() << " bytes";
    }
    EXPECT_FALSE(e2e::KeyExists(root, e2e::kSuiteKey));
    EXPECT_FALSE(e2e::KeyExists(root, e2e::kCompanyKey)) << "no subkey is left under the company key";
  }
}

// Setcopy with code page 932 in the source directory, the target directory and the extension.
struct Cp932CopyCase {
  const char* name;
  std::string sourceSub;  // where Setcopy and its files lie, below the source scratch directory
  std::string argument;   // <T> stands for the target directory
  std::string into;       // below <T>, where the copies must land
  Names copied;
};

class Cp932Setcopy : public ::testing::TestWithParam<Cp932CopyCase> {};

TEST_P(Cp932Setcopy, CopiesIntoTheRightDirectory) {
  ASSERT_TRUE(IsDBCSLeadByte(0x95)) << "code page 932 is not active: LC_ALL=ja_JP.UTF-8 missing";
  const Cp932CopyCase& c = GetParam();
  e2e::ScratchDir sourceRoot("setcopy-932-src");
  e2e::ScratchDir target("setcopy-932-dst");
  const std::string source = sourceRoot / c.sourceSub;
  if (!c.sourceSub.empty()) {
    ASSERT_TRUE(CreateDirectoryA(source.c_str(), nullptr));
  }
  const std::string program = source + "Setcopy.exe";
  ASSERT_TRUE(CopyFileA(Program("Setcopy.exe").c_str(), program.c_str(), FALSE));
  for (const std::string& name : {std::string("a.dat"), std::string("b.txt"), "c." + kHyo}) {
    e2e::WriteText(source + name, name);
  }
  ASSERT_TRUE(CreateDirectoryA((target / kHyo).c_str(), nullptr));

  e2e::Child child = e2e::Start(program, "Setcopy.exe \"" + ReplaceAll(c.argument, "<T>", target.path()) + "\"",
                                target.path());
  EXPECT_EQ(e2e::WaitExit(child, 30000), 0u);

  EXPECT_EQ(ListFiles(target / c.into), c.copied);
  if (c.into.empty()) {
    EXPECT_EQ(ListFiles(target / (kHyo + "\\")), Names{});
  } else {
    EXPECT_EQ(ListFiles(target.path()), Names{});
  }
}

const Cp932CopyCase kCopyCases[] = {
    {"TargetDirectoryEndsInTheCharacter", "", "<T>" + kHyo + "\\x.dat", kHyo + "\\", {"a.dat"}},
    // The file name's 0x5C is no separator: the directory is <T>表\, not <T>表\x\x95.
    {"TargetFileNameHoldsTheCharacter", "", "<T>" + kHyo + "\\x" + kHyo + ".dat", kHyo + "\\", {"a.dat"}},
    // The extension is .表; read byte by byte it would be none, and every file would be copied.
    {"ExtensionIsTheCharacter", "", "<T>" + kHyo + "\\x." + kHyo, kHyo + "\\", {"c." + kHyo}},
    {"SourceDirectoryEndsInTheCharacter", kHyo + "\\", "<T>x.txt", "", {"b.txt"}},
};

INSTANTIATE_TEST_SUITE_P(Table, Cp932Setcopy, ::testing::ValuesIn(kCopyCases),
                         [](const ::testing::TestParamInfo<Cp932CopyCase>& info) { return info.param.name; });

}  // namespace
