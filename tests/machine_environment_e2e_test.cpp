// An expandable uninstall entry is expanded with the machine's environment only. The clean-up runs
// elevated, but the environment it inherits is the user's, HKCU\Environment included, which the
// user's own programs can write: a variable that only the user's environment sets, or that it sets
// to another value than the machine does, must neither choose the program started elevated nor
// the folder swept. Such a run starts nothing and deletes nothing, and its trace names the variable.
// For the same reason the chained program itself is found only where an administrator put it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "args.h"
#include "debug_trace.h"
#include "e2e_support.h"
#include "paths.h"
#include "registry_support.h"
#include "uninstall_scenario.h"
#include "unique_handle.h"

namespace {

using e2e::HasLineWith;
using e2e::kLite;
using Lines = std::vector<std::string>;

const char kUserEnvironment[] = "Environment";  // under HKCU
const char kMachineEnvironment[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

std::string Show(const Lines& lines) {
  std::string shown;
  for (const std::string& line : lines) shown += "  " + line + "\n";
  return shown;
}

void DeleteValue(HKEY root, const char* path, const std::string& name) {
  win::UniqueKey key;
  if (RegOpenKeyExA(root, path, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, key.put()) == ERROR_SUCCESS) {
    (void)RegDeleteValueA(key.get(), name.c_str());  // may not be there
  }
}

// Where a variable is set before the run: in the machine's environment (Session Manager), in the
// user's (HKCU\Environment); either way also in this process, whose environment the Uninstaller
// inherits, as a session started after the change would have it. "{product}", "{elsewhere}" and
// "{tools}" in a value stand for the installation directory, a person's folder and the fixtures'
// folder, each without its trailing backslash.
struct Setting {
  const char* name;
  const char* value;
};

struct ExpansionCase {
  const char* testName;
  std::vector<Setting> machine;
  std::vector<Setting> user;
  const char* tools;     // the chained program's folder as the entry writes it
  const char* dashF;     // the path after " -f", as the entry writes it
  bool removes;          // whether the chained uninstaller starts and the directory is swept
  const char* traceLine; // a line of the trace, after "Uninstaller: "
};

class ExpandableEntry : public e2e::UninstallScenario, public ::testing::WithParamInterface<ExpansionCase> {
 protected:
  ExpandableEntry() : install_(scratch_ / "Product\\"), elsewhere_(scratch_ / "Elsewhere\\") {}

  void SetUp() override {
    UninstallScenario::SetUp();
    ASSERT_TRUE(CreateDirectoryA(install_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(elsewhere_.c_str(), nullptr));
    MakeFiles(install_, {"app.exe", "data.dat"});
    MakeFiles(elsewhere_, {"app.exe", "letter.txt"});  // a person's folder: never the product's
    InstallSettings();
  }

  void TearDown() override {
    for (const std::string& name : set_) {
      DeleteValue(HKEY_LOCAL_MACHINE, kMachineEnvironment, name);
      DeleteValue(HKEY_CURRENT_USER, kUserEnvironment, name);
      SetEnvironmentVariableA(name.c_str(), nullptr);
    }
    UninstallScenario::TearDown();
  }

  std::string Filled(std::string text) const {
    const std::pair<const char*, std::string> places[] = {
        {"{product}", WithoutSeparator(install_)},
        {"{elsewhere}", WithoutSeparator(elsewhere_)},
        {"{tools}", paths::DirectoryPart(e2e::Fixture("fake_uninstaller.exe"), paths::NoLeadBytes)},
        {"{product-on-the-drive}", WithoutSeparator(install_).substr(2)},  // after "C:"
    };
    for (const auto& place : places) {
      for (std::size_t at = text.find(place.first); at != std::string::npos; at = text.find(place.first)) {
        text.replace(at, std::string(place.first).size(), place.second);
      }
    }
    return text;
  }

  void Set(HKEY root, const char* path, const Setting& setting) {
    e2e::SetString(root, path, setting.name, Filled(setting.value), REG_EXPAND_SZ);
    ASSERT_TRUE(SetEnvironmentVariableA(setting.name, Filled(setting.value).c_str()));
    set_.push_back(setting.name);
  }

  static std::string WithoutSeparator(const std::string& path) { return path.substr(0, path.size() - 1); }

  const std::string install_;
  const std::string elsewhere_;
  std::vector<std::string> set_;
};

TEST_P(ExpandableEntry, IsExpandedWithTheMachinesVariablesOnly) {
  const ExpansionCase& c = GetParam();
  for (const Setting& setting : c.machine) Set(HKEY_LOCAL_MACHINE, kMachineEnvironment, setting);
  for (const Setting& setting : c.user) Set(HKEY_CURRENT_USER, kUserEnvironment, setting);  // the user's wins
  const std::string entry = "\"" + Filled(c.tools) + "\\fake_uninstaller.exe\" remove \"" + kLite + "\" \"" +
                            Record() + "\" -f\"" + Filled(c.dashF) + "\"";
  e2e::SetUninstallString(kLite, entry, REG_EXPAND_SZ);
  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");

  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" x", 60000, scratch_.path());
  const Lines lines = e2e::LinesOf(run, "Uninstaller");

  // A removal ends with 0; a refusal with 1603, the product still there.
  EXPECT_EQ(run.exitCode, c.removes ? 0u : e2e::kNotRemoved);
  EXPECT_TRUE(AllExist(elsewhere_, {"app.exe", "letter.txt"})) << "a person's folder was swept";
  EXPECT_TRUE(HasLineWith(lines, std::string("Uninstaller: ") + Filled(c.traceLine))) << Show(lines);
  if (c.removes) {
    ASSERT_TRUE(e2e::FileExists(Record())) << "the chained uninstaller never ran\n" << Show(lines);
    // What it was started with: the command with the machine's values in place of the variables.
    const std::string expected = "\"" + Filled("{tools}") + "\\fake_uninstaller.exe\" remove \"" + kLite + "\" \"" +
                                 Record() + "\" -f\"" + install_ + "app.exe\"";
    EXPECT_EQ(args::SplitArguments(e2e::ReadText(Record())), args::SplitArguments(expected));
    EXPECT_FALSE(e2e::DirectoryExists(install_)) << "the installation directory was not swept";
    EXPECT_FALSE(SettingsPresent());
  } else {
    EXPECT_FALSE(e2e::FileExists(Record())) << "the chained uninstaller was started:\n" << e2e::ReadText(Record());
    EXPECT_TRUE(AllExist(install_, {"app.exe", "data.dat"}));
    EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite));
    EXPECT_TRUE(SettingsPresent()) << "nothing is deleted";
  }
}

