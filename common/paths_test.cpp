#include "paths.h"

#include <gtest/gtest.h>

#include "test_code_pages.h"

namespace {

struct PathCase {
  const char* path;
  paths::LeadByteTest isLead;
  const char* prefix;     // through the last separator
  const char* fileName;   // behind it
  const char* directory;  // the directory part
};

class PathRules : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathRules, SplitAtTheLastSeparator) {
  const PathCase& c = GetParam();
  EXPECT_EQ(paths::DirectoryPrefix(c.path, c.isLead), c.prefix);
  EXPECT_EQ(paths::FileNamePart(c.path, c.isLead), c.fileName);
  EXPECT_EQ(paths::DirectoryPart(c.path, c.isLead), c.directory);
}

const PathCase kPathCases[] = {
    {"C:\\Apps\\Tool\\a.dll", paths::NoLeadBytes, "C:\\Apps\\Tool\\", "a.dll", "C:\\Apps\\Tool"},
    {"C:\\a.dll", paths::NoLeadBytes, "C:\\", "a.dll", "C:\\"},
    {"\\\\srv\\share\\a.dll", paths::NoLeadBytes, "\\\\srv\\share\\", "a.dll", "\\\\srv\\share"},
    {"\\a.dll", paths::NoLeadBytes, "\\", "a.dll", "\\"},
    {"C:a.dll", paths::NoLeadBytes, "C:", "a.dll", "C:"},
    {"C:\\Target\\", paths::NoLeadBytes, "C:\\Target\\", "", "C:\\Target"},
    {"C:\\\\", paths::NoLeadBytes, "C:\\\\", "", "C:\\\\"},
    {"a.dll", paths::NoLeadBytes, "", "a.dll", ""},
    {"", paths::NoLeadBytes, "", "", ""},
    {"dir/sub/a.dll", paths::NoLeadBytes, "", "dir/sub/a.dll", ""},  // "/" is no separator
    // Code page 932: 0x95 0x5C is one character whose second byte is a backslash.
    {"C:\\\x95\x5C.exe", test_cp::Cp932LeadByte, "C:\\", "\x95\x5C.exe", "C:\\"},
    {"C:\\d\x95\x5C\\a.exe", test_cp::Cp932LeadByte, "C:\\d\x95\x5C\\", "a.exe", "C:\\d\x95\x5C"},
    {"C:\\\x95\x5C\\a.exe", test_cp::Cp932LeadByte, "C:\\\x95\x5C\\", "a.exe", "C:\\\x95\x5C"},
    // The same bytes in a single-byte code page: 0x5C is a backslash.
    {"C:\\\x95\x5C.exe", paths::NoLeadBytes, "C:\\\x95\x5C", ".exe", "C:\\\x95"},
    // A lead byte at the very end has no trail byte and stands alone.
    {"C:\\x\x95", test_cp::Cp932LeadByte, "C:\\", "x\x95", "C:\\"},
};

INSTANTIATE_TEST_SUITE_P(Table, PathRules, ::testing::ValuesIn(kPathCases));

TEST(AddSeparator, AppendsOneBackslashWhereTheLastCharacterIsNone) {
  EXPECT_EQ(paths::AddSeparator("", paths::NoLeadBytes), "");
  EXPECT_EQ(paths::AddSeparator("C:\\Apps", paths::NoLeadBytes), "C:\\Apps\\");
  EXPECT_EQ(paths::AddSeparator("C:\\", paths::NoLeadBytes), "C:\\");
  EXPECT_EQ(paths::AddSeparator("C:", paths::NoLeadBytes), "C:\\");
  EXPECT_EQ(paths::AddSeparator("\\", paths::NoLeadBytes), "\\");
  // A directory ending in a double-byte character with trail byte 0x5C still needs its separator.
  EXPECT_EQ(paths::AddSeparator("C:\\\x95\x5C", test_cp::Cp932LeadByte), "C:\\\x95\x5C\\");
  EXPECT_EQ(paths::AddSeparator("C:\\\x95\x5C", paths::NoLeadBytes), "C:\\\x95\x5C");
}

TEST(FindLastOf, CountsFromOneAndSkipsTrailBytes) {
  EXPECT_EQ(paths::FindLastOf("a.b.c", ".", paths::NoLeadBytes), 4u);
  EXPECT_EQ(paths::FindLastOf("abc", ".", paths::NoLeadBytes), 0u);
  EXPECT_EQ(paths::FindLastOf("\x81\x5C", "\\", test_cp::Cp932LeadByte), 0u);
  EXPECT_EQ(paths::FindLastOf("\x81\x5C", "\\", paths::NoLeadBytes), 2u);
}

}  // namespace
