/*
 * Two tables of cases drive the plain expansion and the machine-checked one against a single
 * shared variable table, and a last test parses an environment block directly. The shared table is
 * constant, so no case can affect another. The plain expansion reports an unknown name and still
 * returns text, while the checked one returns either text or a refusal. Refusals are compared as
 * whole sentences, so rewording a message in the implementation means changing the expected
 * strings here too.
 */
#include "machine_environment.h"

#include <gtest/gtest.h>

namespace {

using environment::Table;

// The machine's variables as a 32-bit program on 64-bit Windows has them: ProgramFiles is the x86
// folder, and a 64-bit process sees the native one.
const Table kMachine = {
    {"SystemRoot", "C:\\Windows", ""},
    {"SystemDrive", "C:", ""},
    {"ProgramFiles", "C:\\Program Files (x86)", "C:\\Program Files"},
    {"TEMP", "C:\\Windows\\TEMP", ""},
    {"Tools", "C:\\Tools\\%SystemRoot%", ""},  // a value is never expanded again
};

// One row of the plain expansion's table; `unknown` is empty when no undefined name was met.
struct ExpandCase {
  // Becomes part of the test's name through the generator below, so it must be unique in the table
  // and hold only letters, digits or underscores, as GoogleTest requires.
  const char* name;
  const char* text;
  const char* expanded;
  const char* unknown;
};

class ExpandAgainstATable : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandAgainstATable, ReplacesKnownNamesAndNamesTheFirstUnknown) {
  const environment::Expansion expansion = environment::Expand(GetParam().text, kMachine);
  EXPECT_EQ(expansion.text, GetParam().expanded);
  // Checked apart from the text because an unknown name does not stop the expansion: in
  // UnknownKeptAsWritten the later %SystemDrive% still becomes "C:" while `unknown` is "NOPE".
  EXPECT_EQ(expansion.unknown, GetParam().unknown);
}

