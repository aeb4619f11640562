#include "sweep_win32.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "admin_only_win32.h"
#include "code_page_win32.h"
#include "link_checks_win32.h"
#include "paths.h"
#include "paths_win32.h"
#include "pending_operations_win32.h"
#include "platform.h"
#include "restart_rule_win32.h"
#include "sweep_guard.h"
#include "text.h"
#include "trace.h"
#include "unique_handle.h"

namespace {

constexpr ULONGLONG kDeletionDeadlineMs = 15000;
constexpr DWORD kVolumeLabel = 0x08;  // the old volume-label attribute bit

// A link is removed once, as a link, or left: a retry could not make it safe to follow.
bool RemoveLink(const SweptFile& link, const std::string& path, SweptDirectory& directory,
                const std::wstring& name) {
  const std::string target = ShownPath(link.finalPath);
  if (RemoveLinkItself(link, directory, name)) {
    trace::Line("sweep: link removed as a link: ", text::Quoted(path).c_str(), " to ", text::Quoted(target).c_str());
    return true;
  }
  trace::Line("sweep: link kept: ", text::Quoted(path).c_str(), " to ", text::Quoted(target).c_str(),
              ", it could not be removed as a link, error ", trace::Decimal(GetLastError()));
  return false;
}

// What a turn did to a file of the directory.
enum class Turn {
  Deleted,  // through its handle (a link as a link)
  Kept,     // by the safety rules: a link not removable as a link, a file of several names
  Failed,   // not opened, or not to be deleted yet: GetLastError says why
};

// Does to a file, as it opened and was judged, what its judgement allows.
Turn Act(const SweptFile& file, const std::string& path, SweptDirectory& directory, const std::wstring& name) {
  switch (file.kind) {
    case SweptFile::Link:
      return RemoveLink(file, path, directory, name) ? Turn::Deleted : Turn::Kept;
    case SweptFile::SharedAttributes:
      trace::Line("sweep: kept ", text::Quoted(path).c_str(), ": it has ", trace::Decimal(file.names),
                  " names, and it is read-only, hidden or system: its attributes are every name's, and a name may "
                  "lie outside the directory");
      return Turn::Kept;
    case SweptFile::Own:
      return DeleteOwnFile(file, directory) ? Turn::Deleted : Turn::Failed;
    case SweptFile::Unreadable:
      break;
  }
  SetLastError(file.refusal);
  return Turn::Failed;
}

// The first folder above `folder` (a drive path); the root stays the root.
std::string FolderAbove(const std::string& folder) {
  return paths::DirectoryPart(paths::WithoutTrailingBackslashes(folder, platform::SystemLeadByte), platform::SystemLeadByte);
}

bool IsDrivePath(const std::string& folder) {
  return folder.size() >= 3 && folder[1] == ':' && folder[2] == '\\';
}

// Whether files of the directory may be left to the restart (restart_rule_win32.h): judged once,
// when the first file is still in use at the deadline, on the held directory's owner and access
// and those of each folder above it up to the root.
class RestartDeletion {
 public:
  RestartDeletion(HANDLE directory, const std::string& folder, bool perUser)
      : directory_(directory), folder_(folder), perUser_(perUser) {}

  bool Allowed() {
    if (judged_) return allowed_;
    judged_ = true;
    if (perUser_) {
      trace::Line("nothing is left to the next restart: a per-user product's removal leaves nothing to a restart "
                  "(that needs an administrator); files still in use stay");
      return false;
    }
    if (!IsDrivePath(folder_)) {
      trace::Line("nothing is left to the next restart: the directory is on no local drive: ",
                  text::Quoted(folder_).c_str());
      return false;
    }
    std::vector<admin_only::Descriptor> folders;
    std::vector<std::string> names = {folder_};
    folders.push_back(admin_only::ReadDescriptor(directory_));
    for (std::string above = FolderAbove(folder_); !above.empty(); above = FolderAbove(above)) {
      folders.push_back(admin_only::ReadDescriptor(above.c_str()));
      names.push_back(above);
      if (above.size() == 3) break;  // the root
    }
    const RestartVerdict verdict = JudgeRestartDeletion(folders);
    const admin_only::ChangeVerdict& refusal = verdict.refusal;
    if (refusal.why != nullptr && verdict.folder == 0) {
      trace::Line("nothing is left to the next restart: the directory is not only administrators' to change: ",
                  refusal.why, refusal.detail);
      return false;
    }
    if (refusal.why != nullptr) {
      trace::Line("nothing is left to the next restart: others than administrators may move what is in ",
                  text::Quoted(names[verdict.folder]).c_str(), ": ", refusal.why, refusal.detail);
      return false;
    }
    allowed_ = true;
    return true;
  }

