// The least loop over one directory's plain files: exactly the calls the uninstall run makes for
// each (FindFirstFileA/FindNextFileA, SetFileAttributesA, DeleteFileA) and nothing else: no
// handle checks, no retry. Ends the process with 2 when the directory does not fit.
#pragma once

#include <windows.h>

#include <cstring>

// `directory` with its trailing backslash.
inline void SweepLeast(const char* directory) {
  char path[MAX_PATH * 2];
  const size_t directoryLength = strlen(directory);
  if (directoryLength == 0 || directoryLength + 4 >= MAX_PATH) ExitProcess(2);
  memcpy(path, directory, directoryLength);
  memcpy(path + directoryLength, "*.*", 4);

  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA(path, &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (entry.cFileName[0] == '.' || (entry.dwFileAttributes & (0x08 | FILE_ATTRIBUTE_DIRECTORY))) continue;
    strcpy(path + directoryLength, entry.cFileName);
    (void)SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    (void)DeleteFileA(path);
  } while (FindNextFileA(search, &entry));
  (void)FindClose(search);
}
