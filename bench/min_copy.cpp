// The floor for a same-extension copy: for each eligible file, exactly the calls Setcopy makes
// (FindFirstFileA/FindNextFileA, SetFileAttributesA on the source, CopyFileA, SetFileAttributesA
// on the target) and nothing else: no progress lines, no path rules.
//   min_copy.exe SOURCE\ MASK TARGET\      (three words, no blanks inside them)
#include <windows.h>

#include <cstring>

namespace {

// Cuts the next blank-separated word off `line`.
char* NextWord(char*& line) {
  while (*line == ' ') ++line;
  char* word = line;
  while (*line != '\0' && *line != ' ') ++line;
  if (*line == ' ') *line++ = '\0';
  return word;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  char* line = commandLine;
  const char* sourceDirectory = NextWord(line);
  const char* mask = NextWord(line);
  const char* targetDirectory = NextWord(line);
  const size_t sourceLength = strlen(sourceDirectory);
  const size_t targetLength = strlen(targetDirectory);
  if (sourceLength + strlen(mask) >= MAX_PATH || targetLength >= MAX_PATH) ExitProcess(2);

  char source[MAX_PATH * 2];
  char target[MAX_PATH * 2];
  memcpy(source, sourceDirectory, sourceLength);
  strcpy(source + sourceLength, mask);
  memcpy(target, targetDirectory, targetLength);

  constexpr DWORD kPassedOver = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | 0x08 | FILE_ATTRIBUTE_DIRECTORY;
  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA(source, &entry);
  if (search == INVALID_HANDLE_VALUE) ExitProcess(0);
  do {
    if (entry.dwFileAttributes & kPassedOver) continue;
    strcpy(source + sourceLength, entry.cFileName);
    strcpy(target + targetLength, entry.cFileName);
    (void)SetFileAttributesA(source, FILE_ATTRIBUTE_NORMAL);
    (void)CopyFileA(source, target, FALSE);
    (void)SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
  } while (FindNextFileA(search, &entry));
  (void)FindClose(search);
  ExitProcess(0);
}
