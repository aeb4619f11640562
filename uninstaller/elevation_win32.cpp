#include "elevation_win32.h"

#include <windows.h>
#include <shellapi.h>

#include "elevation.h"
#include "trace.h"
#include "unique_handle.h"

namespace {

// Set in the environment of the run started again. Where Windows elevates, the elevated run gets
// an environment of its own and never looks; where "runas" starts the program plainly (User Account
// Control turned off, a person without administrator rights, Wine), the run started again inherits
// it and stops instead of starting itself once more.
constexpr char kStartedAgainVariable[] = "NUMIDESK_UNINSTALLER_STARTED_AGAIN";

}  // namespace

bool RunsElevated() {
  win::UniqueObject token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  if (!GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof(elevation), &size)) return false;
  return elevation.TokenIsElevated != 0;
}

bool TakeStartedAgainMark() {
  if (GetEnvironmentVariableA(kStartedAgainVariable, nullptr, 0) == 0) return false;
  (void)SetEnvironmentVariableA(kStartedAgainVariable, nullptr);
  return true;
}

unsigned long RunAgainElevated(const std::string& ownPath, const std::string& argumentsText) {
  // The program that runs elevated is found under the machine's exefile class alone: nothing in
  // the person's part of the registry (HKCU\Software\Classes) decides what is started elevated.
  win::UniqueKey exeFile;
  const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\exefile", 0, KEY_READ, exeFile.put());
  if (opened != ERROR_SUCCESS) {
    trace::Line("elevation: not started again elevated, the machine's exefile class cannot be opened, error ",
                trace::Decimal(static_cast<unsigned long>(opened)));
    return AfterTheElevationFailed(static_cast<unsigned long>(opened));
  }
  if (!SetEnvironmentVariableA(kStartedAgainVariable, "1")) {
    const DWORD error = GetLastError();
    trace::Line("elevation: not started again elevated, the environment cannot be marked, error ",
                trace::Decimal(error));
    return AfterTheElevationFailed(error);
  }
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC | SEE_MASK_CLASSKEY;
  info.hkeyClass = exeFile.get();
  info.lpVerb = "runas";
  info.lpFile = ownPath.c_str();
  info.lpParameters = argumentsText.c_str();
  info.nShow = SW_SHOWNORMAL;
  const BOOL started = ShellExecuteExA(&info);
  const DWORD error = started ? ERROR_SUCCESS : GetLastError();
  (void)SetEnvironmentVariableA(kStartedAgainVariable, nullptr);
  if (!started || info.hProcess == nullptr) {
    if (error == ERROR_CANCELLED) {
      trace::Line("elevation: refused at the prompt, nothing done");
    } else {
      trace::Line("elevation: not started again elevated, error ", trace::Decimal(error), ", nothing done");
    }
    return AfterTheElevationFailed(error);
  }
  const win::UniqueObject process(info.hProcess);
  trace::Line("elevation: started again elevated, waiting for it");
  (void)WaitForSingleObject(process.get(), INFINITE);
  DWORD code = AfterTheElevationFailed(ERROR_SUCCESS);
  if (!GetExitCodeProcess(process.get(), &code)) code = AfterTheElevationFailed(GetLastError());
  trace::Line("elevation: the elevated run ended with ", trace::Decimal(code));
  return code;
}
