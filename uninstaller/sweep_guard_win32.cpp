#include "sweep_guard_win32.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <utility>

#include "chained_entry.h"
#include "code_page_win32.h"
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

// Shell32's own, from Windows Vista on; MinGW's headers do not declare it. It writes the path into
// the caller's buffer, so nothing is left to free through ole32.
extern "C" __declspec(dllimport) HRESULT WINAPI SHGetFolderPathEx(REFKNOWNFOLDERID id, DWORD flags, HANDLE token,
                                                                  LPWSTR path, UINT length);

namespace {

using platform::ReadPath;
using text::Quoted;

// `path` opened as the folder it leads to, following every link on the way.
win::UniqueObject OpenFollowingLinks(const std::string& path) {
  return OpenExisting(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      FILE_FLAG_BACKUP_SEMANTICS);
}

// The folder that `path` leads to: the final path of a handle that follows every link on the way;
// empty when it cannot be opened or read.
std::string FolderItLeadsTo(const std::string& path) {
  const win::UniqueObject followed = OpenFollowingLinks(path);
  return followed ? FinalPathOf(followed.get()) : std::string();
}

// Where the link at `path` leads, for the trace. On Windows the held handle is on the link itself;
// under Wine it is on the target already.
std::string LinkTarget(const std::string& path, const std::string& heldFolder) {
  const std::string target = FolderItLeadsTo(path);
  return target.empty() ? heldFolder : target;
}

std::string FolderOf(int csidl) {
  char buffer[MAX_PATH] = {};
  if (SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) return std::string();
  return buffer;
}

// A known folder of the running account (one that has no CSIDL), in the ANSI code page as the
// ANSI calls give paths; empty when the system does not know it. Read through shell32 alone: the
// program imports no DLL that could be planted beside it.
std::string KnownFolderOf(REFKNOWNFOLDERID id) {
  wchar_t buffer[MAX_PATH] = {};
  if (SHGetFolderPathEx(id, KF_FLAG_DONT_VERIFY, nullptr, buffer, MAX_PATH) != S_OK) return std::string();
  return platform::AnsiText(buffer, lstrlenW(buffer));
}

// Program Files and Common Files as the registry of one view names them (the key read once).
void AddProgramFolders(REGSAM view, std::vector<RefusedPlace>& places) {
  win::UniqueKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                    KEY_QUERY_VALUE | view, key.put()) != ERROR_SUCCESS) {
    return;
  }
  const char* const values[] = {"ProgramFilesDir", "ProgramFilesDir (x86)", "ProgramW6432Dir",
                                "CommonFilesDir",  "CommonFilesDir (x86)",  "CommonW6432Dir"};
  for (const char* value : values) places.push_back(RefusedPlace{ExpandedStringValue(key.get(), value), false});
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

bool StartsWithNoCase(const std::string& text, const std::string& start) {
  return text.size() >= start.size() &&
         CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text.c_str(), static_cast<int>(start.size()), start.c_str(),
                        static_cast<int>(start.size())) == CSTR_EQUAL;
}

// A string value as it is stored, variables unexpanded; empty when missing, of another type, or
// longer than a path can be.
std::string StoredStringValue(HKEY key, const char* valueName) {
  char buffer[MAX_PATH] = {};
  DWORD size = sizeof(buffer);
  if (RegGetValueA(key, nullptr, valueName, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, buffer,
                   &size) != ERROR_SUCCESS) {
    return std::string();
  }
  return buffer;
}

// A person's own folders, by the names Windows gives them inside a profile.
const char* const kPersonalFolderNames[] = {"Desktop", "Documents", "Downloads", "Pictures", "Music",
                                            "Videos",  "Favorites", "OneDrive",  "My Documents"};

