// Oversized and odd input under Wine: long and strange arguments, a very long uninstall entry,
// and entry values of other types or without their terminating NUL.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "args.h"
#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"

namespace {

using e2e::kLite;
using e2e::kMarker;
using e2e::ListFiles;
using e2e::Names;

std::string Sz(const std::string& text) { return text + '\0'; }

std::string HighBytes(std::size_t length) {
  std::string bytes;
  for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(0x80 + i % 0x80);
  return bytes;
}

// ---- The Uninstaller's mode from odd and oversized arguments ----
// Only the number of arguments and, for a single one, whether it is -R decide the mode.

enum class Mode { Chaining, Uninstall, HandOver };

struct ModeCase {
  const char* name;
  std::string arguments;  // behind the quoted program path
  Mode mode;
};

class UninstallerOddArguments : public e2e::UninstallScenario,
                                public ::testing::WithParamInterface<ModeCase> {};

TEST_P(UninstallerOddArguments, ChooseTheModeByTheArgumentRule) {
  const ModeCase& c = GetParam();
  const std::string plain = InstallerCommand("keep", " -fC:\\nowhere\\a.exe");
  e2e::SetUninstallString(kLite, plain);
  const std::string fileName = "Odd" + e2e::CurrentTestName() + ".exe";
  const std::string uninstaller = PlaceUninstaller(fileName);
  const std::string copy = e2e::WindowsDirectory() + fileName;
  const std::string chained = Sz("\"" + copy + "\" " + kMarker + plain);

  // An uninstall run whose uninstaller kept its entry ends with 1603, the product still there; the
  // other modes end with 0.
  EXPECT_EQ(RunProgram(uninstaller, "\"" + uninstaller + "\" " + c.arguments),
            c.mode == Mode::Uninstall ? e2e::kNotRemoved : 0u);

  switch (c.mode) {
    case Mode::Chaining:
      EXPECT_EQ(e2e::GetUninstallString(kLite).data, chained);
      EXPECT_TRUE(e2e::FileExists(copy));
      EXPECT_FALSE(e2e::FileExists(Record())) << "chaining never runs the uninstall";
      break;
    case Mode::Uninstall:
      // The chained uninstaller ran with its own command; nothing was chained or copied.
      ASSERT_TRUE(e2e::FileExists(Record()));
      EXPECT_EQ(args::SplitArguments(e2e::ReadText(Record())), args::SplitArguments(plain));
      EXPECT_EQ(e2e::GetUninstallString(kLite).data, Sz(plain));
      EXPECT_FALSE(e2e::FileExists(copy)) << "nothing may be written in uninstall mode";
      break;
    case Mode::HandOver:
      EXPECT_EQ(e2e::GetUninstallString(kLite).data, chained);
      EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::FileExists(Record()); }, 30000))
          << "the relocated copy did not run the uninstall";
      // The copy ends once the chained uninstaller has; then it can go.
      EXPECT_TRUE(e2e::WaitUntil([&] { return DeleteFileA(copy.c_str()) != FALSE; }, 30000));
      break;
  }
}

