// The sweep guard under Wine: the clean-up never sweeps a root, a shared folder, or any folder
// inside the Windows directory or a person's own folders, in any profile the machine has; a
// product's folder of its own, and a per-user application folder, it sweeps.
#include <gtest/gtest.h>

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "debug_trace.h"
#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"

namespace {

using e2e::kLite;
using Lines = std::vector<std::string>;

// A shell folder of this account, made when missing, with its trailing backslash.
std::string ShellFolder(int csidl) {
  char folder[MAX_PATH] = {};
  EXPECT_EQ(SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, folder), S_OK) << csidl;
  return std::string(folder) + "\\";
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

std::string Show(const Lines& lines) {
  std::string shown;
  for (const std::string& line : lines) shown += "  " + line + "\n";
  return shown;
}

// Another person's profile in the machine's list of profiles.
const char kProfileList[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
const std::string kOtherProfile = std::string(kProfileList) + "\\S-1-5-21-1-2-3-1001";

class SweepGuard : public e2e::UninstallScenario {
 protected:
  void TearDown() override {
    if (!linked_.empty()) {
      EXPECT_TRUE(e2e::RemoveUnixLink(linked_)) << linked_;
      // Where Wine's link is to be put back, the folder that the loop below removes first.
      if (saved_.empty()) {
        EXPECT_TRUE(CreateDirectoryA(linked_.c_str(), nullptr)) << linked_;
      }
    }
    if (!saved_.empty()) {
      EXPECT_TRUE(MoveFileA((saved_ + ".suite-saved").c_str(), saved_.c_str())) << saved_;
    }
    e2e::DeleteKeyTree(HKEY_LOCAL_MACHINE, kOtherProfile);
    for (const std::string& file : files_) DeleteFileA(file.c_str());
    // Folders made for the case, the deepest first.
    for (auto made = madeFolders_.rbegin(); made != madeFolders_.rend(); ++made) RemoveDirectoryA(made->c_str());
    for (const Relinked& folder : relinked_) {
      EXPECT_TRUE(RemoveDirectoryA(folder.path.c_str())) << folder.path;
      EXPECT_TRUE(e2e::MakeUnixLink(folder.path, folder.target)) << folder.path << " -> " << folder.target;
    }
    UninstallScenario::TearDown();
  }

  // Wine links a person's Desktop, Documents, Downloads, Music, Pictures and Videos to the Unix
  // home, which the guard refuses as a link already; on Windows they are folders of the profile.
  // So that the guard's places are what refuses them, `folder` (ending in "\") is made a folder of
  // its own for the test, and linked again after it.
  void MakeOrdinaryFolder(const std::string& folder) {
    const std::string path = folder.substr(0, folder.size() - 1);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return;
    const HANDLE handle = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << path;
    const win::UniqueObject opened(handle);
    char target[MAX_PATH] = {};
    ASSERT_GT(GetFinalPathNameByHandleA(opened.get(), target, sizeof(target), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS), 4u);
    const std::string unprefixed = std::string(target).substr(4);  // after "\\?\"
    ASSERT_TRUE(e2e::RemoveUnixLink(path)) << path;
    relinked_.push_back(Relinked{path, unprefixed});
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
  }

  // Makes `folder` (ending in "\") and the folders on the way to it that are missing; each is
  // removed again after the test.
  void MakeFolders(const std::string& folder) {
    for (std::size_t at = folder.find('\\', 3); at != std::string::npos; at = folder.find('\\', at + 1)) {
      const std::string step = folder.substr(0, at);
      if (CreateDirectoryA(step.c_str(), nullptr)) madeFolders_.push_back(step);
    }
    ASSERT_TRUE(e2e::DirectoryExists(folder)) << folder;
  }

  void PlaceFile(const std::string& path, const std::string& content) {
    e2e::WriteText(path, content);
    files_.push_back(path);
  }

  void ListProfile(const std::string& profileImagePath) {
    e2e::SetString(HKEY_LOCAL_MACHINE, kOtherProfile, "ProfileImagePath", profileImagePath, REG_EXPAND_SZ);
  }

  // Runs the removal of a product installed in `directory` (which ends in "\"): the stand-in
  // chained uninstaller removes the entry, then the Uninstaller cleans up. The Uninstaller's trace.
  Lines RunRemoval(const std::string& directory) {
    e2e::SetUninstallString(kLite, InstallerCommand("remove", " -f\"" + directory + "app.exe\""));
    InstallSettings();
    const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");
    const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" x", 60000, scratch_.path());
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(SettingsPresent()) << "the settings keys go in every case";
    return e2e::LinesOf(run, "Uninstaller");
  }

  struct Relinked {
    std::string path;
    std::string target;
  };
  std::vector<std::string> files_;
  std::vector<std::string> madeFolders_;
  std::vector<Relinked> relinked_;
  std::string linked_;  // a place made a link for the case, removed again
  std::string saved_;   // a place moved aside for the case ("<saved_>.suite-saved"), moved back
};

// ---- Roots, shared folders and relative paths ----

struct GuardCase {
  const char* name;
  std::string directory;  // the installation directory as the entry names it (" -f" + directory + "app.exe")
  std::string canaryDirectory;  // where a plain file is put that must survive ("" = the scratch directory + directory)
  bool swept;
  int csidl = 0;  // when set, directory and canary directory are this shell folder
  std::string (*folder)() = nullptr;  // when set, directory and canary directory are this folder
  const char* profileImagePath = nullptr;  // when set, a user profile listed with this expandable path
};

class UninstallerSweepGuard : public SweepGuard, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(UninstallerSweepGuard, SkipsRootsSharedFoldersAndRelativePaths) {
  const GuardCase& c = GetParam();
  std::string canaryDirectory = c.canaryDirectory.empty() ? scratch_ / c.directory : c.canaryDirectory;
  if (c.csidl != 0) {
    char folder[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, c.csidl | CSIDL_FLAG_CREATE, nullptr, 0, folder), S_OK);
    canaryDirectory = std::string(folder) + "\\";
  }
  if (c.folder != nullptr) canaryDirectory = c.folder();
  const std::string directory = c.csidl != 0 || c.folder != nullptr ? canaryDirectory : c.directory;
  const bool created = CreateDirectoryA(canaryDirectory.c_str(), nullptr) != FALSE;
  const std::string canary = canaryDirectory + "suite-canary-" + c.name + ".txt";
  e2e::WriteText(canary, "must survive unless swept");
  if (c.profileImagePath != nullptr) ListProfile(c.profileImagePath);
  InstallSettings();
  e2e::SetUninstallString(kLite, InstallerCommand("remove", " -f" + directory + "app.exe"));

  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");
  EXPECT_EQ(e2e::WaitExit(e2e::Start(uninstaller, "Uninstaller.exe x", scratch_.path()), 60000), 0u);