// Where a profile's person redirected their folders, as their own registry says, when it is loaded
// (a person signed in, or the account this program runs as): their own folders with everything
// inside them, their Start Menu, its Programs and Startup and their LocalLow themselves. A profile's
// registry that is not loaded is not loaded for this: its folders count by their names inside the
// profile. Only paths of the profile itself ("%USERPROFILE%\...") and plain paths are taken; a path
// with any other variable would need that person's environment.
std::vector<RefusedPlace> RedirectedFolders(const std::string& sid, const std::string& profile) {
  std::vector<RefusedPlace> folders;
  win::UniqueKey key;
  const std::string path = sid + "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  if (RegOpenKeyExA(HKEY_USERS, path.c_str(), 0, KEY_QUERY_VALUE | kRegistryView, key.put()) != ERROR_SUCCESS) {
    return folders;
  }
  struct Value {
    const char* name;
    bool below;
  };
  const Value values[] = {
      {"Desktop", true},     {"Personal", true},  {"My Pictures", true}, {"My Music", true},
      {"My Video", true},    {"Favorites", true},
      {"{374DE290-123F-4565-9164-39C4925E467B}", true},   // Downloads
      {"Start Menu", false}, {"Programs", false}, {"Startup", false},
      {"{A520A1A4-1780-4FF6-BD18-167343C5AF16}", false},  // LocalLow
  };
  const std::string variable = "%USERPROFILE%";
  for (const Value& value : values) {
    const std::string stored = StoredStringValue(key.get(), value.name);
    if (StartsWithNoCase(stored, variable)) {
      folders.push_back(RefusedPlace{profile + stored.substr(variable.size()), value.below});
    } else if (!stored.empty() && stored.find('%') == std::string::npos) {
      folders.push_back(RefusedPlace{stored, value.below});
    }
  }
  return folders;
}


// A profile: its root, its application-data folders and its Start Menu refused themselves (the
// per-user application folders inside them stay allowed), and its person's folders with everything
// inside them; each redirected folder as its value says.
void AddProfile(const std::string& profile, const std::vector<RefusedPlace>& redirected,
                std::vector<RefusedPlace>& places) {
  if (profile.empty()) return;
  places.push_back(RefusedPlace{profile, false});
  const std::vector<RefusedPlace> data = ProfileDataPlaces(profile);
  places.insert(places.end(), data.begin(), data.end());
  for (const char* name : kPersonalFolderNames) places.push_back(RefusedPlace{profile + "\\" + name, true});
  // OneDrive of a work or school account: "OneDrive - Company".
  for (const std::string& child : SubdirectoriesOf(profile)) {
    if (StartsWithNoCase(paths::FileNamePart(child, platform::SystemLeadByte), "OneDrive")) {
      places.push_back(RefusedPlace{child, true});
    }
  }
  places.insert(places.end(), redirected.begin(), redirected.end());
}

// A profile, and where its person's folders are redirected.
struct Profile {
  std::string folder;
  std::vector<RefusedPlace> redirected;
};

// Each profile once, however many sources name it (the machine's list, its public and default
// profiles, the profiles folder), so that its folder is listed once.
void AddOnce(const std::string& folder, std::vector<RefusedPlace> redirected, std::vector<Profile>& profiles) {
  if (folder.empty()) return;
  for (Profile& known : profiles) {
    if (paths::SamePath(known.folder, folder, platform::SystemLeadByte)) {
      known.redirected.insert(known.redirected.end(), redirected.begin(), redirected.end());
      return;
    }
  }
  profiles.push_back(Profile{folder, std::move(redirected)});
}

// Every profile the machine has, not only that of the account this program runs as (an
// administrator's, when a user elevated it; SYSTEM's, under a management tool): each profile the
// machine lists, the default and public profiles, and every folder in the profiles folder.
void AddProfiles(const std::string& profilesFolder, std::vector<RefusedPlace>& places) {
  std::vector<std::string> profilesFolders = {profilesFolder};
  std::vector<Profile> profiles;
  win::UniqueKey list;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", 0,
                    KEY_READ | kRegistryView, list.put()) == ERROR_SUCCESS) {
    for (const std::string& sid : SubkeyNames(list.get())) {
      win::UniqueKey key;
      if (RegOpenKeyExA(list.get(), sid.c_str(), 0, KEY_QUERY_VALUE | kRegistryView, key.put()) == ERROR_SUCCESS) {
        const std::string profile = ExpandedStringValue(key.get(), "ProfileImagePath");
        AddOnce(profile, RedirectedFolders(sid, profile), profiles);
      }
    }
    const std::string listed = ExpandedStringValue(list.get(), "ProfilesDirectory");
    if (!paths::SamePath(listed, profilesFolder, platform::SystemLeadByte)) profilesFolders.push_back(listed);
    AddOnce(ExpandedStringValue(list.get(), "Public"), {}, profiles);
    AddOnce(ExpandedStringValue(list.get(), "Default"), {}, profiles);
  }
  for (const std::string& folder : profilesFolders) {
    if (folder.empty()) continue;
    places.push_back(RefusedPlace{folder, false});
    for (const std::string& child : SubdirectoriesOf(folder)) AddOnce(child, {}, profiles);
  }
  for (const Profile& profile : profiles) AddProfile(profile.folder, profile.redirected, places);
}