const ExpandCase kExpandCases[] = {
    {"NoVariable", "C:\\a\\b.exe -x", "C:\\a\\b.exe -x", ""},
    {"Empty", "", "", ""},
    {"OneVariable", "%ProgramFiles%\\numiDesk\\u.exe", "C:\\Program Files (x86)\\numiDesk\\u.exe", ""},
    {"NameInAnyCase", "%systemroot%\\x;%SYSTEMDRIVE%", "C:\\Windows\\x;C:", ""},
    {"Adjacent", "%SystemDrive%%SystemRoot%", "C:C:\\Windows", ""},
    {"ValueNotExpandedAgain", "%Tools%\\u.exe", "C:\\Tools\\%SystemRoot%\\u.exe", ""},
    {"UnknownKeptAsWritten", "%NOPE%\\u.exe %SystemDrive%", "%NOPE%\\u.exe C:", "NOPE"},
    {"FirstUnknownNamed", "%A%%B%", "%A%%B%", "A"},
    // Percents pair up in order: the second one closes the first.
    {"PercentsPairUp", "100% sure %SystemDrive", "100% sure %SystemDrive", " sure "},
    {"LonePercentAtTheEnd", "%SystemDrive%\\50%", "C:\\50%", ""},
    {"DoublePercentStays", "a%%b", "a%%b", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, ExpandAgainstATable, ::testing::ValuesIn(kExpandCases),
                         [](const ::testing::TestParamInfo<ExpandCase>& info) { return info.param.name; });

struct MachineCase {
  const char* name;
  const char* text;
  // Only name and value matter in these rows; the other view is read from the machine's table, so
  // it stays empty here.
  Table process;
  // Empty whenever a refusal is expected.
  const char* expanded;
  const char* refusal;  // empty: expanded
};

class ExpandWithTheMachinesVariables : public ::testing::TestWithParam<MachineCase> {};

TEST_P(ExpandWithTheMachinesVariables, RefusesWhatTheUsersEnvironmentDecides) {
  const MachineCase& c = GetParam();
  const environment::MachineExpansion expansion = environment::ExpandWithMachineVariables(c.text, kMachine, c.process);
  EXPECT_EQ(expansion.refusal, c.refusal);
  // A refused text must come back empty, not half expanded: OnlyTheUserSetsIt begins with
  // %SystemRoot%, which the machine does define, and still expects "".
  EXPECT_EQ(expansion.text, c.expanded);
}

// A variable missing from the process is no disagreement, so MissingFromTheProcess expands; one
// present with a value that is neither of the machine's two is refused.
const MachineCase kMachineCases[] = {
    {"AgreeingProcess", "%ProgramFiles%\\u.exe -f%SystemDrive%\\P\\a.exe",
     {{"ProgramFiles", "C:\\Program Files (x86)", ""}, {"SystemDrive", "C:", ""}},
     "C:\\Program Files (x86)\\u.exe -fC:\\P\\a.exe", ""},
    // A 64-bit process sees the native folder: still the machine's, and the 32-bit value is used.
    {"OtherViewOfTheSameMachine", "%ProgramFiles%\\u.exe", {{"PROGRAMFILES", "C:\\Program Files", ""}},
     "C:\\Program Files (x86)\\u.exe", ""},
    {"MissingFromTheProcess", "%SystemRoot%\\u.exe", {}, "C:\\Windows\\u.exe", ""},
    {"OnlyTheUserSetsIt", "%SystemRoot%\\u.exe -f%APPDIR%\\a.exe", {{"APPDIR", "C:\\Users\\Me\\Downloads", ""}}, "",
     "the command's variable %APPDIR% is not the machine's: only the user's environment sets it"},
    {"NobodySetsIt", "u.exe -f%APPDIR%\\a.exe", {}, "",
     "the command's variable %APPDIR% is not the machine's: no environment sets it"},
    {"TheUserOverridesIt", "%TEMP%\\u.exe", {{"temp", "C:\\Users\\Me\\AppData\\Local\\Temp", ""}}, "",
     "the command's variable %TEMP% is not the machine's: the user's environment sets it to "
     "\"C:\\Users\\Me\\AppData\\Local\\Temp\", the machine to \"C:\\Windows\\TEMP\""},
    {"TheUserOverridesAProgramFolder", "%ProgramFiles%\\u.exe", {{"ProgramFiles", "C:\\Users\\Me\\PF", ""}}, "",
     "the command's variable %ProgramFiles% is not the machine's: the user's environment sets it to "
     "\"C:\\Users\\Me\\PF\", the machine to \"C:\\Program Files (x86)\""},
    // The first variable decides; a later one is not looked at.
    {"FirstRefusalNamed", "%A%\\%B%", {}, "", "the command's variable %A% is not the machine's: no environment sets it"},
    {"NoVariable", "C:\\P\\u.exe", {{"X", "y", ""}}, "C:\\P\\u.exe", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, ExpandWithTheMachinesVariables, ::testing::ValuesIn(kMachineCases),
                         [](const ::testing::TestParamInfo<MachineCase>& info) { return info.param.name; });

TEST(ParseEnvironment, SplitsAtTheFirstEqualsAfterTheFirstCharacter) {
  // Four entries give three variables, since "broken" has no "=" and is dropped. The search for
  // "=" skips the first character, so "=C:=C:\x" splits into "=C:" and "C:\x".
  const Table table = environment::ParseEnvironment({"=C:=C:\\x", "PATH=C:\\a;C:\\b=c", "EMPTY=", "broken"});
  // Stops the test here on a wrong count, before the indexing below could run past the end.
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].name, "=C:");
  EXPECT_EQ(table[0].value, "C:\\x");
  EXPECT_EQ(table[1].name, "PATH");
  EXPECT_EQ(table[1].value, "C:\\a;C:\\b=c");
  EXPECT_EQ(table[2].name, "EMPTY");
  EXPECT_EQ(table[2].value, "");
  ASSERT_NE(environment::Find(table, "path"), nullptr);
  EXPECT_EQ(environment::Find(table, "path")->value, "C:\\a;C:\\b=c");
  // A name must match in full: "PAT" is only the beginning of "PATH".
  EXPECT_EQ(environment::Find(table, "PAT"), nullptr);
}

}  // namespace
