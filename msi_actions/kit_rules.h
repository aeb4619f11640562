// What the package's own steps decide without asking Windows: whether the kit's clean-up is the
// commit action it must be, and whether a clean-up mark is the present removal's.
#pragma once

#include <cstdint>

namespace kit_rules {

// Bits of a CustomAction row's Type (msidbCustomActionType...).
constexpr unsigned long kRollback = 0x100;       // run only when the script is rolled back
constexpr unsigned long kCommit = 0x200;         // with kInScript: run only once the script has succeeded
constexpr unsigned long kInScript = 0x400;       // deferred: written into the install script
constexpr unsigned long kNoImpersonate = 0x800;  // in the installer's own account (elevated)

// Whether a custom action of `type` runs once the removal is committed, elevated: in the script, as
// a commit action (not a rollback one), without impersonation.
bool IsCommitWithoutImpersonation(unsigned long type);

// The clean-up's mark, written at `written`, is the present removal's, which began at
// `removalStart` (both FILETIMEs, UTC): written at its start or later. A start of 0 is unknown,
// and then no mark is taken.
bool IsThisRemovalsMark(std::uint64_t written, std::uint64_t removalStart);

// A time as the removal's start is kept in a property: decimal digits, no sign, no spaces.
// `text` needs room for 21 characters with the NUL.
void FormatTime(std::uint64_t time, char* text);
// The same read back; false for anything but 1 to 20 digits whose value fits.
bool ParseTime(const char* text, std::uint64_t& time);

}  // namespace kit_rules
