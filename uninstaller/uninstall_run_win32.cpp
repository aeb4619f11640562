#include "uninstall_run_win32.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "chained_entry.h"
#include "close_request.h"
#include "paths.h"
#include "platform.h"
#include "read_whole.h"
#include "self_mark_win32.h"
#include "sweep_guard.h"
#include "trace.h"
#include "uninstall_entry_win32.h"
#include "unique_handle.h"

namespace {

constexpr ULONGLONG kDeletionDeadlineMs = 15000;
constexpr DWORD kVolumeLabel = 0x08;  // the old volume-label attribute bit

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

const char* RootName(HKEY root) { return root == HKEY_CURRENT_USER ? "HKCU\\" : "HKLM\\"; }

bool IsPlainFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows' path functions return the length they wrote, or the size they need when the buffer is
// too small; ReadWhole grows the buffer until the text fits either way.
template <typename Fill>
std::string ReadPath(Fill fill) {
  return platform::ReadWhole([&](char* buffer, std::size_t size) -> std::size_t {
    return fill(buffer, static_cast<DWORD>(size));
  });
}

std::string FullPathOf(const std::string& path) {
  return ReadPath([&](char* buffer, DWORD size) {
    return GetFullPathNameA(path.c_str(), size, buffer, nullptr);
  });
}

// A full path with "." and ".." resolved and short names expanded, for comparing folders.
std::string NormalizedPath(const std::string& path) {
  const std::string full = FullPathOf(path);
  if (full.empty()) return full;
  const std::string longPath = ReadPath([&](char* buffer, DWORD size) {
    return GetLongPathNameA(full.c_str(), buffer, size);
  });
  return longPath.empty() ? full : longPath;
}

// The normalized path upper-cased by the code page's own rules, so that folders compare without
// regard to case beyond the ASCII letters too.
std::string ComparablePath(const std::string& path) {
  std::string comparable = NormalizedPath(path);
  if (!comparable.empty()) (void)CharUpperBuffA(&comparable[0], static_cast<DWORD>(comparable.size()));
  return comparable;
}

std::string FolderOf(int csidl) {
  char buffer[MAX_PATH] = {};
  if (SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) return std::string();
  return buffer;
}

// A folder named by a string value, read whole; an expandable value with its variables expanded.
// Empty when the value is missing or of another type.
std::string FolderValue(HKEY key, const char* valueName) {
  DWORD type = 0;
  DWORD size = 0;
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
  return type == REG_EXPAND_SZ ? platform::ExpandEnvironment(data) : data;
}

std::string RegistryFolder(REGSAM view, const char* valueName) {
  win::UniqueKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                    KEY_QUERY_VALUE | view, key.put()) != ERROR_SUCCESS) {
    return std::string();
  }
  return FolderValue(key.get(), valueName);
}

// The names of a key's subkeys. A name of 255 characters takes more than 255 bytes in a multi-byte
// code page, so each is read whole; one that cannot be read is passed over, and the names after it
// are still read.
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
        folders.push_back(FolderValue(key.get(), "ProfileImagePath"));
      }
    }
    profilesFolders.push_back(FolderValue(list.get(), "ProfilesDirectory"));
    const std::string publicProfile = FolderValue(list.get(), "Public");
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

// The machine's shared folders, which a clean-up must never sweep.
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
    if (!folder.empty()) folder = ComparablePath(folder);
  }
  return folders;
}

// The installation directory may be swept only when it is a full path of its own, not a root
// and not one of the machine's shared folders.
bool MaySweepInstallationDirectory(const std::string& installationDirectory) {
  const SweepVerdict verdict =
      IsFullPath(installationDirectory)
          ? JudgeSweep(ComparablePath(installationDirectory), SharedFolders(), platform::SystemLeadByte)
          : SweepVerdict{SweepVerdict::NotFullPath, std::string()};
  trace::Line(DescribeSweepVerdict(verdict, installationDirectory).c_str());
  return verdict.reason == SweepVerdict::Allowed;
}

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

// Why the first read ended the run, or why the second read keeps the clean-up from happening.
std::string DescribeRead(const EntryRead& read) {
  switch (read.state) {
    case EntryRead::KeyMissing:
      return "the uninstall entry does not exist";
    case EntryRead::Failed:
      return "the read failed: " + read.failure;
    case EntryRead::Read:
      break;
  }
  return read.command.empty() ? "no chained command left in the entry" : "the entry still holds the chained command";
}

}  // namespace

std::string RelocateSelf(const std::string& productKey, const std::string& ownPath) {
  char windowsDirectory[301] = {};
  const UINT length = GetWindowsDirectoryA(windowsDirectory, sizeof(windowsDirectory));
  if (length == 0 || length >= sizeof(windowsDirectory)) windowsDirectory[0] = '\0';

  const std::string copy = EnsureTrailingBackslash(windowsDirectory, platform::SystemLeadByte) +
                           paths::FileNamePart(ownPath, platform::SystemLeadByte);
  (void)SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL);  // an earlier copy may be read-only
  // Fails when run from the copy itself.
  if (CopyFileA(ownPath.c_str(), copy.c_str(), FALSE)) {
    trace::Line("copy: ", Quoted(copy).c_str(), " written");
  } else {
    trace::Line("copy: ", Quoted(copy).c_str(), " not written, error ", trace::Decimal(GetLastError()));
  }
  // Chain only a copy that exists: an entry naming a missing file could no longer be removed.
  if (!IsPlainFile(copy)) {
    trace::Line("entry not chained: there is no copy to name");
    return copy;
  }
  const EntryRead chained = ReadUninstallEntry(productKey, copy);
  if (chained.state == EntryRead::Read) {
    trace::Line("entry chained: ", Quoted(copy).c_str(), " in front of ", Quoted(chained.command).c_str());
  } else {
    trace::Line("entry not chained: ", DescribeRead(chained).c_str());
  }
  return copy;
}

