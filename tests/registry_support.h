// Registry helpers for the end-to-end scenarios, all in the 32-bit view the programs use.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

extern const char kUninstallRoot[];  // "Software\Microsoft\Windows\CurrentVersion\Uninstall\"

struct RegValue {
  bool exists = false;
  DWORD type = REG_NONE;
  std::string data;  // raw bytes as stored
};

void CreateKey(HKEY root, const std::string& path);
bool KeyExists(HKEY root, const std::string& path);
void DeleteKeyTree(HKEY root, const std::string& path);
// Stores raw bytes; for REG_SZ give the text with its NUL (see SetString).
void SetValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
              const std::string& bytes);
void SetString(HKEY root, const std::string& path, const std::string& name, const std::string& text,
               DWORD type = REG_SZ);
RegValue GetValue(HKEY root, const std::string& path, const std::string& name);

// A REG_SZ value written and read through the Unicode calls, as a Unicode installer writes it and
// Windows' own tools read it; `exists` is false when there is no such value.
void SetWideString(HKEY root, const std::string& path, const std::wstring& name, const std::wstring& text);
struct WideValue {
  bool exists = false;
  std::wstring text;  // up to the first NUL
};
WideValue GetWideString(HKEY root, const std::string& path, const std::wstring& name);
// A registry link at `path` (a volatile key made with REG_OPTION_CREATE_LINK) that leads to
// `target`, a native key name such as "\Registry\Machine\Software\Wow6432Node\Name".
void CreateLinkKey(HKEY root, const std::string& path, const std::string& target);
// Whether `path` is there as a link key itself (opened with REG_OPTION_OPEN_LINK).
bool LinkKeyExists(HKEY root, const std::string& path);
// Deletes the link at `path` itself, never what it leads to.
void DeleteLinkKey(HKEY root, const std::string& path);

// The product's uninstall entry "UninstallString".
void SetUninstallString(const std::string& productKey, const std::string& value, DWORD type = REG_SZ);
RegValue GetUninstallString(const std::string& productKey);

// The name of `path` as Windows keeps it for the restart ("\??\C:\..."), without a trailing backslash.
std::string AtRestart(const std::string& path);

// What Windows will do at the next restart (Session Manager's PendingFileRenameOperations): the
// files and directories to delete, in order, as written there ("\\??\\C:\\..."). A rename
// is listed as "SOURCE -> TARGET".
std::vector<std::string> PendingDeletions();
// Forgets every pending operation: a scenario's leftovers must not reach the next one's restart.
void ForgetPendingDeletions();
// What a restart does to files: Wine's `wineboot -r` carries out the pending operations.
void RestartWindows();

}  // namespace e2e
