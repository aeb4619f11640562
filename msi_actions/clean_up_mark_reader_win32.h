// The clean-up's mark (common/clean_up_mark.h) as the package's last step reads and deletes it.
#pragma once

#include <windows.h>

#include <cstdint>

// The mark of one product, read whole. `report` is the trace lines as stored (each with its NUL, an
// empty one at the end), in memory of the process heap's that the object frees.
class CleanUpMark {
 public:
  CleanUpMark() = default;
  ~CleanUpMark();
  CleanUpMark(const CleanUpMark&) = delete;
  CleanUpMark& operator=(const CleanUpMark&) = delete;

  // Reads the mark of `productKey`; false where there is none, or not a whole one (`error` then
  // says why: ERROR_FILE_NOT_FOUND for no key, or no Written value yet).
  bool Read(const char* productKey, LONG& error);

  DWORD exitCode() const { return exitCode_; }
  std::uint64_t written() const { return written_; }
  // The first line, or null; Next the line after `line`, or null after the last.
  const wchar_t* FirstLine() const;
  const wchar_t* Next(const wchar_t* line) const;

 private:
  DWORD exitCode_ = 0;
  std::uint64_t written_ = 0;
  wchar_t* report_ = nullptr;
  DWORD reportChars_ = 0;  // what the value holds, a NUL added behind it
};

// Deletes the mark of `productKey`, then CleanUp and NumiDeskHelpers above it where nothing else is
// left in them (no key and no value). ERROR_SUCCESS also where there was no mark.
LONG DeleteCleanUpMark(const char* productKey);
