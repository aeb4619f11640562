#include "registry_support.h"

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "unique_handle.h"

namespace e2e {

// The trailing backslash lets a product key be appended directly.
const char kUninstallRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

namespace {
// Must go into each open, create and delete alike: on 64-bit Windows a call without it could reach
// a different key under HKLM\Software.
constexpr REGSAM kView = KEY_WOW64_32KEY;
}

void CreateKey(HKEY root, const std::string& path) {
  win::UniqueKey key;
  // RegCreateKeyExA also makes missing parent keys and simply opens a key that is already there,
  // so repeated calls do no harm.
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | kView, nullptr,
                            key.put(), nullptr),
            ERROR_SUCCESS)
      << path;
}

bool KeyExists(HKEY root, const std::string& path) {
  win::UniqueKey key;
  return RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | kView, key.put()) == ERROR_SUCCESS;
}

// Empties the key, then deletes it; a key that cannot be opened is left without a report, so this
// also works as cleanup before a first run. The inner scope ends the handle's life before the key
// itself goes.
void DeleteKeyTree(HKEY root, const std::string& path) {
  {
    win::UniqueKey key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS | kView, key.put()) != ERROR_SUCCESS) return;
    // With a null subkey this removes the subkeys and values but not the key, hence the separate
    // deletion below.
    RegDeleteTreeA(key.get(), nullptr);
  }
  RegDeleteKeyExA(root, path.c_str(), kView, 0);
}

void SetValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
              const std::string& bytes) {
  CreateKey(root, path);
  win::UniqueKey key;
  ASSERT_EQ(RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS | kView, key.put()), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key.get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
}

void SetString(HKEY root, const std::string& path, const std::string& name, const std::string& text,
               DWORD type) {
  // The appended NUL is counted in the stored size: "ab" is written as 3 bytes.
  SetValue(root, path, name, type, text + '\0');
}

RegValue GetValue(HKEY root, const std::string& path, const std::string& name) {
  RegValue value;
  win::UniqueKey key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | kView, key.put()) != ERROR_SUCCESS) return value;
  DWORD size = 0;
  // The first query asks only for type and size, the second fetches the bytes. If the second
  // fails, `type` and `data` may already be filled, so callers must look at `exists` first.
  if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) {
    return value;
  }
  value.data.assign(size, '\0');
  // An empty value skips the second query and still counts as existing, with empty data.
  if (size != 0 && RegQueryValueExA(key.get(), name.c_str(), nullptr, &value.type,
                                    reinterpret_cast<BYTE*>(&value.data[0]), &size) != ERROR_SUCCESS) {
    return value;
  }
  value.data.resize(size);
  value.exists = true;
  return value;
}

void SetWideString(HKEY root, const std::string& path, const std::wstring& name, const std::wstring& text) {
  CreateKey(root, path);
  win::UniqueKey key;
  ASSERT_EQ(RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS | kView, key.put()), ERROR_SUCCESS);
  // The size is in bytes and includes the NUL: "ab" gives (2 + 1) * 2 = 6.
  ASSERT_EQ(RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

WideValue GetWideString(HKEY root, const std::string& path, const std::wstring& name) {
  WideValue value;
  win::UniqueKey key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | kView, key.put()) != ERROR_SUCCESS) return value;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return value;
  // The spare character is not offered to the query and stays zero, so text stored without a NUL
  // still ends: 4 bytes give 3 characters.
  std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size) !=
      ERROR_SUCCESS) {
    return value;
  }
  value.text = data.c_str();
  value.exists = true;
  return value;
}

namespace {

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  // Length -1 makes the call convert and count the NUL too; "ab" returns 3 and is resized to 2.
  wide.resize(MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size())) - 1);
  return wide;
}

// Without REG_OPTION_OPEN_LINK the open would follow the link and hand back its target.
bool OpenLinkItself(HKEY root, const std::string& path, REGSAM access, win::UniqueKey& key) {
  return RegOpenKeyExA(root, path.c_str(), REG_OPTION_OPEN_LINK, access | kView, key.put()) == ERROR_SUCCESS;
}

}  // namespace

