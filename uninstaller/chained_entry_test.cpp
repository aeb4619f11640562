#include "chained_entry.h"

#include <gtest/gtest.h>

#include <utility>

#include "args.h"
#include "test_code_pages.h"

namespace {

TEST(ChainedForm, ComposesQuotedWrapperBlankMarkerAndCommand) {
  // The blank between the marker and the quoted program is the command's own first character, not
  // one that composing adds, and the command's trailing blank survives as well. Cutting the value
  // behind the marker therefore gives back exactly the text that went in.
  EXPECT_EQ(ComposeChainedValue("C:\\Windows\\U.exe", " \"C:\\P\\unins.exe\" -fC:\\P\\a.exe "),
            "\"C:\\Windows\\U.exe\" <NDL_CUSTOM_UNINSTALLER> \"C:\\P\\unins.exe\" -fC:\\P\\a.exe ");
  // An empty command leaves the value ending at the marker, without a trailing blank.
  EXPECT_EQ(ComposeChainedValue("C:\\W\\U.exe", ""), "\"C:\\W\\U.exe\" <NDL_CUSTOM_UNINSTALLER>");
}

struct ParseCase {
  const char* name;
  const char* value;
  const char* command;
};

class ChainedCommand : public ::testing::TestWithParam<ParseCase> {};

// The cut is made right behind the first marker, and a value without a marker is returned whole.
// So the caller may pass either form without checking first: "U" followed by the marker and a, the
// marker again and b gives everything from a on, second marker included.
TEST_P(ChainedCommand, IsWhatFollowsTheFirstMarker) {
  EXPECT_EQ(ChainedCommandOf(GetParam().value), GetParam().command);
}

// An empty result has two sources here, a marker with nothing behind it and an empty value. A
// marker in other letter case or without its closing bracket is no marker, so those rows come back
// whole.
const ParseCase kParseCases[] = {
    {"PlainFormIsWhole", " \"C:\\P\\unins.exe\" -fC:\\P\\a.exe ", " \"C:\\P\\unins.exe\" -fC:\\P\\a.exe "},
    {"ChainedForm", "\"C:\\W\\U.exe\" <NDL_CUSTOM_UNINSTALLER>C:\\u.exe /x", "C:\\u.exe /x"},
    {"MarkerTwice", "\"U\" <NDL_CUSTOM_UNINSTALLER>a<NDL_CUSTOM_UNINSTALLER>b", "a<NDL_CUSTOM_UNINSTALLER>b"},
    {"MarkerLast", "\"U\" <NDL_CUSTOM_UNINSTALLER>", ""},
    {"MarkerAlone", "<NDL_CUSTOM_UNINSTALLER>", ""},
    {"MarkerFirst", "<NDL_CUSTOM_UNINSTALLER>cmd", "cmd"},
    {"MarkerCaseMatters", "\"U\" <ndl_custom_uninstaller>cmd", "\"U\" <ndl_custom_uninstaller>cmd"},
    {"CutMarker", "\"U\" <NDL_CUSTOM_UNINSTALLER", "\"U\" <NDL_CUSTOM_UNINSTALLER"},
    {"Empty", "", ""},
};

// The lambda makes the row's name part of the test's name. GoogleTest accepts only letters, digits
// and underscores there and requires the names within one table to be unique, so a copied row
// needs a new name.
INSTANTIATE_TEST_SUITE_P(Table, ChainedCommand, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

struct WrapperCase {
  const char* value;
  const char* wrapper;
};

class WrapperPath : public ::testing::TestWithParam<WrapperCase> {};

TEST_P(WrapperPath, IsTheQuotedPathInFrontOfTheMarker) {
  EXPECT_EQ(WrapperPathOf(GetParam().value), GetParam().wrapper);
}

const WrapperCase kWrapperCases[] = {
    {"\"C:\\U\\Common\\Uninstaller.exe\" <NDL_CUSTOM_UNINSTALLER>\"C:\\P\\uninst.exe\" -fC:\\P\\a.exe",
     "C:\\U\\Common\\Uninstaller.exe"},
    {"\"C:\\W\\Uninstaller.exe\" <NDL_CUSTOM_UNINSTALLER>", "C:\\W\\Uninstaller.exe"},
    {"\"C:\\P\\uninst.exe\" /S", ""},                          // the installer's own command
    {"C:\\W\\Uninstaller.exe <NDL_CUSTOM_UNINSTALLER>x", ""},      // not quoted: not the chained form
    {"\"C:\\W\\Uninstaller.exe\"<NDL_CUSTOM_UNINSTALLER>x", ""},  // no blank in between
    {"\"C:\\W\\Uninstaller.exe\"  <NDL_CUSTOM_UNINSTALLER>x", ""},
    {"\"C:\\W\\Uninstaller.exe\" <NDL_CUSTOM_UNINSTALLE", ""},   // the marker cut short
    {"\"\" <NDL_CUSTOM_UNINSTALLER>x", ""},
    {"\"C:\\W\\Uninstaller.exe <NDL_CUSTOM_UNINSTALLER>x", ""},  // the quote never closed
    {"", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, WrapperPath, ::testing::ValuesIn(kWrapperCases));

TEST(ChainedForm, WrapperPathOfTheComposedValueIsTheWrapper) {
  const std::string wrapper = "C:\\Users\\ana\\AppData\\Local\\Programs\\Common\\Uninstaller.exe";
  EXPECT_EQ(WrapperPathOf(ComposeChainedValue(wrapper, "\"C:\\P\\u.exe\" -fC:\\P\\a")), wrapper);
  EXPECT_EQ(WrapperPathOf(ComposeChainedValue(wrapper, "")), wrapper);
}

// Wrapping a second time has to go through ChainedCommandOf first. Composing directly over the
// value in once would put the old wrapper and its marker behind the new marker, and each further
// installation would nest one level deeper.
TEST(ChainedForm, ChainingAgainKeepsTheCommandAndOneMarker) {
  const std::string plain = "\"C:\\P F\\unins.exe\" -f\"C:\\P F\\a.exe\"";
  const std::string once = ComposeChainedValue("C:\\Old\\U.exe", ChainedCommandOf(plain));
  const std::string twice = ComposeChainedValue("C:\\New\\U.exe", ChainedCommandOf(once));
  EXPECT_EQ(twice, ComposeChainedValue("C:\\New\\U.exe", plain));
  // Also shows that a marker is present: without one the whole value, wrapper path included, would
  // come back instead of the plain command. The next check needs this, since find and rfind also
  // agree when both find nothing.
  EXPECT_EQ(ChainedCommandOf(twice), plain);
  EXPECT_EQ(twice.find(kChainingMarker), twice.rfind(kChainingMarker));
}

struct StartedCase {
  const char* name;
  const char* commandLine;  // the run's own command line
  const char* chainedCommand;
  std::size_t own;  // how many of the run's arguments are the chained form's; 0: not started through it
};

class StartedThroughValue : public ::testing::TestWithParam<StartedCase> {};

// Both sides are compared as split arguments, not as text, so a tab or a doubled blank between
// arguments makes no difference. The match must cover the whole chained form from its start: one
// argument that differs or is absent gives 0, while arguments behind the form are left out of the
// count.
TEST_P(StartedThroughValue, WhenTheRunsArgumentsBeginWithThoseOfItsChainedForm) {
  const StartedCase& c = GetParam();
  EXPECT_EQ(OwnArgumentCount(args::SplitArguments(c.commandLine), c.chainedCommand), c.own);
}

// The marker and the command's first word form one argument when no blank separates them, and the
// wrapper's own path is not counted. In the first row the marker with u.exe, then /S, then -f make
// 3. With an empty command the marker alone counts, giving 1. An open quote swallows what follows:
// "a /S is the single argument a /S, which differs from the form's a, so the result is 0 rather
// than 2.
const StartedCase kStartedCases[] = {
    {"ChainedFormAsWindowsRunsIt", "\"C:\\W\\U.exe\" <NDL_CUSTOM_UNINSTALLER>\"C:\\P F\\u.exe\" /S -f\"C:\\P F\\a.exe\"",
     "\"C:\\P F\\u.exe\" /S -f\"C:\\P F\\a.exe\"", 3},
    {"ProgramAsAnotherToolNamesIt", "C:\\W\\U.exe  <NDL_CUSTOM_UNINSTALLER>u.exe\t/S", "u.exe /S", 2},
    {"ArgumentsAddedBehind", "\"C:\\W\\U.exe\" <NDL_CUSTOM_UNINSTALLER>u.exe -fC:\\a.exe /S /norestart", "u.exe -fC:\\a.exe", 2},
    {"OtherCommand", "\"C:\\W\\U.exe\" <NDL_CUSTOM_UNINSTALLER>v.exe /S", "u.exe", 0},
    {"FewerArgumentsThanTheForm", "\"C:\\W\\U.exe\" <NDL_CUSTOM_UNINSTALLER>u.exe", "u.exe /S", 0},
    {"OtherCase", "\"C:\\W\\U.exe\" <NDL_CUSTOM_UNINSTALLER>u.exe /s", "u.exe /S", 0},
    {"HandOverCopy", "\"C:\\W\\U.exe\" start", "u.exe /S", 0},
    {"CommandWithoutMarker", "\"C:\\W\\U.exe\" u.exe /S", "u.exe /S", 0},
    {"EmptyCommand", "\"C:\\W\\U.exe\" <NDL_CUSTOM_UNINSTALLER>", "", 1},
    {"QuoteLeftOpenTakesNothingAdded", "\"C:\\W\\U.exe\" <NDL_CUSTOM_UNINSTALLER>u.exe \"a /S", "u.exe \"a", 0},
    {"QuoteLeftOpenAlone", "\"C:\\W\\U.exe\" <NDL_CUSTOM_UNINSTALLER>u.exe \"a", "u.exe \"a", 2},
    {"EmptyCommandWithArgumentsAdded", "\"C:\\W\\U.exe\" <NDL_CUSTOM_UNINSTALLER> /S", "", 1},
};

INSTANTIATE_TEST_SUITE_P(Table, StartedThroughValue, ::testing::ValuesIn(kStartedCases),
                         [](const ::testing::TestParamInfo<StartedCase>& info) { return info.param.name; });

struct ChoiceCase {
  const char* name;
  const char* commandLine;
  const char* plain;
  const char* quiet;  // "" for no QuietUninstallString
  bool quietChosen;
  std::size_t own;
};

class StartingValueChoice : public ::testing::TestWithParam<ChoiceCase> {};

// The form that accounts for more arguments wins, and a tie goes to the plain value, also when
// both counts are 0. A false quietChosen therefore does not say that the plain form matched; only
// a count above 0 does.
TEST_P(StartingValueChoice, IsTheValueWhoseFormAccountsForMoreOfTheArguments) {
  const ChoiceCase& c = GetParam();
  const StartingValue chosen = ChooseStartingValue(args::SplitArguments(c.commandLine), c.plain, c.quiet);
  EXPECT_EQ(chosen.quiet, c.quietChosen);
  EXPECT_EQ(chosen.ownArguments, c.own);
}

// A macro rather than a constant, because the rows rely on the compiler joining adjacent string
// literals. It ends without a blank, so the first word of each command is glued to the marker, as
// in the composed value.
#define M "\"C:\\W\\U.exe\" <NDL_CUSTOM_UNINSTALLER>"
// In the Quiet row the plain form expects -fa as its second argument but meets /S, so it counts 0
// against the quiet form's 3. In PlainWithSwitchAdded the quiet form fails in the same place, and
// the count of 2 leaves /S as an argument added by whoever started the run.
const ChoiceCase kChoiceCases[] = {
    {"Plain", M "u.exe -fa", "u.exe -fa", "u.exe /S -fa", false, 2},
    {"Quiet", M "u.exe /S -fa", "u.exe -fa", "u.exe /S -fa", true, 3},
    {"PlainWithSwitchAdded", M "u.exe -fa /S", "u.exe -fa", "u.exe /S -fa", false, 2},
    {"QuietWithSwitchAdded", M "u.exe /S -fa /norestart", "u.exe -fa", "u.exe /S -fa", true, 3},
    // Where the quiet command is the plain one with a switch behind it, both read the same run.
    {"QuietIsPlainPlusASwitch", M "u.exe -fa /S", "u.exe -fa", "u.exe -fa /S", true, 3},
    {"BothTheSame", M "u.exe -fa", "u.exe -fa", "u.exe -fa", false, 2},
    {"NoQuietValue", M "u.exe -fa /S", "u.exe -fa", "", false, 2},
    {"NeitherHandOver", "\"C:\\W\\U.exe\" start", "u.exe -fa", "u.exe /S -fa", false, 0},
};
#undef M

INSTANTIATE_TEST_SUITE_P(Table, StartingValueChoice, ::testing::ValuesIn(kChoiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

struct AddedCase {
  const char* name;
  const char* command;
  const char* added;
  const char* expected;
};

class AddedArguments : public ::testing::TestWithParam<AddedCase> {};

// The added text goes in unchanged, with one blank in front, at the last place where the command
// still reads it as arguments. That is the end of the command, unless a final _?= parameter or a
// "& rem" comment takes up the rest of the line; then it goes in front of the blanks leading to
// that part.
TEST_P(AddedArguments, FollowTheCommandButNeverWhatEndsIt) {
  EXPECT_EQ(WithAddedArguments(GetParam().command, GetParam().added), GetParam().expected);
}

// NSIS takes everything behind _?= as the directory, blanks included, so /S placed after _?=C:\P F
// would become part of the path. Text that only looks like an ending is passed over: inside
// quotes, within the program's name, in a longer word such as remove, or behind an & escaped with
// ^. An escaped quote opens no quoted part, so a comment behind it still counts. A tab directly
// behind an unquoted program belongs to its name, which is why /qn lands after it.
const AddedCase kAddedCases[] = {
    {"NothingAdded", "\"C:\\P F\\u.exe\" -fC:\\a", "", "\"C:\\P F\\u.exe\" -fC:\\a"},
    {"Appended", "\"C:\\P F\\u.exe\" -fC:\\a", "/S", "\"C:\\P F\\u.exe\" -fC:\\a /S"},
    {"AppendedAsGiven", "u.exe", "/S  \"/D=C:\\a b\"", "u.exe /S  \"/D=C:\\a b\""},
    {"InFrontOfNsisInPlaceParameter", "\"C:\\P F\\uninst.exe\" -f\"C:\\P F\\U.exe\" _?=C:\\P F", "/S /x",
     "\"C:\\P F\\uninst.exe\" -f\"C:\\P F\\U.exe\" /S /x _?=C:\\P F"},
    {"InFrontOfTheLastInPlaceParameter", "u.exe _?=C:\\a _?=C:\\b", "/S", "u.exe _?=C:\\a /S _?=C:\\b"},
    {"WordWithoutBlankInFrontIsNoInPlaceParameter", "u.exe x_?=C:\\a", "/S", "u.exe x_?=C:\\a /S"},
    {"InPlaceTextInsideTheQuotedProgramIsItsName", " \"C:\\a _?=b\\u.exe\" -fC:\\x", "/S",
     " \"C:\\a _?=b\\u.exe\" -fC:\\x /S"},
    {"ProgramNamedLikeAnInPlaceParameter", " _?=u.exe -fa", "/S", " _?=u.exe -fa /S"},
    {"InPlaceTextOnlyInsideTheProgram", "\"C:\\a _?=b\\u.exe\"_?=C:\\x", "/S", "\"C:\\a _?=b\\u.exe\"_?=C:\\x /S"},
    {"QuotedProgramThenInPlaceParameter", "\"C:\\a _?=b\\u.exe\" _?=C:\\x", "/S", "\"C:\\a _?=b\\u.exe\" /S _?=C:\\x"},
    // The Windows Installer kit's form: cmd.exe ignores whatever follows its "& rem".
    {"InFrontOfTheKitsComment",
     "\"C:\\W\\cmd.exe\" /d /c start \"\" /wait \"C:\\W\\msiexec.exe\" /x {P} & rem -f\"C:\\P F\\U.exe\"", "/qn",
     "\"C:\\W\\cmd.exe\" /d /c start \"\" /wait \"C:\\W\\msiexec.exe\" /x {P} /qn & rem -f\"C:\\P F\\U.exe\""},
    {"InFrontOfTheKitsQuietComment", "cmd.exe /d /c start \"\" /wait msiexec.exe /x {P} /qn & rem -fC:\\a",
     "/norestart", "cmd.exe /d /c start \"\" /wait msiexec.exe /x {P} /qn /norestart & rem -fC:\\a"},
    {"CommentInAnyLetterCase", "cmd.exe /c x & REM -fC:\\a", "/qn", "cmd.exe /c x /qn & REM -fC:\\a"},
    {"CommentWithoutText", "cmd.exe /c x & rem", "/qn", "cmd.exe /c x /qn & rem"},
    {"CommentAfterSeveralBlanks", "cmd.exe /c x &   rem -fC:\\a", "/qn", "cmd.exe /c x /qn &   rem -fC:\\a"},
    {"FirstCommentEndsTheCommand", "cmd.exe /c x & rem a & rem b", "/qn", "cmd.exe /c x /qn & rem a & rem b"},
    {"CommentInsideQuotesIsAName", "cmd.exe /c \"C:\\a & rem b\\u.exe\" -fC:\\a", "/qn",
     "cmd.exe /c \"C:\\a & rem b\\u.exe\" -fC:\\a /qn"},
    {"CommentAfterAClosedQuote", "cmd.exe /c \"C:\\a b\\u.exe\" & rem -f\"C:\\a & rem\"", "/qn",
     "cmd.exe /c \"C:\\a b\\u.exe\" /qn & rem -f\"C:\\a & rem\""},
    {"WordBeginningWithRemIsNoComment", "cmd.exe /c x & remove -fC:\\a", "/qn", "cmd.exe /c x & remove -fC:\\a /qn"},
    {"AmpersandWithoutBlankBehind", "cmd.exe /c x &rem -fC:\\a", "/qn", "cmd.exe /c x /qn &rem -fC:\\a"},
    {"AmpersandWithoutBlankInFront", "cmd.exe /c x& rem -fC:\\a", "/qn", "cmd.exe /c x /qn& rem -fC:\\a"},
    {"DoubleAmpersand", "cmd.exe /c x && rem -fC:\\a", "/qn", "cmd.exe /c x /qn && rem -fC:\\a"},
    {"TabsAroundTheAmpersand", "cmd.exe /c x\t&\trem\t-fC:\\a", "/qn", "cmd.exe /c x /qn\t&\trem\t-fC:\\a"},
    {"EscapedAmpersandIsNoComment", "cmd.exe /c x ^& rem -fC:\\a", "/qn", "cmd.exe /c x ^& rem -fC:\\a /qn"},
    {"EscapedQuoteOpensNoName", "cmd.exe /c x ^\" & rem -fC:\\a", "/qn", "cmd.exe /c x ^\" /qn & rem -fC:\\a"},
    {"InPlaceParameterInFrontOfTheComment", "cmd.exe /c u.exe _?=C:\\a & rem -fC:\\a", "/S",
     "cmd.exe /c u.exe /S _?=C:\\a & rem -fC:\\a"},
    {"InPlaceTextOnlyInTheComment", "cmd.exe /c u.exe & rem _?=C:\\a", "/S", "cmd.exe /c u.exe /S & rem _?=C:\\a"},
    {"ProgramIsNeverAComment", " & rem", "/qn", " & rem /qn"},
    {"TabAtTheProgramsEndStaysItsOwn", "cmd\t & rem -fC:\\a", "/qn", "cmd\t /qn & rem -fC:\\a"},
    {"UnquotedProgramThenComment", "cmd & rem -fC:\\a", "/qn", "cmd /qn & rem -fC:\\a"},
    {"QuotedProgramThenComment", "\"C:\\a b\\cmd.exe\" & rem -fC:\\a", "/qn", "\"C:\\a b\\cmd.exe\" /qn & rem -fC:\\a"},
};

INSTANTIATE_TEST_SUITE_P(Table, AddedArguments, ::testing::ValuesIn(kAddedCases),
                         [](const ::testing::TestParamInfo<AddedCase>& info) { return info.param.name; });

// An empty command means that the entry is gone only if the read succeeded. A failed read carries
// an empty command too, but it proves nothing, so it counts as not gone.
TEST(EntryIsGone, OnlyAPositiveReadCounts) {
  EXPECT_TRUE(EntryIsGone({EntryRead::KeyMissing, "", ""}));
  EXPECT_TRUE(EntryIsGone({EntryRead::Read, "", ""}));
  EXPECT_FALSE(EntryIsGone({EntryRead::Read, "C:\\u.exe", ""}));
  EXPECT_FALSE(EntryIsGone({EntryRead::Failed, "", "the key cannot be opened, error 5"}));
}

struct RegistryErrorCase {
  const char* name;
  EntryCall call;
  unsigned long error;
  EntryRead::State state;
};

class RegistryError : public ::testing::TestWithParam<RegistryErrorCase> {};

TEST_P(RegistryError, IsTheKeyMissingOnlyWhereTheKeyIsNotThere) {
  const RegistryErrorCase& c = GetParam();
  const EntryRead read = AfterRegistryError(c.call, c.error, "the value cannot be read, error N");
  EXPECT_EQ(read.state, c.state);
  EXPECT_TRUE(read.command.empty());
  EXPECT_EQ(read.failure, c.state == EntryRead::Failed ? "the value cannot be read, error N" : "");
  // A key gone, however it went, is the entry gone; a failed read never is.
  EXPECT_EQ(EntryIsGone(read), c.state == EntryRead::KeyMissing);
}

const RegistryErrorCase kRegistryErrorCases[] = {
    {"NoKeyToOpen", EntryCall::Open, 2, EntryRead::KeyMissing},
    {"DeletedBetweenTheOpenAndTheRead", EntryCall::ThroughTheKey, 1018, EntryRead::KeyMissing},
    {"DeletedAsItWasOpened", EntryCall::Open, 1018, EntryRead::KeyMissing},
    {"OpenDenied", EntryCall::Open, 5, EntryRead::Failed},
    {"ReadDenied", EntryCall::ThroughTheKey, 5, EntryRead::Failed},
    // Through the key, "not found" is a value's, not the key's: the caller tells a missing value.
    {"ValueNotFoundIsNotTheKey", EntryCall::ThroughTheKey, 2, EntryRead::Failed},
    {"ValueGrewWhileRead", EntryCall::ThroughTheKey, 234, EntryRead::Failed},
};

INSTANTIATE_TEST_SUITE_P(Table, RegistryError, ::testing::ValuesIn(kRegistryErrorCases),
                         [](const ::testing::TestParamInfo<RegistryErrorCase>& info) { return info.param.name; });

// The reason is appended only for a failed read, and the command's own text is not repeated in the
// message. The first and third messages belong to the two results that EntryIsGone accepts.
TEST(DescribeRead, SaysWhatTheReadFound) {
  EXPECT_EQ(DescribeRead({EntryRead::KeyMissing, "", ""}), "the uninstall entry does not exist");
  EXPECT_EQ(DescribeRead({EntryRead::Failed, "", "the key cannot be opened, error 5"}),
            "the read failed: the key cannot be opened, error 5");
  EXPECT_EQ(DescribeRead({EntryRead::Read, "", ""}), "no chained command left in the entry");
  EXPECT_EQ(DescribeRead({EntryRead::Read, "C:\\u.exe", ""}), "the entry still holds the chained command");
}

struct DirectoryCase {
  const char* name;
  const char* command;
  const char* directory;
};

class InstallationDirectory : public ::testing::TestWithParam<DirectoryCase> {};

// The first lower-case -f with a blank in front of it counts. Its path runs to the closing quote,
// or to the next blank when unquoted, and is then cut behind its last backslash or colon. The
// separator stays on the result, and an empty result means that no directory can be told.
TEST_P(InstallationDirectory, IsTheDirectoryOfTheFileAfterDashF) {
  // Without lead bytes each byte stands for itself. That also suits UTF-8, where every byte of a
  // multi-byte character is 0x80 or above and so cannot be mistaken for a backslash or a colon.
  EXPECT_EQ(InstallationDirectoryOf(GetParam().command, paths::NoLeadBytes), GetParam().directory);
}

// Unquoted, C:\Program Files\P\a.exe is cut at the blank to C:\Program, whose directory is C:\,
// the root of the drive. C:/P/a.exe gives C: because the colon is the last separator found. An
// opening quote without a closing one takes the rest of the line, and a blank directly behind -f
// leaves an empty path.
const DirectoryCase kDirectoryCases[] = {
    {"Unquoted", "C:\\P\\unins.exe -fC:\\P\\a.exe /s", "C:\\P\\"},
    {"UnquotedToTheEnd", "unins.exe -fC:\\P\\Sub\\a.exe", "C:\\P\\Sub\\"},
    {"UnquotedCutAtBlank", "unins.exe -fC:\\Program Files\\P\\a.exe", "C:\\"},
    {"Quoted", "unins.exe -f\"C:\\Program Files\\P\\a.exe\" /s", "C:\\Program Files\\P\\"},
    {"QuoteNotClosed", "unins.exe -f\"C:\\Program Files\\P\\a.exe /s", "C:\\Program Files\\P\\"},
    {"QuoteOnly", "unins.exe -f\"", ""},
    {"BlankAfterDashF", "unins.exe -f C:\\P\\a.exe", ""},
    {"UpperCaseF", "unins.exe -FC:\\P\\a.exe", ""},
    {"NoDashF", "unins.exe C:\\P\\a.exe", ""},
    {"DashFAtStartHasNoBlank", "-fC:\\P\\a.exe", ""},
    {"EndsAfterDashF", "unins.exe -f", ""},
    {"NoSeparator", "unins.exe -fa.exe", ""},
    {"DriveRelative", "unins.exe -fC:a.exe", "C:"},
    {"FirstDashFCounts", "u -fC:\\A\\a.exe -fC:\\B\\b.exe", "C:\\A\\"},
    {"DashFInsideAWord", "u.exe x-fC:\\A\\a.exe -fC:\\B\\b.exe", "C:\\B\\"},
    {"Unc", "u.exe -f\\\\srv\\share\\P\\a.exe", "\\\\srv\\share\\P\\"},
    {"SlashIsNoSeparator", "u.exe -fC:/P/a.exe", "C:"},
    // UTF-8: C:\Programme\数字デスク\, each of its characters three bytes, none a separator.
    {"Utf8Unquoted", "u.exe -fC:\\Programme\\\xE6\x95\xB0\xE5\xAD\x97\xE3\x83\x87\xE3\x82\xB9\xE3\x82\xAF\\numiDesk.exe /s",
     "C:\\Programme\\\xE6\x95\xB0\xE5\xAD\x97\xE3\x83\x87\xE3\x82\xB9\xE3\x82\xAF\\"},
    // "C:\Προγράμματα μου\numiDesk\": quoted, a blank inside.
    {"Utf8Quoted",
     "u.exe -f\"C:\\\xCE\xA0\xCF\x81\xCE\xBF\xCE\xB3\xCF\x81\xCE\xAC\xCE\xBC\xCE\xBC\xCE\xB1\xCF\x84\xCE\xB1 \xCE\xBC\xCE\xBF\xCF\x85\\numiDesk\\a.exe\" /s",
     "C:\\\xCE\xA0\xCF\x81\xCE\xBF\xCE\xB3\xCF\x81\xCE\xAC\xCE\xBC\xCE\xBC\xCE\xB1\xCF\x84\xCE\xB1 \xCE\xBC\xCE\xBF\xCF\x85\\numiDesk\\"},
};

INSTANTIATE_TEST_SUITE_P(Table, InstallationDirectory, ::testing::ValuesIn(kDirectoryCases),
                         [](const ::testing::TestParamInfo<DirectoryCase>& info) { return info.param.name; });

TEST(InstallationDirectory, TrailByteBackslashIsNoSeparatorInCodePage932) {
  // 0x95 0x5C is one double-byte character in code page 932.
  const std::string command = "u.exe -fC:\\P\\\x95\x5C.exe";
  // The same bytes give two directories. With the lead-byte test 0x95 0x5C is part of the file
  // name; without it the 0x5C splits the character and its first half becomes a folder.
  EXPECT_EQ(InstallationDirectoryOf(command, test_cp::Cp932LeadByte), "C:\\P\\");
  EXPECT_EQ(InstallationDirectoryOf(command, paths::NoLeadBytes), "C:\\P\\\x95\\");
  EXPECT_EQ(InstallationDirectoryOf("u.exe -fC:\\\x95\x5C\\a.exe", test_cp::Cp932LeadByte), "C:\\\x95\x5C\\");
}

// Stands in for the machine's variables: APPDIR and TOOLS exist, and a text holding %FAIL% is
// refused. A text without "%" comes back marked, so that one passed on when it should not have been
// shows.
environment::MachineExpansion ExpandForTest(const std::string& text) {
  if (text.find("%FAIL%") != std::string::npos) return {std::string(), "refused: %FAIL%"};
  if (text.find('%') == std::string::npos) return {"passed on: " + text, std::string()};
  std::string expanded = text;
  // The blank in the value of APPDIR matters to the table below: it is what cuts the unquoted -f
  // path there.
  const std::pair<std::string, std::string> variables[] = {{"%APPDIR%", "C:\\Program Files\\numiDesk"},
                                                           {"%TOOLS%", "C:\\Tools"}};
  for (const auto& variable : variables) {
    // The search goes on behind the inserted value, so a value is not expanded again by its own
    // variable and the loop ends even if a value were to contain its own name.
    for (std::size_t at = expanded.find(variable.first); at != std::string::npos;
         at = expanded.find(variable.first, at + variable.second.size())) {
      expanded.replace(at, variable.first.size(), variable.second);
    }
  }
  return {expanded, std::string()};
}

struct ExpandCase {
  const char* name;
  const char* command;
  const char* program;
  const char* parameters;
  const char* directory;
  const char* refusal;
};

class ExpandedChainedCommand : public ::testing::TestWithParam<ExpandCase> {};

// What the run starts and which directory it sweeps both come from the expanded command.
TEST_P(ExpandedChainedCommand, GivesProgramParametersAndDirectory) {
  // The refusal is the only thing that tells a refused command from an empty one, since both leave
  // the text empty.
  const environment::MachineExpansion expanded = ExpandedCommand(GetParam().command, ExpandForTest);
  EXPECT_EQ(expanded.refusal, GetParam().refusal);
  const std::string& command = expanded.text;
  // The split and the directory lookup must use the same expanded text. Were one of them given the
  // raw command, the program started and the directory swept could belong to different paths.
  const SplitCommand split = SplitCommandLine(command);
  EXPECT_EQ(split.program, GetParam().program);
  EXPECT_EQ(split.parameters, GetParam().parameters);
  EXPECT_EQ(InstallationDirectoryOf(command, paths::NoLeadBytes), GetParam().directory);
}

// Values are inserted as they are, with no check that the result is a sensible path:
// C:\x\%TOOLS%\a.exe becomes C:\x\C:\Tools\a.exe, and its directory is cut at the last backslash.
const ExpandCase kExpandCases[] = {
    {"WithoutPercentTakenAsItIs", "u.exe /x -fC:\\P\\a.exe", "u.exe", "/x -fC:\\P\\a.exe", "C:\\P\\", ""},
    {"ProgramAndDashFPath", "\"%TOOLS%\\unins.exe\" /S -f\"%APPDIR%\\numiDesk.exe\"", "C:\\Tools\\unins.exe",
     " /S -f\"C:\\Program Files\\numiDesk\\numiDesk.exe\"", "C:\\Program Files\\numiDesk\\", ""},
    {"VariableInTheMiddleOfAPath", "%TOOLS%\\u.exe -fC:\\x\\%TOOLS%\\a.exe", "C:\\Tools\\u.exe",
     "-fC:\\x\\C:\\Tools\\a.exe", "C:\\x\\C:\\Tools\\", ""},
    // Expanded first, as Windows does: an unquoted path cut at the blank the variable brought in.
    {"UnquotedPathCutAtTheVariablesBlank", "u.exe -f%APPDIR%\\a.exe", "u.exe", "-fC:\\Program Files\\numiDesk\\a.exe",
     "C:\\", ""},
    // Refused: no command to start and no directory to sweep, and the reason.
    {"RefusedExpansionGivesNothing", "%FAIL%\\u.exe -fC:\\P\\a.exe", "", "", "", "refused: %FAIL%"},
    {"Empty", "", "", "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, ExpandedChainedCommand, ::testing::ValuesIn(kExpandCases),
                         [](const ::testing::TestParamInfo<ExpandCase>& info) { return info.param.name; });

struct SplitCase {
  const char* name;
  const char* line;
  const char* program;
  const char* parameters;
};

class SplitCommandLineTable : public ::testing::TestWithParam<SplitCase> {};

// A quoted program ends at its closing quote, and all that follows is parameters, a leading blank
// included. An unquoted one ends at the first blank, which is dropped. Parameters therefore begin
// with a blank in the first form and without one in the second.
TEST_P(SplitCommandLineTable, SplitsProgramAndParameters) {
  const SplitCommand split = SplitCommandLine(GetParam().line);
  EXPECT_EQ(split.program, GetParam().program);
  EXPECT_EQ(split.parameters, GetParam().parameters);
}

// Blanks, tabs and line ends are trimmed at both ends, but only a blank separates an unquoted
// program from its parameters. When no split is possible, as with an unclosed quote or no blank
// inside, the whole line is the program and even its outer blanks stay.
const SplitCase kSplitCases[] = {
    {"QuotedProgram", "\"C:\\P F\\u.exe\" /x -fC:\\a", "C:\\P F\\u.exe", " /x -fC:\\a"},
    {"QuotedProgramTrimmed", "  \"C:\\u.exe\" /x  ", "C:\\u.exe", " /x"},
    {"QuotedProgramJoined", "\"C:\\u.exe\"/x", "C:\\u.exe", "/x"},
    {"QuotedProgramOnly", "\"C:\\u.exe\"", "C:\\u.exe", ""},
    {"UnquotedProgram", "C:\\u.exe /x  y", "C:\\u.exe", "/x  y"},
    {"UnquotedTrimmed", "\t C:\\u.exe /x \r\n", "C:\\u.exe", "/x"},
    {"NoBlank", " C:\\u.exe ", " C:\\u.exe ", ""},
    {"TabDoesNotSeparate", "C:\\u.exe\t/x", "C:\\u.exe\t/x", ""},
    {"QuoteNotClosed", " \"C:\\P F\\u.exe /x", " \"C:\\P F\\u.exe /x", ""},
    {"Empty", "", "", ""},
    {"AllBlank", " \t ", " \t ", ""},
    {"EmptyQuotes", "\"\" /x", "", " /x"},
};

INSTANTIATE_TEST_SUITE_P(Table, SplitCommandLineTable, ::testing::ValuesIn(kSplitCases),
                         [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

struct ProgramCase {
  const char* name;
  const char* program;
  ProgramPlaces::Form form;
  // In the order of trying: FindChainedProgram takes the first one that is a plain file. For a
  // full path it falls back to the front entry when none exists, so that form must not come with
  // an empty list.
  std::vector<std::string> candidates;
};

class PlacesOfProgramTable : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(PlacesOfProgramTable, NamesOnlyPlacesAnAdministratorChose) {
  // One directory is given without a trailing backslash and the other with it; the candidates must
  // show exactly one separator in both cases.
  const ProgramPlaces places = PlacesOfProgram(GetParam().program, "C:\\windows\\system32", "C:\\windows\\",
                                               paths::NoLeadBytes);
  EXPECT_EQ(places.form, GetParam().form);
  EXPECT_EQ(places.candidates, GetParam().candidates);
}

const ProgramCase kProgramCases[] = {
    {"FullPathAsItStands", "C:\\P F\\unins000.exe", ProgramPlaces::FullPath, {"C:\\P F\\unins000.exe"}},
    {"FullPathWithoutExtension", "C:\\P\\u", ProgramPlaces::FullPath, {"C:\\P\\u", "C:\\P\\u.exe"}},
    {"DotInAFolderIsNoExtension", "C:\\P.d\\u", ProgramPlaces::FullPath, {"C:\\P.d\\u", "C:\\P.d\\u.exe"}},
    {"ForwardSlashes", "c:/P/u.exe", ProgramPlaces::FullPath, {"c:/P/u.exe"}},
    {"Share", "\\\\server\\tools\\u.exe", ProgramPlaces::FullPath, {"\\\\server\\tools\\u.exe"}},
    {"BlanksAroundDoNotCount", "  C:\\u.exe ", ProgramPlaces::FullPath, {"C:\\u.exe"}},
    // A bare name: the system directory first, then the Windows directory; never anywhere else.
    {"WindowsInstaller", "MsiExec.exe", ProgramPlaces::BareName,
     {"C:\\windows\\system32\\MsiExec.exe", "C:\\windows\\MsiExec.exe"}},
    {"BareNameWithoutExtension", "rundll32", ProgramPlaces::BareName,
     {"C:\\windows\\system32\\rundll32", "C:\\windows\\system32\\rundll32.exe", "C:\\windows\\rundll32",
      "C:\\windows\\rundll32.exe"}},
    // Anything that depends on the current directory or drive names no place.
    {"RelativeFolder", "tools\\u.exe", ProgramPlaces::Relative, {}},
    {"RelativeWithSlash", "tools/u.exe", ProgramPlaces::Relative, {}},
    {"ParentFolder", "..\\u.exe", ProgramPlaces::Relative, {}},
    {"CurrentFolder", ".\\u.exe", ProgramPlaces::Relative, {}},
    {"RootOfTheCurrentDrive", "\\u.exe", ProgramPlaces::Relative, {}},
    {"CurrentFolderOfADrive", "C:u.exe", ProgramPlaces::Relative, {}},
    {"Empty", "", ProgramPlaces::Relative, {}},
    {"Blank", "  ", ProgramPlaces::Relative, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, PlacesOfProgramTable, ::testing::ValuesIn(kProgramCases),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) { return info.param.name; });

// In code page 932, "表" ends in the byte of "\": still a bare name, found in the Windows folders.
TEST(PlacesOfProgram, ATrailByteIsNoSeparator) {
  const ProgramPlaces places = PlacesOfProgram("\x95\x5C.exe", "C:\\w\\s", "C:\\w", test_cp::Cp932LeadByte);
  EXPECT_EQ(places.form, ProgramPlaces::BareName);
  EXPECT_EQ(places.candidates, (std::vector<std::string>{"C:\\w\\s\\\x95\x5C.exe", "C:\\w\\\x95\x5C.exe"}));
  // Read without lead bytes, the 0x5C is a separator and the name turns into a relative path, so
  // the wrong lead-byte test would have a program of the Windows folders refused.
  EXPECT_EQ(PlacesOfProgram("\x95\x5C.exe", "C:\\w\\s", "C:\\w", paths::NoLeadBytes).form, ProgramPlaces::Relative);
}

struct BackslashCase {
  const char* path;
  const char* result;
};

class EnsureTrailingBackslashTable : public ::testing::TestWithParam<BackslashCase> {};

TEST_P(EnsureTrailingBackslashTable, MakesAPrefix) {
  EXPECT_EQ(EnsureTrailingBackslash(GetParam().path, paths::NoLeadBytes), GetParam().result);
}

// A single ASCII letter is read as a drive, so c becomes c:\, while any other single character,
// such as 1 or the byte 0xE4, is a name and gets only the backslash.
const BackslashCase kBackslashCases[] = {
    {"", ""},           {"C:\\W", "C:\\W\\"}, {"C:\\W\\", "C:\\W\\"}, {"C:", "C:"},
    {"c", "c:\\"},      {"Z", "Z:\\"},        {".", ".\\"},           {"1", "1\\"},
    {"\\", "\\"},       {"ab", "ab\\"},       {"\xe4", "\xe4\\"},
};

// The rows have no name field, so GoogleTest numbers them from 0; a row inserted in the middle
// renumbers those behind it.
INSTANTIATE_TEST_SUITE_P(Table, EnsureTrailingBackslashTable, ::testing::ValuesIn(kBackslashCases));

// The path's last byte equals a backslash but is the second half of a character. Testing that byte
// alone would leave the path without a separator, and a file name added to it would run into the
// folder's name.
TEST(EnsureTrailingBackslash, TrailByteBackslashStillGetsOne) {
  EXPECT_EQ(EnsureTrailingBackslash("C:\\\x95\x5C", test_cp::Cp932LeadByte), "C:\\\x95\x5C\\");
}

}  // namespace

struct ProgramFileCase {
  const char* path;
  bool program;
};

class ProgramFile : public ::testing::TestWithParam<ProgramFileCase> {};

TEST_P(ProgramFile, IsAnExeOrComFileOnly) {
  EXPECT_EQ(IsProgramFile(GetParam().path, paths::NoLeadBytes), GetParam().program) << GetParam().path;
}

const ProgramFileCase kProgramFileCases[] = {
    {"C:\\Program Files\\numiDesk\\uninst.exe", true},
    {"C:\\windows\\system32\\MsiExec.EXE", true},
    {"C:\\tools\\old.Com", true},
    {"C:\\tools\\remove.bat", false},
    {"C:\\tools\\remove.cmd", false},
    {"C:\\setup\\product.msi", false},
    {"C:\\setup\\readme.exe.txt", false},
    {"C:\\setup\\uninst", false},            // no extension: the shell would ask an association
    {"C:\\dir.exe\\uninst", false},          // the folder's extension is not the file's
    {"C:\\setup\\uninst.exe ", false},       // a blank behind it: Windows would not take it as ".exe"
    {"\\\\server\\share\\uninst.exe", true},
};

INSTANTIATE_TEST_SUITE_P(Table, ProgramFile, ::testing::ValuesIn(kProgramFileCases));