  EXPECT_NE(e2e::FileExists(canary), c.swept);
  DeleteFileA(canary.c_str());
  if (created) RemoveDirectoryA(canaryDirectory.c_str());  // a folder made for the case does not stay
  EXPECT_FALSE(SettingsPresent()) << "the settings keys go in every case";
}

const GuardCase kGuardCases[] = {
    {"OwnFolderIsSwept", "C:\\suite-e2e\\own-product\\", "C:\\suite-e2e\\own-product\\", true},
    {"DriveRoot", "C:\\", "C:\\", false},
    {"WindowsDirectory", "C:\\windows\\", "C:\\windows\\", false},
    {"WindowsDirectoryOtherCase", "c:\\WINDOWS\\", "C:\\windows\\", false},
    {"WindowsDirectoryThroughDotDot", "C:\\suite-e2e\\..\\windows\\", "C:\\windows\\", false},
    {"SystemDirectory", "C:\\windows\\system32\\", "C:\\windows\\system32\\", false},
    {"ProgramFiles", "C:\\Program Files\\", "C:\\Program Files\\", false},
    {"ProgramFilesX86", "C:\\Program Files (x86)\\", "C:\\Program Files (x86)\\", false},
    {"CommonFiles", "C:\\Program Files\\Common Files\\", "C:\\Program Files\\Common Files\\", false},
    {"ProgramData", "C:\\ProgramData\\", "C:\\ProgramData\\", false},
    {"UsersFolder", "C:\\users\\", "C:\\users\\", false},
    {"UserProfile", "", "", false, CSIDL_PROFILE},
    {"Desktop", "", "", false, CSIDL_DESKTOPDIRECTORY},
    {"Documents", "", "", false, CSIDL_PERSONAL},
    {"AppData", "", "", false, CSIDL_APPDATA},
    {"LocalAppData", "", "", false, CSIDL_LOCAL_APPDATA},
    {"PublicDesktop", "", "", false, CSIDL_COMMON_DESKTOPDIRECTORY},
    {"PublicDocuments", "", "", false, CSIDL_COMMON_DOCUMENTS},
    {"SystemX86", "", "", false, CSIDL_SYSTEMX86},
    // What a 32-bit program (the shipped build) reaches the 64-bit system directory by. This
    // 64-bit build knows no such alias, so the folder is an ordinary one here, made for the case:
    // it is refused by name, as the shipped build refuses it.
    {"SysnativeAlias", "c:\\WINDOWS\\sysnative\\", "C:\\windows\\Sysnative\\", false},
    {"CommonFilesX86", "", "", false, CSIDL_PROGRAM_FILES_COMMONX86},
    {"RelativePath", "reldir\\", "", false},
    // Every user's folders, not only the account the Uninstaller runs as.
    {"ProfileListedElsewhere", "C:\\suite-e2e\\profile-elsewhere\\", "C:\\suite-e2e\\profile-elsewhere\\", false, 0,
     nullptr, "%SystemDrive%\\suite-e2e\\profile-elsewhere"},
    {"ProfileListedElsewhereOtherCase", "c:\\SUITE-E2E\\Profile-Elsewhere\\", "C:\\suite-e2e\\profile-elsewhere\\",
     false, 0, nullptr, "%SystemDrive%\\suite-e2e\\profile-elsewhere\\"},
    {"UnlistedFolderInTheProfilesFolder", "C:\\users\\suite-someone\\", "C:\\users\\suite-someone\\", false},
    {"PublicProfile", "C:\\users\\Public\\", "C:\\users\\Public\\", false},
    {"PublicDesktopByPath", "C:\\users\\Public\\Desktop\\", "C:\\users\\Public\\Desktop\\", false},
    {"PublicDocumentsByPath", "C:\\users\\Public\\Documents\\", "C:\\users\\Public\\Documents\\", false},
    {"TempPath", "", "", false, 0, e2e::TempDirectory},
    {"WindowsTemp", "C:\\windows\\temp\\", "C:\\windows\\temp\\", false},
    {"FolderInsideAProfileIsSwept", "C:\\users\\Public\\suite-product\\", "C:\\users\\Public\\suite-product\\", true},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallerSweepGuard, ::testing::ValuesIn(kGuardCases),
                         [](const ::testing::TestParamInfo<GuardCase>& info) { return info.param.name; });

