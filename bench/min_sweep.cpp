// The floor for a file sweep: for each plain file of one directory, exactly the calls the
// uninstall run makes (FindFirstFileA/FindNextFileA, SetFileAttributesA, DeleteFileA) and nothing
// else: no registry, no shell, no retry.
//   min_sweep.exe DIRECTORY\      (with its trailing backslash, no blanks)
#include <windows.h>

#include "least_sweep.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  SweepLeast(commandLine);
  ExitProcess(0);
}
