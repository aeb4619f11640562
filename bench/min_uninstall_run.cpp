// The floor for an uninstall run on an empty directory: the calls that every uninstall run makes
// whatever it checks, and nothing else. The close request's FindWindowA (with user32, which it
// loads), the chained command started through CreateProcessA by its full path and waited for, the least loop over the directory, RemoveDirectoryA. No registry, no guard, no trace.
//   min_uninstall_run.exe DIRECTORY\ PROGRAM PARAMETERS...   (directory and program without blanks)
#include <windows.h>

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

  // The program quoted, then the parameters, as the run starts it.
  char line[32768];
  wsprintfA(line, "\"%s\"%s%s", program + 1, parameters == nullptr ? "" : " ", parameters == nullptr ? "" : parameters + 1);
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessA(program + 1, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) ExitProcess(3);
  (void)WaitForSingleObject(started.hProcess, INFINITE);
  (void)CloseHandle(started.hThread);
  (void)CloseHandle(started.hProcess);

  SweepLeast(commandLine);
  (void)RemoveDirectoryA(commandLine);
  ExitProcess(0);
}