void StartAndWait(const std::string& verb, const std::string& program, const std::string& parameters,
                  const std::string& directory, int showCommand) {
  auto given = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof(info);
  // No shell UI: a program that cannot be started must not leave the run waiting on an error box
  // that nobody may be there to dismiss.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.nShow = showCommand;
  info.lpVerb = given(verb);
  info.lpFile = given(program);
  info.lpParameters = given(parameters);
  info.lpDirectory = given(directory);
  trace::Line("starting ", Quoted(program).c_str(), " with parameters ", Quoted(parameters).c_str());
  // When nothing started, hProcess stays null.
  if (!ShellExecuteExA(&info)) {
    trace::Line("not started: ShellExecuteExA failed, error ", trace::Decimal(GetLastError()));
  }
  const win::UniqueObject process(info.hProcess);
  if (!process) {
    trace::Line("no process to wait for");
    return;
  }
  trace::Line("waiting for process ", trace::Decimal(GetProcessId(process.get())));
  (void)WaitForSingleObject(process.get(), INFINITE);
  DWORD exitCode = 0;
  (void)GetExitCodeProcess(process.get(), &exitCode);
  trace::Line("wait ended: the process ended with exit code ", trace::Decimal(exitCode));
}

void DeleteMatchingFiles(const std::string& mask) {
  const std::string expanded = FullPathOf(mask);
  WIN32_FIND_DATAA entry;
  const win::UniqueFind search(FindFirstFileA(expanded.c_str(), &entry));
  if (!search) {
    trace::Line("sweep: nothing matches ", Quoted(expanded).c_str());
    return;
  }

  const ULONGLONG sweepStart = GetTickCount64();  // monotonic: clock changes do not move the deadline
  const std::string directory = paths::DirectoryPrefix(mask, platform::SystemLeadByte);
  unsigned long deletedCount = 0;
  unsigned long leftCount = 0;
  do {
    const std::string name = entry.cFileName;
    if (name.empty() || name[0] == '.') continue;
    if (entry.dwFileAttributes & (kVolumeLabel | FILE_ATTRIBUTE_DIRECTORY)) continue;
    const std::string path = directory + name;
    (void)SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    bool deleted = false;
    while (!(deleted = DeleteFileA(path.c_str()) != FALSE) && GetTickCount64() - sweepStart < kDeletionDeadlineMs) {
      // a file still in use is tried again at once until the deadline
    }
    if (deleted) {
      ++deletedCount;
    } else {
      ++leftCount;
      trace::Line("left after the deadline: ", Quoted(path).c_str(), ", error ", trace::Decimal(GetLastError()));
    }
  } while (FindNextFileA(search.get(), &entry));
  trace::Line("sweep: ", trace::Decimal(deletedCount), " files deleted, ", trace::Decimal(leftCount), " left");
}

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

void RunUninstall(const std::string& productKey) {
  SendCloseRequest();
  const std::string installationDirectory = GetInstallationDirectory(productKey);
  trace::Line("installation directory: ", Quoted(installationDirectory).c_str());
  const EntryRead first = ReadUninstallEntry(productKey, std::string());
  const std::string& chainedCommand = first.command;
  if (chainedCommand.empty()) {
    trace::Line("nothing started: ", DescribeRead(first).c_str());
    return;
  }
  trace::Line("chained command: ", Quoted(chainedCommand).c_str());

  // Started as Windows would start the installer's own entry: with its variables expanded.
  const SplitCommand command = SplitCommandLine(ExpandedCommand(chainedCommand, platform::ExpandEnvironment));
  // Never the Uninstaller itself: it would hand the uninstall back to its relocated copy, which
  // would start it again, without end. Nothing is started and nothing deleted.
  if (IsUninstallerProgram(command.program)) {
    trace::Line("not started: the chained command leads back to the Uninstaller, ", Quoted(command.program).c_str());
    return;
  }
  StartAndWait(std::string(), command.program, command.parameters, std::string(), SW_SHOW);

  // Clean up only when a read positively finds that the chained uninstaller removed the entry.
  const EntryRead second = ReadUninstallEntry(productKey, std::string());
  if (!EntryIsGone(second)) {
    trace::Line("second read: ", DescribeRead(second).c_str(), ", no clean-up");
    return;
  }
  trace::Line("second read: ", DescribeRead(second).c_str(), ", cleaning up");

  if (MaySweepInstallationDirectory(installationDirectory)) {
    DeleteMatchingFiles(EnsureTrailingBackslash(installationDirectory, platform::SystemLeadByte) + "*.*");
    // Only an empty directory goes.
    if (RemoveDirectoryA(installationDirectory.c_str())) {
      trace::Line("directory removed: ", Quoted(installationDirectory).c_str());
    } else {
      trace::Line("directory kept: ", Quoted(installationDirectory).c_str(), ", error ",
                  trace::Decimal(GetLastError()));
    }
  }

  DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon\\numiDesk", false);
  DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon\\numiDeskLite", false);
  DeleteRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Tessavon\\numiDesk", false);
  DeleteRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon", true);
  DeleteRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Tessavon", true);
  trace::Line("clean-up finished");
}
