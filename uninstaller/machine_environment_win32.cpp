#include "machine_environment_win32.h"

#include <windows.h>

#include <shlobj.h>

#include <cstring>
#include <vector>

#include "paths_win32.h"
#include "registry_win32.h"
#include "uninstall_entry_win32.h"
#include "unique_handle.h"

namespace {

using environment::Table;

void Add(Table& table, const char* name, const std::string& value, const std::string& otherViewValue = "") {
  if (value.empty() || environment::Find(table, name) != nullptr) return;
  table.push_back(environment::Variable{name, value, otherViewValue == value ? std::string() : otherViewValue});
}

std::string ShellFolder(int csidl) {
  char buffer[MAX_PATH] = {};
  if (SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) return std::string();
  return buffer;
}

win::UniqueKey OpenMachineKey(const char* path, REGSAM access) {
  win::UniqueKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access | kRegistryView, key.put()) != ERROR_SUCCESS) key.reset();
  return key;
}

// A string value of `key` expanded with `table` as it stands; empty when it names a variable the
// table lacks.
std::string MachineValue(HKEY key, const char* valueName, const Table& table) {
  DWORD type = REG_NONE;
  const std::string stored = StringValue(key, valueName, &type);
  if (type != REG_EXPAND_SZ) return stored;
  const environment::Expansion expansion = environment::Expand(stored, table);
  return expansion.unknown.empty() ? expansion.text : std::string();
}

// One program folder variable pair: `name` as a 32-bit program has it (the x86 folder where the
// machine has one), with the folder a 64-bit program has as its other view, and `x86Name` where
// the machine is 64-bit.
struct ProgramFolder {
  const char* name;
  const char* x86Name;
  const char* nativeName;
  const char* value;        // in HKLM\...\CurrentVersion
  const char* x86Value;
  const char* nativeValue;
  int csidlX86;             // the shell's 32-bit folder, where the registry's 32-bit view has none
  int csidl;                // the shell's folder for this process (the native one in a 64-bit process)
};

void AddProgramFolders(Table& table) {
  char buffer[MAX_PATH] = {};
  const bool sixtyFourBitMachine = GetSystemWow64DirectoryA(buffer, sizeof(buffer)) != 0;
  const win::UniqueKey key = OpenMachineKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", KEY_QUERY_VALUE);
  const ProgramFolder folders[] = {
      {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "ProgramFilesDir", "ProgramFilesDir (x86)",
       "ProgramW6432Dir", CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES},
      {"CommonProgramFiles", "CommonProgramFiles(x86)", "CommonProgramW6432", "CommonFilesDir", "CommonFilesDir (x86)",
       "CommonW6432Dir", CSIDL_PROGRAM_FILES_COMMONX86, CSIDL_PROGRAM_FILES_COMMON},
  };
  for (const ProgramFolder& folder : folders) {
    std::string plain = key ? MachineValue(key.get(), folder.value, table) : std::string();
    std::string x86 = key ? MachineValue(key.get(), folder.x86Value, table) : std::string();
    const std::string native = key ? MachineValue(key.get(), folder.nativeValue, table) : std::string();
    if (plain.empty()) plain = ShellFolder(folder.csidlX86);
    if (x86.empty() && sixtyFourBitMachine) x86 = ShellFolder(folder.csidlX86);
    // A 32-bit program on a 64-bit machine has the x86 folder; a 64-bit one the native folder.
    Add(table, folder.name, sixtyFourBitMachine && !x86.empty() ? x86 : plain,
        native.empty() ? ShellFolder(folder.csidl) : native);
    if (sixtyFourBitMachine) Add(table, folder.x86Name, x86);
    Add(table, folder.nativeName, native);
  }
}

// The values of Session Manager\Environment: plain ones first, then the expandable ones with them.
void AddSessionManagerEnvironment(Table& table) {
  const win::UniqueKey key =
      OpenMachineKey("SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", KEY_QUERY_VALUE);
  if (!key) return;
  std::vector<std::pair<std::string, std::string>> expandable;
  for (DWORD index = 0;; ++index) {
    char name[16384];
    DWORD length = sizeof(name);
    DWORD type = REG_NONE;
    const LONG result = RegEnumValueA(key.get(), index, name, &length, nullptr, &type, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS || length == 0) continue;
    if (type == REG_SZ) {
      Add(table, name, StringValue(key.get(), name));
    } else if (type == REG_EXPAND_SZ) {
      expandable.emplace_back(name, StringValue(key.get(), name));
    }
  }
  for (const auto& value : expandable) {
    const environment::Expansion expansion = environment::Expand(value.second, table);
    if (expansion.unknown.empty()) Add(table, value.first.c_str(), expansion.text);
  }
}

}  // namespace

Table MachineVariables() {
  Table table;
  const std::string windows = platform::ReadPath([](char* b, DWORD n) { return GetSystemWindowsDirectoryA(b, n); });
  Add(table, "SystemRoot", windows);
  Add(table, "windir", windows);
  if (windows.size() >= 2 && windows[1] == ':') Add(table, "SystemDrive", windows.substr(0, 2));
  AddProgramFolders(table);
  const win::UniqueKey profiles =
      OpenMachineKey("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", KEY_QUERY_VALUE);
  if (profiles) {
    const std::string programData = MachineValue(profiles.get(), "ProgramData", table);
    Add(table, "ProgramData", programData);
    Add(table, "ALLUSERSPROFILE", programData);
    Add(table, "PUBLIC", MachineValue(profiles.get(), "Public", table));
  }
  AddSessionManagerEnvironment(table);
  return table;
}

Table ProcessVariables() {
  std::vector<std::string> entries;
  char* block = GetEnvironmentStringsA();
  if (block == nullptr) return Table();
  for (const char* entry = block; *entry != '\0'; entry += strlen(entry) + 1) entries.emplace_back(entry);
  (void)FreeEnvironmentStringsA(block);
  return environment::ParseEnvironment(entries);
}

environment::MachineExpansion ExpandWithMachineEnvironment(const std::string& text) {
  return environment::ExpandWithMachineVariables(text, MachineVariables(), ProcessVariables());
}

std::string ExpandMachineValue(const std::string& text) {
  if (text.find('%') == std::string::npos) return text;
  return environment::Expand(text, MachineVariables()).text;
}
