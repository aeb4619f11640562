// The hand-over: an uninstaller that hands its work to a copy of itself ends at once, and the copy
// removes the uninstall entry later. The run waits through it for the entry's removal.
#pragma once

#include <string>

#include "chained_entry.h"
#include "chained_start_win32.h"
#include "uninstall_entry_win32.h"

struct HandOverEnd {
  EntryRead lastRead;             // the entry as last read
  unsigned long uninstallerCode;  // what the uninstall ended with (exit_codes::AfterTheHandOver)
};

// The entry read is that of `scope`. While `second` (the read after the chained process ended) still holds the command, or could not
// be read, and a copy of the chained program runs, reads `value` of the entry again every moment;
// its removal ends the wait even while the copy goes on. A read that fails is read again, and ends
// the wait only when the reads keep failing until the hand-over's limit, or for a few seconds once
// no copy runs. Nothing else that the uninstaller left running (a console host, a web page) is
// waited for, and nothing at all after an hour.
HandOverEnd WaitThroughTheHandOver(ChainedProcess chained, EntryRead second, const std::string& productKey,
                                   const EntryValue& value, Scope scope = Scope::Machine);
