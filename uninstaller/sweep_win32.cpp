#include "sweep_win32.h"

#include <windows.h>

#include "admin_only_win32.h"
#include "link_checks_win32.h"
#include "paths.h"
#include "paths_win32.h"
#include "platform.h"
#include "text.h"
#include "trace.h"
#include "unique_handle.h"

namespace {

constexpr ULONGLONG kDeletionDeadlineMs = 15000;
constexpr DWORD kVolumeLabel = 0x08;  // the old volume-label attribute bit

// A link is removed once, as a link, or left: a retry could not make it safe to follow.
bool RemoveLink(const SweptFile& link, const std::string& path, const std::string& folder) {
  if (RemoveLinkItself(link, path, folder)) {
    trace::Line("sweep: link removed as a link: ", text::Quoted(path).c_str(), " to ",
                text::Quoted(link.finalPath).c_str());
    return true;
  }
  trace::Line("sweep: link kept: ", text::Quoted(path).c_str(), " to ", text::Quoted(link.finalPath).c_str(),
              ", it could not be removed as a link, error ", trace::Decimal(GetLastError()));
  return false;
}

// Whether files of the directory may be left to the restart: judged once, when the first file is
// still in use at the deadline.
class RestartDeletion {
 public:
  explicit RestartDeletion(HANDLE directory) : directory_(directory) {}

  bool Allowed() {
    if (judged_) return allowed_;
    judged_ = true;
    const access::ChangeVerdict verdict = access::WhoMayChange(directory_);
    allowed_ = verdict.why == nullptr;
    if (!allowed_) {
      trace::Line("nothing is left to the next restart: the directory is not only administrators' to change: ",
                  verdict.why, verdict.detail);
    }
    return allowed_;
  }

 private:
  HANDLE directory_;
  bool judged_ = false;
  bool allowed_ = false;
};

}  // namespace

bool DeleteAtRestart(const std::string& path) {
  if (MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
  trace::Line("not left to the next restart: ", text::Quoted(path).c_str(), ", error ", trace::Decimal(GetLastError()));
  return false;
}

SweepResult DeleteMatchingFiles(const std::string& mask, const std::string& folder, HANDLE heldDirectory) {
  SweepResult result;
  const std::string expanded = platform::FullPathOf(mask);
  WIN32_FIND_DATAA entry;
  const win::UniqueFind search(FindFirstFileA(expanded.c_str(), &entry));
  if (!search) {
    trace::Line("sweep: nothing matches ", text::Quoted(expanded).c_str());
    return result;
  }

  const ULONGLONG sweepStart = GetTickCount64();  // monotonic: clock changes do not move the deadline
  const std::string directory = paths::DirectoryPrefix(mask, platform::SystemLeadByte);
  unsigned long& deletedCount = result.deleted;
  RestartDeletion restart(heldDirectory);
  do {
    const std::string name = entry.cFileName;
    if (name.empty() || name[0] == '.') continue;
    if (entry.dwFileAttributes & (kVolumeLabel | FILE_ATTRIBUTE_DIRECTORY)) continue;
    const std::string path = directory + name;
    // Opened once, judged, reset and deleted through that one handle; it closes at the end of the
    // turn, and the file goes with it.
    SweptFile file = OpenSweptFile(path, folder, entry.dwFileAttributes);
    if (file.kind == SweptFile::Link) {
      if (RemoveLink(file, path, folder)) {
        ++deletedCount;
      } else {
        ++result.kept;
      }
      continue;
    }
    if (file.kind == SweptFile::SharedAttributes) {
      ++result.kept;
      trace::Line("sweep: kept ", text::Quoted(path).c_str(), ": it has ", trace::Decimal(file.names),
                  " names, and it is read-only, hidden or system: its attributes are every name's, and a name may "
                  "lie outside the directory");
      continue;
    }
    if (DeleteOwnFile(file)) {
      ++deletedCount;
      continue;
    }
    // Not opened (gone, no access), in use by a program that does not share its deletion, or its
    // deletion refused (a running program's file): tried by name until the deadline. Only a name
    // judged the directory's own, or one that could not be opened at all, gets here; DeleteFileA
    // removes a link itself, never what it leads to, and resets nothing.
    file.handle.reset();
    bool deleted = false;
    DWORD error = ERROR_SUCCESS;
    while (!(deleted = DeleteFileA(path.c_str()) != FALSE) && !IsNotThere(error = GetLastError()) &&
           GetTickCount64() - sweepStart < kDeletionDeadlineMs) {
      // a file still in use is tried again at once until the deadline
    }
    if (deleted) {
      ++deletedCount;
    } else if (IsNotThere(error)) {
      // Somebody else deleted it since the search found it (the chained uninstaller's last steps,
      // say): it is gone, and trying again could only wait for the deadline.
      trace::Line("already gone: ", text::Quoted(path).c_str());
    } else {
      // Still in use: Windows deletes it at the next restart, by this name, which only
      // administrators can make lead elsewhere in the meantime.
      trace::Line("left after the deadline: ", text::Quoted(path).c_str(), ", error ", trace::Decimal(error));
      if (restart.Allowed() && DeleteAtRestart(path)) {
        ++result.atRestart;
        trace::Line("deleted at the next restart: ", text::Quoted(path).c_str());
      } else {
        ++result.left;
      }
    }
  } while (FindNextFileA(search.get(), &entry));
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
