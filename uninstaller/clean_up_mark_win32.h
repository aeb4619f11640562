// The mark that the clean-up after a package's removal leaves for the package's last step
// (clean_up_mark.h).
#pragma once

#include <string>
#include <vector>

// Writes the mark of `productKey`: the clean-up's exit code and its trace lines (ANSI, as the
// program wrote them). Says in the trace where it could not.
void LeaveCleanUpMark(const std::string& productKey, unsigned long exitCode, const std::vector<std::string>& lines);