 private:
  HANDLE directory_;
  std::string folder_;
  bool perUser_;
  bool judged_ = false;
  bool allowed_ = false;
};

// An entry of the held directory: its attributes, its name as the system keeps it, and that name in
// the ANSI code page where the code page holds it.
struct DirectoryEntry {
  DWORD attributes = 0;
  std::wstring wideName;
  std::string name;
  bool nameHeld = false;  // `name` is the whole name, not an approximation
};

// The entries of a directory, read through a handle open on it (FILE_LIST_DIRECTORY), in batches.
class DirectoryEntries {
 public:
  explicit DirectoryEntries(HANDLE directory) : directory_(directory) {}

  // The next entry; false at the end (Error() is ERROR_NO_MORE_FILES) or when the directory cannot
  // be read.
  bool Next(DirectoryEntry& entry) {
    if (at_ == nullptr && !ReadBatch()) return false;
    const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at_);
    at_ = info->NextEntryOffset == 0 ? nullptr : at_ + info->NextEntryOffset;
    entry.attributes = info->FileAttributes;
    entry.wideName.assign(info->FileName, info->FileNameLength / sizeof(WCHAR));
    // Every ANSI code page holds ASCII as it is: only another name needs converting (four calls).
    if (std::all_of(entry.wideName.begin(), entry.wideName.end(), [](wchar_t c) { return c < 0x80; })) {
      entry.name.assign(entry.wideName.begin(), entry.wideName.end());
      entry.nameHeld = true;
      return true;
    }
    entry.name = platform::AnsiText(entry.wideName.data(), entry.wideName.size());
    entry.nameHeld = platform::IsWholeText(entry.name, entry.wideName.data(), entry.wideName.size());
    return true;
  }

  DWORD Error() const { return error_; }

 private:
  bool ReadBatch() {
    const FILE_INFO_BY_HANDLE_CLASS what = first_ ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo;
    first_ = false;
    if (!GetFileInformationByHandleEx(directory_, what, batch_, sizeof(batch_))) {
      error_ = GetLastError();
      return false;
    }
    at_ = batch_;
    return true;
  }

  HANDLE directory_;
  bool first_ = true;
  DWORD error_ = ERROR_SUCCESS;
  const char* at_ = nullptr;  // the next entry in the batch; none once it is used up
  alignas(LONGLONG) char batch_[16384];
};

// Those of `names` (sorted) that the held directory still lists as plain files, sorted.
std::vector<std::wstring> StillListed(HANDLE directory, const std::vector<std::wstring>& names) {
  std::vector<std::wstring> listed;
  DirectoryEntries entries(directory);
  DirectoryEntry entry;
  while (entries.Next(entry)) {
    if (!(entry.attributes & (kVolumeLabel | FILE_ATTRIBUTE_DIRECTORY)) &&
        std::binary_search(names.begin(), names.end(), entry.wideName)) {
      listed.push_back(entry.wideName);
    }
  }
  std::sort(listed.begin(), listed.end());
  return listed;
}

}  // namespace

