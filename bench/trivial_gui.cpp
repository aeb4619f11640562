// The floor for a windowless program's start and exit: a GUI-subsystem program, linked like the
// shipped ones, that does nothing but end.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { ExitProcess(0); }
