#include "copy_rules.h"

#include <gtest/gtest.h>

#include "test_code_pages.h"

namespace {

struct RuleCase {
  const char* name;
  const char* path;
  paths::LeadByteTest isLead;
  const char* directory;  // directory part with its separator
  const char* extension;
  const char* mask;
};

class CopyRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CopyRules, DirectoryExtensionAndMask) {
  const RuleCase& c = GetParam();
  EXPECT_EQ(setcopy::DirectoryWithSeparator(c.path, c.isLead), c.directory);
  EXPECT_EQ(setcopy::Extension(c.path, c.isLead), c.extension);
  EXPECT_EQ(setcopy::ExtensionMask(c.path, c.isLead), c.mask);
}

const RuleCase kRuleCases[] = {
    {"FolderPath", "C:\\Apps\\Tool\\a.dll", paths::NoLeadBytes, "C:\\Apps\\Tool\\", ".dll",
     "*.dll"},
    {"DriveRoot", "C:\\a.dll", paths::NoLeadBytes, "C:\\", ".dll", "*.dll"},
    {"Unc", "\\\\srv\\share\\a.dll", paths::NoLeadBytes, "\\\\srv\\share\\", ".dll", "*.dll"},
    {"RootOfCurrentDrive", "\\a.dll", paths::NoLeadBytes, "\\", ".dll", "*.dll"},
    {"DriveRelativeMeansDriveRoot", "C:a.dll", paths::NoLeadBytes, "C:\\", ".dll", "*.dll"},
    {"TrailingBackslashNamesTheDirectory", "C:\\Target\\", paths::NoLeadBytes, "C:\\Target\\",
     "", "*"},
    {"BareNameHasNoDirectory", "a.dll", paths::NoLeadBytes, "", ".dll", "*.dll"},
    {"Empty", "", paths::NoLeadBytes, "", "", "*"},
    {"DoubleExtensionGivesTheLastOne", "C:\\pkg\\a.tar.gz", paths::NoLeadBytes, "C:\\pkg\\",
     ".gz", "*.gz"},
    {"NameEndingInADot", "C:\\Target\\name.", paths::NoLeadBytes, "C:\\Target\\", ".", "*."},
    {"NoExtension", "C:\\Target\\name", paths::NoLeadBytes, "C:\\Target\\", "", "*"},
    {"DotOnlyInDirectoryName", "C:\\v1.5\\name", paths::NoLeadBytes, "C:\\v1.5\\", "", "*"},
    {"DotBeforeDriveColon", "a.b:name", paths::NoLeadBytes, "a.b:\\", "", "*"},
    {"SlashIsAnOrdinaryCharacter", "C:\\x\\d.e/name", paths::NoLeadBytes, "C:\\x\\", ".e/name",
     "*.e/name"},
    // Code page 932: 0x95 0x5C is one character whose second byte is a backslash.
    {"Cp932TrailBackslashInExtension", "C:\\Apps\\x.\x95\x5C", test_cp::Cp932LeadByte,
     "C:\\Apps\\", ".\x95\x5C", "*.\x95\x5C"},
    {"SameBytesSingleByte", "C:\\Apps\\x.\x95\x5C", paths::NoLeadBytes, "C:\\Apps\\x.\x95\\", "",
     "*"},
    {"Cp932TrailBackslashInFileName", "C:\\\x95\x5C.dll", test_cp::Cp932LeadByte, "C:\\", ".dll",
     "*.dll"},
    // UTF-8 (the programs' code page on Windows 10 version 1903 and later): no byte of a
    // character beyond ASCII is a separator or a dot. 目标\отчёт.ndx, an extension .данные, a
    // folder Προγράμματα.v2.
    {"Utf8Names", "C:\\\xE7\x9B\xAE\xE6\xA0\x87\\\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.ndx",
     paths::NoLeadBytes, "C:\\\xE7\x9B\xAE\xE6\xA0\x87\\", ".ndx", "*.ndx"},
    {"Utf8Extension", "C:\\x\\a.\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5", paths::NoLeadBytes, "C:\\x\\",
     ".\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5", "*.\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5"},
    {"Utf8DotOnlyInDirectoryName", "C:\\\xCE\xA0\xCF\x81\xCE\xBF.v2\\\xCE\xB1", paths::NoLeadBytes,
     "C:\\\xCE\xA0\xCF\x81\xCE\xBF.v2\\", "", "*"},
    // The directory ends in a character whose trail byte is 0x5C: it still gets its separator.
    {"Cp932DirectoryEndingInTrailBackslash", "C:\\\x95\x5C\\a.dll", test_cp::Cp932LeadByte,
     "C:\\\x95\x5C\\", ".dll", "*.dll"},
};

INSTANTIATE_TEST_SUITE_P(Table, CopyRules, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) {
                           return info.param.name;
                         });

}  // namespace
