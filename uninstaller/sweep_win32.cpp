#include "sweep_win32.h"

#include <windows.h>

#include "paths.h"
#include "paths_win32.h"
#include "platform.h"
#include "text.h"
#include "trace.h"
#include "unique_handle.h"

namespace {

constexpr ULONGLONG kDeletionDeadlineMs = 15000;
constexpr DWORD kVolumeLabel = 0x08;  // the old volume-label attribute bit

// Whether a failed deletion found no file to delete.
bool IsNotThere(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

void DeleteMatchingFiles(const std::string& mask) {
  const std::string expanded = platform::FullPathOf(mask);
  WIN32_FIND_DATAA entry;
  const win::UniqueFind search(FindFirstFileA(expanded.c_str(), &entry));
  if (!search) {
    trace::Line("sweep: nothing matches ", text::Quoted(expanded).c_str());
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
      ++leftCount;
      trace::Line("left after the deadline: ", text::Quoted(path).c_str(), ", error ", trace::Decimal(error));
    }
  } while (FindNextFileA(search.get(), &entry));
  trace::Line("sweep: ", trace::Decimal(deletedCount), " files deleted, ", trace::Decimal(leftCount), " left");
}
