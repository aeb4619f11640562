#include "close_request.h"

#include <windows.h>

#include "trace.h"

void SendCloseRequest() {
  const HWND window = FindWindowA(kMainWindowClass, nullptr);
  if (window == nullptr) {
    trace::Line("close request: no window of class ", kMainWindowClass);
    return;
  }
  (void)PostMessageA(window, WM_QUIT, 0, 0);  // the result is not examined
  trace::Line("close request: window of class ", kMainWindowClass, " found, WM_QUIT posted");
}