const ModeCase kModeCases[] = {
    {"ControlCharactersAroundDashR", "\x01-R\x1f", Mode::Chaining},
    {"TabsAndLineBreaksAroundDashR", "\t-r\r\n", Mode::Chaining},
    {"DashRThenAnEmptyQuotedItem", "-R \"\"", Mode::Chaining},
    {"DashRQuoted", "\"-R\"", Mode::Chaining},
    {"DelIsOrdinary", "-R\x7f", Mode::Uninstall},
    {"NoBreakSpaceIsOrdinary", "-R\xa0", Mode::Uninstall},
    {"HighByteBeforeDashR", "\xad-R", Mode::Uninstall},
    {"DashRWithAControlCharacterQuoted", "\"-R\x01\"", Mode::Uninstall},
    {"ThreeHundredCharactersAfterDashR", "-R" + std::string(298, 'x'), Mode::Uninstall},
    {"ThreeHundredHighBytes", HighBytes(300), Mode::Uninstall},
    {"ThreeHundredCharactersQuotedWithBlanks", "\"" + std::string(150, 'a') + std::string(150, ' ') + "\"",
     Mode::Uninstall},
    {"OnlyControlCharacters", "\x01\x02\x03\x1f", Mode::HandOver},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallerOddArguments, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// ---- An uninstall entry of 10,000 characters ----

using LongEntry = e2e::UninstallScenario;

TEST_F(LongEntry, TenThousandCharactersAreChainedWholeAndRunWhole) {
  const std::string install = scratch_ / "Product\\";
  ASSERT_TRUE(CreateDirectoryA(install.c_str(), nullptr));
  MakeFiles(install, {"app.exe", "data.bin"});
  InstallSettings();
  // The " -f" path comes last, so a value read or written short loses it.
  const std::string tail = " -f" + install + "app.exe";
  std::string plain = InstallerCommand("remove", " /pad=");
  plain += std::string(10000 - plain.size() - tail.size(), 'p') + tail;
  ASSERT_EQ(plain.size(), 10000u);
  e2e::SetUninstallString(kLite, plain);
  const std::string uninstaller = PlaceUninstaller("LongEntryUninstaller.exe");

  EXPECT_EQ(RunProgram(uninstaller, "\"" + uninstaller + "\" -R"), 0u);
  const std::string copy = e2e::WindowsDirectory() + "LongEntryUninstaller.exe";
  const std::string chained = "\"" + copy + "\" " + kMarker + plain;
  EXPECT_EQ(e2e::GetUninstallString(kLite).data, Sz(chained));

  // Run the chained value as Windows does: as the command line of the relocated copy.
  EXPECT_EQ(RunProgram(copy, chained), 0u);

  ASSERT_TRUE(e2e::FileExists(Record())) << "the chained uninstaller never ran";
  EXPECT_EQ(args::SplitArguments(e2e::ReadText(Record())), args::SplitArguments(plain));
  EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, e2e::kUninstallRoot + std::string(kLite)));
  EXPECT_TRUE(NoneExists(install, {"app.exe", "data.bin"}));
  EXPECT_FALSE(e2e::DirectoryExists(install));
  EXPECT_FALSE(SettingsPresent());
}

// ---- Values the uninstall run must read exactly or leave alone ----

struct ValueCase {
  const char* name;
  DWORD type;
  std::string bytes;  // "<I>" stands for the installation directory
  bool cleanedUp;
};

class UninstallRunValues : public e2e::UninstallScenario, public ::testing::WithParamInterface<ValueCase> {};

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST_P(UninstallRunValues, ReadsStringsExactlyAndLeavesOtherTypesAlone) {
  const ValueCase& c = GetParam();
  const std::string install = scratch_ / "Product\\";
  ASSERT_TRUE(CreateDirectoryA(install.c_str(), nullptr));
  const Names files = {"app.exe", "data.bin"};
  MakeFiles(install, files);
  MakeFiles(scratch_.path(), {"beside.txt"});  // in the directory above: never swept
  InstallSettings();
  const std::string command = InstallerCommand("remove", " -f");
  const std::string bytes = ReplaceAll(c.bytes, "<C>", command);
  e2e::SetValue(HKEY_LOCAL_MACHINE, e2e::kUninstallRoot + std::string(kLite), "UninstallString", c.type,
                ReplaceAll(bytes, "<I>", install));
  const std::string uninstaller = PlaceUninstaller("ValueUninstaller.exe");

  // A value of another type cannot be read as a command: nothing started, 1603.
  EXPECT_EQ(RunProgram(uninstaller, "\"" + uninstaller + "\" start"), c.cleanedUp ? 0u : e2e::kNotRemoved);

  EXPECT_TRUE(e2e::FileExists(scratch_ / "beside.txt"));
  if (c.cleanedUp) {
    EXPECT_TRUE(e2e::FileExists(Record()));
    EXPECT_TRUE(NoneExists(install, files));
    EXPECT_FALSE(e2e::DirectoryExists(install));
    EXPECT_FALSE(SettingsPresent());
  } else {
    EXPECT_FALSE(e2e::FileExists(Record())) << "a value of another type is no command";
    EXPECT_TRUE(AllExist(install, files));
    EXPECT_TRUE(SettingsPresent());
    const e2e::RegValue after = e2e::GetUninstallString(kLite);
    EXPECT_EQ(after.type, c.type);
    EXPECT_EQ(after.data, ReplaceAll(bytes, "<I>", install)) << "the value is left as it was";
  }
}