// ---- Inside the Windows directory and a person's own folders ----

std::string WindowsFolder() { return e2e::WindowsDirectory(); }
std::string SystemFolder() {
  char buffer[MAX_PATH] = {};
  EXPECT_GT(GetSystemDirectoryA(buffer, sizeof(buffer)), 0u);
  return std::string(buffer) + "\\";
}
std::string Downloads() {
  PWSTR wide = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_CREATE, nullptr, &wide) == S_OK) {
    char buffer[MAX_PATH] = {};
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, buffer, sizeof(buffer), nullptr, nullptr) > 0) folder = buffer;
  }
  CoTaskMemFree(wide);
  EXPECT_FALSE(folder.empty()) << "no Downloads folder";
  return folder + "\\";
}
std::string Desktop() { return ShellFolder(CSIDL_DESKTOPDIRECTORY); }
std::string Documents() { return ShellFolder(CSIDL_PERSONAL); }
std::string Pictures() { return ShellFolder(CSIDL_MYPICTURES); }
std::string Music() { return ShellFolder(CSIDL_MYMUSIC); }
std::string Videos() { return ShellFolder(CSIDL_MYVIDEO); }
std::string Favorites() { return ShellFolder(CSIDL_FAVORITES); }
std::string OneDrive() { return ShellFolder(CSIDL_PROFILE) + "OneDrive\\"; }
std::string LocalAppData() { return ShellFolder(CSIDL_LOCAL_APPDATA); }
// Another person's profile in the profiles folder, listed in the machine's profiles.
const char kOtherPerson[] = "C:\\users\\suite-other\\";
std::string OtherPersonsDocuments() { return std::string(kOtherPerson) + "Documents\\"; }
std::string OtherPerson() { return kOtherPerson; }
std::string OtherPersonsMusic() { return std::string(kOtherPerson) + "Music\\"; }
std::string OtherPersonsPictures() { return std::string(kOtherPerson) + "Pictures\\"; }
std::string OtherPersonsVideos() { return std::string(kOtherPerson) + "Videos\\"; }
std::string OtherPersonsFavorites() { return std::string(kOtherPerson) + "Favorites\\"; }
std::string OtherPersonsMyDocuments() { return std::string(kOtherPerson) + "My Documents\\"; }
std::string OtherPersonsAppData() { return std::string(kOtherPerson) + "AppData\\"; }
std::string OtherPersonsRoaming() { return std::string(kOtherPerson) + "AppData\\Roaming\\"; }
std::string OtherPersonsLocal() { return std::string(kOtherPerson) + "AppData\\Local\\"; }
std::string OtherPersonsTemp() { return std::string(kOtherPerson) + "AppData\\Local\\Temp\\"; }
// The Start Menu, its Programs and Startup: the machine's, this account's and another person's.
std::string CommonStartMenu() { return ShellFolder(CSIDL_COMMON_STARTMENU); }
std::string CommonPrograms() { return ShellFolder(CSIDL_COMMON_PROGRAMS); }
std::string CommonStartup() { return ShellFolder(CSIDL_COMMON_STARTUP); }
std::string StartMenu() { return ShellFolder(CSIDL_STARTMENU); }
std::string Programs() { return ShellFolder(CSIDL_PROGRAMS); }
std::string Startup() { return ShellFolder(CSIDL_STARTUP); }
std::string OtherPersonsStartMenu() { return std::string(kOtherPerson) + "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\"; }
std::string OtherPersonsPrograms() { return OtherPersonsStartMenu() + "Programs\\"; }
std::string OtherPersonsStartup() { return OtherPersonsPrograms() + "Startup\\"; }
// LocalLow, where a low-integrity program writes: this account's and another person's.
std::string LocalLow() { return ShellFolder(CSIDL_PROFILE) + "AppData\\LocalLow\\"; }
std::string OtherPersonsLocalLow() { return std::string(kOtherPerson) + "AppData\\LocalLow\\"; }
// OneDrive of a work or school account, beside the personal one.
std::string CompanyOneDrive() { return ShellFolder(CSIDL_PROFILE) + "OneDrive - Tessavon\\"; }
// A profile listed outside the profiles folder.
std::string ProfileElsewhereDownloads() { return "C:\\suite-e2e\\profile-elsewhere\\Downloads\\"; }
// Where this account's Downloads is redirected, in the scenario that redirects it.
std::string RedirectedDownloads() { return "C:\\suite-e2e\\redirected-downloads\\"; }

// This account's Downloads, as its registry redirects it.
const char kUserShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const char kDownloadsValue[] = "{374DE290-123F-4565-9164-39C4925E467B}";
// The other person's registry, as it is loaded while they are signed in.
const char kOtherPersonsHive[] = "S-1-5-21-1-2-3-1001";
std::string OtherPersonsRedirectedDocuments() { return "C:\\suite-e2e\\other-documents\\"; }
std::string OtherPersonsWorkDesktop() { return std::string(kOtherPerson) + "Work Desktop\\"; }
std::string OtherPersonsRedirectedPrograms() { return "C:\\suite-e2e\\other-programs\\"; }

struct PlaceCase {
  const char* name;
  std::string (*place)();  // the refused place (ends in "\"), made when missing
  const char* inside;      // the installation directory inside it, "" for the place itself
  const char* profileImagePath = nullptr;  // another person's profile, listed with this path
  bool redirectDownloads = false;          // this account's Downloads redirected to RedirectedDownloads()
  // A shell folder of the other person, redirected in their registry (as it is while they are signed in).
  const char* otherPersonsFolder = nullptr;
  const char* otherPersonsRedirection = nullptr;
};

class SweepGuardPlaces : public SweepGuard, public ::testing::WithParamInterface<PlaceCase> {
 protected:
  void TearDown() override {
    e2e::DeleteKeyTree(HKEY_USERS, kOtherPersonsHive);
    if (redirected_) {
      if (savedDownloads_.exists) {
        e2e::SetValue(HKEY_CURRENT_USER, kUserShellFolders, kDownloadsValue, savedDownloads_.type, savedDownloads_.data);
      } else {
        (void)RegDeleteKeyValueA(HKEY_CURRENT_USER, kUserShellFolders, kDownloadsValue);  // was not there
      }
    }
    SweepGuard::TearDown();
  }

  void RedirectDownloads(const std::string& folder) {
    savedDownloads_ = e2e::GetValue(HKEY_CURRENT_USER, kUserShellFolders, kDownloadsValue);
    redirected_ = true;
    e2e::SetString(HKEY_CURRENT_USER, kUserShellFolders, kDownloadsValue, folder, REG_EXPAND_SZ);
  }

  bool redirected_ = false;
  e2e::RegValue savedDownloads_;
};

TEST_P(SweepGuardPlaces, APersonsFileStaysAndTheTraceNamesThePlace) {
  const PlaceCase& c = GetParam();
  if (c.profileImagePath != nullptr) ListProfile(c.profileImagePath);
  const std::string place = c.place();
  if (c.redirectDownloads) RedirectDownloads(place.substr(0, place.size() - 1));
  if (c.otherPersonsFolder != nullptr) {
    e2e::SetString(HKEY_USERS, std::string(kOtherPersonsHive) + "\\" + kUserShellFolders, c.otherPersonsFolder,
                   c.otherPersonsRedirection, REG_EXPAND_SZ);
  }
  MakeOrdinaryFolder(place);
  const std::string directory = place + c.inside;
  MakeFolders(directory);
  const std::string person = directory + "suite-person-" + c.name + ".txt";
  PlaceFile(person, "a person's own file");
  PlaceFile(directory + "app.exe", "the product");

  const Lines lines = RunRemoval(directory);

  EXPECT_EQ(e2e::ReadText(person), "a person's own file");
  EXPECT_TRUE(e2e::FileExists(directory + "app.exe"));
  EXPECT_TRUE(e2e::DirectoryExists(directory));
  // The refusal names the place; the guard compares folders in upper case.
  const std::string placeName = place.substr(0, place.size() - 1);
  const std::string refusal = "Uninstaller: sweep guard: refused \"" + directory + "\": " +
                              (*c.inside == '\0' ? "the shared folder \"" : "inside the shared folder \"") +
                              placeName + "\"";
  const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return Lower(line) == Lower(refusal); });
  EXPECT_TRUE(named) << "expected (letter case aside): " << refusal << "\ntrace:\n" << Show(lines);
  EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("Uninstaller: sweep: ") == 0;
  })) << Show(lines);
}

