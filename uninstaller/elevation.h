// Which of the Uninstaller's modes need an elevated token, and the exit code of a start again
// elevated that did not happen. The manifest asks for nothing (asInvoker): a per-user installation
// is removed and chained by the person themselves, and a mode that acts on the machine's starts the
// program again elevated where it runs without.
#pragma once

#include "product.h"

// Whether `mode` with `scope` acts on the machine's installation: the copy in the Windows
// directory, the machine's entry, the clean-up after a package's removal. The copy for the clean-up
// and the clean-up itself serve only the machine's, whatever `scope` says; the chaining, the
// hand-over and the uninstall run only where their scope is the machine's.
bool NeedsElevation(Mode mode, Scope scope);

// The exit code where the start again elevated failed with `error`: the person said no at the
// prompt (ERROR_CANCELLED) or it could not start for another reason.
unsigned long AfterTheElevationFailed(unsigned long error);
