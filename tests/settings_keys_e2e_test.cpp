// The company key, deleted "only when it has no subkeys", in-process against the real registry: it
// goes as the key alone, so that a subkey made under it after the count keeps it, with the subkey.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "registry_support.h"
#include "settings_keys_win32.h"
#include "unique_handle.h"

namespace {

const char kKey[] = "SOFTWARE\\SuiteCompanyKeyTest";

class CompanyKey : public ::testing::Test {
 protected:
  void SetUp() override { e2e::DeleteKeyTree(HKEY_CURRENT_USER, kKey); }
  void TearDown() override { e2e::DeleteKeyTree(HKEY_CURRENT_USER, kKey); }

  static win::UniqueKey Open() {
    win::UniqueKey key;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, key.put()), ERROR_SUCCESS);
    return key;
  }
};

// The deletion step itself, given the key that was counted empty: a subkey made in between (here,
// after the open) is refused, and both stay.
TEST_F(CompanyKey, TheKeyAloneIsRefusedOnceASubkeyIsMadeUnderIt) {
  e2e::SetString(HKEY_CURRENT_USER, kKey, "Company", "values do not keep it");
  const win::UniqueKey key = Open();
  e2e::SetString(HKEY_CURRENT_USER, std::string(kKey) + "\\MadeLate", "v", "another product's");

  EXPECT_NE(DeleteKeyWithoutSubkeys(key.get()), ERROR_SUCCESS);

  EXPECT_TRUE(e2e::KeyExists(HKEY_CURRENT_USER, std::string(kKey) + "\\MadeLate"));
  EXPECT_EQ(e2e::GetValue(HKEY_CURRENT_USER, std::string(kKey) + "\\MadeLate", "v").data,
            std::string("another product's") + '\0');
  EXPECT_TRUE(e2e::KeyExists(HKEY_CURRENT_USER, kKey));
}

TEST_F(CompanyKey, TheKeyAloneGoesWhenItHasNoSubkey) {
  e2e::SetString(HKEY_CURRENT_USER, kKey, "Company", "values do not keep it");
  const win::UniqueKey key = Open();

  EXPECT_EQ(DeleteKeyWithoutSubkeys(key.get()), ERROR_SUCCESS);

  EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, kKey));
}

// The whole row: kept while a subkey is there, deleted with only values.
TEST_F(CompanyKey, OnlyWhenEmptyKeepsAKeyWithASubkeyAndDeletesOneWithValues) {
  e2e::SetString(HKEY_CURRENT_USER, std::string(kKey) + "\\Other", "v", "1");
  DeleteRegistryKey(HKEY_CURRENT_USER, kKey, true);
  EXPECT_TRUE(e2e::KeyExists(HKEY_CURRENT_USER, std::string(kKey) + "\\Other"));

  e2e::DeleteKeyTree(HKEY_CURRENT_USER, std::string(kKey) + "\\Other");
  e2e::SetString(HKEY_CURRENT_USER, kKey, "Company", "1");
  DeleteRegistryKey(HKEY_CURRENT_USER, kKey, true);
  EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, kKey));
}

}  // namespace
