#include "link_checks_win32.h"

#include "code_page_win32.h"
#include "paths_win32.h"
#include "platform.h"
#include "sweep_guard.h"
#include "unique_handle.h"

#include <vector>

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Whether `finalPath` (WideFinalPathOf of an open file) is the name `name` inside `directory`
// itself, letter case aside.
bool IsNameInDirectory(const std::wstring& finalPath, const SweptDirectory& directory, const std::wstring& name) {
  std::size_t folder = directory.finalPath.size();
  while (folder > 0 && directory.finalPath[folder - 1] == L'\\') --folder;
  const auto sameText = [](const wchar_t* a, const wchar_t* b, std::size_t length) {
    return CompareStringOrdinal(a, static_cast<int>(length), b, static_cast<int>(length), TRUE) == CSTR_EQUAL;
  };
  return folder > 0 && !name.empty() && finalPath.size() == folder + 1 + name.size() && finalPath[folder] == L'\\' &&
         sameText(finalPath.data(), directory.finalPath.data(), folder) &&
         sameText(finalPath.data() + folder + 1, name.data(), name.size());
}

// IO_STATUS_BLOCK.
struct IoStatus {
  union {
    LONG status;
    PVOID pointer;
  };
  ULONG_PTR information;
};

// NtCreateFile, which opens a name relative to a directory's handle (ntdll is in every process, and
// its calls are found by name, as elsewhere here).
struct Ntdll {
  using CreateFile = LONG(NTAPI*)(PHANDLE, ACCESS_MASK, void* objectAttributes, void* ioStatus, PLARGE_INTEGER, ULONG,
                                  ULONG, ULONG, ULONG, PVOID, ULONG);
  using SetInformationFile = LONG(NTAPI*)(HANDLE, void* ioStatus, PVOID, ULONG, int informationClass);
  using StatusToError = ULONG(NTAPI*)(LONG);
  CreateFile createFile = nullptr;
  SetInformationFile setInformationFile = nullptr;
  StatusToError statusToError = nullptr;
};

// Found on first use and kept for the process (one thread) in plain variables of this file: a
// function-local static would bring in the C++ run-time's guards, and with them its exception
// support. The sweep opens every file through it.
Ntdll foundNtdll;
bool ntdllLookedUp = false;

