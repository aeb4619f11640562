#pragma once

// The class of the main application's top-level window, which the close request looks for.
constexpr char kMainWindowClass[] = "TUnitConverter32";

// Asks the running main application to quit: the first top-level window of class
// kMainWindowClass is posted WM_QUIT. Fire and forget: nothing is waited for or checked.
void SendCloseRequest();