const ExpansionCase kExpansionCases[] = {
    // The machine's own variables, from Session Manager and from the system (SystemDrive).
    {"MachineVariables", {{"SUITE_TOOLS", "{tools}"}, {"SUITE_PRODUCT", "{product}"}}, {},
     "%SUITE_TOOLS%", "%SUITE_PRODUCT%\\app.exe", true, "sweep: 2 files deleted, 0 left"},
    {"SystemVariable", {{"SUITE_TOOLS", "{tools}"}}, {}, "%SUITE_TOOLS%", "%SystemDrive%{product-on-the-drive}\\app.exe",
     true, "sweep: 2 files deleted, 0 left"},
    // The user's environment names the folder swept.
    {"FolderSetOnlyByTheUser", {{"SUITE_TOOLS", "{tools}"}}, {{"SUITE_PRODUCT", "{elsewhere}"}}, "%SUITE_TOOLS%",
     "%SUITE_PRODUCT%\\app.exe", false,
     "nothing started: the command's variable %SUITE_PRODUCT% is not the machine's: only the user's environment "
     "sets it"},
    {"FolderOverriddenByTheUser", {{"SUITE_TOOLS", "{tools}"}, {"SUITE_PRODUCT", "{product}"}},
     {{"SUITE_PRODUCT", "{elsewhere}"}}, "%SUITE_TOOLS%", "%SUITE_PRODUCT%\\app.exe", false,
     "nothing started: the command's variable %SUITE_PRODUCT% is not the machine's: the user's environment sets it "
     "to \"{elsewhere}\", the machine to \"{product}\""},
    // The user's environment names the program started elevated.
    {"ProgramSetOnlyByTheUser", {}, {{"SUITE_TOOLS", "{tools}"}}, "%SUITE_TOOLS%", "{product}\\app.exe", false,
     "nothing started: the command's variable %SUITE_TOOLS% is not the machine's: only the user's environment sets "
     "it"},
    // A variable nobody sets: taken as written, the path would be relative to wherever the run is.
    {"UnknownVariable", {}, {}, "{tools}", "%SUITE_NO_SUCH_VARIABLE%\\app.exe", false,
     "nothing started: the command's variable %SUITE_NO_SUCH_VARIABLE% is not the machine's: no environment sets "
     "it"},
};

