// The close request of an uninstall run: the main application is asked to quit, and given time to
// end before its files are removed.
#pragma once

// How long the run waits for the main application to end after the close request: longer than
// Windows gives a program to end when the machine shuts down (20 s at most), as long as a program
// that saves its work may need.
constexpr unsigned long kApplicationEndLimitMs = 30000;

// Sends the close request to every top-level window of the main application's class on the run's
// desktop (each instance of the application) and waits for each of their processes to end, all
// within one limit of kApplicationEndLimitMs from the request. Each process is opened before any
// request is posted. One that has not ended by then is traced by name, and the run goes on. Nothing
// waits where no window was found.
void AskTheApplicationToEnd();
