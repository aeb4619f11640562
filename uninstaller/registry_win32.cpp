#include "registry_win32.h"

#include <cstring>

#include "machine_environment_win32.h"
#include "platform.h"
#include "read_whole.h"

// A name of 255 characters takes more than 255 bytes in a multi-byte code page, so each is read
// whole.
std::vector<std::string> SubkeyNames(HKEY key) {
  DWORD count = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS) {
    count = 0;
  }
  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    LONG result = ERROR_SUCCESS;
    const std::string name = platform::ReadWhole([&](char* buffer, std::size_t size) -> std::size_t {
      DWORD length = static_cast<DWORD>(size);
      result = RegEnumKeyExA(key, index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
      if (result == ERROR_MORE_DATA) return size;  // cut: read again with a larger buffer
      return result == ERROR_SUCCESS ? length : 0;
    });
    if (result == ERROR_SUCCESS && !name.empty()) {
      names.push_back(name);
    } else if (result == ERROR_NO_MORE_ITEMS || index >= count) {
      break;
    }
  }
  return names;
}

std::string StringValue(HKEY key, const char* valueName, DWORD* storedType) {
  DWORD type = 0;
  DWORD size = 0;
  if (storedType != nullptr) *storedType = REG_NONE;
  if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0 ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return std::string();
  }
  std::string data(size, '\0');
  DWORD got = size;
  if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &got) !=
          ERROR_SUCCESS ||
      got > size || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return std::string();
  }
  data.resize(strnlen(data.c_str(), got));
  if (storedType != nullptr) *storedType = type;
  return data;
}

std::string ExpandedStringValue(HKEY key, const char* valueName) {
  DWORD type = REG_NONE;
  const std::string data = StringValue(key, valueName, &type);
  return type == REG_EXPAND_SZ ? ExpandMachineValue(data) : data;
}

const char* RootName(HKEY root) { return root == HKEY_CURRENT_USER ? "HKCU\\" : "HKLM\\"; }