INSTANTIATE_TEST_SUITE_P(Table, ExpandableEntry, ::testing::ValuesIn(kExpansionCases),
                         [](const ::testing::TestParamInfo<ExpansionCase>& info) { return info.param.testName; });

// ---- The program folders, as a 32-bit program has them ----
// On a 64-bit machine %ProgramFiles% and %CommonProgramFiles% are the x86 folders for the shipped
// 32-bit program. The 64-bit build, whose own environment holds the native folders, expands them the
// same way, and takes its own values for the machine's all the same: nothing is refused.

class ProgramFolderVariables : public e2e::UninstallScenario {
 protected:
  void TearDown() override {
    for (const std::string& file : {product_ + "app.exe", product_ + "data.dat", tools_ + "fake_uninstaller.exe"}) {
      DeleteFileA(file.c_str());
    }
    for (const std::string& folder : {product_, tools_}) RemoveDirectoryA(folder.c_str());
    UninstallScenario::TearDown();
  }

  // A folder of HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion, as a 32-bit program reads it.
  static std::string MachineFolder(const char* value) {
    const e2e::RegValue read = e2e::GetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", value);
    return read.data.substr(0, read.data.find('\0'));
  }

  std::string product_;
  std::string tools_;
};

TEST_F(ProgramFolderVariables, ExpandAsForThe32BitProgram) {
  const std::string programFiles = MachineFolder("ProgramFilesDir");
  const std::string commonFiles = MachineFolder("CommonFilesDir");
  ASSERT_FALSE(programFiles.empty());
  ASSERT_FALSE(commonFiles.empty());
  product_ = programFiles + "\\suite-e2e-product\\";
  tools_ = commonFiles + "\\suite-e2e-tools\\";
  for (const std::string& folder : {product_, tools_}) ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
  MakeFiles(product_, {"app.exe", "data.dat"});
  ASSERT_TRUE(CopyFileA(e2e::Fixture("fake_uninstaller.exe").c_str(), (tools_ + "fake_uninstaller.exe").c_str(), FALSE));
  e2e::SetUninstallString(kLite,
                          "\"%CommonProgramFiles%\\suite-e2e-tools\\fake_uninstaller.exe\" remove \"" + std::string(kLite) +
                              "\" \"" + Record() + "\" -f\"%ProgramFiles%\\suite-e2e-product\\app.exe\"",
                          REG_EXPAND_SZ);
  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");

  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" x", 60000, scratch_.path());
  const Lines lines = e2e::LinesOf(run, "Uninstaller");

  EXPECT_EQ(run.exitCode, 0u) << Show(lines);
  EXPECT_TRUE(HasLineWith(lines, "Uninstaller: starting \"" + tools_ + "fake_uninstaller.exe\"")) << Show(lines);
  EXPECT_TRUE(e2e::FileExists(Record())) << "the chained uninstaller never ran\n" << Show(lines);
  EXPECT_FALSE(e2e::DirectoryExists(product_)) << "the product's folder was not swept\n" << Show(lines);
}

// ---- The chained program, found only where an administrator put it ----
// A full path runs that file; a program named alone is one of the system directory or the Windows
// directory, as "MsiExec.exe /X{...}" is. The run's current directory and the user's PATH choose
// nothing: a program found only there is not started, and nothing is deleted.

enum class StandIn { InWindowsDirectory, InCurrentDirectory, OnUsersPath };

struct ProgramCase {
  const char* testName;
  StandIn placed;       // where the copy of the stand-in uninstaller is
  const char* program;  // the program as the entry names it
  bool removes;
  const char* traceLine;  // a line of the trace, after "Uninstaller: "; "{windows}": the Windows directory
};

const char kStandIn[] = "standin_uninstaller.exe";

class ChainedProgram : public e2e::UninstallScenario, public ::testing::WithParamInterface<ProgramCase> {
 protected:
  ChainedProgram() : install_(scratch_ / "Product\\"), current_(scratch_ / "Current\\"), tools_(scratch_ / "Tools\\") {}

  void SetUp() override {
    UninstallScenario::SetUp();
    for (const std::string& folder : {install_, current_, tools_}) ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    MakeFiles(install_, {"app.exe", "data.dat"});
    InstallSettings();
    char path[32767] = {};
    hadPath_ = GetEnvironmentVariableA("PATH", path, sizeof(path)) > 0;
    path_ = path;
  }

