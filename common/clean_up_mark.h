// What the clean-up after a package's removal (-cleanup, the WiX kit's commit action) leaves for the
// package's own last step, which runs after the removal is committed and can tell Windows Installer
// to end with 3010 and write the clean-up's lines into the removal's log. A commit action cannot do
// either itself.
//
// The mark is a volatile key (gone at the next restart at the latest) under HKEY_LOCAL_MACHINE, in
// the 32-bit view, that only administrators and SYSTEM may write, one per product key:
//   SOFTWARE\NumiDeskHelpers\CleanUp\<product key>
//     ExitCode  REG_DWORD      the clean-up's exit code: 0, 3010 (files left to the next restart),
//                              145 (files left)
//     Written   REG_QWORD      when it was written (a FILETIME, UTC): a mark older than the removal
//                              that reads it is an earlier removal's
//     Report    REG_MULTI_SZ   the clean-up's trace lines, in order (written as UTF-16)
// The reader deletes the product's key, then CleanUp and NumiDeskHelpers where they are empty.
#pragma once

namespace clean_up_mark {

constexpr char kRootPath[] = "SOFTWARE\\NumiDeskHelpers";
constexpr char kParentPath[] = "SOFTWARE\\NumiDeskHelpers\\CleanUp";
constexpr char kExitCode[] = "ExitCode";
constexpr char kWritten[] = "Written";
constexpr wchar_t kReport[] = L"Report";  // REG_MULTI_SZ, written and read through the W calls

}  // namespace clean_up_mark