const PlaceCase kPlaceCases[] = {
    {"WindowsSubfolder", WindowsFolder, "suite-guard-product\\"},
    {"System32Subfolder", SystemFolder, "suite-guard-product\\"},
    {"Downloads", Downloads, ""},
    {"BelowDownloads", Downloads, "Setups\\suite-guard-product\\"},
    {"BelowDesktop", Desktop, "suite-guard-product\\"},
    {"BelowDocuments", Documents, "suite-guard-product\\"},
    {"BelowPictures", Pictures, "suite-guard-product\\"},
    {"BelowMusic", Music, "suite-guard-product\\"},
    {"BelowVideos", Videos, "suite-guard-product\\"},
    {"BelowFavorites", Favorites, "suite-guard-product\\"},
    {"BelowOneDrive", OneDrive, "suite-guard-product\\"},
    // Another person's folders, for a run as an administrator or as SYSTEM.
    {"AnotherProfilesDocuments", OtherPersonsDocuments, "", "%SystemDrive%\\users\\suite-other"},
    {"BelowAnotherProfilesDocuments", OtherPersonsDocuments, "suite-guard-product\\", "%SystemDrive%\\users\\suite-other"},
    {"BelowAnotherProfilesMusic", OtherPersonsMusic, "suite-guard-product\\", "%SystemDrive%\\users\\suite-other"},
    {"BelowAnotherProfilesPictures", OtherPersonsPictures, "suite-guard-product\\", "%SystemDrive%\\users\\suite-other"},
    {"BelowAnotherProfilesVideos", OtherPersonsVideos, "suite-guard-product\\", "%SystemDrive%\\users\\suite-other"},
    {"BelowAnotherProfilesFavorites", OtherPersonsFavorites, "suite-guard-product\\", "%SystemDrive%\\users\\suite-other"},
    {"BelowAnotherProfilesMyDocuments", OtherPersonsMyDocuments, "suite-guard-product\\",
     "%SystemDrive%\\users\\suite-other"},
    {"BelowOneDriveOfACompany", CompanyOneDrive, "suite-guard-product\\"},
    // Another person's application data and temporary folder themselves: for a run as SYSTEM they
    // are no folders of the running account.
    {"AnotherProfilesAppData", OtherPersonsAppData, "", "%SystemDrive%\\users\\suite-other"},
    {"AnotherProfilesRoaming", OtherPersonsRoaming, "", "%SystemDrive%\\users\\suite-other"},
    {"AnotherProfilesLocal", OtherPersonsLocal, "", "%SystemDrive%\\users\\suite-other"},
    {"AnotherProfilesTemp", OtherPersonsTemp, "", "%SystemDrive%\\users\\suite-other"},
    {"BelowAProfileListedElsewhere", ProfileElsewhereDownloads, "suite-guard-product\\",
     "%SystemDrive%\\suite-e2e\\profile-elsewhere"},
    // Wherever this account's folder is redirected, and a signed-in person's.
    {"BelowRedirectedDownloads", RedirectedDownloads, "suite-guard-product\\", nullptr, true},
    {"BelowAnotherPersonsRedirectedDocuments", OtherPersonsRedirectedDocuments, "suite-guard-product\\",
     "%SystemDrive%\\users\\suite-other", false, "Personal", "C:\\suite-e2e\\other-documents"},
    {"BelowAnotherPersonsDesktopInTheirProfile", OtherPersonsWorkDesktop, "suite-guard-product\\",
     "%SystemDrive%\\users\\suite-other", false, "Desktop", "%USERPROFILE%\\Work Desktop"},
    // The Start Menu, its Programs and Startup themselves: the machine's, this account's, another
    // person's, and where that person's registry redirects them.
    {"CommonStartMenu", CommonStartMenu, ""},
    {"CommonPrograms", CommonPrograms, ""},
    {"CommonStartup", CommonStartup, ""},
    {"StartMenu", StartMenu, ""},
    {"Programs", Programs, ""},
    {"Startup", Startup, ""},
    {"AnotherProfilesStartMenu", OtherPersonsStartMenu, "", "%SystemDrive%\\users\\suite-other"},
    {"AnotherProfilesPrograms", OtherPersonsPrograms, "", "%SystemDrive%\\users\\suite-other"},
    {"AnotherProfilesStartup", OtherPersonsStartup, "", "%SystemDrive%\\users\\suite-other"},
    {"AnotherPersonsRedirectedPrograms", OtherPersonsRedirectedPrograms, "", "%SystemDrive%\\users\\suite-other",
     false, "Programs", "C:\\suite-e2e\\other-programs"},
    // LocalLow itself, this account's and another person's.
    {"LocalLow", LocalLow, ""},
    {"AnotherProfilesLocalLow", OtherPersonsLocalLow, "", "%SystemDrive%\\users\\suite-other"},
};

