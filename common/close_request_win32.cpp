/*
 * Finds the main window by its class, posts it WM_QUIT and traces the outcome. Both public
 * functions go through Request and differ only in whether the window's process is opened first.
 */
#include "close_request.h"

#include <windows.h>

#include "trace.h"

namespace {

// Posts the close request; with `holdProcess`, returns the window's process opened for waiting.
HANDLE Request(bool holdProcess) {
  const HWND window = FindWindowA("TUnitConverter32", nullptr);
  if (window == nullptr) {
    trace::Line("close request: no window of class TUnitConverter32");
    return nullptr;
  }
  HANDLE process = nullptr;
  if (holdProcess) {
    DWORD processId = 0;
    (void)GetWindowThreadProcessId(window, &processId);
    if (processId != 0) process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    // A failure here does not stop the request: WM_QUIT is still posted, and the caller gets null
    // just as when no window exists.
    if (process == nullptr) {
      trace::Line("close request: the window's process cannot be opened, error ", trace::Decimal(GetLastError()));
    }
  }
  (void)PostMessageA(window, WM_QUIT, 0, 0);  // the result is not examined
  trace::Line("close request: window of class TUnitConverter32 found, WM_QUIT posted");
  return process;
}

}  // namespace

void SendCloseRequest() { (void)Request(false); }

void* SendCloseRequestAndHoldProcess() { return Request(true); }