// The names this machine gives itself, which the guard takes for it as a server: "localhost",
// "127.0.0.1", and its NetBIOS and DNS names (GetComputerNameEx). Not its other addresses or DNS
// aliases: no list of shares or addresses is read.
std::vector<std::string> MachineNames() {
  std::vector<std::string> names = {"localhost", "127.0.0.1"};
  const COMPUTER_NAME_FORMAT formats[] = {ComputerNameNetBIOS,         ComputerNameDnsHostname,
                                          ComputerNameDnsFullyQualified, ComputerNamePhysicalNetBIOS,
                                          ComputerNamePhysicalDnsHostname, ComputerNamePhysicalDnsFullyQualified};
  for (COMPUTER_NAME_FORMAT format : formats) {
    char name[256] = {};
    DWORD size = sizeof(name);
    if (GetComputerNameExA(format, name, &size) && size != 0) names.push_back(name);
  }
  return names;
}

// A final path as the guard compares it: it is full and in its long form already (see
// platform::ComparablePath), so only upper-cased.
std::string ComparableFinalPath(const std::string& finalPath) {
  return platform::UpperCase(platform::FullPathOf(finalPath));
}

// Whether `path` is a share path under one of MachineNames(). The machine's names are asked only for
// a share path.
SweepVerdict JudgeShareHere(const std::string& path) {
  if (!paths::IsSharePath(path)) return SweepVerdict{SweepVerdict::Allowed, std::string()};
  return JudgeShare(path, MachineNames(), platform::SystemLeadByte);
}

// Where the drive `letter` lies, as GetDriveTypeA tells it.
FolderLocation LocationOfDrive(char letter) {
  const char root[] = {letter, ':', '\\', '\0'};
  switch (GetDriveTypeA(root)) {
    case DRIVE_FIXED:
    case DRIVE_REMOVABLE:
    case DRIVE_RAMDISK:
      return FolderLocation::Local;
    case DRIVE_REMOTE:
      return FolderLocation::Network;
    default:
      return FolderLocation::Unknown;
  }
}

// The drives that OpensPlace needs to know of, each asked once: the directory's, and where that is a
// local drive, every other drive a place is on. Where the directory is not on a local drive, every
// place is opened, and no other drive is asked.
DriveLocations DrivesToKnow(const std::string& directory, const std::vector<RefusedPlace>& places) {
  DriveLocations drives;
  bool asked[26] = {};
  const auto ask = [&](char letter) {
    if (letter == 0 || asked[letter - 'A']) return;
    asked[letter - 'A'] = true;
    drives.letters[letter - 'A'] = LocationOfDrive(letter);
  };
  ask(DriveLetterOf(directory));
  if (LocationOf(directory, drives) != FolderLocation::Local) return drives;
  for (const RefusedPlace& place : places) ask(DriveLetterOf(place.folder));
  return drives;
}

}  // namespace

