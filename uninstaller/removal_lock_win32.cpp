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

// Whether the mutex is owned by Administrators or SYSTEM, as every removal makes it; `owner` gets the
// owner's SID as text otherwise (empty where it cannot be read).
bool OwnedByAdministrators(HANDLE mutex, std::string& owner) {
  PSID sid = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD read = GetSecurityInfo(mutex, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &sid, nullptr, nullptr,
                                     nullptr, &descriptor);
  if (read != ERROR_SUCCESS || sid == nullptr) {
    (void)LocalFree(descriptor);
    return false;
  }
  const bool trusted = IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid);
  char* text = nullptr;
  if (!trusted && ConvertSidToStringSidA(sid, &text)) {
    owner = text;
    (void)LocalFree(text);
  }
  (void)LocalFree(descriptor);
  return trusted;
}

}  // namespace

RemovalLock::RemovalLock(const std::string& productKey) {
  const std::string name = RemovalLockName(productKey);
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, FALSE};
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kLockDescriptor, SDDL_REVISION_1,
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
  if (created == ERROR_ALREADY_EXISTS && !OwnedByAdministrators(mutex_.get(), owner)) {
    trace::Line("removal lock: ", Quoted(name).c_str(), " is owned by ", owner.empty() ? "an owner that cannot be read" : owner.c_str(),
                ", not by Administrators or SYSTEM; not trusted, the removal goes on without it");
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