INSTANTIATE_TEST_SUITE_P(Table, SweepGuardPlaces, ::testing::ValuesIn(kPlaceCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

// ---- Places reached another way ----

// This account's Music is a link to a folder elsewhere (as a person may move it with a junction):
// the folder it leads to is refused as Music is, under the path it has there.
TEST_F(SweepGuard, APlaceReachedThroughALinkIsRefusedWhereItLeads) {
  const std::string music = Music();
  const std::string link = music.substr(0, music.size() - 1);
  const std::string elsewhere = scratch_ / "MusicElsewhere";
  ASSERT_TRUE(CreateDirectoryA(elsewhere.c_str(), nullptr));
  // Music as Wine made it (a link to the Unix home, or a folder) is put back after the case.
  const DWORD attributes = GetFileAttributesA(link.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << link;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    MakeOrdinaryFolder(music);  // remembers the link, and puts it back in TearDown
    ASSERT_TRUE(RemoveDirectoryA(link.c_str())) << link;
  } else {
    ASSERT_TRUE(MoveFileA(link.c_str(), (link + ".suite-saved").c_str())) << link;
    saved_ = link;
  }
  ASSERT_TRUE(e2e::MakeUnixLink(link, elsewhere)) << link;
  linked_ = link;
  const std::string directory = elsewhere + "\\suite-guard-product\\";
  MakeFolders(directory);
  PlaceFile(directory + "app.exe", "the product");
  PlaceFile(directory + "suite-person.txt", "a person's own file");

  const Lines lines = RunRemoval(directory);

  EXPECT_EQ(e2e::ReadText(directory + "suite-person.txt"), "a person's own file");
  const std::string refusal =
      "Uninstaller: sweep guard: refused \"" + directory + "\": inside the shared folder \"" + elsewhere + "\"";
  const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return Lower(line) == Lower(refusal); });
  EXPECT_TRUE(named) << "expected (letter case aside): " << refusal << "\ntrace:\n" << Show(lines);
}

