#include "uninstall_entry_win32.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "code_page_win32.h"
#include "machine_environment_win32.h"
#include "paths.h"
#include "platform.h"
#include "registry_win32.h"
#include "trace.h"
#include "unique_handle.h"

namespace {

const char kUninstallRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

EntryRead FailedRead(const std::string& why) { return EntryRead{EntryRead::Failed, std::string(), why}; }

// A call through the open key that failed with `error`: the key missing when it was deleted
// meanwhile, a failed read otherwise.
EntryRead FailedCall(LONG error, const std::string& what) {
  return AfterRegistryError(EntryCall::ThroughTheKey, static_cast<unsigned long>(error),
                            what + ", error " + std::string(trace::Decimal(static_cast<unsigned long>(error))));
}

std::string Number(unsigned long value) { return std::string(trace::Decimal(value)); }

// Why `text`, the value `valueName` as the ANSI call read it, is not the value's whole text; empty
// when it is. The value is read again through the Unicode call and compared: a character that
// the ANSI code page cannot hold reads as "?" or as a look-alike, and writing that back would
// replace the installer's own command for good. `error` is set to the error of a Unicode read that
// failed.
std::string CodePageLoss(HKEY key, const char* valueName, const std::string& text, LONG& error) {
  if (text.empty()) return std::string();  // a missing or empty value: nothing to lose
  std::vector<wchar_t> name = platform::WideText(valueName);
  name.push_back(L'\0');
  DWORD type = 0;
  DWORD size = 0;
  const LONG sized = RegQueryValueExW(key, name.data(), nullptr, &type, nullptr, &size);
  if (sized != ERROR_SUCCESS) {
    error = sized;
    return "the value cannot be read through the Unicode call, error " + Number(sized);
  }
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
  DWORD got = size;
  const LONG read = RegQueryValueExW(key, name.data(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got);
  if (read != ERROR_SUCCESS) {
    error = read;
    return "the value cannot be read through the Unicode call, error " + Number(read);
  }
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || got > size) return "the value changed while it was read";
  // As through the ANSI call: the text ends at the first NUL, or with the data.
  const auto end = std::find(data.begin(), data.begin() + got / sizeof(wchar_t), L'\0');
  if (platform::IsWholeText(text, data.data(), static_cast<std::size_t>(end - data.begin()))) return std::string();
  return "the text read is not the value's whole text: the ANSI code page " + Number(platform::AnsiCodePage()) +
         " cannot hold some of its characters";
}

}  // namespace

HKEY EntryRoot(Scope scope) { return scope == Scope::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

const EntryValue kUninstallString = {"UninstallString", true};
const EntryValue kQuietUninstallString = {"QuietUninstallString", false};

EntryRead ReadUninstallEntry(const std::string& productKey, const std::string& wrapperPath,
                             const EntryValue& entryValue, Scope scope) {
  win::UniqueKey key;
  const LONG opened = RegOpenKeyExA(EntryRoot(scope), (kUninstallRoot + productKey).c_str(), 0,
                                    KEY_ALL_ACCESS | kRegistryView, key.put());
  if (opened != ERROR_SUCCESS) {
    return AfterRegistryError(EntryCall::Open, static_cast<unsigned long>(opened),
                              "the key cannot be opened, error " + Number(opened));
  }

  std::string value;
  DWORD type = 0;
  DWORD size = 0;
  const LONG sized = RegQueryValueExA(key.get(), entryValue.name, nullptr, &type, nullptr, &size);
  if (sized == ERROR_FILE_NOT_FOUND) {
    // A missing value reads as the empty text; an optional one is not created.
    if (!entryValue.createdWhenMissing) return EntryRead{EntryRead::Read, std::string(), std::string()};
  } else if (sized != ERROR_SUCCESS) {
    return FailedCall(sized, "the value cannot be read");
  } else if (size != 0) {
    if (type != REG_SZ && type != REG_EXPAND_SZ) return FailedRead("the value is of type " + Number(type) + ", not a string");
    std::string data(size, '\0');
    DWORD got = size;
    const LONG read =
        RegQueryValueExA(key.get(), entryValue.name, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &got);
    if (read != ERROR_SUCCESS) return FailedCall(read, "the value cannot be read");
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || got > size) {
      return FailedRead("the value changed while it was read");
    }
    // The text ends at the first NUL, or with the data when there is none.
    value.assign(data.c_str(), strnlen(data.c_str(), got));
  }

  // A text that is not the value's whole text is neither written back nor started: it would name
  // another program, or another file after " -f", than the installer's own command does.
  LONG unicodeError = ERROR_SUCCESS;
  const std::string loss = CodePageLoss(key.get(), entryValue.name, value, unicodeError);
  if (unicodeError == ERROR_KEY_DELETED) return AfterRegistryError(EntryCall::ThroughTheKey, ERROR_KEY_DELETED, loss);
  if (!loss.empty()) return FailedRead(loss + (wrapperPath.empty() ? "; not started" : "; left as it is"));
  const std::string command = ChainedCommandOf(value);
  if (!wrapperPath.empty()) {
    const std::string chained = ComposeChainedValue(wrapperPath, command);
    const LONG written = RegSetValueExA(key.get(), entryValue.name, 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(chained.c_str()),
                                        static_cast<DWORD>(chained.size() + 1));
    if (written != ERROR_SUCCESS) return FailedCall(written, "the chained form cannot be written");
  }
  return EntryRead{EntryRead::Read, command, std::string(), !wrapperPath.empty()};
}

std::string ReadChainedCommand(const std::string& productKey, const std::string& wrapperPath, Scope scope) {
  return ReadUninstallEntry(productKey, wrapperPath, kUninstallString, scope).command;
}

bool EntryExists(const std::string& productKey, Scope scope) {
  win::UniqueKey key;
  return RegOpenKeyExA(EntryRoot(scope), (kUninstallRoot + productKey).c_str(), 0, KEY_QUERY_VALUE | kRegistryView,
                       key.put()) == ERROR_SUCCESS;
}

bool UserEntryNamesProgram(const std::string& productKey, const std::string& ownPath) {
  win::UniqueKey key;
  if (RegOpenKeyExA(EntryRoot(Scope::User), (kUninstallRoot + productKey).c_str(), 0, KEY_QUERY_VALUE | kRegistryView,
                    key.put()) != ERROR_SUCCESS) {
    return false;
  }
  for (const EntryValue* value : {&kUninstallString, &kQuietUninstallString}) {
    const std::string wrapper = WrapperPathOf(StringValue(key.get(), value->name));
    if (!wrapper.empty() && paths::SamePath(wrapper, ownPath, platform::SystemLeadByte)) return true;
  }
  return false;
}

std::string GetInstallationDirectory(const std::string& productKey, Scope scope) {
  // A command whose expansion is refused has no text, and so no directory.
  const environment::MachineExpansion command =
      ExpandedCommand(ReadChainedCommand(productKey, std::string(), scope), ExpandWithMachineEnvironment);
  return InstallationDirectoryOf(command.text, platform::SystemLeadByte);
}
