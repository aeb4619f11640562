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


// What a path is as a whole: full, a share's, a root; and its trailing backslashes.
struct WholePathCase {
  const char* path;
  paths::LeadByteTest isLead;
  bool full;
  bool share;
  bool root;
  const char* withoutTrailing;
};

class WholePath : public ::testing::TestWithParam<WholePathCase> {};

TEST_P(WholePath, IsTakenAsWindowsTakesIt) {
  const WholePathCase& c = GetParam();
  EXPECT_EQ(paths::IsFullPath(c.path), c.full);
  EXPECT_EQ(paths::IsSharePath(c.path), c.share);
  EXPECT_EQ(paths::IsRootPath(c.path, c.isLead), c.root);
  EXPECT_EQ(paths::WithoutTrailingBackslashes(c.path, c.isLead), c.withoutTrailing);
}

const WholePathCase kWholePathCases[] = {
    {"C:\\Apps\\numiDesk\\", paths::NoLeadBytes, true, false, false, "C:\\Apps\\numiDesk"},
    {"c:\\", paths::NoLeadBytes, true, false, true, "c:"},
    {"C:\\\\\\", paths::NoLeadBytes, true, false, true, "C:"},
    {"C:", paths::NoLeadBytes, false, false, true, "C:"},
    {"C:Apps", paths::NoLeadBytes, false, false, false, "C:Apps"},
    {"1:\\Apps", paths::NoLeadBytes, false, false, false, "1:\\Apps"},
    {"\\\\srv\\share", paths::NoLeadBytes, true, true, true, "\\\\srv\\share"},
    {"\\\\srv\\share\\\\", paths::NoLeadBytes, true, true, true, "\\\\srv\\share"},
    {"\\\\srv\\share\\Apps", paths::NoLeadBytes, true, true, false, "\\\\srv\\share\\Apps"},
    {"\\\\srv\\", paths::NoLeadBytes, false, false, false, "\\\\srv"},
    {"\\\\?\\C:\\Apps", paths::NoLeadBytes, false, false, false, "\\\\?\\C:\\Apps"},
    {"\\\\.\\pipe\\x", paths::NoLeadBytes, false, false, false, "\\\\.\\pipe\\x"},
    {"\\Apps\\", paths::NoLeadBytes, false, false, false, "\\Apps"},
    // Code page 932: the trail byte 0x5C of 0x95 0x5C is no backslash to drop.
    {"C:\\\x95\x5C", test_cp::Cp932LeadByte, true, false, false, "C:\\\x95\x5C"},
    {"C:\\\x95\x5C\\\\", test_cp::Cp932LeadByte, true, false, false, "C:\\\x95\x5C"},
    {"C:\\\x95\x5C", paths::NoLeadBytes, true, false, false, "C:\\\x95"},
};

INSTANTIATE_TEST_SUITE_P(Table, WholePath, ::testing::ValuesIn(kWholePathCases));

TEST(SamePath, FoldsAsciiButNotTrailBytes) {
  // In code page 932, 0x83 0x61 and 0x83 0x41 are different characters.
  EXPECT_FALSE(paths::SamePath("C:\\\x83\x61", "C:\\\x83\x41", test_cp::Cp932LeadByte));
  EXPECT_TRUE(paths::SamePath("C:\\\x83\x61x", "c:\\\x83\x61X\\", test_cp::Cp932LeadByte));
  // A trailing 0x5C that is a trail byte is part of the name, not a separator to drop.
  EXPECT_FALSE(paths::SamePath("C:\\\x95\x5C", "C:\\\x95", test_cp::Cp932LeadByte));
}

TEST(IsSharePath, TakesServerAndShareOnly) {
  EXPECT_TRUE(paths::IsSharePath("\\\\MYPC\\docs"));
  EXPECT_TRUE(paths::IsSharePath("\\\\srv\\C$\\Apps\\"));
  EXPECT_FALSE(paths::IsSharePath("\\\\srv"));
  EXPECT_FALSE(paths::IsSharePath("\\\\srv\\"));
  EXPECT_FALSE(paths::IsSharePath("\\\\?\\UNC\\srv\\docs"));
  EXPECT_FALSE(paths::IsSharePath("\\\\.\\C:\\Apps"));
  EXPECT_FALSE(paths::IsSharePath("C:\\Apps"));
  EXPECT_FALSE(paths::IsSharePath("\\Apps"));
}

TEST(PathOfFinalName, TakesOffTheDevicePrefix) {
  EXPECT_EQ(paths::PathOfFinalName("\\\\?\\C:\\Apps\\numiDesk"), "C:\\Apps\\numiDesk");
  EXPECT_EQ(paths::PathOfFinalName("\\\\?\\UNC\\srv\\share\\numiDesk"), "\\\\srv\\share\\numiDesk");
  EXPECT_EQ(paths::PathOfFinalName("\\\\?\\unc\\srv\\share"), "\\\\srv\\share");
  EXPECT_EQ(paths::PathOfFinalName("\\\\?\\UNCLE\\x"), "UNCLE\\x");
  EXPECT_EQ(paths::PathOfFinalName("C:\\Apps"), "C:\\Apps");
  EXPECT_EQ(paths::PathOfFinalName("\\\\.\\C:\\Apps"), "\\\\.\\C:\\Apps");
  EXPECT_EQ(paths::PathOfFinalName(""), "");
}

}  // namespace
