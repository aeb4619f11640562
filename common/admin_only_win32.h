// Whether only administrators may change a folder: the rule for the trace file's folder, and for an
// installation directory whose locked files are left to Windows to delete at the next restart.
#pragma once

#include <windows.h>

namespace admin_only {

// Why others than administrators may change a folder; `why` is null where only they may.
struct ChangeVerdict {
  const char* why = nullptr;
  // What `why` names: the account as SID text ("S-1-1-0"), or an error number; may be empty.
  char detail[192] = {};
};

// Judges the folder's owner and access list. Only these may own the folder or hold an entry that
// lets them write, add, delete or change its access: Administrators, SYSTEM, TrustedInstaller,
// CREATOR OWNER (the creator's own file), and the account running this program when it runs as an
// administrator (the one who made the folder). An entry that only passes on to what is made inside
// counts too: what is made there (the trace file, a file left to the restart) gets it. An entry of a
// kind not judged here refuses.
ChangeVerdict WhoMayChange(const char* folder);
// The same, for a folder held open with READ_CONTROL.
ChangeVerdict WhoMayChange(HANDLE folder);
// The same, for the owner and access list of a security descriptor.
ChangeVerdict WhoMayChangeAsDescribed(PSECURITY_DESCRIPTOR descriptor);

// The rights that let somebody move, rename or replace a folder, or give themselves those rights:
// on the folder itself, and (FILE_DELETE_CHILD) on the folder that holds it.
constexpr DWORD kMoveRights = DELETE | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

// As WhoMayChange, for `rights` only.
ChangeVerdict WhoHas(const char* folder, DWORD rights);

}  // namespace admin_only
