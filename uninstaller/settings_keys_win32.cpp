#include "settings_keys_win32.h"

#include "registry_win32.h"
#include "trace.h"
#include "uninstall_entry_win32.h"
#include "unique_handle.h"

namespace {

// Deletes the key `name` under the open key `parent`, every subkey first, depth first. Each key is
// opened and deleted by its own name under its parent, so no call takes a path longer than one
// name: the ANSI registry calls may refuse a long path even where every name in it is allowed.
// The result of deleting the key itself: ERROR_FILE_NOT_FOUND when it was not there.
LONG DeleteKeyTree(HKEY parent, const std::string& name) {
  {
    win::UniqueKey key;
    const LONG opened = RegOpenKeyExA(parent, name.c_str(), 0, KEY_ALL_ACCESS | kRegistryView, key.put());
    if (opened != ERROR_SUCCESS) return opened;  // missing, or out of reach: nothing to do
    for (const std::string& subkey : SubkeyNames(key.get())) (void)DeleteKeyTree(key.get(), subkey);
  }
  return RegDeleteKeyExA(parent, name.c_str(), kRegistryView, 0);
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
  if (onlyWithoutSubkeys) {
    win::UniqueKey key;
    const LONG opened = RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_ALL_ACCESS | kRegistryView, key.put());
    if (opened != ERROR_SUCCESS) {
      TraceKeyResult(root, keyPath, opened);
      return;
    }
    DWORD subkeys = 0;
    if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
        subkeys > 0) {
      trace::Line("key kept: ", (RootName(root) + keyPath).c_str(), ", it has ", trace::Decimal(subkeys),
                  " subkeys");
      return;
    }
  }
  TraceKeyResult(root, keyPath, DeleteKeyTree(root, keyPath));
}
