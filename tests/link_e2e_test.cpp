// The clean-up runs elevated, and a user may be able to put links where it deletes: a folder link
// as the installation directory or on the way to it, a file link inside it, a registry link as a
// settings key. It deletes the product's own files and keys and never what a link leads to.
// Under Wine, a Unix symbolic link inside the prefix's drive stands in for a junction or a file link.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "debug_trace.h"
#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"

namespace {

using e2e::HasLineWith;
using e2e::kLite;
using Lines = std::vector<std::string>;

// A file outside the installation directory, which must keep its content and attributes.
struct Outside {
  std::string path;
  std::string content;
  DWORD attributes;
};

std::string WithoutTrailingBackslash(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

std::string Show(const Lines& lines) {
  std::string shown;
  for (const std::string& line : lines) shown += "  " + line + "\n";
  return shown;
}

class UninstallerLinks : public e2e::UninstallScenario {
 protected:
  void TearDown() override {
    // Links first, as links: a tree deletion would go through them.
    for (const std::string& link : unixLinks_) EXPECT_TRUE(e2e::RemoveUnixLink(link)) << link;
    for (const auto& key : linkKeys_) e2e::DeleteLinkKey(key.first, key.second);
    e2e::DeleteKeyTree(HKEY_LOCAL_MACHINE, kVictimKey);
    UninstallScenario::TearDown();
  }

  void MakeLink(const std::string& link, const std::string& target) {
    ASSERT_TRUE(e2e::MakeUnixLink(link, target)) << link << " -> " << target;
    unixLinks_.push_back(link);
  }
  void MakeLinkKey(HKEY root, const std::string& path, const std::string& target) {
    e2e::CreateLinkKey(root, path, target);
    linkKeys_.emplace_back(root, path);
  }

  // A file outside the installation directory, written with `attributes` (to which Wine may add
  // the archive bit: the attributes are those it then has).
  Outside PlaceOutside(const std::string& path, DWORD attributes) {
    Outside file{path, "not the product's: " + path, 0};
    e2e::WriteText(path, file.content);
    EXPECT_TRUE(SetFileAttributesA(path.c_str(), attributes));
    file.attributes = GetFileAttributesA(path.c_str());
    EXPECT_EQ(file.attributes & attributes, attributes) << path;
    return file;
  }
  static void ExpectUntouched(const Outside& file) {
    EXPECT_EQ(e2e::ReadText(file.path), file.content) << file.path;
    EXPECT_EQ(GetFileAttributesA(file.path.c_str()), file.attributes) << file.path;
  }
  static void Restore(const Outside& file) { SetFileAttributesA(file.path.c_str(), FILE_ATTRIBUTE_NORMAL); }

  // Runs the uninstall with the stand-in chained uninstaller removing the entry; the trace.
  Lines RunUninstall(const std::string& dashF, DWORD exitCode = 0) {
    e2e::SetUninstallString(kLite, InstallerCommand("remove", dashF.empty() ? "" : " -f" + dashF));
    const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");
    const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" x", 60000, scratch_.path());
    EXPECT_EQ(run.exitCode, exitCode);
    EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, std::string(e2e::kUninstallRoot) + kLite));
    return e2e::LinesOf(run, "Uninstaller");
  }

  static constexpr const char* kVictimKey = "SOFTWARE\\SuiteLinkVictim";
  std::vector<std::string> unixLinks_;
  std::vector<std::pair<HKEY, std::string>> linkKeys_;
};

// ---- The installation directory is, or lies behind, a folder link ----

struct DirectoryCase {
  const char* name;
  const char* link;       // made in the scratch directory
  const char* target;     // what it leads to: in the scratch directory, or a full path
  const char* directory;  // the installation directory, in the scratch directory
  const char* reason;     // what the refusal line says after the directory, with {target} for the folder
};

