#include "pending_operations.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using pending::Operation;

wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

// The texts, each followed by its NUL.
std::wstring Texts(std::initializer_list<std::wstring> texts) {
  std::wstring data;
  for (const std::wstring& text : texts) data += text + L'\0';
  return data;
}

// Data as Windows stores it: two deletions and a rename, with the list's closing NUL.
const std::wstring kStored =
    Texts({L"\\??\\C:\\P\\a.exe", L"", L"\\??\\C:\\Temp\\x.tmp", L"!\\??\\C:\\P\\b.dll", L"\\??\\C:\\P", L""}) + L'\0';

TEST(PendingOperations, ParseAndJoinKeepEveryOperation) {
  std::vector<Operation> operations;
  ASSERT_TRUE(pending::ParseOperations(kStored, operations));
  ASSERT_EQ(operations.size(), 3u);
  EXPECT_EQ(operations[0].source, L"\\??\\C:\\P\\a.exe");
  EXPECT_EQ(operations[0].target, L"");
  EXPECT_EQ(operations[1].source, L"\\??\\C:\\Temp\\x.tmp");
  EXPECT_EQ(operations[1].target, L"!\\??\\C:\\P\\b.dll");
  EXPECT_EQ(operations[2].source, L"\\??\\C:\\P");
  EXPECT_EQ(pending::JoinOperations(operations), kStored);
}

TEST(PendingOperations, DataThatIsNoListOfPairsIsRefused) {
  std::vector<Operation> operations;
  // A deletion, then a source without its target.
  EXPECT_FALSE(pending::ParseOperations(Texts({L"\\??\\C:\\P\\a.exe", L"", L"\\??\\C:\\Q"}), operations));
  EXPECT_TRUE(pending::ParseOperations(std::wstring(), operations));
  EXPECT_TRUE(operations.empty());
  // Without the closing NUL, as a careless writer may leave it: still pairs.
  ASSERT_TRUE(pending::ParseOperations(Texts({L"\\??\\C:\\P\\a.exe", L""}), operations));
  ASSERT_EQ(operations.size(), 1u);
  EXPECT_EQ(operations[0].target, L"");
}

struct WithdrawCase {
  const char* name;
  std::wstring source;
  std::wstring target;
  bool withdrawn;
};

class PendingDeletion : public ::testing::TestWithParam<WithdrawCase> {};

TEST_P(PendingDeletion, OfTheInstallationFolderIsWithdrawn) {
  const Operation operation{GetParam().source, GetParam().target};
  EXPECT_EQ(pending::DeletesInstalledFile(operation, L"C:\\Program Files (x86)\\numiDesk", AsciiUpper),
            GetParam().withdrawn);
  EXPECT_EQ(pending::DeletesInstalledFile(operation, L"C:\\Program Files (x86)\\numiDesk\\", AsciiUpper),
            GetParam().withdrawn);
}

const WithdrawCase kWithdrawCases[] = {
    {"AFileInIt", L"\\??\\C:\\Program Files (x86)\\numiDesk\\numiDesk.exe", L"", true},
    {"TheFolderItself", L"\\??\\C:\\Program Files (x86)\\numiDesk", L"", true},
    {"TheFolderWithItsBackslash", L"\\??\\C:\\Program Files (x86)\\numiDesk\\", L"", true},
    {"AFileDeeper", L"\\??\\C:\\Program Files (x86)\\numiDesk\\data\\a.ndx", L"", true},
    {"OtherLetterCase", L"\\??\\c:\\PROGRAM FILES (X86)\\NUMIDESK\\numiDesk.exe", L"", true},
    {"ASetAsideFile", L"\\??\\C:\\Program Files (x86)\\numiDesk\\~removed-0000beef-numiDesk.exe", L"", false},
    {"ARenameIntoIt", L"\\??\\C:\\Config.Msi\\1a2b.rbf", L"!\\??\\C:\\Program Files (x86)\\numiDesk\\a.dll", false},
    {"ARenameOutOfIt", L"\\??\\C:\\Program Files (x86)\\numiDesk\\a.dll", L"\\??\\C:\\Temp\\a.dll", false},
    {"AFolderWhoseNameBeginsTheSame", L"\\??\\C:\\Program Files (x86)\\numiDesk2\\a.exe", L"", false},
    {"TheFolderAbove", L"\\??\\C:\\Program Files (x86)", L"", false},
    {"ANameWithoutTheNtPrefix", L"C:\\Program Files (x86)\\numiDesk\\a.exe", L"", false},
    {"ElsewhereEntirely", L"\\??\\D:\\Other\\a.exe", L"", false},
};

INSTANTIATE_TEST_SUITE_P(Table, PendingDeletion, ::testing::ValuesIn(kWithdrawCases),
                         [](const ::testing::TestParamInfo<WithdrawCase>& info) { return info.param.name; });

TEST(PendingDeletion, NoFolderOrADrivesRootWithdrawsNothing) {
  const Operation operation{L"\\??\\C:\\numiDesk.exe", L""};
  EXPECT_FALSE(pending::DeletesInstalledFile(operation, L"", AsciiUpper));
  EXPECT_FALSE(pending::DeletesInstalledFile(operation, L"C:\\", AsciiUpper));
  EXPECT_FALSE(pending::DeletesInstalledFile(operation, L"C:", AsciiUpper));
}

TEST(SetAsideName, CarriesTheNumberAndTheNameAndIsKnownAgain) {
  EXPECT_EQ(pending::SetAsideName(L"numiDesk.exe", 0xbeef), L"~removed-0000beef-numiDesk.exe");
  EXPECT_EQ(pending::SetAsideName(L"a", 0xFFFFFFFFul), L"~removed-ffffffff-a");
  EXPECT_TRUE(pending::IsSetAsideName(pending::SetAsideName(L"отчёт.ndx", 7)));
  for (const wchar_t* name : {L"numiDesk.exe", L"~removed-0000beef-", L"~removed-0000beg0-a", L"~removed-0000beef_a",
                               L"~removed-beef-a", L"removed-0000beef-a", L"~REMOVED-0000BEEF-a"}) {
    EXPECT_FALSE(pending::IsSetAsideName(name)) << std::string(name, name + std::char_traits<wchar_t>::length(name));
  }
}

}  // namespace
