#include "args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ArgCase {
  const char* name;
  std::string line;
  std::vector<std::string> expected;
};

class ArgumentRule : public ::testing::TestWithParam<ArgCase> {};

TEST_P(ArgumentRule, SplitsAsTheRuleSays) {
  EXPECT_EQ(args::SplitArguments(GetParam().line), GetParam().expected);
}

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

INSTANTIATE_TEST_SUITE_P(Table, ArgumentRule, ::testing::ValuesIn(kArgCases),
                         [](const ::testing::TestParamInfo<ArgCase>& info) { return info.param.name; });

TEST(ArgumentAt, CountsFromOneAndIsEmptyBeyondTheLast) {
  const std::vector<std::string> arguments = args::SplitArguments("p first second");
  EXPECT_EQ(args::ArgumentAt(arguments, 1), "first");
  EXPECT_EQ(args::ArgumentAt(arguments, 2), "second");
  EXPECT_EQ(args::ArgumentAt(arguments, 3), "");
  EXPECT_EQ(args::ArgumentAt(arguments, 0), "");  // argument 0 never comes from the line
}

}  // namespace
