// Quitter: asks the running main application to quit, and ends at once.
// The command line is not read; the exit code is 0 whatever happened.
#include <windows.h>

#include "close_request.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  SendCloseRequest();
  ExitProcess(0);
}
