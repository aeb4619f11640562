#include "chained_start_win32.h"

#include <windows.h>

#include <shellapi.h>

#include "text.h"
#include "trace.h"
#include "unique_handle.h"

using text::Quoted;

void StartAndWait(const std::string& verb, const std::string& program, const std::string& parameters,
                  const std::string& directory, int showCommand) {
  auto given = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof(info);
  // No shell UI: a program that cannot be started must not leave the run waiting on an error box
  // that nobody may be there to dismiss.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.nShow = showCommand;
  info.lpVerb = given(verb);
  info.lpFile = given(program);
  info.lpParameters = given(parameters);
  info.lpDirectory = given(directory);
  trace::Line("starting ", Quoted(program).c_str(), " with parameters ", Quoted(parameters).c_str());
  // When nothing started, hProcess stays null.
  if (!ShellExecuteExA(&info)) {
    trace::Line("not started: ShellExecuteExA failed, error ", trace::Decimal(GetLastError()));
  }
  const win::UniqueObject process(info.hProcess);
  if (!process) {
    trace::Line("no process to wait for");
    return;
  }
  trace::Line("waiting for process ", trace::Decimal(GetProcessId(process.get())));
  (void)WaitForSingleObject(process.get(), INFINITE);
  DWORD exitCode = 0;
  (void)GetExitCodeProcess(process.get(), &exitCode);
  trace::Line("wait ended: the process ended with exit code ", trace::Decimal(exitCode));
}
