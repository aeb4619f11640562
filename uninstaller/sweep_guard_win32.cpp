#include "sweep_guard_win32.h"

#include <windows.h>

#include <shlobj.h>

#include "chained_entry.h"
#include "link_checks_win32.h"
#include "paths.h"
#include "paths_win32.h"
#include "platform.h"
#include "registry_win32.h"
#include "sweep_guard.h"
#include "text.h"
#include "trace.h"
#include "uninstall_entry_win32.h"
#include "unique_handle.h"

namespace {

using platform::ReadPath;
using text::Quoted;

// Where the link at `path` leads, for the trace: the final path of a handle that follows it. On
// Windows the held handle is on the link itself; under Wine it is on the target already.
std::string LinkTarget(const std::string& path, const std::string& heldFolder) {
  const win::UniqueObject followed =
      OpenExisting(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                   FILE_FLAG_BACKUP_SEMANTICS);
  const std::string target = followed ? FinalPathOf(followed.get()) : std::string();
  return target.empty() ? heldFolder : target;
}

std::string FolderOf(int csidl) {
  char buffer[MAX_PATH] = {};
  if (SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) return std::string();
  return buffer;
}

std::string RegistryFolder(REGSAM view, const char* valueName) {
  win::UniqueKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                    KEY_QUERY_VALUE | view, key.put()) != ERROR_SUCCESS) {
    return std::string();
  }
  return ExpandedStringValue(key.get(), valueName);
}

// The directories directly inside `folder` ("." and ".." aside).
std::vector<std::string> SubdirectoriesOf(const std::string& folder) {
  std::vector<std::string> subdirectories;
  if (folder.empty()) return subdirectories;
  const std::string prefix = EnsureTrailingBackslash(folder, platform::SystemLeadByte);
  WIN32_FIND_DATAA entry;
  const win::UniqueFind search(FindFirstFileA((prefix + "*").c_str(), &entry));
  if (!search) return subdirectories;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == ".." || !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    subdirectories.push_back(prefix + name);
  } while (FindNextFileA(search.get(), &entry));
  return subdirectories;
}

// Every user's folders, not only those of the account this program runs as (an administrator's,
// when a user elevated it): the profiles folder and every folder in it, each profile root the
// machine lists, and the public profile with its Desktop and Documents.
void AddProfileFolders(const std::string& profilesFolder, std::vector<std::string>& folders) {
  std::vector<std::string> profilesFolders = {profilesFolder};
  win::UniqueKey list;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", 0,
                    KEY_READ | kRegistryView, list.put()) == ERROR_SUCCESS) {
    for (const std::string& profile : SubkeyNames(list.get())) {
      win::UniqueKey key;
      if (RegOpenKeyExA(list.get(), profile.c_str(), 0, KEY_QUERY_VALUE | kRegistryView, key.put()) ==
          ERROR_SUCCESS) {
        folders.push_back(ExpandedStringValue(key.get(), "ProfileImagePath"));
      }
    }
    profilesFolders.push_back(ExpandedStringValue(list.get(), "ProfilesDirectory"));
    const std::string publicProfile = ExpandedStringValue(list.get(), "Public");
    if (!publicProfile.empty()) {
      folders.push_back(publicProfile);
      folders.push_back(publicProfile + "\\Desktop");
      folders.push_back(publicProfile + "\\Documents");
    }
  }
  for (const std::string& folder : profilesFolders) {
    folders.push_back(folder);
    for (const std::string& child : SubdirectoriesOf(folder)) folders.push_back(child);
  }
}

}  // namespace

