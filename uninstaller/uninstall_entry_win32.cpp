#include "uninstall_entry_win32.h"

#include <cstring>

#include "platform.h"
#include "trace.h"
#include "unique_handle.h"

namespace {

const char kUninstallRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

EntryRead FailedRead(const std::string& why) { return EntryRead{EntryRead::Failed, std::string(), why}; }

std::string Number(unsigned long value) { return std::string(trace::Decimal(value)); }

}  // namespace

const EntryValue kUninstallString = {"UninstallString", true};
const EntryValue kQuietUninstallString = {"QuietUninstallString", false};

EntryRead ReadUninstallEntry(const std::string& productKey, const std::string& wrapperPath,
                             const EntryValue& entryValue) {
  win::UniqueKey key;
  const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kUninstallRoot + productKey).c_str(), 0,
                                    KEY_ALL_ACCESS | kRegistryView, key.put());
  if (opened == ERROR_FILE_NOT_FOUND) return EntryRead{EntryRead::KeyMissing, std::string(), std::string()};
  if (opened != ERROR_SUCCESS) return FailedRead("the key cannot be opened, error " + Number(opened));

  std::string value;
  DWORD type = 0;
  DWORD size = 0;
  const LONG sized = RegQueryValueExA(key.get(), entryValue.name, nullptr, &type, nullptr, &size);
  if (sized == ERROR_FILE_NOT_FOUND) {
    // A missing value reads as the empty text; an optional one is not created.
    if (!entryValue.createdWhenMissing) return EntryRead{EntryRead::Read, std::string(), std::string()};
  } else if (sized != ERROR_SUCCESS) {
    return FailedRead("the value cannot be read, error " + Number(sized));
  } else if (size != 0) {
    if (type != REG_SZ && type != REG_EXPAND_SZ) return FailedRead("the value is of type " + Number(type) + ", not a string");
    std::string data(size, '\0');
    DWORD got = size;
    const LONG read =
        RegQueryValueExA(key.get(), entryValue.name, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &got);
    if (read != ERROR_SUCCESS) return FailedRead("the value cannot be read, error " + Number(read));
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || got > size) {
      return FailedRead("the value changed while it was read");
    }
    // The text ends at the first NUL, or with the data when there is none.
    value.assign(data.c_str(), strnlen(data.c_str(), got));
  }

  const std::string command = ChainedCommandOf(value);
  if (!wrapperPath.empty()) {
    const std::string chained = ComposeChainedValue(wrapperPath, command);
    const LONG written = RegSetValueExA(key.get(), entryValue.name, 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(chained.c_str()),
                                        static_cast<DWORD>(chained.size() + 1));
    if (written != ERROR_SUCCESS) return FailedRead("the chained form cannot be written, error " + Number(written));
  }
  return EntryRead{EntryRead::Read, command, std::string(), !wrapperPath.empty()};
}

std::string ReadChainedCommand(const std::string& productKey, const std::string& wrapperPath) {
  return ReadUninstallEntry(productKey, wrapperPath).command;
}

std::string GetInstallationDirectory(const std::string& productKey) {
  const std::string command =
      ExpandedCommand(ReadChainedCommand(productKey, std::string()), platform::ExpandEnvironment);
  return InstallationDirectoryOf(command, platform::SystemLeadByte);
}