std::vector<RefusedPlace> RefusedPlaces() {
  std::vector<RefusedPlace> places;
  // The Windows directory and the system directories, with everything inside them.
  const std::string windows = ReadPath([](char* b, DWORD n) { return GetWindowsDirectoryA(b, n); });
  const std::string folders[] = {
      windows,
      ReadPath([](char* b, DWORD n) { return GetSystemDirectoryA(b, n); }),
      ReadPath([](char* b, DWORD n) { return GetSystemWow64DirectoryA(b, n); }),
      FolderOf(CSIDL_WINDOWS),
      FolderOf(CSIDL_SYSTEM),
      FolderOf(CSIDL_SYSTEMX86),
      // A 32-bit program reaches the 64-bit system directory under this alias.
      windows.empty() ? std::string() : windows + "\\Sysnative",
  };
  for (const std::string& folder : folders) places.push_back(RefusedPlace{folder, true});
  // The shared folders themselves; a product's folder inside them stays allowed.
  const int shared[] = {
      CSIDL_PROGRAM_FILES,        CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES_COMMONX86,
      CSIDL_COMMON_APPDATA,       CSIDL_PROFILE,          CSIDL_APPDATA,              CSIDL_LOCAL_APPDATA,
      CSIDL_COMMON_STARTMENU,     CSIDL_COMMON_PROGRAMS,  CSIDL_COMMON_STARTUP,       CSIDL_STARTMENU,
      CSIDL_PROGRAMS,             CSIDL_STARTUP,
  };
  for (int csidl : shared) places.push_back(RefusedPlace{FolderOf(csidl), false});
  places.push_back(RefusedPlace{KnownFolderOf(FOLDERID_LocalAppDataLow), false});
  // The running account's places for per-user programs (Programs and Programs\Common below its local
  // application data, wherever that is redirected): a product's folder inside them stays allowed.
  places.push_back(RefusedPlace{KnownFolderOf(FOLDERID_UserProgramFiles), false});
  places.push_back(RefusedPlace{KnownFolderOf(FOLDERID_UserProgramFilesCommon), false});
  // The running account's own folders and the public ones, wherever they are redirected, with
  // everything inside them.
  const int personal[] = {
      CSIDL_DESKTOPDIRECTORY,        CSIDL_PERSONAL,         CSIDL_MYPICTURES,     CSIDL_MYMUSIC,
      CSIDL_MYVIDEO,                 CSIDL_FAVORITES,        CSIDL_COMMON_DESKTOPDIRECTORY,
      CSIDL_COMMON_DOCUMENTS,        CSIDL_COMMON_PICTURES,  CSIDL_COMMON_MUSIC,   CSIDL_COMMON_VIDEO,
      CSIDL_COMMON_FAVORITES,
  };
  for (int csidl : personal) places.push_back(RefusedPlace{FolderOf(csidl), true});
  places.push_back(RefusedPlace{KnownFolderOf(FOLDERID_Downloads), true});
  places.push_back(RefusedPlace{KnownFolderOf(FOLDERID_PublicDownloads), true});
  places.push_back(RefusedPlace{KnownFolderOf(FOLDERID_SkyDrive), true});
  // The folder that holds the users' profiles, and every profile in it or elsewhere.
  AddProfiles(paths::DirectoryPart(FolderOf(CSIDL_PROFILE), platform::SystemLeadByte), places);
  // The temporary folders: this account's and the machine's.
  places.push_back(RefusedPlace{ReadPath([](char* b, DWORD n) { return GetTempPathA(n, b); }), false});
  if (!windows.empty()) places.push_back(RefusedPlace{windows + "\\Temp", false});
  // Program Files and Common Files of both views, whichever view this program has.
  for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) AddProgramFolders(view, places);
  // The same folder comes from several sources (the running account's folders are also a profile's,
  // and each listed profile is also a folder of the profiles folder): each spelling is kept once,
  // refused with everything inside it when any source says so.
  std::vector<RefusedPlace> distinct;
  for (const RefusedPlace& place : places) {
    if (place.folder.empty()) continue;
    const auto same = std::find_if(distinct.begin(), distinct.end(),
                                   [&](const RefusedPlace& seen) { return seen.folder == place.folder; });
    if (same == distinct.end()) {
      distinct.push_back(place);
    } else {
      same->below = same->below || place.below;
    }
  }
  return distinct;
}

std::vector<RefusedPlace> ComparablePlaces(const std::vector<RefusedPlace>& places, const std::string& directory) {
  const DriveLocations drives = DrivesToKnow(directory, places);
  std::vector<RefusedPlace> comparable;
  for (const RefusedPlace& place : places) {
    const std::string full = platform::FullPathOf(place.folder);
    if (!OpensPlace(directory, place.folder, drives)) {
      trace::Line("sweep guard: ", Quoted(place.folder).c_str(), " lies on the network: compared as written, not opened");
      comparable.push_back(RefusedPlace{platform::UpperCase(full), place.below});
      continue;
    }
    const win::UniqueObject followed = OpenFollowingLinks(place.folder);
    const bool notThere = !followed && IsNotThere(GetLastError());
    const std::string leadsTo = followed ? FinalPathOf(followed.get()) : std::string();
    if (!leadsTo.empty() || notThere) {
      // Its final path is its long form, below; not there, it has none.
      comparable.push_back(RefusedPlace{platform::UpperCase(full), place.below});
    } else {
      // There, but not to be opened or its final path not to be read: its long form read by name.
      comparable.push_back(RefusedPlace{platform::ComparablePath(place.folder), place.below});
    }
    // Where it leads, as another place of its own where that is another path.
    if (!leadsTo.empty() && !paths::SamePath(leadsTo, full, platform::SystemLeadByte)) {
      comparable.push_back(RefusedPlace{ComparableFinalPath(leadsTo), place.below});
    }
  }
  return comparable;
}