class UninstallerLinkedDirectory : public UninstallerLinks, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(UninstallerLinkedDirectory, SweepsNothingAndStillCleansUpTheKeys) {
  const DirectoryCase& c = GetParam();
  ASSERT_TRUE(e2e::ReadOnlyIsEnforced(scratch_.path()));
  const bool insideScratch = std::string(c.target).find(':') == std::string::npos;
  const std::string target = insideScratch ? scratch_ / c.target : c.target;
  CreateDirectoryA(target.c_str(), nullptr);
  const std::string directory = scratch_ / c.directory;
  // The folder the installation directory leads to, with a plain and a read-only file.
  std::string reached = target;
  if (std::string(c.directory) != std::string(c.link) + "\\") {
    reached = target + std::string(c.directory).substr(std::string(c.link).size() + 1);
    CreateDirectoryA(reached.c_str(), nullptr);
  }
  const std::vector<Outside> files = {
      PlaceOutside(reached + "suite-link-" + c.name + ".txt", FILE_ATTRIBUTE_ARCHIVE),
      PlaceOutside(reached + "suite-link-" + c.name + "-ro.txt", FILE_ATTRIBUTE_READONLY),
  };
  MakeLink(scratch_ / c.link, target);
  InstallSettings();

  const Lines lines = RunUninstall(directory + "app.exe");

  for (const Outside& file : files) ExpectUntouched(file);
  EXPECT_TRUE(e2e::DirectoryExists(reached));
  std::string reason = c.reason;
  reason.replace(reason.find("{target}"), 8, WithoutTrailingBackslash(reached));
  const std::string refusal = "Uninstaller: sweep guard: refused \"" + directory + "\": " + reason;
  EXPECT_TRUE(HasLineWith(lines, refusal)) << "expected: " << refusal << "\ntrace:\n" << Show(lines);
  EXPECT_FALSE(HasLineWith(lines, "Uninstaller: sweep: ")) << Show(lines);
  EXPECT_FALSE(SettingsPresent()) << "the keys are cleaned up all the same";
  for (const Outside& file : files) Restore(file);
  if (!insideScratch) {
    for (const Outside& file : files) DeleteFileA(file.path.c_str());
  }
}

const DirectoryCase kDirectoryCases[] = {
    // The installation directory itself is a link to another folder.
    {"DirectoryIsALink", "Linked", "victim\\", "Linked\\", "a link to \"{target}\""},
    // A folder on the way to it is a link: the directory is no link, but lies elsewhere.
    {"ParentIsALink", "acc", "elsewhere\\", "acc\\numi\\", "it leads to \"{target}\", another folder"},
    // Through a link, it is a shared folder that the path as written does not show.
    {"LeadsToASharedFolder", "pub", "C:\\users\\Public\\", "pub\\Documents\\",
     "it leads to \"{target}\", the shared folder "},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallerLinkedDirectory, ::testing::ValuesIn(kDirectoryCases),
                         [](const ::testing::TestParamInfo<DirectoryCase>& info) { return info.param.name; });

// ---- The installation directory removed through the handle that held it ----

