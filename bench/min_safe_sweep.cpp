// The floor for a sweep that never follows a link: for each plain file of one directory, the
// fewest calls that keep every rule of the Uninstaller's link checks, and nothing else: no
// registry, no shell, no retry, no trace.
//   - the directory is opened once and held; its names are read through that handle, and each name
//     is opened relative to it (NtCreateFile with the handle as its root), as itself
//     (FILE_OPEN_REPARSE_POINT), once, with the access that deleting it through the handle needs;
//     where that open is refused (Wine refuses FILE_WRITE_ATTRIBUTES on a read-only file), once more
//     without FILE_WRITE_ATTRIBUTES;
//   - judged through the handle: not a reparse point, and its final path is that name inside the
//     directory's own final path (under Wine a Unix symbolic link opens as its target);
//   - the attributes and the number of names are read through the handle only where the listing
//     shows a read-only, hidden, system or reparse-point attribute (a file it shows plain that has
//     become read-only since refuses its deletion and stays);
//   - a file with more than one name that is read-only, hidden or system is left;
//   - a read-only, hidden or system file has its attributes reset through the handle;
//   - deleted through the handle (FileDispositionInfo), and closed.
//   min_safe_sweep.exe DIRECTORY\      (with its trailing backslash, no blanks)
#include <windows.h>

#include <cstring>
#include <cwchar>

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kReset = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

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
struct IoStatus {
  union {
    LONG status;
    PVOID pointer;
  };
  ULONG_PTR information;
};
using NtCreateFileCall = LONG(NTAPI*)(PHANDLE, ACCESS_MASK, ObjectAttributes*, IoStatus*, PLARGE_INTEGER, ULONG, ULONG,
                                      ULONG, ULONG, PVOID, ULONG);

constexpr LONG kAccessDenied = static_cast<LONG>(0xC0000022);  // STATUS_ACCESS_DENIED

// `name` (`length` characters) opened relative to `directory`; null when refused, `status` says why.
HANDLE OpenIn(NtCreateFileCall createFile, HANDLE directory, PWSTR name, size_t length, DWORD access, LONG& status) {
  CountedText objectName = {static_cast<USHORT>(length * sizeof(WCHAR)), static_cast<USHORT>(length * sizeof(WCHAR)),
                            name};
  ObjectAttributes attributes = {sizeof(ObjectAttributes), directory, &objectName, 0x40 /* OBJ_CASE_INSENSITIVE */,
                                 nullptr, nullptr};
  IoStatus io = {};
  HANDLE handle = nullptr;
  // FILE_OPEN; FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT
  status = createFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr, 0, kShareAll, 0x1,
                                 0x20 | 0x40 | 0x200000, nullptr, 0);
  return status < 0 ? nullptr : handle;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  WCHAR path[MAX_PATH];
  const int converted = MultiByteToWideChar(CP_ACP, 0, commandLine, -1, path, MAX_PATH);
  if (converted <= 1) ExitProcess(2);
  const auto createFile = reinterpret_cast<NtCreateFileCall>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtCreateFile")));
  if (createFile == nullptr) ExitProcess(3);

  // The directory, held, and its own final path.
  const HANDLE directory = CreateFileW(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) ExitProcess(3);
  WCHAR expected[MAX_PATH];
  DWORD folderLength = GetFinalPathNameByHandleW(directory, expected, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (folderLength == 0 || folderLength >= MAX_PATH - 1) ExitProcess(3);
  if (expected[folderLength - 1] != L'\\') expected[folderLength++] = L'\\';

  alignas(LONGLONG) char batch[16384];
  FILE_INFO_BY_HANDLE_CLASS what = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(directory, what, batch, sizeof(batch))) {
    what = FileIdBothDirectoryInfo;
    for (const char* at = batch; at != nullptr;) {
      auto* entry = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(const_cast<char*>(at));
      at = entry->NextEntryOffset == 0 ? nullptr : at + entry->NextEntryOffset;
      const size_t nameLength = entry->FileNameLength / sizeof(WCHAR);
      if (nameLength == 0 || entry->FileName[0] == L'.' ||
          (entry->FileAttributes & (0x08 | FILE_ATTRIBUTE_DIRECTORY))) {
        continue;
      }
      LONG status = 0;
      HANDLE file = OpenIn(createFile, directory, entry->FileName, nameLength,
                           DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, status);
      if (file == nullptr && status == kAccessDenied) {
        file = OpenIn(createFile, directory, entry->FileName, nameLength, DELETE | FILE_READ_ATTRIBUTES, status);
      }
      if (file == nullptr) continue;
      FILE_BASIC_INFO basic = {};
      FILE_STANDARD_INFO standard = {};
      WCHAR finalPath[MAX_PATH * 2];
      const bool listedPlain = !(entry->FileAttributes & (kReset | FILE_ATTRIBUTE_REPARSE_POINT));
      if (listedPlain) basic.FileAttributes = entry->FileAttributes;
      const DWORD finalLength =
          listedPlain || (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic)) &&
                          GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof(standard)))
              ? GetFinalPathNameByHandleW(file, finalPath, MAX_PATH * 2, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)
              : 0;
      const DWORD attributes = basic.FileAttributes;
      const bool own = finalLength == folderLength + nameLength && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                       CompareStringOrdinal(finalPath, static_cast<int>(folderLength), expected,
                                            static_cast<int>(folderLength), TRUE) == CSTR_EQUAL &&
                       CompareStringOrdinal(finalPath + folderLength, static_cast<int>(nameLength), entry->FileName,
                                            static_cast<int>(nameLength), TRUE) == CSTR_EQUAL;
      if (own && !(standard.NumberOfLinks > 1 && (attributes & kReset))) {
        if (attributes & kReset) {
          FILE_BASIC_INFO reset = {};  // times left at 0: unchanged
          reset.FileAttributes = FILE_ATTRIBUTE_NORMAL;
          (void)SetFileInformationByHandle(file, FileBasicInfo, &reset, sizeof(reset));
        }
        FILE_DISPOSITION_INFO disposition = {TRUE};
        (void)SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition));
      }
      (void)CloseHandle(file);
    }
  }
  (void)CloseHandle(directory);
  ExitProcess(0);
}
