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

// The owner and access list of a folder, as read; `descriptor` is null where they could not be
// read (`error` says why).
struct Descriptor {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD error = ERROR_SUCCESS;

  Descriptor() = default;
  Descriptor(Descriptor&& other) noexcept : descriptor(other.descriptor), error(other.error) {
    other.descriptor = nullptr;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();
};

// Reads the owner and access list of a folder by its path, or through a handle open on it with
// READ_CONTROL.
Descriptor ReadDescriptor(const char* folder);
Descriptor ReadDescriptor(HANDLE folder);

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

// Who may move, rename or replace the folder that `descriptor` describes, or what is in it: the same
// owners as WhoMayChange, and only the entries that grant kMoveRights on the folder itself count.
// An inherit-only entry grants nothing on the folder (the Modify entry for Authenticated Users at
// the root of every Windows system drive applies only to what is made there later), so it is passed
// over.
ChangeVerdict WhoMayMoveAsDescribed(PSECURITY_DESCRIPTOR descriptor);

// WhoMayChange and WhoMayMoveAsDescribed of what was read; a descriptor that could not be read
// refuses.
ChangeVerdict WhoMayChange(const Descriptor& folder);
ChangeVerdict WhoMayMove(const Descriptor& folder);

}  // namespace admin_only