  void TearDown() override {
    SetEnvironmentVariableA("PATH", hadPath_ ? path_.c_str() : nullptr);
    UninstallScenario::TearDown();
  }

  const std::string install_;
  const std::string current_;  // the run's current directory
  const std::string tools_;    // a folder on the user's PATH
  std::string path_;
  bool hadPath_ = false;
};

TEST_P(ChainedProgram, IsFoundOnlyWhereAnAdministratorPutIt) {
  const ProgramCase& c = GetParam();
  std::string standIn;
  switch (c.placed) {
    case StandIn::InWindowsDirectory:
      standIn = e2e::WindowsDirectory() + kStandIn;
      placed_.push_back(kStandIn);
      break;
    case StandIn::InCurrentDirectory:
      // In the current directory, and in its folder "Tools" for the relative path.
      ASSERT_TRUE(CopyFileA(e2e::Fixture("fake_uninstaller.exe").c_str(), (current_ + kStandIn).c_str(), FALSE));
      ASSERT_TRUE(CreateDirectoryA((current_ + "Tools").c_str(), nullptr));
      standIn = current_ + "Tools\\" + kStandIn;
      break;
    case StandIn::OnUsersPath:
      standIn = tools_ + kStandIn;
      ASSERT_TRUE(SetEnvironmentVariableA("PATH", (tools_ + ";" + path_).c_str()));
      break;
  }
  ASSERT_TRUE(CopyFileA(e2e::Fixture("fake_uninstaller.exe").c_str(), standIn.c_str(), FALSE)) << standIn;
  e2e::SetUninstallString(kLite, std::string(c.program) + " remove \"" + kLite + "\" \"" + Record() + "\" -f\"" +
                                     install_ + "app.exe\"");
  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");

  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" x", 60000, current_);
  const Lines lines = e2e::LinesOf(run, "Uninstaller");

  std::string traceLine = c.traceLine;
  const std::size_t windows = traceLine.find("{windows}");
  if (windows != std::string::npos) traceLine.replace(windows, 9, e2e::WindowsDirectory());
  EXPECT_TRUE(HasLineWith(lines, "Uninstaller: " + traceLine)) << Show(lines);
  if (c.removes) {
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(e2e::FileExists(Record())) << "the chained uninstaller never ran\n" << Show(lines);
    EXPECT_FALSE(e2e::DirectoryExists(install_)) << "the installation directory was not swept";
  } else {
    EXPECT_EQ(run.exitCode, e2e::kNotRemoved);
    EXPECT_FALSE(e2e::FileExists(Record())) << "the chained uninstaller was started:\n" << e2e::ReadText(Record());
    EXPECT_TRUE(AllExist(install_, {"app.exe", "data.dat"}));
    EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite));
    EXPECT_TRUE(SettingsPresent()) << "nothing is deleted";
  }
}

const ProgramCase kProgramCases[] = {
    // As Windows finds MsiExec.exe: named alone, with or without ".exe".
    {"NamedAloneInTheWindowsDirectory", StandIn::InWindowsDirectory, "standin_uninstaller.exe", true,
     "starting \"{windows}standin_uninstaller.exe\""},
    {"NamedAloneWithoutExtension", StandIn::InWindowsDirectory, "standin_uninstaller", true,
     "starting \"{windows}standin_uninstaller.exe\""},
    // Anywhere else, whoever starts the removal chooses what runs elevated.
    {"NamedAloneInTheCurrentDirectory", StandIn::InCurrentDirectory, "standin_uninstaller.exe", false,
     "nothing started: the program \"standin_uninstaller.exe\" is in neither the system directory nor the Windows "
     "directory, the only places a program named without its folder is started from"},
    {"NamedAloneOnTheUsersPath", StandIn::OnUsersPath, "standin_uninstaller.exe", false,
     "nothing started: the program \"standin_uninstaller.exe\" is in neither the system directory nor the Windows "
     "directory, the only places a program named without its folder is started from"},
    {"RelativePath", StandIn::InCurrentDirectory, "Tools\\standin_uninstaller.exe", false,
     "nothing started: the program \"Tools\\standin_uninstaller.exe\" is named by a relative path; only a full path, "
     "or a program of the system or Windows directory named alone, is started"},
};

INSTANTIATE_TEST_SUITE_P(Table, ChainedProgram, ::testing::ValuesIn(kProgramCases),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) { return info.param.testName; });

}  // namespace
