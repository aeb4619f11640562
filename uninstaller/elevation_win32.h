// Whether the program runs elevated, and its start again elevated for a mode that acts on the
// machine's installation (elevation.h).
#pragma once

#include <string>

// Whether this process's token is elevated (TokenElevation); false where it cannot be read.
bool RunsElevated();

// Whether this process is the run that an unelevated one started again to have it elevated. The
// mark is taken out of the environment, so that what this run starts does not inherit it.
bool TakeStartedAgainMark();

// Starts this program again elevated ("runas", the prompt where Windows asks for one) with exactly
// `argumentsText`, the command line after the program's name, and waits for it without a limit of
// its own: the elevated run keeps its own limits. Returns its exit code; where it could not be
// started, AfterTheElevationFailed's code (1602 where the person said no, 1603 otherwise).
unsigned long RunAgainElevated(const std::string& ownPath, const std::string& argumentsText);
