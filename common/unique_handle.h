// Move-only owners of Windows handles: one template, one alias per handle type.
#pragma once

#include <windows.h>

#include <utility>

namespace win {

template <typename Handle, typename Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle h) : handle_(h) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  Handle get() const { return handle_; }
  bool valid() const { return handle_ != Traits::Empty(); }
  explicit operator bool() const { return valid(); }

  // The address to hand to a call that fills in a new handle; the old one is closed first.
  Handle* put() {
    reset();
    return &handle_;
  }

  Handle release() { return std::exchange(handle_, Traits::Empty()); }

  // Closes the handle it holds, keeping the caller's last-error value intact.
  void reset(Handle h = Traits::Empty()) {
    if (valid()) {
      const DWORD lastError = GetLastError();
      Traits::Close(handle_);
      SetLastError(lastError);
    }
    handle_ = h;
  }

 private:
  Handle handle_ = Traits::Empty();
};

struct KeyTraits {
  static HKEY Empty() { return nullptr; }
  static void Close(HKEY h) { (void)RegCloseKey(h); }
};
struct FindTraits {
  static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { (void)FindClose(h); }
};
struct HandleTraits {
  static HANDLE Empty() { return nullptr; }
  static void Close(HANDLE h) { (void)CloseHandle(h); }
};
struct SnapshotTraits {
  static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { (void)CloseHandle(h); }
};
struct ModuleTraits {
  static HMODULE Empty() { return nullptr; }
  static void Close(HMODULE h) { (void)FreeLibrary(h); }
};

struct ViewTraits {
  static const void* Empty() { return nullptr; }
  static void Close(const void* view) { (void)UnmapViewOfFile(view); }
};

using UniqueKey = UniqueHandle<HKEY, KeyTraits>;
using UniqueFind = UniqueHandle<HANDLE, FindTraits>;
using UniqueObject = UniqueHandle<HANDLE, HandleTraits>;
using UniqueModule = UniqueHandle<HMODULE, ModuleTraits>;
using UniqueSnapshot = UniqueHandle<HANDLE, SnapshotTraits>;  // CreateToolhelp32Snapshot
using UniqueView = UniqueHandle<const void*, ViewTraits>;       // MapViewOfFile

}  // namespace win
