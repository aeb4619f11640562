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

// Which entries of an access list count: every one, or only those that grant on the folder itself.
enum class Entries { AlsoPassedOn, OnTheFolder };

ChangeVerdict Judge(PSID owner, PACL dacl, DWORD rights, Entries entries) {
  ChangeVerdict verdict;
  PSID untrusted = nullptr;
  if (owner == nullptr || !MayWrite(owner)) {
    untrusted = owner;
    verdict.why = "it is owned by ";
  } else if (dacl == nullptr) {
    verdict.why = "it has no access list, so everybody may write to it";
  } else {
    for (WORD index = 0; index < dacl->AceCount && verdict.why == nullptr; ++index) {
      ACE_HEADER* ace = nullptr;
      if (!GetAce(dacl, index, reinterpret_cast<void**>(&ace))) {
        verdict.why = "its access list cannot be read";
      } else if (ace->AceType == ACCESS_ALLOWED_ACE_TYPE &&
                 (entries == Entries::AlsoPassedOn || !(ace->AceFlags & INHERIT_ONLY_ACE))) {
        // An inherit-only entry grants nothing on the folder, only on what is made inside it later;
        // where that counts, it counts too.
        auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace);
        const PSID sid = &allowed->SidStart;
        if ((allowed->Mask & rights) != 0 && !MayWrite(sid)) {
          untrusted = sid;
          verdict.why = "it may be written to by ";
        }
      } else if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE && ace->AceType != ACCESS_DENIED_ACE_TYPE) {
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

// Judges the owner and access list that `descriptor` holds.
ChangeVerdict JudgeDescribed(PSECURITY_DESCRIPTOR descriptor, DWORD rights, Entries entries) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  BOOL ownerDefaulted = FALSE;
  BOOL present = FALSE;
  BOOL daclDefaulted = FALSE;
  if (!GetSecurityDescriptorOwner(descriptor, &owner, &ownerDefaulted) ||
      !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &daclDefaulted)) {
    return Unreadable(GetLastError());
  }
  return Judge(owner, present ? dacl : nullptr, rights, entries);
}

}  // namespace

Descriptor::~Descriptor() {
  if (descriptor != nullptr) (void)LocalFree(descriptor);
}

Descriptor ReadDescriptor(const char* folder) {
  Descriptor read;
  read.error = GetNamedSecurityInfoA(folder, SE_FILE_OBJECT, kOwnerAndAccess, nullptr, nullptr, nullptr, nullptr,
                                     &read.descriptor);
  if (read.error != ERROR_SUCCESS) read.descriptor = nullptr;
  return read;
}

Descriptor ReadDescriptor(HANDLE folder) {
  Descriptor read;
  read.error = GetSecurityInfo(folder, SE_FILE_OBJECT, kOwnerAndAccess, nullptr, nullptr, nullptr, nullptr,
                               &read.descriptor);
  if (read.error != ERROR_SUCCESS) read.descriptor = nullptr;
  return read;
}

ChangeVerdict WhoMayChange(const Descriptor& folder) {
  if (folder.descriptor == nullptr) return Unreadable(folder.error);
  return WhoMayChangeAsDescribed(folder.descriptor);
}

ChangeVerdict WhoMayChange(const char* folder) { return WhoMayChange(ReadDescriptor(folder)); }

ChangeVerdict WhoMayChange(HANDLE folder) { return WhoMayChange(ReadDescriptor(folder)); }

ChangeVerdict WhoMayChangeAsDescribed(PSECURITY_DESCRIPTOR descriptor) {
  return JudgeDescribed(descriptor, kWriteRights, Entries::AlsoPassedOn);
}

ChangeVerdict WhoMayMoveAsDescribed(PSECURITY_DESCRIPTOR descriptor) {
  return JudgeDescribed(descriptor, kMoveRights, Entries::OnTheFolder);
}

ChangeVerdict WhoMayMove(const Descriptor& folder) {
  if (folder.descriptor == nullptr) return Unreadable(folder.error);
  return WhoMayMoveAsDescribed(folder.descriptor);
}

}  // namespace admin_only