// ---- Places on the network ----

class SweepGuardNetwork : public SweepGuard {
 protected:
  void TearDown() override {
    e2e::DeleteKeyTree(HKEY_USERS, kOtherPersonsHive);
    SweepGuard::TearDown();
  }
};

// A signed-in person's Documents is redirected to a share that cannot be reached, as on a laptop
// away from its office. For a product on a local drive, that place is compared as written and not
// opened, and the product's folder is swept; for a product on a share, every place is opened as
// before (this one fails at once under Wine).
TEST_F(SweepGuardNetwork, APlaceOnTheNetworkIsNotOpenedForADirectoryOnALocalDrive) {
  ListProfile("%SystemDrive%\\users\\suite-other");
  const std::string share = "\\\\suite-unreachable\\home\\suite-other\\Documents";
  e2e::SetString(HKEY_USERS, std::string(kOtherPersonsHive) + "\\" + kUserShellFolders, "Personal", share,
                 REG_EXPAND_SZ);
  const std::string notOpened =
      "Uninstaller: sweep guard: \"" + share + "\" lies on the network: compared as written, not opened";
  const std::string directory = "C:\\suite-e2e\\network-product\\";
  MakeFolders(directory);
  PlaceFile(directory + "app.exe", "the product");

  const Lines local = RunRemoval(directory);

  EXPECT_FALSE(e2e::FileExists(directory + "app.exe"));
  EXPECT_TRUE(std::find(local.begin(), local.end(), notOpened) != local.end()) << notOpened << "\n" << Show(local);
  const std::string swept = "Uninstaller: sweep guard: \"" + directory + "\" may be swept";
  EXPECT_TRUE(std::find(local.begin(), local.end(), swept) != local.end()) << swept << "\n" << Show(local);

  const Lines remote = RunRemoval("\\\\suite-unreachable\\apps\\numiDesk\\");

  EXPECT_TRUE(std::find(remote.begin(), remote.end(), notOpened) == remote.end()) << Show(remote);
  EXPECT_FALSE(std::any_of(remote.begin(), remote.end(), [](const std::string& line) {
    return line.find("Uninstaller: sweep: ") == 0 || line.find("\" may be swept") != std::string::npos;
  })) << Show(remote);
}

