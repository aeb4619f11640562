#include "link_checks_win32.h"

#include "paths.h"
#include "paths_win32.h"
#include "platform.h"
#include "sweep_guard.h"
#include "unique_handle.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Whether the open file is the name `path` inside `directory` itself.
bool IsNameInDirectory(HANDLE file, const std::string& path, const std::string& directory) {
  const std::string finalPath = FinalPathOf(file);
  const std::string name = path.substr(paths::DirectoryPrefix(path, platform::SystemLeadByte).size());
  return !finalPath.empty() && !name.empty() &&
         SamePath(finalPath, paths::AddSeparator(directory, platform::SystemLeadByte) + name, platform::SystemLeadByte);
}

DWORD AttributesOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info = {};
  return GetFileInformationByHandle(file, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

// The attributes that keep a file from being deleted, or that the sweep resets all the same.
constexpr DWORD kResetAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

}  // namespace

win::UniqueObject OpenExisting(const std::string& path, DWORD access, DWORD share, DWORD flags) {
  const HANDLE handle = CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
  return win::UniqueObject(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

std::string FinalPathOf(HANDLE handle) {
  return PathOfFinalName(platform::ReadPath([&](char* buffer, DWORD size) {
    return GetFinalPathNameByHandleA(handle, buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }));
}

SweptFile ResetAttributesOfOwnFile(const std::string& path, const std::string& directory, DWORD foundAttributes) {
  // FILE_FLAG_OPEN_REPARSE_POINT: on Windows the handle is on a link itself, never on its target.
  win::UniqueObject file =
      OpenExisting(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, FILE_FLAG_OPEN_REPARSE_POINT);
  // Wine refuses FILE_WRITE_ATTRIBUTES on a read-only file (its Unix permissions have no write
  // bit), and changes the attributes through a handle that only reads. Windows grants the first
  // open and refuses the change through the second: the attributes are never reset by name.
  if (!file) file = OpenExisting(path, FILE_READ_ATTRIBUTES, kShareAll, FILE_FLAG_OPEN_REPARSE_POINT);
  if (!file) return SweptFile{SweptFile::Unreadable, std::string()};
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(file.get(), &info)) return SweptFile{SweptFile::Unreadable, std::string()};
  // A link shows as a reparse point on Windows; where it does not (a Unix symbolic link under Wine),
  // the handle opened on its target, which lies elsewhere.
  if (((foundAttributes | info.dwFileAttributes) & FILE_ATTRIBUTE_REPARSE_POINT) ||
      !IsNameInDirectory(file.get(), path, directory)) {
    return SweptFile{SweptFile::Link, FinalPathOf(file.get())};
  }
  // A file with more than one name (a hard link) has one set of attributes for all its names, some
  // of which may lie outside the directory: they are never changed. Its name here is deleted only
  // when nothing has to be reset first.
  if (info.nNumberOfLinks > 1) {
    if (info.dwFileAttributes & kResetAttributes) {
      return SweptFile{SweptFile::SharedAttributes, std::string(), info.nNumberOfLinks};
    }
    return SweptFile{SweptFile::Own, std::string(), info.nNumberOfLinks};
  }
  FILE_BASIC_INFO basic = {};  // times left at 0: unchanged
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  // As before, not tested: where it fails, the deletion fails and says so.
  (void)SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof(basic));
  return SweptFile{SweptFile::Own, std::string(), info.nNumberOfLinks};
}

bool RemoveLinkItself(const std::string& path, const std::string& directory) {
  const win::UniqueObject link = OpenExisting(path, DELETE | FILE_READ_ATTRIBUTES, kShareAll,
                                              FILE_FLAG_OPEN_REPARSE_POINT);
  if (!link) return false;
  const DWORD attributes = AttributesOf(link.get());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
      !IsNameInDirectory(link.get(), path, directory)) {
    SetLastError(ERROR_CANT_ACCESS_FILE);  // the handle is not on the link itself: leave it
    return false;
  }
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(link.get(), FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}
