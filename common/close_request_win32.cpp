#include "close_request.h"

#include <windows.h>

#include "trace.h"

void SendCloseRequest() {
  const HWND window = FindWindowA("TUnitConverter32", nullptr);
  if (window != nullptr) {
    (void)PostMessageA(window, WM_QUIT, 0, 0);  // the result is not examined
    trace::Line("close request: window of class TUnitConverter32 found, WM_QUIT posted");
  } else {
    trace::Line("close request: no window of class TUnitConverter32");
  }
}
