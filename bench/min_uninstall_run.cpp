// The floor for an uninstall run on an empty directory: the calls that every uninstall run makes
// whatever it checks, and nothing else. The close request's FindWindowA (with user32, which it
// loads), the chained command started through ShellExecuteExA (with shell32, which it loads) and
// waited for, the least loop over the directory, RemoveDirectoryA. No registry, no guard, no trace.
//   min_uninstall_run.exe DIRECTORY\ PROGRAM PARAMETERS...   (directory and program without blanks)
#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "least_sweep.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  char* const program = strchr(commandLine, ' ');
  if (program == nullptr) ExitProcess(2);
  *program = '\0';
  char* const parameters = strchr(program + 1, ' ');
  if (parameters != nullptr) *parameters = '\0';

  const HWND window = FindWindowA("TUnitConverter32", nullptr);
  if (window != nullptr) (void)PostMessageA(window, WM_QUIT, 0, 0);

  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.nShow = SW_SHOW;
  info.lpFile = program + 1;
  info.lpParameters = parameters == nullptr ? nullptr : parameters + 1;
  if (!ShellExecuteExA(&info) || info.hProcess == nullptr) ExitProcess(3);
  (void)WaitForSingleObject(info.hProcess, INFINITE);
  (void)CloseHandle(info.hProcess);

  SweepLeast(commandLine);
  (void)RemoveDirectoryA(commandLine);
  ExitProcess(0);
}
