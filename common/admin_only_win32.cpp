/*
 * Decides whether a folder's owner and access list leave changes to administrators alone, and
 * returns the first reason found against it. The public functions differ mainly in where the owner
 * and list come from: a path, an open handle or a ready descriptor. They pass them to Judge, which
 * asks MayWrite about the owner and then about the accounts that allow entries give one of the
 * asked rights. A read that fails goes to Unreadable, so it too comes back as a refusal.
 */
#include "admin_only_win32.h"

#include <aclapi.h>
#include <sddl.h>

namespace admin_only {

namespace {

// Whether `sid` stands for those who may change the folder.
bool MayWrite(PSID sid) {
  if (IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid) ||
      IsWellKnownSid(sid, WinCreatorOwnerSid)) {
    return true;
  }
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID installer = nullptr;
  // TrustedInstaller's SID is put together from its parts, S-1-5-80 and five fixed numbers. If it
  // cannot be allocated, this comparison is passed over and the account is still held against the
  // program's own.
  if (AllocateAndInitializeSid(&nt, 6, 80, 956008885, 3418522649, 1831038044, 1850903775, 2180152815, 0, 0, &installer)) {
    const bool same = EqualSid(sid, installer) != FALSE;
    (void)FreeSid(installer);
    if (same) return true;
  }
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  // TokenUser data is a TOKEN_USER whose Sid points to bytes stored behind it in the same buffer,
  // so the buffer needs room for the longest SID; the union also aligns it.
  union {
    TOKEN_USER user;
    BYTE bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  } own;
  DWORD size = 0;
  const bool ownAccount = GetTokenInformation(token, TokenUser, &own, sizeof(own), &size) && EqualSid(sid, own.user.User.Sid);
  (void)CloseHandle(token);
  if (!ownAccount) return false;
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof(administrators);
  BOOL member = FALSE;
  // A deny-only group does not count as membership, so an administrator's account running without
  // elevation gets false here.
  return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &sidSize) &&
         CheckTokenMembership(nullptr, administrators, &member) && member;
}

void CopyDetail(ChangeVerdict& verdict, const char* text) {
  (void)lstrcpynA(verdict.detail, text, sizeof(verdict.detail));
}

ChangeVerdict Unreadable(DWORD error) {
  ChangeVerdict verdict;
  verdict.why = "its owner and access cannot be read, error ";
  char digits[16];
  // Digits are written from the end backwards, so error 32 puts down "2", then "3" before it. The
  // loop runs at least once and gives "0" for zero; a DWORD has at most ten digits.
  int at = sizeof(digits) - 1;
  digits[at] = '\0';
  do {
    digits[--at] = static_cast<char>('0' + error % 10);
    error /= 10;
  } while (error != 0);
  CopyDetail(verdict, digits + at);
  return verdict;
}

// The generic rights are listed too, because an inherit-only entry can hold them not yet mapped to
// file rights.
constexpr DWORD kWriteRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                               WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

ChangeVerdict Judge(PSID owner, PACL dacl, DWORD rights) {
  ChangeVerdict verdict;
  PSID untrusted = nullptr;
  // The owner comes first: an owner can rewrite the access list whatever it says. A missing owner
  // refuses as well, with `detail` left empty.
  if (owner == nullptr || !MayWrite(owner)) {
    untrusted = owner;
    verdict.why = "it is owned by ";
  } else if (dacl == nullptr) {
    // A null list grants everything to everybody; a list with no entries grants nothing and passes
    // the loop below.
    verdict.why = "it has no access list, so everybody may write to it";
  } else {
    for (WORD index = 0; index < dacl->AceCount && verdict.why == nullptr; ++index) {
      ACE_HEADER* ace = nullptr;
      if (!GetAce(dacl, index, reinterpret_cast<void**>(&ace))) {
        verdict.why = "its access list cannot be read";
      } else if (ace->AceType == ACCESS_ALLOWED_ACE_TYPE) {
        // An inherit-only entry counts too: it is what files and folders made inside get.
        auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace);
        // The SID lies inside the entry itself, so this points into the descriptor and must become
        // text before the descriptor is freed.
        const PSID sid = &allowed->SidStart;
        if ((allowed->Mask & rights) != 0 && !MayWrite(sid)) {
          untrusted = sid;
          verdict.why = "it may be written to by ";
        }
      } else if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE && ace->AceType != ACCESS_DENIED_ACE_TYPE) {
        // Deny entries are passed over, since they only take rights away.
        verdict.why = "its access list holds an entry of a kind not judged here";
      }
    }
  }
  if (verdict.why != nullptr) {
    char* sidText = nullptr;
    if (untrusted != nullptr) (void)ConvertSidToStringSidA(untrusted, &sidText);
    if (sidText != nullptr) {
      CopyDetail(verdict, sidText);
      (void)LocalFree(sidText);
    } else if (untrusted != nullptr) {
      CopyDetail(verdict, "(an account)");
    }
  }
  return verdict;
}

constexpr SECURITY_INFORMATION kOwnerAndAccess = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

}  // namespace

ChangeVerdict WhoMayChange(const char* folder) { return WhoHas(folder, kWriteRights); }

ChangeVerdict WhoHas(const char* folder, DWORD rights) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  const DWORD read = GetNamedSecurityInfoA(folder, SE_FILE_OBJECT, kOwnerAndAccess, &owner, nullptr, &dacl, nullptr,
                                           &descriptor);
  if (read != ERROR_SUCCESS) return Unreadable(read);
  // The verdict keeps copied text and string literals, nothing that points into the descriptor, so
  // the descriptor can be freed before returning.
  const ChangeVerdict verdict = Judge(owner, dacl, rights);
  (void)LocalFree(descriptor);
  return verdict;
}

ChangeVerdict WhoMayChangeAsDescribed(PSECURITY_DESCRIPTOR descriptor) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  BOOL ownerDefaulted = FALSE;
  BOOL present = FALSE;
  BOOL daclDefaulted = FALSE;
  if (!GetSecurityDescriptorOwner(descriptor, &owner, &ownerDefaulted) ||
      !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &daclDefaulted)) {
    return Unreadable(GetLastError());
  }
  // A descriptor without an access list is judged like one with a null list. It stays the caller's
  // and is not freed here.
  return Judge(owner, present ? dacl : nullptr, kWriteRights);
}

ChangeVerdict WhoMayChange(HANDLE folder) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  const DWORD read = GetSecurityInfo(folder, SE_FILE_OBJECT, kOwnerAndAccess, &owner, nullptr, &dacl, nullptr, &descriptor);
  if (read != ERROR_SUCCESS) return Unreadable(read);
  const ChangeVerdict verdict = Judge(owner, dacl, kWriteRights);
  (void)LocalFree(descriptor);
  return verdict;
}

}  // namespace admin_only
