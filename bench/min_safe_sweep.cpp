// The floor for a sweep that never follows a link: for each plain file of one directory, the
// fewest calls that keep every rule of the Uninstaller's link checks, and nothing else: no
// registry, no shell, no retry, no trace.
//   - each name is opened as itself (FILE_FLAG_OPEN_REPARSE_POINT), once, with the access that
//     deleting it through the handle needs; where that open is refused (Wine refuses
//     FILE_WRITE_ATTRIBUTES on a read-only file), once more without FILE_WRITE_ATTRIBUTES;
//   - judged through the handle: not a reparse point, and its final path is that name inside the
//     directory's own final path (under Wine a Unix symbolic link opens as its target);
//   - a file with more than one name that is read-only, hidden or system is left;
//   - a read-only, hidden or system file has its attributes reset through the handle;
//   - deleted through the handle (FileDispositionInfo), and closed.
//   min_safe_sweep.exe DIRECTORY\      (with its trailing backslash, no blanks)
#include <windows.h>

#include <cstring>

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kReset = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

HANDLE Open(const char* path, DWORD access, DWORD flags) {
  return CreateFileA(path, access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  char path[MAX_PATH * 2];
  const size_t directoryLength = strlen(commandLine);
  if (directoryLength == 0 || directoryLength + 4 >= MAX_PATH) ExitProcess(2);
  memcpy(path, commandLine, directoryLength);

  // The directory's own final path, with a backslash to put each name after.
  path[directoryLength] = '\0';
  const HANDLE directory = Open(path, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
  if (directory == INVALID_HANDLE_VALUE) ExitProcess(3);
  char expected[MAX_PATH * 2];
  DWORD folderLength = GetFinalPathNameByHandleA(directory, expected, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (folderLength == 0 || folderLength >= MAX_PATH) ExitProcess(3);
  if (expected[folderLength - 1] != '\\') expected[folderLength++] = '\\';

  memcpy(path + directoryLength, "*.*", 4);
  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA(path, &entry);
  if (search == INVALID_HANDLE_VALUE) ExitProcess(0);
  do {
    if (entry.cFileName[0] == '.' || (entry.dwFileAttributes & (0x08 | FILE_ATTRIBUTE_DIRECTORY))) continue;
    strcpy(path + directoryLength, entry.cFileName);
    HANDLE file = Open(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
      file = Open(path, DELETE | FILE_READ_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT);
    }
    if (file == INVALID_HANDLE_VALUE) continue;
    // The attributes and the number of names, each read alone (GetFileInformationByHandle reads the
    // volume's serial number too, which costs Wine several times the open itself).
    FILE_BASIC_INFO basic = {};
    FILE_STANDARD_INFO standard = {};
    char finalPath[MAX_PATH * 2];
    const size_t nameLength = strlen(entry.cFileName);
    const DWORD finalLength =
        GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic)) &&
                GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof(standard))
            ? GetFinalPathNameByHandleA(file, finalPath, sizeof(finalPath), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)
            : 0;
    const DWORD attributes = basic.FileAttributes;
    const bool own = finalLength == folderLength + nameLength && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                     CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, finalPath, static_cast<int>(folderLength),
                                    expected, static_cast<int>(folderLength)) == CSTR_EQUAL &&
                     CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, finalPath + folderLength,
                                    static_cast<int>(nameLength), entry.cFileName,
                                    static_cast<int>(nameLength)) == CSTR_EQUAL;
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
  } while (FindNextFileA(search, &entry));
  (void)FindClose(search);
  (void)CloseHandle(directory);
  ExitProcess(0);
}
