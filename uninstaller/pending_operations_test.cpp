#include "pending_operations.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using pending::Operation;

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// The texts, each followed by its NUL.
std::u16string Texts(std::initializer_list<std::u16string> texts) {
  std::u16string data;
  for (const std::u16string& text : texts) data += text + u'\0';
  return data;
}

// Data as Windows stores it: two deletions and a rename, with the list's closing NUL.
const std::u16string kStored =
    Texts({u"\\??\\C:\\P\\a.exe", u"", u"\\??\\C:\\Temp\\x.tmp", u"!\\??\\C:\\P\\b.dll", u"\\??\\C:\\P", u""}) + u'\0';

TEST(PendingOperations, ParseAndJoinKeepEveryOperation) {
  std::vector<Operation> operations;
  ASSERT_TRUE(pending::ParseOperations(kStored, operations));
  ASSERT_EQ(operations.size(), 3u);
  EXPECT_EQ(operations[0].source, u"\\??\\C:\\P\\a.exe");
  EXPECT_EQ(operations[0].target, u"");
  EXPECT_EQ(operations[1].source, u"\\??\\C:\\Temp\\x.tmp");
  EXPECT_EQ(operations[1].target, u"!\\??\\C:\\P\\b.dll");
  EXPECT_EQ(operations[2].source, u"\\??\\C:\\P");
  EXPECT_EQ(pending::JoinOperations(operations), kStored);
}

TEST(PendingOperations, DataThatIsNoListOfPairsIsRefused) {
  std::vector<Operation> operations;
  // A deletion, then a source without its target.
  EXPECT_FALSE(pending::ParseOperations(Texts({u"\\??\\C:\\P\\a.exe", u"", u"\\??\\C:\\Q"}), operations));
  EXPECT_TRUE(pending::ParseOperations(std::u16string(), operations));
  EXPECT_TRUE(operations.empty());
  // Without the closing NUL, as a careless writer may leave it: still pairs.
  ASSERT_TRUE(pending::ParseOperations(Texts({u"\\??\\C:\\P\\a.exe", u""}), operations));
  ASSERT_EQ(operations.size(), 1u);
  EXPECT_EQ(operations[0].target, u"");
}

struct WithdrawCase {
  const char* name;
  std::u16string source;
  std::u16string target;
  bool withdrawn;
};

class PendingDeletion : public ::testing::TestWithParam<WithdrawCase> {};

TEST_P(PendingDeletion, OfTheInstallationFolderIsWithdrawn) {
  const Operation operation{GetParam().source, GetParam().target};
  EXPECT_EQ(pending::DeletesInstalledFile(operation, u"C:\\Program Files (x86)\\numiDesk", AsciiUpper),
            GetParam().withdrawn);
  EXPECT_EQ(pending::DeletesInstalledFile(operation, u"C:\\Program Files (x86)\\numiDesk\\", AsciiUpper),
            GetParam().withdrawn);
}

const WithdrawCase kWithdrawCases[] = {
    {"AFileInIt", u"\\??\\C:\\Program Files (x86)\\numiDesk\\numiDesk.exe", u"", true},
    {"TheFolderItself", u"\\??\\C:\\Program Files (x86)\\numiDesk", u"", true},
    {"TheFolderWithItsBackslash", u"\\??\\C:\\Program Files (x86)\\numiDesk\\", u"", true},
    {"AFileDeeper", u"\\??\\C:\\Program Files (x86)\\numiDesk\\data\\a.ndx", u"", true},
    {"OtherLetterCase", u"\\??\\c:\\PROGRAM FILES (X86)\\NUMIDESK\\numiDesk.exe", u"", true},
    {"ASetAsideFile", u"\\??\\C:\\Program Files (x86)\\numiDesk\\~removed-0000beef-numiDesk.exe", u"", false},
    {"ARenameIntoIt", u"\\??\\C:\\Config.Msi\\1a2b.rbf", u"!\\??\\C:\\Program Files (x86)\\numiDesk\\a.dll", false},
    {"ARenameOutOfIt", u"\\??\\C:\\Program Files (x86)\\numiDesk\\a.dll", u"\\??\\C:\\Temp\\a.dll", false},
    {"AFolderWhoseNameBeginsTheSame", u"\\??\\C:\\Program Files (x86)\\numiDesk2\\a.exe", u"", false},
    {"TheFolderAbove", u"\\??\\C:\\Program Files (x86)", u"", false},
    {"ANameWithoutTheNtPrefix", u"C:\\Program Files (x86)\\numiDesk\\a.exe", u"", false},
    {"ElsewhereEntirely", u"\\??\\D:\\Other\\a.exe", u"", false},
};

INSTANTIATE_TEST_SUITE_P(Table, PendingDeletion, ::testing::ValuesIn(kWithdrawCases),
                         [](const ::testing::TestParamInfo<WithdrawCase>& info) { return info.param.name; });

TEST(PendingDeletion, NoFolderOrADrivesRootWithdrawsNothing) {
  const Operation operation{u"\\??\\C:\\numiDesk.exe", u""};
  EXPECT_FALSE(pending::DeletesInstalledFile(operation, u"", AsciiUpper));
  EXPECT_FALSE(pending::DeletesInstalledFile(operation, u"C:\\", AsciiUpper));
  EXPECT_FALSE(pending::DeletesInstalledFile(operation, u"C:", AsciiUpper));
}

TEST(SetAsideName, CarriesTheNumberAndTheNameAndIsKnownAgain) {
  EXPECT_EQ(pending::SetAsideName(u"numiDesk.exe", 0xbeef), u"~removed-0000beef-numiDesk.exe");
  EXPECT_EQ(pending::SetAsideName(u"a", 0xFFFFFFFFul), u"~removed-ffffffff-a");
  EXPECT_TRUE(pending::IsSetAsideName(pending::SetAsideName(u"отчёт.ndx", 7)));
  for (const char16_t* name : {u"numiDesk.exe", u"~removed-0000beef-", u"~removed-0000beg0-a", u"~removed-0000beef_a",
                               u"~removed-beef-a", u"removed-0000beef-a", u"~REMOVED-0000BEEF-a"}) {
    EXPECT_FALSE(pending::IsSetAsideName(name)) << std::string(name, name + std::char_traits<char16_t>::length(name));
  }
}

}  // namespace
