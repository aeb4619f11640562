// The product's removal lock: held by an uninstall run and by the clean-up after a package's
// removal, so that one removal of a product runs at a time on the whole machine, across sessions.
#pragma once

#include <string>

#include "product.h"
#include "unique_handle.h"

// Takes the lock of `productKey` (the mutex named RemovalLockName, made for Administrators and SYSTEM
// alone and owned by Administrators) without waiting, and releases it when it goes.
// - heldByAnother: another removal holds it (a mutex of that name owned by Administrators or SYSTEM,
//   taken by a live thread); the caller starts nothing.
// - Otherwise the caller goes on: with the lock (also one that a run left without releasing it, as
//   it ended: WAIT_ABANDONED gives it to us), or without it where the name cannot be trusted as our
//   lock. A mutex of that name owned by anyone else, one that shuts administrators out, or another
//   kind of object under the name was made by a program that is not an administrator's: holding it
//   must not keep the product from being removed, so it is passed over, and traced.
// For a per-user installation (`scope` User) the lock is the running person's own: named by
// UserRemovalLockName with their SID, made for them, Administrators and SYSTEM and owned by them, and
// trusted where one of those owns it; two people's removals never wait for each other.
class RemovalLock {
 public:
  explicit RemovalLock(const std::string& productKey, Scope scope = Scope::Machine);
  ~RemovalLock();
  RemovalLock(const RemovalLock&) = delete;
  RemovalLock& operator=(const RemovalLock&) = delete;

  bool heldByAnother() const { return heldByAnother_; }

 private:
  win::UniqueObject mutex_;
  bool owned_ = false;
  bool heldByAnother_ = false;
};