HeldDirectory HoldInstallationDirectory(const std::string& installationDirectory) {
  // The path as written.
  if (!paths::IsFullPath(installationDirectory)) {
    trace::Line(DescribeSweepVerdict(SweepVerdict{SweepVerdict::NotFullPath, std::string()}, installationDirectory).c_str());
    return HeldDirectory{};
  }
  // A share path under one of this machine's names: the folder is here, under its own path.
  const SweepVerdict share = JudgeShareHere(installationDirectory);
  if (share.reason != SweepVerdict::Allowed) {
    trace::Line(DescribeSweepVerdict(share, installationDirectory).c_str());
    return HeldDirectory{};
  }
  const std::vector<RefusedPlace> places = ComparablePlaces(RefusedPlaces(), installationDirectory);
  const std::string judged = platform::ComparablePath(installationDirectory);
  const SweepVerdict verdict = JudgeSweep(judged, places, platform::SystemLeadByte);
  if (verdict.reason != SweepVerdict::Allowed) {
    trace::Line(DescribeSweepVerdict(verdict, installationDirectory).c_str());
    return HeldDirectory{};
  }

  // The folder that it really is. Opened without FILE_SHARE_DELETE, it stays where it is while the
  // handle is held; FILE_FLAG_OPEN_REPARSE_POINT opens a link itself on Windows, not its target.
  // With DELETE where that is granted, so that the directory goes through this handle, not by its
  // name; without it, the files are still swept and the directory stays.
  HeldDirectory held;
  const DWORD access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL;
  const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
  held.handle = OpenExisting(installationDirectory, access | DELETE, sharing, flags);
  if (!held.handle) {
    held.deletion = GetLastError();
    if (held.deletion == ERROR_ACCESS_DENIED || held.deletion == ERROR_SHARING_VIOLATION) {
      held.handle = OpenExisting(installationDirectory, access, sharing, flags);
    }
  }
  if (!held.handle) {
    const DWORD error = GetLastError();
    if (IsNotThere(error)) {
      // Removed already, by the installer's own uninstaller (Windows Installer removes an empty
      // installation folder itself): nothing to sweep, and nothing refused.
      trace::Line("already gone: ", Quoted(installationDirectory).c_str());
    } else {
      trace::Line("sweep guard: refused ", Quoted(installationDirectory).c_str(), ": it cannot be opened, error ",
                  trace::Decimal(error));
    }
    HeldDirectory unheld;
    if (!IsNotThere(error)) unheld.unheld = error;
    return unheld;
  }
  held.folder = FinalPathOf(held.handle.get());
  if (held.folder.empty()) {
    const DWORD error = GetLastError();
    trace::Line("sweep guard: refused ", Quoted(installationDirectory).c_str(), ": its final path cannot be read, error ",
                trace::Decimal(error));
    HeldDirectory unheld;
    unheld.unheld = error == ERROR_SUCCESS ? ERROR_CANT_ACCESS_FILE : error;
    return unheld;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  const DWORD attributes = GetFileInformationByHandle(held.handle.get(), &info) ? info.dwFileAttributes : 0;
  // Wine opens a Unix symbolic link's target, but reports the link by its name (written without the
  // trailing backslash, which would name what the link leads to).
  const DWORD named =
      GetFileAttributesA(paths::WithoutTrailingBackslashes(installationDirectory, platform::SystemLeadByte).c_str());
  const bool isLink = ((attributes | (named == INVALID_FILE_ATTRIBUTES ? 0 : named)) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const std::string linkTarget = isLink ? LinkTarget(installationDirectory, held.folder) : held.folder;
  const std::string finalPath = ComparableFinalPath(held.folder);
  const SweepVerdict finalShare = JudgeShareHere(held.folder);
  const FinalPathVerdict opened =
      finalShare.reason != SweepVerdict::Allowed
          ? FinalPathVerdict{FinalPathVerdict::Refused, finalShare}
          : JudgeFinalPath(isLink, judged, finalPath, places, platform::SystemLeadByte);
  trace::Line(DescribeFinalPathVerdict(opened, installationDirectory, linkTarget).c_str());
  if (opened.reason != FinalPathVerdict::Allowed) return HeldDirectory{};
  return held;
}
