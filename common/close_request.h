#pragma once

// Asks the running main application to quit: the first top-level window of class
// "TUnitConverter32" is posted WM_QUIT. Fire and forget: nothing is waited for or checked.
void SendCloseRequest();

// The same, and the window's process, opened for waiting (a HANDLE with SYNCHRONIZE, which the
// caller closes) before the request is posted, so that its id cannot pass to another process
// meanwhile. Null when no window was found or its process cannot be opened.
void* SendCloseRequestAndHoldProcess();