Ntdll NtdllCalls() {
  if (ntdllLookedUp) return foundNtdll;
  ntdllLookedUp = true;
  Ntdll& found = foundNtdll;
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll == nullptr) return found;
  found.createFile =
      reinterpret_cast<Ntdll::CreateFile>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtCreateFile")));
  found.setInformationFile = reinterpret_cast<Ntdll::SetInformationFile>(
      reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtSetInformationFile")));
  found.statusToError = reinterpret_cast<Ntdll::StatusToError>(
      reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
  return found;
}

// The attributes that keep a file from being deleted, or that the sweep resets all the same.
constexpr DWORD kResetAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Deletes through the handle: with POSIX semantics where the file system has them (NTFS on
// Windows 10 1607 and later), so that the name goes at once even while another program holds the
// file with its deletion shared; elsewhere the name goes when the last handle on the file closes.
// (Declared here: the headers give them only to programs built for Windows 10 alone.) A volume
// that refuses them as unknown (ERROR_INVALID_PARAMETER: an older Windows, FAT, Wine 8) is not asked
// again: `posixDeletion` turns false.
bool MarkForDeletion(HANDLE file, bool& posixDeletion) {
  struct DispositionEx {
    DWORD Flags;
  };
  constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);  // FileDispositionInfoEx
  constexpr DWORD kDelete = 0x1;                                                    // FILE_DISPOSITION_FLAG_DELETE
  constexpr DWORD kPosixSemantics = 0x2;  // FILE_DISPOSITION_FLAG_POSIX_SEMANTICS
  DispositionEx posix = {kDelete | kPosixSemantics};
  if (posixDeletion) {
    if (SetFileInformationByHandle(file, kDispositionInfoEx, &posix, sizeof(posix))) return true;
    const DWORD refusal = GetLastError();
    if (refusal == ERROR_INVALID_PARAMETER || refusal == ERROR_NOT_SUPPORTED || refusal == ERROR_INVALID_FUNCTION) {
      posixDeletion = false;
    }
  }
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

std::wstring WideFinalPathOf(HANDLE handle) {
  // One call where the path fits (GetFinalPathNameByHandleA asks twice, and costs Wine twice as
  // much), a second only for a longer one.
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length >= path.size()) {
    path.assign(length + 1, L'\0');
    length = GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  if (length == 0 || length >= path.size()) return std::wstring();
  path.resize(length);
  return path;
}

bool IsSameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION info[2] = {};
  if (!GetFileInformationByHandle(a, &info[0]) || !GetFileInformationByHandle(b, &info[1])) return false;
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

bool NamesSameFile(const std::wstring& finalPath, HANDLE handle) {
  if (finalPath.empty()) return false;
  const HANDLE opened = CreateFileW(finalPath.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  const win::UniqueObject named(opened == INVALID_HANDLE_VALUE ? nullptr : opened);
  return named && IsSameFile(named.get(), handle);
}

std::string ShownPath(const std::wstring& finalPath) {
  return paths::PathOfFinalName(platform::AnsiText(finalPath.data(), finalPath.size()));
}

win::UniqueObject OpenInDirectory(HANDLE directory, const std::wstring& name, DWORD access) {
  // As CreateFileA opens with OPEN_EXISTING and FILE_FLAG_OPEN_REPARSE_POINT: FILE_OPEN, the handle
  // on a link itself, synchronous (hence SYNCHRONIZE), no folder, letters compared without case.
  struct CountedText {
    USHORT length;
    USHORT room;
    PWSTR text;
  };
  struct ObjectAttributes {
    ULONG length;
    HANDLE rootDirectory;
    CountedText* objectName;
    ULONG attributes;
    PVOID securityDescriptor;
    PVOID securityQualityOfService;
  };
  constexpr ULONG kCaseInsensitive = 0x40;        // OBJ_CASE_INSENSITIVE
  constexpr ULONG kOpen = 0x1;                    // FILE_OPEN
  constexpr ULONG kSynchronous = 0x20;            // FILE_SYNCHRONOUS_IO_NONALERT
  constexpr ULONG kNonDirectory = 0x40;           // FILE_NON_DIRECTORY_FILE
  constexpr ULONG kOpenReparsePoint = 0x200000;   // FILE_OPEN_REPARSE_POINT
  const Ntdll ntdll = NtdllCalls();
  if (ntdll.createFile == nullptr || ntdll.setInformationFile == nullptr || ntdll.statusToError == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return win::UniqueObject();
  }
  if (name.empty() || name.size() > 32767) {
    SetLastError(ERROR_INVALID_NAME);
    return win::UniqueObject();
  }
  CountedText objectName = {static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                            static_cast<USHORT>(name.size() * sizeof(wchar_t)), const_cast<PWSTR>(name.data())};
  ObjectAttributes attributes = {sizeof(ObjectAttributes), directory, &objectName, kCaseInsensitive, nullptr, nullptr};
  IoStatus io = {};
  HANDLE handle = nullptr;
  const LONG status = ntdll.createFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr, 0, kShareAll, kOpen,
                                       kSynchronous | kNonDirectory | kOpenReparsePoint, nullptr, 0);
  if (status < 0) {
    SetLastError(ntdll.statusToError(status));
    return win::UniqueObject();
  }
  return win::UniqueObject(handle);
}

bool RenameInDirectory(HANDLE file, HANDLE directory, const std::wstring& name) {
  // NtSetInformationFile itself: SetFileInformationByHandle takes FileName for a path (Wine makes it
  // a full one against the current directory even with a RootDirectory).
  constexpr int kFileRenameInformation = 10;
  const Ntdll ntdll = NtdllCalls();
  if (ntdll.setInformationFile == nullptr || ntdll.statusToError == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return false;
  }
  std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = directory;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  CopyMemory(rename->FileName, name.data(), name.size() * sizeof(wchar_t));
  IoStatus io = {};
  const LONG status = ntdll.setInformationFile(file, &io, rename, static_cast<ULONG>(buffer.size()), kFileRenameInformation);
  if (status < 0) {
    SetLastError(ntdll.statusToError(status));
    return false;
  }
  return true;
}

SweptFile OpenSweptFile(const SweptDirectory& directory, const std::wstring& name, DWORD foundAttributes,
                        WithoutDeletion withoutDeletion, PlainAttributes plainAttributes) {
  SweptFile file;
  file.handle = OpenInDirectory(directory.handle, name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
  // Wine refuses FILE_WRITE_ATTRIBUTES on a read-only file (its Unix permissions have no write
  // bit), and changes the attributes through a handle that only reads. Windows grants the first
  // open and refuses the change through the second: the attributes are never reset by name.
  if (!file.handle && GetLastError() == ERROR_ACCESS_DENIED) {
    file.handle = OpenInDirectory(directory.handle, name, DELETE | FILE_READ_ATTRIBUTES);
  }
  file.mayDelete = static_cast<bool>(file.handle);
  if (!file.mayDelete) {
    file.refusal = GetLastError();
    if (withoutDeletion == WithoutDeletion::Skip) return file;
    // In use by a program that does not share its deletion, or not ours to delete: opened all the
    // same to be judged (and reset) without DELETE, which no other program's sharing can refuse.
    file.handle = OpenInDirectory(directory.handle, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    if (!file.handle) file.handle = OpenInDirectory(directory.handle, name, FILE_READ_ATTRIBUTES);
  }
  // The attributes, and the number of names only where an attribute would have to be reset (it
  // decides whether it may be), each read alone: GetFileInformationByHandle asks the volume for its
  // serial number too, which costs Wine several times the open itself. The file's id would cost
  // little, but under Wine a Unix symbolic link lists with its target's id: only the final path
  // tells that the handle is elsewhere. A plain file's attributes may come from the listing: Wine
  // passes the file's descriptor from its server on a handle's first read, a third of a plain
  // file's sweep.
  FILE_BASIC_INFO basic = {};
  FILE_STANDARD_INFO standard = {};
  const bool listedPlain = plainAttributes == PlainAttributes::FromListing && file.mayDelete &&
                           !(foundAttributes & (kResetAttributes | FILE_ATTRIBUTE_REPARSE_POINT));
  if (listedPlain) basic.FileAttributes = foundAttributes;
  if (!file.handle ||
      (!listedPlain && !GetFileInformationByHandleEx(file.handle.get(), FileBasicInfo, &basic, sizeof(basic))) ||
      ((basic.FileAttributes & kResetAttributes) &&
       !GetFileInformationByHandleEx(file.handle.get(), FileStandardInfo, &standard, sizeof(standard)))) {
    if (file.refusal == ERROR_SUCCESS) file.refusal = GetLastError();
    file.handle.reset();
    file.mayDelete = false;
    return file;
  }
  file.attributes = basic.FileAttributes;
  file.names = standard.NumberOfLinks;  // 0 where not asked: nothing is reset then
  file.finalPath = WideFinalPathOf(file.handle.get());
  // A link shows as a reparse point on Windows; where it does not (a Unix symbolic link under Wine),
  // the handle opened on its target, which lies elsewhere.
  if (((foundAttributes | file.attributes) & FILE_ATTRIBUTE_REPARSE_POINT) ||
      !IsNameInDirectory(file.finalPath, directory, name)) {
    file.kind = SweptFile::Link;
    return file;
  }
  // A file with more than one name (a hard link) has one set of attributes for all its names, some
  // of which may lie outside the directory: they are never changed. Its name here is deleted only
  // when nothing has to be reset first.
  file.kind = file.names > 1 && (file.attributes & kResetAttributes) ? SweptFile::SharedAttributes : SweptFile::Own;
  return file;
}

bool DeleteOwnFile(const SweptFile& file, SweptDirectory& directory) {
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
  return MarkForDeletion(file.handle.get(), directory.posixDeletion);
}

bool RemoveLinkItself(const SweptFile& link, SweptDirectory& directory, const std::wstring& name) {
  if (link.kind != SweptFile::Link || !link.mayDelete) {
    SetLastError(link.kind == SweptFile::Link ? link.refusal : ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!(link.attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !IsNameInDirectory(link.finalPath, directory, name)) {
    SetLastError(ERROR_CANT_ACCESS_FILE);  // the handle is not on the link itself: leave it
    return false;
  }
  return MarkForDeletion(link.handle.get(), directory.posixDeletion);
}
