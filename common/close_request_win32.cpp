#include "close_request.h"

#include <windows.h>

void SendCloseRequest() {
  const HWND window = FindWindowA("TUnitConverter32", nullptr);
  if (window != nullptr) {
    (void)PostMessageA(window, WM_QUIT, 0, 0);  // the result is not examined
  }
}
