// The floor for a file sweep: for each plain file of one directory, exactly the calls the
// uninstall run makes (FindFirstFileA/FindNextFileA, SetFileAttributesA, DeleteFileA) and nothing
// else: no registry, no shell, no retry.
//   min_sweep.exe DIRECTORY\      (with its trailing backslash, no blanks)
#include <windows.h>

#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  char path[MAX_PATH * 2];
  const size_t directoryLength = strlen(commandLine);
  if (directoryLength == 0 || directoryLength + 4 >= MAX_PATH) ExitProcess(2);
  memcpy(path, commandLine, directoryLength);
  memcpy(path + directoryLength, "*.*", 4);

  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA(path, &entry);
  if (search == INVALID_HANDLE_VALUE) ExitProcess(0);
  do {
    if (entry.cFileName[0] == '.' || (entry.dwFileAttributes & (0x08 | FILE_ATTRIBUTE_DIRECTORY))) continue;
    strcpy(path + directoryLength, entry.cFileName);
    (void)SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    (void)DeleteFileA(path);
  } while (FindNextFileA(search, &entry));
  (void)FindClose(search);
  ExitProcess(0);
}
