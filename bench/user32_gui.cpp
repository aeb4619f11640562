// Like trivial_gui, but importing USER32.dll, as every program that looks for a window must: it
// shows what loading and attaching user32 alone costs, apart from anything Quitter does.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Never true; the reference is what makes the loader bring in user32.
  if (GetCommandLineA() == nullptr) (void)MessageBeep(0);
  ExitProcess(0);
}