const ValueCase kValueCases[] = {
    // The " -f" path ends in the directory's separator, the value's last byte: read one byte
    // short, the directory would be the scratch directory above it. (Wine's RegQueryValueExA
    // hands out a string value with a NUL added when it was stored without one.)
    {"StringWithoutTerminatingNul", REG_SZ, "<C><I>", true},
    {"ExpandStringWithoutTerminatingNul", REG_EXPAND_SZ, "<C><I>", true},
    {"BinaryLeftAlone", REG_BINARY, Sz("<C><I>app.exe"), false},
    {"MultiStringLeftAlone", REG_MULTI_SZ, Sz(Sz("<C><I>app.exe")), false},
    {"BinaryWithoutNulLeftAlone", REG_BINARY, "<C><I>", false},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallRunValues, ::testing::ValuesIn(kValueCases),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

// ---- Setcopy: control characters and bytes 0x80 to 0xFF in its argument ----


struct OddTargetCase {
  const char* name;
  std::string arguments;  // behind "Setcopy.exe "; <T> stands for the target directory
  std::string into;       // the subdirectory of <T> the copies land in ("" for <T> itself)
  Names copied;
};

class SetcopyOddArgument : public ::testing::TestWithParam<OddTargetCase> {};

TEST_P(SetcopyOddArgument, CopiesIntoTheDirectoryTheWholeArgumentNames) {
  const OddTargetCase& c = GetParam();
  e2e::ScratchDir source("setcopy-odd-src");
  e2e::ScratchDir target("setcopy-odd-dst");
  const std::string program = source / "Setcopy.exe";
  ASSERT_TRUE(CopyFileA(e2e::DistProgram("Setcopy.exe").c_str(), program.c_str(), FALSE));
  for (const char* name : {"a.dat", "b.txt", "c.\xe4\xf6", "d.d\x7f"}) e2e::WriteText(source / name, name);
  for (const char* sub : {"\xe9t\xe9", "no\xa0" "break", "x"}) {
    ASSERT_TRUE(CreateDirectoryA((target / sub).c_str(), nullptr)) << sub;
  }

  const std::string line = "Setcopy.exe " + ReplaceAll(c.arguments, "<T>", target.path());
  e2e::Child child = e2e::Start(program, line, target.path());
  EXPECT_EQ(e2e::WaitExit(child, 30000), 0u);

  const std::string into = c.into.empty() ? target.path() : target / (c.into + "\\");
  EXPECT_EQ(ListFiles(into), c.copied);
  for (const char* sub : {"\xe9t\xe9", "no\xa0" "break", "x"}) {
    if (sub != c.into) {
      EXPECT_EQ(ListFiles(target / (std::string(sub) + "\\")), Names{}) << sub;
    }
  }
  if (!c.into.empty()) {
    EXPECT_EQ(ListFiles(target.path()), Names{});
  }
}

const OddTargetCase kOddTargetCases[] = {
    {"ControlCharacterEndsTheArgument", "<T>x\\y.dat\x01<T>z.txt", "x", {"a.dat"}},
    {"ControlCharactersBeforeTheArgument", "\x02\x1f<T>x\\y.dat", "x", {"a.dat"}},
    {"ControlCharacterInsideQuotesBelongsToTheArgument", "\"<T>x\\y\x01z.dat\"", "x", {"a.dat"}},
    {"HighBytesInTheDirectory", "<T>\xe9t\xe9\\y.dat", "\xe9t\xe9", {"a.dat"}},
    {"HighBytesInTheExtension", "<T>x\\y.\xe4\xf6", "x", {"c.\xe4\xf6"}},
    {"NoBreakSpaceDoesNotSeparate", "<T>no\xa0" "break\\y.txt", "no\xa0" "break", {"b.txt"}},
    {"DelIsOrdinaryInTheExtension", "<T>x\\y.d\x7f", "x", {"d.d\x7f"}},
};

INSTANTIATE_TEST_SUITE_P(Table, SetcopyOddArgument, ::testing::ValuesIn(kOddTargetCases),
                         [](const ::testing::TestParamInfo<OddTargetCase>& info) { return info.param.name; });

}  // namespace