std::vector<std::string> SharedFolders() {
  std::vector<std::string> folders;
  folders.push_back(ReadPath([](char* b, DWORD n) { return GetWindowsDirectoryA(b, n); }));
  folders.push_back(ReadPath([](char* b, DWORD n) { return GetSystemDirectoryA(b, n); }));
  folders.push_back(ReadPath([](char* b, DWORD n) { return GetSystemWow64DirectoryA(b, n); }));
  const int csidls[] = {
      CSIDL_WINDOWS,           CSIDL_SYSTEM,           CSIDL_SYSTEMX86,
      CSIDL_PROGRAM_FILES,     CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON,
      CSIDL_PROGRAM_FILES_COMMONX86, CSIDL_COMMON_APPDATA, CSIDL_PROFILE,
      CSIDL_DESKTOPDIRECTORY,  CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_PERSONAL,
      CSIDL_COMMON_DOCUMENTS,  CSIDL_APPDATA,          CSIDL_LOCAL_APPDATA,
  };
  for (int csidl : csidls) folders.push_back(FolderOf(csidl));
  // The folder that holds the users' profiles, and every user's folders.
  AddProfileFolders(paths::DirectoryPart(FolderOf(CSIDL_PROFILE), platform::SystemLeadByte), folders);
  // The temporary folders: this account's and the machine's.
  folders.push_back(ReadPath([](char* b, DWORD n) { return GetTempPathA(n, b); }));
  if (!folders.front().empty()) folders.push_back(folders.front() + "\\Temp");
  // Program Files and Common Files of both views, whichever view this program has.
  const char* values[] = {"ProgramFilesDir",        "ProgramFilesDir (x86)", "ProgramW6432Dir",
                          "CommonFilesDir",         "CommonFilesDir (x86)",  "CommonW6432Dir"};
  for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    for (const char* value : values) folders.push_back(RegistryFolder(view, value));
  }
  // A 32-bit program reaches the 64-bit system directory under this alias.
  if (!folders.front().empty()) folders.push_back(folders.front() + "\\Sysnative");
  for (std::string& folder : folders) {
    if (!folder.empty()) folder = platform::ComparablePath(folder);
  }
  return folders;
}

HeldDirectory HoldInstallationDirectory(const std::string& installationDirectory) {
  // The path as written.
  if (!IsFullPath(installationDirectory)) {
    trace::Line(DescribeSweepVerdict(SweepVerdict{SweepVerdict::NotFullPath, std::string()}, installationDirectory).c_str());
    return HeldDirectory{};
  }
  const std::vector<std::string> sharedFolders = SharedFolders();
  const std::string judged = platform::ComparablePath(installationDirectory);
  const SweepVerdict verdict = JudgeSweep(judged, sharedFolders, platform::SystemLeadByte);
  if (verdict.reason != SweepVerdict::Allowed) {
    trace::Line(DescribeSweepVerdict(verdict, installationDirectory).c_str());
    return HeldDirectory{};
  }

  // The folder that it really is. Opened without FILE_SHARE_DELETE, it stays where it is while the
  // handle is held; FILE_FLAG_OPEN_REPARSE_POINT opens a link itself on Windows, not its target.
  HeldDirectory held;
  held.handle = OpenExisting(installationDirectory, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (!held.handle) {
    trace::Line("sweep guard: refused ", Quoted(installationDirectory).c_str(), ": it cannot be opened, error ",
                trace::Decimal(GetLastError()));
    return HeldDirectory{};
  }
  held.folder = FinalPathOf(held.handle.get());
  if (held.folder.empty()) {
    trace::Line("sweep guard: refused ", Quoted(installationDirectory).c_str(), ": its final path cannot be read, error ",
                trace::Decimal(GetLastError()));
    return HeldDirectory{};
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  const DWORD attributes = GetFileInformationByHandle(held.handle.get(), &info) ? info.dwFileAttributes : 0;
  // Wine opens a Unix symbolic link's target, but reports the link by its name (written without the
  // trailing backslash, which would name what the link leads to).
  const DWORD named =
      GetFileAttributesA(WithoutTrailingBackslashes(installationDirectory, platform::SystemLeadByte).c_str());
  const bool isLink = ((attributes | (named == INVALID_FILE_ATTRIBUTES ? 0 : named)) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const std::string linkTarget = isLink ? LinkTarget(installationDirectory, held.folder) : held.folder;
  const FinalPathVerdict opened = JudgeFinalPath(isLink, judged, platform::ComparablePath(held.folder), sharedFolders,
                                                platform::SystemLeadByte);
  trace::Line(DescribeFinalPathVerdict(opened, installationDirectory, linkTarget).c_str());
  if (opened.reason != FinalPathVerdict::Allowed) return HeldDirectory{};
  return held;
}
