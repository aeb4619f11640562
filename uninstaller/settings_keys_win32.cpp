#include "settings_keys_win32.h"

#include "registry_win32.h"
#include "trace.h"
#include "uninstall_entry_win32.h"
#include "unique_handle.h"

namespace {

// Every key is opened as itself: a registry link as the link, never as the key it leads to. A user
// may make a link in the place of a settings key in the user's own hive, and the clean-up, which
// runs elevated, must not delete what the link leads to.
LONG OpenKeyItself(HKEY parent, const std::string& name, win::UniqueKey& key) {
  return RegOpenKeyExA(parent, name.c_str(), REG_OPTION_OPEN_LINK, KEY_ALL_ACCESS | kRegistryView, key.put());
}

// Whether an open key is a registry link: a key made with REG_OPTION_CREATE_LINK, whose value
// "SymbolicLinkValue" (REG_LINK) names the key it leads to.
bool IsLink(HKEY key) {
  DWORD type = REG_NONE;
  return RegQueryValueExA(key, "SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
         type == REG_LINK;
}

}  // namespace

// Deletes the open key itself, through its handle (NtDeleteKey; ntdll is in every process). A
// deletion by name would open the name again, and that open follows a link.
LONG DeleteOpenKey(HKEY key) {
  using NtDeleteKeyFunction = LONG(NTAPI*)(HANDLE);
  using StatusToErrorFunction = ULONG(NTAPI*)(LONG);
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  const auto deleteKey = reinterpret_cast<NtDeleteKeyFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtDeleteKey")));
  const auto statusToError = reinterpret_cast<StatusToErrorFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
  if (deleteKey == nullptr || statusToError == nullptr) return ERROR_PROC_NOT_FOUND;
  return static_cast<LONG>(statusToError(deleteKey(key)));
}

namespace {

// Deletes the open key `key` (named `fullName` in the trace), every subkey first, depth first. Each
// subkey is opened by its own name under its parent, so no call takes a path longer than one name:
// the ANSI registry calls may refuse a long path even where every name in it is allowed. A subkey
// that is a link is deleted as a link, and what it leads to is never entered.
LONG DeleteKeyTree(HKEY key, const std::string& fullName) {
  for (const std::string& name : SubkeyNames(key)) {
    win::UniqueKey subkey;
    if (OpenKeyItself(key, name, subkey) != ERROR_SUCCESS) continue;  // out of reach: the key then stays
    const std::string subkeyName = fullName + "\\" + name;
    if (IsLink(subkey.get())) {
      const LONG result = DeleteOpenKey(subkey.get());
      trace::Line(result == ERROR_SUCCESS ? "key deleted as a link: " : "link key kept: ", subkeyName.c_str());
      continue;
    }
    (void)DeleteKeyTree(subkey.get(), subkeyName);
  }
  return DeleteOpenKey(key);
}

// Opens `keyPath` under `root` one name at a time, each as itself. A link on the way is not gone
// through: `linkOnTheWay` then names it and no key is opened.
LONG OpenOwnKey(HKEY root, const std::string& keyPath, win::UniqueKey& key, std::string& linkOnTheWay) {
  win::UniqueKey parent;
  std::string walked = RootName(root);
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = keyPath.find('\\', start);
    const std::string name = keyPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const LONG opened = OpenKeyItself(parent ? parent.get() : root, name, key);
    if (opened != ERROR_SUCCESS) return opened;
    if (end == std::string::npos) return ERROR_SUCCESS;
    walked += name;
    if (IsLink(key.get())) {
      linkOnTheWay = walked;
      key.reset();
      return ERROR_SUCCESS;
    }
    walked += "\\";
    parent = std::move(key);
    start = end + 1;
  }
}

void TraceKeyResult(HKEY root, const std::string& keyPath, LONG result) {
  const std::string key = RootName(root) + keyPath;
  if (result == ERROR_SUCCESS) {
    trace::Line("key deleted: ", key.c_str());
  } else if (result == ERROR_FILE_NOT_FOUND) {
    trace::Line("key not there: ", key.c_str());
  } else {
    trace::Line("key kept: ", key.c_str(), ", error ", trace::Decimal(result));
  }
}

}  // namespace

void DeleteRegistryKey(HKEY root, const std::string& keyPath, bool onlyWithoutSubkeys) {
  const std::string fullName = RootName(root) + keyPath;
  win::UniqueKey key;
  std::string linkOnTheWay;
  const LONG opened = OpenOwnKey(root, keyPath, key, linkOnTheWay);
  if (opened != ERROR_SUCCESS) {
    TraceKeyResult(root, keyPath, opened);  // missing, or out of reach: nothing to do
    return;
  }
  if (!linkOnTheWay.empty()) {
    trace::Line("key kept: ", fullName.c_str(), ", the way to it leads through the link ", linkOnTheWay.c_str());
    return;
  }
  // The settings key itself is a link: the link goes, what it leads to stays.
  if (IsLink(key.get())) {
    const LONG result = DeleteOpenKey(key.get());
    if (result == ERROR_SUCCESS) {
      trace::Line("key deleted as a link: ", fullName.c_str());
    } else {
      trace::Line("link key kept: ", fullName.c_str(), ", error ", trace::Decimal(result));
    }
    return;
  }
  if (onlyWithoutSubkeys) {
    DWORD subkeys = 0;
    if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
        subkeys > 0) {
      trace::Line("key kept: ", fullName.c_str(), ", it has ", trace::Decimal(subkeys), " subkeys");
      return;
    }
    const LONG result = DeleteKeyWithoutSubkeys(key.get());
    if (result != ERROR_SUCCESS && !SubkeyNames(key.get()).empty()) {
      trace::Line("key kept: ", fullName.c_str(), ", a subkey was made under it before its deletion");
      return;
    }
    TraceKeyResult(root, keyPath, result);
    return;
  }
  TraceKeyResult(root, keyPath, DeleteKeyTree(key.get(), fullName));
}

LONG DeleteKeyWithoutSubkeys(HKEY key) {
  // The key alone, never as a tree: the deletion refuses a key that has a subkey (one made since
  // the count, say), and the key then stays with it.
  return DeleteOpenKey(key);
}