// Wine lets a folder above a directory held open be renamed. So the directory's path can come to
// name another folder during the sweep (here one put in its place while the sweep waits for a file
// in use): the directory goes through the handle it was held by, and each file is tried through
// that handle too, never by its path: the folder put in its place keeps its same-named file.
TEST_F(UninstallerLinks, AFolderPutInTheDirectorysPlaceDuringTheSweepStays) {
  const std::string parent = scratch_ / "parent";
  const std::string install = parent + "\\Product\\";
  const std::string moved = scratch_ / "parent-moved";
  const std::string impostorParent = scratch_ / "impostor";
  for (const std::string& folder : {parent, install, impostorParent, impostorParent + "\\Product"}) {
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
  }
  MakeFiles(install, {"app.exe", "in-use.dat"});
  // The name "in-use.dat" stays in use on both sides of the swap, so the sweep waits on it until the
  // second holder lets go and its file (the impostor's) goes with it.
  e2e::WriteText(impostorParent + "\\Product\\in-use.dat", "impostor's");
  const std::string heldReal = scratch_ / "held-real";
  const std::string heldImpostor = scratch_ / "held-impostor";
  e2e::Child realHolder = e2e::Start(e2e::Fixture("file_locker.exe"),
                                     "file_locker.exe \"" + install + "in-use.dat\" 120000 \"" + heldReal + "\"");
  e2e::Child impostorHolder =
      e2e::Start(e2e::Fixture("file_locker.exe"), "file_locker.exe \"" + impostorParent +
                                                      "\\Product\\in-use.dat\" 120000 \"" + heldImpostor + "\" delete");
  ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::FileExists(heldReal) && e2e::FileExists(heldImpostor); },
                             e2e::kPatience));
  InstallSettings();
  e2e::SetUninstallString(kLite, InstallerCommand("remove", " -f" + install + "app.exe"));
  const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");

  // Once the sweep has begun (app.exe is gone) and the directory is held (nobody else may then open
  // it to delete it), its path is made to lead to the impostor; a moment later the impostor's file
  // is let go. A folder is also opened for a moment before the sweep (to read where it leads), which
  // the wait for app.exe tells apart from the hold.
  std::atomic<bool> ended{false};
  bool swapped = false;
  std::thread swap([&] {
    const auto held = [&] {
      const HANDLE probe = CreateFileA(install.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
      return probe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
    };
    const auto sweeping = [&] { return !e2e::FileExists(install + "app.exe") && held(); };
    if (!e2e::WaitUntil([&] { return ended || sweeping(); }, 60000) || ended) return;
    // Each move is tried again for a moment, should another program have a folder open just then.
    swapped = e2e::WaitUntil([&] { return MoveFileA(parent.c_str(), moved.c_str()) != 0; }, 3000) &&
              e2e::WaitUntil([&] { return MoveFileA(impostorParent.c_str(), parent.c_str()) != 0; }, 3000);
    Sleep(1000);
    e2e::Kill(impostorHolder);
  });
  const e2e::TracedRun run = e2e::RunTraced(uninstaller, "\"" + uninstaller + "\" x", 90000, scratch_.path());
  ended = true;
  swap.join();
  e2e::Kill(realHolder);
  e2e::Kill(impostorHolder);
  const Lines lines = e2e::LinesOf(run, "Uninstaller");

  ASSERT_TRUE(swapped) << "the directory was never held, or its path could not be swapped\n" << Show(lines);
  EXPECT_TRUE(e2e::DirectoryExists(install)) << "the folder put in its place was removed\n" << Show(lines);
  EXPECT_EQ(e2e::ReadText(install + "in-use.dat"), "impostor's")
      << "the same-named file of the folder put in its place was deleted\n" << Show(lines);
  EXPECT_TRUE(e2e::FileExists(moved + "\\Product\\in-use.dat"));
  EXPECT_TRUE(HasLineWith(lines, "Uninstaller: directory kept: \"" + install + "\", error 145")) << Show(lines);
  // Its own file, still in use, is neither taken for gone nor left to the restart by a path that
  // leads to the folder put in its place by now: it is left, and the run says so.
  EXPECT_TRUE(HasLineWith(lines, "Uninstaller: sweep: 1 files deleted, 1 left")) << Show(lines);
  EXPECT_EQ(run.exitCode, 145u) << Show(lines);
  EXPECT_FALSE(SettingsPresent());
}

