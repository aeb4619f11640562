// The product's uninstall entry in the registry (32-bit view, as a 32-bit program sees it).
#pragma once

#include <windows.h>

#include <string>

#include "chained_entry.h"
#include "product.h"

// Every registry access of the Uninstaller goes through the 32-bit view.
constexpr REGSAM kRegistryView = KEY_WOW64_32KEY;

// A value of the uninstall entry that holds an uninstall command, and whether chaining creates it
// where the entry lacks it.
struct EntryValue {
  const char* name;
  bool createdWhenMissing;
};

// "UninstallString": the command Windows runs. Chaining creates it when it is missing.
extern const EntryValue kUninstallString;
// "QuietUninstallString": the command management tools run for a silent removal. Optional: an
// entry without one gets none.
extern const EntryValue kQuietUninstallString;

// The root that holds the uninstall entry of `scope`: HKEY_LOCAL_MACHINE for the machine's,
// HKEY_CURRENT_USER for the running person's own.
HKEY EntryRoot(Scope scope);

// Reads a value of the product's uninstall entry of `scope` and returns its chained command.
// With a non-empty wrapper path the value is first rewritten into the chained form naming it.
EntryRead ReadUninstallEntry(const std::string& productKey, const std::string& wrapperPath,
                             const EntryValue& value = kUninstallString, Scope scope = Scope::Machine);

// The chained command, or empty on any failure.
std::string ReadChainedCommand(const std::string& productKey, const std::string& wrapperPath,
                               Scope scope = Scope::Machine);

// Whether the product's uninstall entry of `scope` exists (its key opens for reading).
bool EntryExists(const std::string& productKey, Scope scope);

// Whether the running person's entry of the product is chained to `ownPath`: its UninstallString
// or QuietUninstallString names that very program in front of the chaining marker.
bool UserEntryNamesProgram(const std::string& productKey, const std::string& ownPath);

// The directory of the file named after " -f" in the chained command, its environment variables
// expanded with the machine's (see machine_environment.h), or empty.
std::string GetInstallationDirectory(const std::string& productKey, Scope scope = Scope::Machine);
