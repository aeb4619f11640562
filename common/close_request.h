#pragma once

// Asks the running main application to quit: the first top-level window of class
// "TUnitConverter32" is posted WM_QUIT. Fire and forget: nothing is waited for or checked.
void SendCloseRequest();
