// Quitter under Wine, against stand-in main applications.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace {

using e2e::Child;

const std::string& Quitter() {
  // The local static is built at the first call, inside a running test, and reused after that.
  static const std::string path = e2e::DistProgram("Quitter.exe");
  return path;
}

TEST(Quitter, WithoutMainApplicationEndsAtOnceWithZero) {
  EXPECT_EQ(e2e::Run(Quitter(), "\"" + Quitter() + "\"", e2e::kPatience), 0u);
}

TEST(Quitter, RunningMainApplicationReceivesQuitAndEnds) {
  Child app = e2e::StartMainApplication();
  EXPECT_EQ(e2e::Run(Quitter(), "Quitter.exe", e2e::kPatience), 0u);
  EXPECT_EQ(e2e::WaitForQuit(app), static_cast<DWORD>(e2e::kQuitReceived));
  e2e::Kill(app);
}

TEST(Quitter, OfTwoMainWindowsExactlyOneReceivesQuit) {
  Child first = e2e::StartMainApplication();
  Child second = e2e::StartMainApplication();
  EXPECT_EQ(e2e::Run(Quitter(), "Quitter.exe", e2e::kPatience), 0u);

  ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::EndedOrWindowless(first) || e2e::EndedOrWindowless(second); },
                             e2e::kPatience))
      << "neither stand-in received the close request";
  Sleep(1000);  // give a second, wrongly posted message time to land
  const DWORD firstCode = e2e::EndedOrWindowless(first) ? e2e::WaitForQuit(first) : STILL_ACTIVE;
  const DWORD secondCode = e2e::EndedOrWindowless(second) ? e2e::WaitForQuit(second) : STILL_ACTIVE;
  const bool firstEnded = firstCode != STILL_ACTIVE;
  const bool secondEnded = secondCode != STILL_ACTIVE;
  EXPECT_NE(firstEnded, secondEnded) << "exactly one stand-in must have ended";
  EXPECT_EQ(firstEnded ? firstCode : secondCode, static_cast<DWORD>(e2e::kQuitReceived));

  // The one left alone is still a working main application: a second request reaches it.
  EXPECT_EQ(e2e::Run(Quitter(), "Quitter.exe", e2e::kPatience), 0u);
  EXPECT_EQ(e2e::WaitForQuit(firstEnded ? second : first), static_cast<DWORD>(e2e::kQuitReceived));
  e2e::Kill(first);
  e2e::Kill(second);
}

struct CommandLineCase {
  const char* name;
  // A std::string, because the longest case is put together at run time.
  std::string line;
};

class QuitterCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(QuitterCommandLine, MakesNoDifference) {
  Child app = e2e::StartMainApplication();
  EXPECT_EQ(e2e::Run(Quitter(), GetParam().line, e2e::kPatience), 0u);
  EXPECT_EQ(e2e::WaitForQuit(app), static_cast<DWORD>(e2e::kQuitReceived));
  e2e::Kill(app);
}

// Quitter's path is passed separately from the line, so the empty case still names a program to
// start.
const CommandLineCase kCommandLines[] = {
    {"Empty", ""},
    {"ChainingSwitch", "Quitter.exe -R"},
    {"QuotesControlAndHighBytes", "Quitter.exe \"a b\" \"\" \x01\t\xe4\xff"},
    {"UnclosedQuote", "\"unclosed quote"},
    {"EightThousandCharacters", "Quitter.exe " + std::string(8000, 'x')},
};

INSTANTIATE_TEST_SUITE_P(Forms, QuitterCommandLine, ::testing::ValuesIn(kCommandLines),
                         [](const ::testing::TestParamInfo<CommandLineCase>& info) {
                           // gtest makes this part of the test's name, so it must be unique within
                           // the suite and free of blanks and punctuation.
                           return info.param.name;
                         });

}  // namespace
