#include "removal_lock_win32.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include "removal_lock.h"
#include "text.h"
#include "trace.h"

using text::Quoted;

namespace {

// Owned by Administrators, and only Administrators and SYSTEM may open it: a person's program that
// is not elevated can neither take the lock nor wait on it. Only an administrator's program can make
// a mutex that Administrators own.
constexpr char kLockDescriptor[] = "O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)";

// The running person's SID as text ("S-1-5-21-..."); empty where it cannot be read.
std::string RunningPersonSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::string();
  const win::UniqueObject held(token);
  alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
  DWORD size = 0;
  if (!GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size)) return std::string();
  char* text = nullptr;
  if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) return std::string();
  const std::string sid = text;
  (void)LocalFree(text);
  return sid;
}

// Whether the mutex is owned by Administrators or SYSTEM, as every removal makes it, or (where
// `person` is a SID) by that person, as their per-user removal makes it; `owner` gets the owner's
// SID as text otherwise (empty where it cannot be read).
bool OwnedByTrustedOwner(HANDLE mutex, const std::string& person, std::string& owner) {
  PSID sid = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD read = GetSecurityInfo(mutex, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &sid, nullptr, nullptr,
                                     nullptr, &descriptor);
  if (read != ERROR_SUCCESS || sid == nullptr) {
    (void)LocalFree(descriptor);
    return false;
  }
  bool trusted = IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid);
  char* text = nullptr;
  if (!trusted && ConvertSidToStringSidA(sid, &text)) {
    owner = text;
    (void)LocalFree(text);
    trusted = !person.empty() && owner == person;
  }
  (void)LocalFree(descriptor);
  return trusted;
}

}  // namespace

RemovalLock::RemovalLock(const std::string& productKey, Scope scope) {
  const std::string person = scope == Scope::User ? RunningPersonSid() : std::string();
  if (scope == Scope::User && person.empty()) {
    trace::Line("removal lock: the running person's SID cannot be read, error ", trace::Decimal(GetLastError()),
                "; the removal goes on without it");
    return;
  }
  const std::string name = scope == Scope::User ? UserRemovalLockName(productKey, person) : RemovalLockName(productKey);
  // A person's own lock: owned by them, for them, SYSTEM and Administrators alone.
  const std::string descriptor =
      scope == Scope::User ? "O:" + person + "D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;" + person + ")" : kLockDescriptor;
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, FALSE};
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(descriptor.c_str(), SDDL_REVISION_1,
                                                            &attributes.lpSecurityDescriptor, nullptr)) {
    trace::Line("removal lock: its access cannot be made, error ", trace::Decimal(GetLastError()),
                "; the removal goes on without it");
    return;
  }
  SetLastError(ERROR_SUCCESS);
  mutex_.reset(CreateMutexA(&attributes, FALSE, name.c_str()));
  const DWORD created = GetLastError();
  (void)LocalFree(attributes.lpSecurityDescriptor);
  if (!mutex_) {
    // 5: a mutex of that name that shuts administrators out; 6: another kind of object under it.
    trace::Line("removal lock: ", Quoted(name).c_str(), " cannot be opened, error ", trace::Decimal(created),
                "; not an administrator's, the removal goes on without it");
    return;
  }
  std::string owner;
  if (created == ERROR_ALREADY_EXISTS && !OwnedByTrustedOwner(mutex_.get(), person, owner)) {
    trace::Line("removal lock: ", Quoted(name).c_str(), " is owned by ", owner.empty() ? "an owner that cannot be read" : owner.c_str(),
                person.empty() ? ", not by Administrators or SYSTEM" : ", not by the person, Administrators or SYSTEM",
                "; not trusted, the removal goes on without it");
    mutex_.reset();
    return;
  }
  switch (WaitForSingleObject(mutex_.get(), 0)) {
    case WAIT_OBJECT_0:
      owned_ = true;
      break;
    case WAIT_ABANDONED:
      owned_ = true;
      trace::Line("removal lock: left by a removal that ended without releasing it; taken");
      break;
    case WAIT_TIMEOUT:
      heldByAnother_ = true;  // the caller says what it leaves undone
      break;
    default:
      trace::Line("removal lock: ", Quoted(name).c_str(), " cannot be taken, error ", trace::Decimal(GetLastError()),
                  "; the removal goes on without it");
      break;
  }
}

RemovalLock::~RemovalLock() {
  if (owned_) (void)ReleaseMutex(mutex_.get());  // ends with the run in any case
}
