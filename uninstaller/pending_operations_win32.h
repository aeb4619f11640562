// What Windows does at the next restart with the installation directory's files: the clean-up
// leaves files still in use to it, set aside under a name of their own where it can; the chaining
// (-R) of an installation or repair withdraws the deletions that would take what it wrote.
#pragma once

#include <windows.h>

#include <string>

#include "link_checks_win32.h"

// Sets `file` (a file of the held directory `directory`, named `wideName` there, opened and judged
// a plain file of it with the right to delete) aside under pending::SetAsideName, renamed through
// its handle within the held directory, and leaves that name, as the handle then shows it, to
// Windows to delete at the next restart: a file installed under the old name before then stays.
// False, with nothing changed, where the file may not be renamed (a program holds it without
// sharing its deletion) or the name not left to the restart. `setAside` receives the new path.
bool SetAsideForRestart(const SweptFile& file, const SweptDirectory& directory, const std::wstring& wideName,
                        std::string& setAside);

// Withdraws the deletions pending for the next restart of `installationDirectory` (as the entry
// names it, and the folder that it really is) and of everything in it, but the files that a
// clean-up set aside: a removal that left files to the restart must not take what this
// installation wrote. Says in the trace what it withdrew.
void WithdrawPendingDeletions(const std::string& installationDirectory);