bool DeleteAtRestart(HANDLE handle, const std::wstring& finalPath, const std::string& shownAs) {
  if (!NamesSameFile(finalPath, handle)) {
    trace::Line("not left to the next restart: ", text::Quoted(shownAs).c_str(), ": its path ",
                text::Quoted(ShownPath(finalPath)).c_str(), " leads elsewhere by now");
    return false;
  }
  if (MoveFileExW(finalPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
  trace::Line("not left to the next restart: ", text::Quoted(shownAs).c_str(), ", error ", trace::Decimal(GetLastError()));
  return false;
}

SweepResult DeleteDirectoryFiles(const std::string& directory, const std::string& folder, HANDLE heldDirectory,
                                 Scope scope) {
  SweepResult result;
  DirectoryEntries entries(heldDirectory);
  DirectoryEntry entry;
  const ULONGLONG sweepStart = GetTickCount64();  // monotonic: clock changes do not move the deadline
  unsigned long& deletedCount = result.deleted;
  RestartDeletion restart(heldDirectory, folder, scope == Scope::User);
  // Every file is opened relative to the held directory and judged against where it is, read once:
  // on Windows a held folder stays where it is; under Wine, a file of a folder moved away meanwhile
  // no longer opens as a file of that place and is kept.
  SweptDirectory swept{heldDirectory, WideFinalPathOf(heldDirectory)};
  std::vector<std::wstring> deletedNames;  // deleted through their handles
  while (entries.Next(entry)) {
    const std::string& name = entry.name;
    if (entry.wideName.empty() || entry.wideName[0] == L'.') continue;
    if (entry.attributes & (kVolumeLabel | FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (!entry.nameHeld) {
      // No ANSI name opens it or names it in the trace (a name with the code page's default character
      // in its place could name another file): it is left, as the guide says.
      ++result.left;
      trace::Line("sweep: left ", text::Quoted(directory + name).c_str(), ": the ANSI code page ",
                  trace::Decimal(platform::AnsiCodePage()), " cannot hold its name");
      continue;
    }
    const std::string path = directory + name;  // for the trace alone
    // Opened once, judged, reset and deleted through that one handle; it closes at the end of the
    // turn, and the file goes with it.
    Turn turn = Act(OpenSweptFile(swept, entry.wideName, entry.attributes, WithoutDeletion::Judge,
                                  PlainAttributes::FromListing),
                    path, swept, entry.wideName);
    // Not opened (gone, no access), in use by a program that does not share its deletion, or its
    // deletion refused (a running program's file): tried again until the deadline, each time opened
    // anew through the held directory and judged again once it opens with the right to delete (its
    // name may have come to lead elsewhere meanwhile), its attributes read through the handle. Every
    // other try fails at the open.
    DWORD error = turn == Turn::Failed ? GetLastError() : ERROR_SUCCESS;
    while (turn == Turn::Failed && !IsNotThere(error) && GetTickCount64() - sweepStart < kDeletionDeadlineMs) {
      turn = Act(OpenSweptFile(swept, entry.wideName, entry.attributes, WithoutDeletion::Skip), path, swept,
                 entry.wideName);
      if (turn == Turn::Failed) error = GetLastError();
    }
    if (turn == Turn::Deleted) {
      ++deletedCount;
      deletedNames.push_back(entry.wideName);
    } else if (turn == Turn::Kept) {
      ++result.kept;
    } else if (IsNotThere(error)) {
      // Somebody else deleted it since the listing named it (the chained uninstaller's last steps,
      // say): it is gone, and trying again could only wait for the deadline.
      trace::Line("already gone: ", text::Quoted(path).c_str());
    } else {
      // Still in use: Windows deletes it at the next restart, by name, which only administrators
      // can make lead elsewhere in the meantime (RestartDeletion). Opened once more through the held
      // directory and judged: set aside under a name of its own first where it can be renamed (a
      // running program's file may be renamed, though not deleted), so that a file installed again
      // under its name before the restart is not taken then; else by its name. Either is named as its handle
      // shows it, never by the path as written. A name that is a link stays.
      trace::Line("left after the deadline: ", text::Quoted(path).c_str(), ", error ", trace::Decimal(error));
      std::string setAside;
      if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT || !restart.Allowed()) {
        ++result.left;
        continue;
      }
      const SweptFile last = OpenSweptFile(swept, entry.wideName, entry.attributes);
      if (last.kind != SweptFile::Own) {
        ++result.left;
        trace::Line("not left to the next restart: ", text::Quoted(path).c_str(),
                    ": it no longer opens as a plain file of the directory");
      } else if (SetAsideForRestart(last, swept, entry.wideName, setAside)) {
        ++result.atRestart;
        trace::Line("set aside as ", text::Quoted(setAside).c_str(), " and deleted at the next restart: ",
                    text::Quoted(path).c_str());
      } else if (DeleteAtRestart(last.handle.get(), last.finalPath, path)) {
        ++result.atRestart;
        trace::Line("deleted at the next restart: ", text::Quoted(path).c_str());
      } else {
        ++result.left;
      }
    }
  }
  // A file that another program holds with its deletion shared keeps its name until that program
  // lets it go (where the file system has no POSIX deletion), and the directory with it: looked at
  // again until the deadline; then the directory is left to the restart where that is allowed.
  std::sort(deletedNames.begin(), deletedNames.end());
  std::vector<std::wstring> pending = StillListed(heldDirectory, deletedNames);
  while (!pending.empty() && GetTickCount64() - sweepStart < kDeletionDeadlineMs) {
    Sleep(50);
    pending = StillListed(heldDirectory, pending);
  }
  for (const std::wstring& name : pending) {
    --deletedCount;
    const std::string path = directory + platform::AnsiText(name.data(), name.size());
    trace::Line("deletion pending: ", text::Quoted(path).c_str(),
                " keeps its name until the program that holds it lets it go");
    if (restart.Allowed()) {
      ++result.atRestart;
    } else {
      ++result.left;
    }
  }
  // The listing ended before its end: whatever it did not name stays.
  if (entries.Error() != ERROR_NO_MORE_FILES) {
    ++result.left;
    trace::Line("sweep: the names in ", text::Quoted(directory).c_str(), " could not be read, error ",
                trace::Decimal(entries.Error()));
  }
  const unsigned long leftCount = result.left + result.kept;
  if (result.atRestart == 0) {
    trace::Line("sweep: ", trace::Decimal(deletedCount), " files deleted, ", trace::Decimal(leftCount), " left");
  } else {
    const std::string left = std::string(trace::Decimal(leftCount)) + " left, ";
    trace::Line("sweep: ", trace::Decimal(deletedCount), " files deleted, ", left.c_str(),
                trace::Decimal(result.atRestart), " to go at the next restart");
  }
  return result;
}