// Another program holds the directory open without sharing its deletion (as a program whose
// current directory it is does): it cannot be held with the right to delete it, so its files are
// still swept and the directory stays, and the run says that something was left (145).
TEST_F(UninstallerLinks, ADirectoryHeldByAnotherProgramIsSweptAndKept) {
  const std::string install = scratch_ / "Product\\";
  ASSERT_TRUE(CreateDirectoryA(install.c_str(), nullptr));
  MakeFiles(install, {"app.exe", "own.dat"});
  InstallSettings();
  const win::UniqueObject holder(CreateFileA(install.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_NE(holder.get(), INVALID_HANDLE_VALUE) << GetLastError();

  const Lines lines = RunUninstall(install + "app.exe", 145);

  EXPECT_FALSE(e2e::FileExists(install + "app.exe")) << Show(lines);
  EXPECT_FALSE(e2e::FileExists(install + "own.dat")) << Show(lines);
  EXPECT_TRUE(e2e::DirectoryExists(install));
  EXPECT_TRUE(HasLineWith(lines, "Uninstaller: sweep: 2 files deleted, 0 left")) << Show(lines);
  EXPECT_TRUE(HasLineWith(lines, "Uninstaller: directory kept: \"" + install + "\", error 32")) << Show(lines);
  EXPECT_FALSE(SettingsPresent());
}

// Held open by another program that shares nothing: the directory cannot be opened at all. Every
// file stays, and the run says so (145), not "removed; the clean-up ran".
TEST_F(UninstallerLinks, ADirectoryThatCannotBeOpenedEndsWithFilesLeft) {
  const std::string install = scratch_ / "Product\\";
  ASSERT_TRUE(CreateDirectoryA(install.c_str(), nullptr));
  MakeFiles(install, {"app.exe", "own.dat"});
  InstallSettings();
  const win::UniqueObject holder(
      CreateFileA(install.c_str(), FILE_LIST_DIRECTORY, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_NE(holder.get(), INVALID_HANDLE_VALUE) << GetLastError();

  const Lines lines = RunUninstall(install + "app.exe", 145);

  EXPECT_TRUE(e2e::FileExists(install + "app.exe")) << Show(lines);
  EXPECT_TRUE(e2e::FileExists(install + "own.dat")) << Show(lines);
  EXPECT_TRUE(HasLineWith(lines, "Uninstaller: directory left: \"" + install + "\" could not be held, error 32"))
      << Show(lines);
  EXPECT_FALSE(SettingsPresent()) << "the keys are cleaned up all the same";
}

// ---- File links inside the installation directory ----

TEST_F(UninstallerLinks, AFileLinkInsideIsNeverFollowed) {
  ASSERT_TRUE(e2e::ReadOnlyIsEnforced(scratch_.path()));
  const std::string install = scratch_ / "Product\\";
  const std::string outside = scratch_ / "outside\\";
  ASSERT_TRUE(CreateDirectoryA(install.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(outside.c_str(), nullptr));
  MakeFiles(install, {"app.exe", "own.dat"});
  ASSERT_TRUE(SetFileAttributesA((install + "own.dat").c_str(), FILE_ATTRIBUTE_READONLY));
  const std::vector<Outside> targets = {
      PlaceOutside(outside + "readonly.cfg", FILE_ATTRIBUTE_READONLY),
      PlaceOutside(outside + "hidden.cfg", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
      PlaceOutside(outside + "plain.cfg", FILE_ATTRIBUTE_ARCHIVE),
  };
  for (const Outside& target : targets) {
    MakeLink(install + "link-to-" + target.path.substr(outside.size()), target.path);
  }
  InstallSettings();

  const Lines lines = RunUninstall(install + "app.exe");

  for (const Outside& target : targets) {
    ExpectUntouched(target);
    // Told apart from the product's own files: the line names the link and where it leads.
    const std::string link = install + "link-to-" + target.path.substr(outside.size());
    EXPECT_TRUE(HasLineWith(lines, "\"" + link + "\" to \"" + target.path + "\"")) << Show(lines);
  }
  EXPECT_FALSE(e2e::FileExists(install + "app.exe"));
  EXPECT_FALSE(e2e::FileExists(install + "own.dat")) << "the product's own read-only file goes";
  EXPECT_FALSE(SettingsPresent());
  for (const Outside& target : targets) Restore(target);
}

// A link whose target another program holds without sharing its deletion: it is judged all the same
// (which asks nothing that sharing refuses), kept as a link at once, and never tried by name.
TEST_F(UninstallerLinks, AFileLinkToAFileInUseIsKeptAtOnce) {
  const std::string install = scratch_ / "Product\\";
  const std::string outside = scratch_ / "outside\\";
  ASSERT_TRUE(CreateDirectoryA(install.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(outside.c_str(), nullptr));
  MakeFiles(install, {"app.exe"});
  const Outside target = PlaceOutside(outside + "in-use.cfg", FILE_ATTRIBUTE_ARCHIVE);
  const std::string link = install + "link-to-in-use.cfg";
  MakeLink(link, target.path);
  const std::string held = scratch_ / "held";
  e2e::Child locker = e2e::Start(e2e::Fixture("file_locker.exe"),
                                 "file_locker.exe \"" + target.path + "\" 60000 \"" + held + "\"");
  ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::FileExists(held); }, e2e::kPatience));
  InstallSettings();

  const Lines lines = RunUninstall(install + "app.exe");
  e2e::Kill(locker);

  ExpectUntouched(target);
  EXPECT_TRUE(HasLineWith(lines, "Uninstaller: sweep: link kept: \"" + link + "\" to \"" + target.path + "\""))
      << Show(lines);
  EXPECT_FALSE(HasLineWith(lines, "left after the deadline")) << Show(lines);
  EXPECT_TRUE(HasLineWith(lines, "Uninstaller: sweep: 1 files deleted, 1 left")) << Show(lines);
  EXPECT_FALSE(e2e::FileExists(install + "app.exe"));
  EXPECT_FALSE(SettingsPresent());
}

// ---- A file of the directory that has another name outside it (a hard link) ----

// Both names are one file, with one set of attributes: resetting them through either name changes
// the file outside as well. (Under Wine a hard link is a Unix hard link, and the read-only
// attribute its write bit.)
struct HardLinkCase {
  const char* name;
  DWORD attributes;  // the file's, set through the name outside
  bool nameKept;     // whether the name inside stays
};

class UninstallerHardLink : public UninstallerLinks, public ::testing::WithParamInterface<HardLinkCase> {};

TEST_P(UninstallerHardLink, NeverChangesTheFileThroughItsOtherName) {
  const HardLinkCase& c = GetParam();
  if (c.attributes & FILE_ATTRIBUTE_READONLY) {
    ASSERT_TRUE(e2e::ReadOnlyIsEnforced(scratch_.path()));
  }
  const std::string install = scratch_ / "Product\\";
  const std::string outside = scratch_ / "outside\\";
  ASSERT_TRUE(CreateDirectoryA(install.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(outside.c_str(), nullptr));
  MakeFiles(install, {"app.exe"});
  Outside target = PlaceOutside(outside + "shared.cfg", FILE_ATTRIBUTE_ARCHIVE);
  const std::string inside = install + "shared.cfg";
  ASSERT_TRUE(CreateHardLinkA(inside.c_str(), target.path.c_str(), nullptr)) << GetLastError();
  ASSERT_TRUE(SetFileAttributesA(target.path.c_str(), c.attributes));
  target.attributes = GetFileAttributesA(target.path.c_str());
  ASSERT_EQ(target.attributes & c.attributes, c.attributes);
  ASSERT_EQ(GetFileAttributesA(inside.c_str()), target.attributes) << "not one file with two names";
  InstallSettings();

  const Lines lines = RunUninstall(install + "app.exe");

  ExpectUntouched(target);
  EXPECT_FALSE(e2e::FileExists(install + "app.exe"));
  EXPECT_EQ(e2e::FileExists(inside), c.nameKept) << Show(lines);
  const std::string kept = "Uninstaller: sweep: kept \"" + inside + "\": it has 2 names";
  EXPECT_EQ(HasLineWith(lines, kept), c.nameKept) << kept << "\n" << Show(lines);
  EXPECT_FALSE(SettingsPresent());
  Restore(target);  // and with it the name inside, so that the scratch directory goes
}

const HardLinkCase kHardLinkCases[] = {
    {"ReadOnly", FILE_ATTRIBUTE_READONLY, true},
    {"Hidden", FILE_ATTRIBUTE_HIDDEN, true},
    {"System", FILE_ATTRIBUTE_SYSTEM, true},
    // Nothing to reset: the name inside is deleted, and the file stays under its other name.
    {"Plain", FILE_ATTRIBUTE_ARCHIVE, false},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallerHardLink, ::testing::ValuesIn(kHardLinkCases),
                         [](const ::testing::TestParamInfo<HardLinkCase>& info) { return info.param.name; });

// ---- Registry links as settings keys ----

struct KeyCase {
  const char* name;
  HKEY linkRoot;
  const char* linkPath;   // the settings key or company key made a link to the victim key
  HKEY ownRoot;           // a settings key of the product's own, which still goes
  const char* ownPath;
  std::vector<std::string> expected;  // trace lines
};

class UninstallerLinkedKey : public UninstallerLinks, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(UninstallerLinkedKey, DeletesTheLinkAndNeverWhatItLeadsTo) {
  const KeyCase& c = GetParam();
  // The victim: another key of HKLM with a tree, one branch named like the product's key.
  const std::string victim = kVictimKey;
  e2e::SetString(HKEY_LOCAL_MACHINE, victim, "v", "stays");
  e2e::SetString(HKEY_LOCAL_MACHINE, victim + "\\Sub\\Deeper", "v", "stays");
  e2e::SetString(HKEY_LOCAL_MACHINE, victim + "\\numiDesk\\Window", "v", "stays");
  e2e::SetString(c.ownRoot, c.ownPath, "v", "1");  // first: the link's volatile parents could hold no other key
  MakeLinkKey(c.linkRoot, c.linkPath, "\\Registry\\Machine\\Software\\Wow6432Node\\SuiteLinkVictim");
  ASSERT_TRUE(e2e::KeyExists(c.linkRoot, std::string(c.linkPath) + "\\Sub\\Deeper")) << "the link does not lead on";

  const Lines lines = RunUninstall("");

  for (const char* key : {"", "\\Sub", "\\Sub\\Deeper", "\\numiDesk", "\\numiDesk\\Window"}) {
    EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, victim + key)) << victim + key;
  }
  EXPECT_EQ(e2e::GetValue(HKEY_LOCAL_MACHINE, victim + "\\Sub\\Deeper", "v").data, std::string("stays") + '\0');
  EXPECT_FALSE(e2e::LinkKeyExists(c.linkRoot, c.linkPath)) << "the link itself goes";
  EXPECT_FALSE(e2e::KeyExists(c.ownRoot, c.ownPath)) << "the product's own key still goes";
  for (const std::string& line : c.expected) EXPECT_TRUE(HasLineWith(lines, line)) << line << "\n" << Show(lines);
}

const KeyCase kKeyCases[] = {
    {"SettingsKeyUnderHKCU", HKEY_CURRENT_USER, "SOFTWARE\\Tessavon\\numiDesk", HKEY_LOCAL_MACHINE,
     "SOFTWARE\\Tessavon\\numiDesk\\Options",
     {"Uninstaller: key deleted as a link: HKCU\\SOFTWARE\\Tessavon\\numiDesk",
      "Uninstaller: key deleted: HKLM\\SOFTWARE\\Tessavon\\numiDesk"}},
    {"SettingsKeyUnderHKLM", HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon\\numiDesk", HKEY_CURRENT_USER,
     "SOFTWARE\\Tessavon\\numiDesk\\Window",
     {"Uninstaller: key deleted as a link: HKLM\\SOFTWARE\\Tessavon\\numiDesk",
      "Uninstaller: key deleted: HKCU\\SOFTWARE\\Tessavon\\numiDesk"}},
    // The company key is the link: the settings key behind it is not the product's, and the link goes.
    {"CompanyKeyUnderHKCU", HKEY_CURRENT_USER, "SOFTWARE\\Tessavon", HKEY_LOCAL_MACHINE,
     "SOFTWARE\\Tessavon\\numiDesk\\Options",
     {"Uninstaller: key kept: HKCU\\SOFTWARE\\Tessavon\\numiDesk, the way to it leads through the link "
      "HKCU\\SOFTWARE\\Tessavon",
      "Uninstaller: key deleted as a link: HKCU\\SOFTWARE\\Tessavon"}},
    // A link further down the tree of a settings key is deleted as a link too.
    {"SubkeyOfASettingsKey", HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon\\numiDesk\\Plugins", HKEY_LOCAL_MACHINE,
     "SOFTWARE\\Tessavon\\numiDesk\\Options",
     {"Uninstaller: key deleted as a link: HKLM\\SOFTWARE\\Tessavon\\numiDesk\\Plugins",
      "Uninstaller: key deleted: HKLM\\SOFTWARE\\Tessavon\\numiDesk"}},
};

INSTANTIATE_TEST_SUITE_P(Table, UninstallerLinkedKey, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

}  // namespace