void CreateLinkKey(HKEY root, const std::string& path, const std::string& target) {
  win::UniqueKey key;
  ASSERT_EQ(RegCreateKeyExW(root, Wide(path).c_str(), 0, nullptr, REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                            KEY_ALL_ACCESS | KEY_CREATE_LINK | kView, nullptr, key.put(), nullptr),
            ERROR_SUCCESS)
      << path;
  const std::wstring data = Wide(target);  // without its NUL, as a link's name is stored
  // The link leads nowhere until this value is written; its name and the REG_LINK type are what
  // Windows looks for.
  ASSERT_EQ(RegSetValueExW(key.get(), L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size() * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

bool LinkKeyExists(HKEY root, const std::string& path) {
  win::UniqueKey key;
  if (!OpenLinkItself(root, path, KEY_READ, key)) return false;
  DWORD type = REG_NONE;
  // An ordinary key opens with the link option as well, so the value's type decides.
  return RegQueryValueExA(key.get(), "SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
         type == REG_LINK;
}

void DeleteLinkKey(HKEY root, const std::string& path) {
  // Keeps an ordinary key at this path from being deleted.
  if (!LinkKeyExists(root, path)) return;
  win::UniqueKey key;
  // The empty name means the key behind the handle, so the path is not resolved again and the
  // target stays.
  if (OpenLinkItself(root, path, KEY_ALL_ACCESS, key)) RegDeleteKeyExA(key.get(), "", kView, 0);
}

void SetUninstallString(const std::string& productKey, const std::string& value, DWORD type) {
  SetString(HKEY_LOCAL_MACHINE, kUninstallRoot + productKey, "UninstallString", value, type);
}

RegValue GetUninstallString(const std::string& productKey) {
  return GetValue(HKEY_LOCAL_MACHINE, kUninstallRoot + productKey, "UninstallString");
}

namespace {
const char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPending[] = "PendingFileRenameOperations";
}  // namespace

std::string AtRestart(const std::string& path) {
  return "\\??\\" + (!path.empty() && path.back() == '\\' ? path.substr(0, path.size() - 1) : path);
}

// Returns an empty list both when nothing is pending and when the key cannot be read.
std::vector<std::string> PendingDeletions() {
  std::vector<std::string> operations;
  win::UniqueKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return operations;
  DWORD size = 0;
  DWORD type = REG_NONE;
  if (RegQueryValueExW(key.get(), L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return operations;
  }
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  // Two spare NULs guarantee that both searches in the loop find an end, even if the stored list
  // lacks its terminators.
  std::wstring data(size / sizeof(wchar_t) + 2, L'\0');
  EXPECT_EQ(RegQueryValueExW(key.get(), L"PendingFileRenameOperations", nullptr, &type,
                             reinterpret_cast<BYTE*>(&data[0]), &size),
            ERROR_SUCCESS);
  std::vector<std::string> strings;
  for (std::size_t at = 0; at < data.size() && data[at] != L'\0';) {
    const std::size_t end = data.find(L'\0', at);
    const std::wstring text = data.substr(at, end - at);
    std::string narrow(text.size() * 4 + 1, '\0');
    // Four bytes per wide character is more than UTF-8 needs; the explicit length keeps a NUL out
    // of the result.
    narrow.resize(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &narrow[0],
                                      static_cast<int>(narrow.size()), nullptr, nullptr));
    strings.push_back(narrow);
    // Each operation is a pair: the source, then the target (empty for a deletion).
    const std::size_t targetEnd = data.find(L'\0', end + 1);
    const std::wstring target = data.substr(end + 1, targetEnd - end - 1);
    // A rename gets a fixed suffix, so it can never equal the plain path expected for a deletion.
    if (!target.empty()) strings.back() += " -> (a rename)";
    at = targetEnd + 1;
  }
  return strings;
}

void ForgetPendingDeletions() {
  win::UniqueKey key;
  // KEY_SET_VALUE is enough to delete a value. The whole list goes, including entries the test did
  // not add itself.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, key.put()) != ERROR_SUCCESS) return;
  (void)RegDeleteValueA(key.get(), kPending);
}

void RestartWindows() {
  char system[MAX_PATH] = {};
  ASSERT_NE(GetSystemDirectoryA(system, sizeof(system)), 0u);
  const std::string wineboot = std::string(system) + "\\wineboot.exe";
  ASSERT_EQ(Run(wineboot, "wineboot.exe -r", 60000), 0u) << "the restart did not end";
}

}  // namespace e2e
