#include "link_checks_win32.h"

#include "paths.h"
#include "paths_win32.h"
#include "platform.h"
#include "sweep_guard.h"
#include "unique_handle.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// FILE_FLAG_OPEN_REPARSE_POINT: on Windows the handle is on a link itself, never on its target.
constexpr DWORD kAsItself = FILE_FLAG_OPEN_REPARSE_POINT;

// Whether the open file is the name `path` inside `directory` itself.
bool IsNameInDirectory(HANDLE file, const std::string& path, const std::string& directory) {
  const std::string finalPath = FinalPathOf(file);
  const std::string name = path.substr(paths::DirectoryPrefix(path, platform::SystemLeadByte).size());
  return !finalPath.empty() && !name.empty() &&
         paths::SamePath(finalPath, paths::AddSeparator(directory, platform::SystemLeadByte) + name, platform::SystemLeadByte);
}

// The attributes that keep a file from being deleted, or that the sweep resets all the same.
constexpr DWORD kResetAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Deletes through the handle: with POSIX semantics where the file system has them (NTFS on
// Windows 10 1607 and later), so that the name goes at once even while another program holds the
// file with its deletion shared; elsewhere the name goes when the last handle on the file closes.
// (Declared here: the headers give them only to programs built for Windows 10 alone.)
bool MarkForDeletion(HANDLE file) {
  struct DispositionEx {
    DWORD Flags;
  };
  constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);  // FileDispositionInfoEx
  constexpr DWORD kDelete = 0x1;                                                    // FILE_DISPOSITION_FLAG_DELETE
  constexpr DWORD kPosixSemantics = 0x2;  // FILE_DISPOSITION_FLAG_POSIX_SEMANTICS
  DispositionEx posix = {kDelete | kPosixSemantics};
  if (SetFileInformationByHandle(file, kDispositionInfoEx, &posix, sizeof(posix))) return true;
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

}  // namespace

win::UniqueObject OpenExisting(const std::string& path, DWORD access, DWORD share, DWORD flags) {
  const HANDLE handle = CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
  return win::UniqueObject(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

std::string FinalPathOf(HANDLE handle) {
  return paths::PathOfFinalName(platform::ReadPath([&](char* buffer, DWORD size) {
    return GetFinalPathNameByHandleA(handle, buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }));
}

SweptFile OpenSweptFile(const std::string& path, const std::string& directory, DWORD foundAttributes) {
  SweptFile file;
  file.handle = OpenExisting(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, kAsItself);
  // Wine refuses FILE_WRITE_ATTRIBUTES on a read-only file (its Unix permissions have no write
  // bit), and changes the attributes through a handle that only reads. Windows grants the first
  // open and refuses the change through the second: the attributes are never reset by name.
  if (!file.handle && GetLastError() == ERROR_ACCESS_DENIED) {
    file.handle = OpenExisting(path, DELETE | FILE_READ_ATTRIBUTES, kShareAll, kAsItself);
  }
  file.mayDelete = static_cast<bool>(file.handle);
  if (!file.mayDelete) {
    // In use by a program that does not share its deletion, or not ours to delete: opened all the
    // same to be judged (and reset) without DELETE, which no other program's sharing can refuse.
    file.refusal = GetLastError();
    file.handle = OpenExisting(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, kAsItself);
    if (!file.handle) file.handle = OpenExisting(path, FILE_READ_ATTRIBUTES, kShareAll, kAsItself);
  }
  // The attributes and the number of names, each read alone: GetFileInformationByHandle asks the
  // volume for its serial number too, which costs Wine several times the open itself.
  FILE_BASIC_INFO basic = {};
  FILE_STANDARD_INFO standard = {};
  if (!file.handle || !GetFileInformationByHandleEx(file.handle.get(), FileBasicInfo, &basic, sizeof(basic)) ||
      !GetFileInformationByHandleEx(file.handle.get(), FileStandardInfo, &standard, sizeof(standard))) {
    file.handle.reset();
    file.mayDelete = false;
    return file;
  }
  file.attributes = basic.FileAttributes;
  file.names = standard.NumberOfLinks;
  // A link shows as a reparse point on Windows; where it does not (a Unix symbolic link under Wine),
  // the handle opened on its target, which lies elsewhere.
  if (((foundAttributes | file.attributes) & FILE_ATTRIBUTE_REPARSE_POINT) ||
      !IsNameInDirectory(file.handle.get(), path, directory)) {
    file.kind = SweptFile::Link;
    file.finalPath = FinalPathOf(file.handle.get());
    return file;
  }
  // A file with more than one name (a hard link) has one set of attributes for all its names, some
  // of which may lie outside the directory: they are never changed. Its name here is deleted only
  // when nothing has to be reset first.
  file.kind = file.names > 1 && (file.attributes & kResetAttributes) ? SweptFile::SharedAttributes : SweptFile::Own;
  return file;
}

bool DeleteOwnFile(const SweptFile& file) {
  if (file.kind != SweptFile::Own) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if ((file.attributes & kResetAttributes) && file.names == 1) {
    FILE_BASIC_INFO basic = {};  // times left at 0: unchanged
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    // Not tested: where it fails, the deletion fails and says so.
    (void)SetFileInformationByHandle(file.handle.get(), FileBasicInfo, &basic, sizeof(basic));
  }
  if (!file.mayDelete) {
    SetLastError(file.refusal);
    return false;
  }
  return MarkForDeletion(file.handle.get());
}

bool RemoveLinkItself(const SweptFile& link, const std::string& path, const std::string& directory) {
  if (link.kind != SweptFile::Link || !link.mayDelete) {
    SetLastError(link.kind == SweptFile::Link ? link.refusal : ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!(link.attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !IsNameInDirectory(link.handle.get(), path, directory)) {
    SetLastError(ERROR_CANT_ACCESS_FILE);  // the handle is not on the link itself: leave it
    return false;
  }
  return MarkForDeletion(link.handle.get());
}
