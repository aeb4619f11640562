/*
 * Checks the splitting of command lines with two tables and one direct test. Each table row runs
 * as a test of its own, named after the row. Rows of the first table compare the split arguments
 * with an expected list; rows of the second compare the text from argument n on, then split that
 * text again to see that both functions agree on where arguments begin.
 */
#include "args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ArgCase {
  const char* name;
  // A std::string rather than a char pointer, so that a row can hold a NUL byte inside its line.
  std::string line;
  std::vector<std::string> expected;
};

class ArgumentRule : public ::testing::TestWithParam<ArgCase> {};

TEST_P(ArgumentRule, SplitsAsTheRuleSays) {
  EXPECT_EQ(args::SplitArguments(GetParam().line), GetParam().expected);
}

// Some literals are broken in two, as in "\x01" "b", because a hex escape takes in every hex digit
// after it, and b, c and d are such digits. A lone quote at the end opens an item and gives an
// empty argument, while an empty pair where an item would begin gives none.
const ArgCase kArgCases[] = {
    {"ProgramOnly", "prog.exe", {}},
    {"Empty", "", {}},
    {"QuotedProgramIsSkipped", "\"C:\\Program Files\\p.exe\" -R", {"-R"}},
    {"RunsOfSeparators", "p  a \t b\r\n c ", {"a", "b", "c"}},
    {"ControlCharactersSeparate", "p a\x01" "b\x1f" "c\x7f" "d", {"a", "b", "c\x7f" "d"}},
    {"HighBytesAreOrdinary", "p \x80\xa0\xff x\xa0y", {"\x80\xa0\xff", "x\xa0y"}},
    {"QuotedStretchKeepsBlanks", "p \"a b\" c", {"a b", "c"}},
    {"QuotedJoinedToUnquoted", "p \"C:\\Program Files\"\\x.exe", {"C:\\Program Files\\x.exe"}},
    {"UnquotedJoinedToQuoted", "p ab\"c d\"ef", {"abc def"}},
    {"EmptyQuotedItemIsNoItem", "p \"\" a \"\" b \"\"", {"a", "b"}},
    {"EmptyPairsAtItemStartAreSkipped", "p \"\"\"\"x", {"x"}},
    {"EmptyQuotesInsideAnItem", "p a\"\"b", {"ab"}},
    {"QuoteLeftOpenRunsToTheEnd", "p \"a b  c", {"a b  c"}},
    {"LoneQuoteAtTheEnd", "p a \"", {"a", ""}},
    {"BackslashIsOrdinary", "p a\\\"b c\" d", {"a\\b c", "d"}},
    {"TrailingBackslashBeforeQuote", "p \"C:\\dir\\\" x", {"C:\\dir\\", "x"}},
    {"ChainedFormArguments", "\"C:\\W\\U.exe\" <NDL_CUSTOM_UNINSTALLER>\"C:\\P F\\u.exe\" -fC:\\a",
     {"<NDL_CUSTOM_UNINSTALLER>C:\\P F\\u.exe", "-fC:\\a"}},
    {"EndsAtNul", std::string("p a\0b", 5), {"a"}},
};

// The row's name becomes the end of the test's name, so it must be unique in its table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ArgumentRule, ::testing::ValuesIn(kArgCases),
                         [](const ::testing::TestParamInfo<ArgCase>& info) { return info.param.name; });

TEST(ArgumentAt, CountsFromOneAndIsEmptyBeyondTheLast) {
  const std::vector<std::string> arguments = args::SplitArguments("p first second");
  EXPECT_EQ(args::ArgumentAt(arguments, 1), "first");
  EXPECT_EQ(args::ArgumentAt(arguments, 2), "second");
  EXPECT_EQ(args::ArgumentAt(arguments, 3), "");
  EXPECT_EQ(args::ArgumentAt(arguments, 0), "");  // argument 0 never comes from the line
}

struct TextFromCase {
  const char* name;
  std::string line;
  std::size_t n;
  std::string expected;
};

class ArgumentText : public ::testing::TestWithParam<TextFromCase> {};

// The text from an argument on is the command line as given, and splits into the same arguments
// as the whole line gives from that one on.
TEST_P(ArgumentText, IsTheLineAsGivenFromWhereTheArgumentBegins) {
  const TextFromCase& c = GetParam();
  EXPECT_EQ(args::TextFrom(c.line, c.n), c.expected);
  const std::vector<std::string> all = args::SplitArguments(c.line);
  // The "p " takes the place of the program, which SplitArguments drops; without it the first
  // argument of the rest would be lost.
  const std::vector<std::string> rest = args::SplitArguments("p " + c.expected);
  if (c.n >= 1 && c.n <= all.size()) {
    // Argument n is element n - 1: for "p a b  c" and n = 3, the expected rest starts at element 2
    // and is just "c".
    EXPECT_EQ(rest, std::vector<std::string>(all.begin() + static_cast<long>(c.n) - 1, all.end()));
  } else {
    // For n = 0 or beyond the last argument the expected text is empty, so only the program is
    // left to split.
    EXPECT_TRUE(rest.empty());
  }
}

// The row with a NUL gives its length, 7, because a string made from the bare literal would end
// before the NUL and leave nothing to test.
const TextFromCase kTextFromCases[] = {
    {"FirstArgument", "p a b", 1, "a b"},
    {"LaterArgument", "p a b  c", 3, "c"},
    {"QuotesKept", "\"C:\\W\\U.exe\" <m>\"C:\\P F\\u.exe\" /S \"/D=C:\\a b\"", 2, "/S \"/D=C:\\a b\""},
    {"InnerSeparatorsKept", "p a  /S\t/norestart", 2, "/S\t/norestart"},
    {"TrailingSeparatorsKept", "p a /S  \r\n", 2, "/S  \r\n"},
    {"SeparatorsInAQuoteLeftOpen", "p a \"/D=C:\\a b ", 2, "\"/D=C:\\a b "},
    {"ItemBeginsAtEmptyPairsSkipped", "p a \"\" /S", 2, "/S"},
    {"JoinedQuotedItem", "p a \"x y\"z", 2, "\"x y\"z"},
    {"BeyondTheLast", "p a", 2, ""},
    {"ArgumentZeroIsNotGiven", "p a", 0, ""},
    {"EndsAtNul", std::string("p a b\0c", 7), 2, "b"},
};

INSTANTIATE_TEST_SUITE_P(Table, ArgumentText, ::testing::ValuesIn(kTextFromCases),
                         [](const ::testing::TestParamInfo<TextFromCase>& info) { return info.param.name; });

}  // namespace