// ---- What stays allowed: folders of applications, not of people ----

struct AllowedCase {
  const char* name;
  std::string (*parent)();  // a folder that refuses only itself
  const char* profileImagePath = nullptr;
};

class SweepGuardAllowed : public SweepGuard, public ::testing::WithParamInterface<AllowedCase> {};

TEST_P(SweepGuardAllowed, TheProductsFolderIsSwept) {
  const AllowedCase& c = GetParam();
  if (c.profileImagePath != nullptr) ListProfile(c.profileImagePath);
  const std::string directory = c.parent() + "suite-guard-product-" + c.name + "\\";
  MakeFolders(directory);
  PlaceFile(directory + "app.exe", "the product");
  PlaceFile(directory + "settings.dat", "the product's");

  const Lines lines = RunRemoval(directory);

  EXPECT_FALSE(e2e::FileExists(directory + "app.exe"));
  EXPECT_FALSE(e2e::FileExists(directory + "settings.dat"));
  EXPECT_FALSE(e2e::DirectoryExists(directory));
  const std::string verdict = "Uninstaller: sweep guard: \"" + directory + "\" may be swept";
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), verdict) != lines.end()) << verdict << "\n" << Show(lines);
}

const AllowedCase kAllowedCases[] = {
    // A per-user application folder, in this account's profile.
    {"InLocalAppData", LocalAppData},
    // Another person's profile, beside their own folders.
    {"InAnotherProfile", OtherPerson, "%SystemDrive%\\users\\suite-other"},
    // A per-user application folder in another person's application data.
    {"InAnotherProfilesRoaming", OtherPersonsRoaming, "%SystemDrive%\\users\\suite-other"},
    {"InAnotherProfilesLocal", OtherPersonsLocal, "%SystemDrive%\\users\\suite-other"},
    // A product's shortcut folder in the Start Menu's Programs, and a per-user application folder in
    // LocalLow.
    {"InCommonPrograms", CommonPrograms},
    {"InAnotherProfilesPrograms", OtherPersonsPrograms, "%SystemDrive%\\users\\suite-other"},
    {"InAnotherProfilesLocalLow", OtherPersonsLocalLow, "%SystemDrive%\\users\\suite-other"},
};

INSTANTIATE_TEST_SUITE_P(Table, SweepGuardAllowed, ::testing::ValuesIn(kAllowedCases),
                         [](const ::testing::TestParamInfo<AllowedCase>& info) { return info.param.name; });

}  // namespace
