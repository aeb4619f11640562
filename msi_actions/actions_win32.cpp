// The WiX kit's own steps in the package (integration/wix/NumiDeskHelpers.wxi), immediate custom
// actions of a DLL in the package's Binary table:
//   NumiDeskHelpersCheckCleanUp   at installation: refuses a package whose clean-up is not the
//                                 commit action without impersonation that it must be
//   NumiDeskHelpersRemovalStart   at the start of a removal: notes when it began
//   NumiDeskHelpersReportCleanUp  after InstallFinalize of a removal: writes the clean-up's lines
//                                 into the removal's log and asks for the restart it needs
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <cstdint>

#include "clean_up_mark_reader_win32.h"
#include "kit_rules.h"
#include "package_win32.h"

namespace {

constexpr char kCleanUpAction[] = "NumiDeskHelpers_CleanUp";
constexpr char kProductKeyProperty[] = "NumiDeskHelpers_ProductKey";
constexpr char kRemovalStartProperty[] = "NumiDeskHelpers_RemovalStart";
// The clean-up's exit codes (uninstaller/exit_codes.h).
constexpr DWORD kRestartNeeded = 3010;
constexpr DWORD kFilesLeft = 145;

constexpr char kRefusal[] =
    "This package's clean-up after its removal (NumiDeskHelpers_CleanUp) is not a commit action without "
    "impersonation, so a removal would leave the product's files and settings behind. It was built with "
    "wixl without its last step: after building with wixl, run msibuild product.msi -q \"UPDATE CustomAction "
    "SET Type = 3698 WHERE Action = 'NumiDeskHelpers_CleanUp'\" (see integration.md, \"With Windows "
    "Installer\"). Nothing was installed.";

void Decimal(std::uint64_t value, char (&text)[21]) { kit_rules::FormatTime(value, text); }

// What the clean-up's exit code means for the removal, as its log says it.
const char* Meaning(DWORD exitCode) {
  // 0 says nothing more: the lines above tell whether anything was cleaned up at all.
  switch (exitCode) {
    case kRestartNeeded:
      return ": files still in use go at the next restart; the removal asks for that restart (it ends with 3010)";
    case kFilesLeft:
      return ": files were left where they are (see the lines above); the removal itself has succeeded";
    default:
      return "";
  }
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall NumiDeskHelpersCheckCleanUp(MSIHANDLE install) {
  unsigned long type = 0;
  UINT error = ERROR_SUCCESS;
  if (!package::CustomActionType(install, kCleanUpAction, type, error)) {
    char code[21];
    Decimal(error, code);
    package::Log(install, "the type of ", kCleanUpAction, " cannot be read, error ", code);
    package::PostError(install, kRefusal);
    return ERROR_INSTALL_FAILURE;
  }
  char text[21];
  Decimal(type, text);
  if (!kit_rules::IsCommitWithoutImpersonation(type)) {
    package::Log(install, kCleanUpAction, " has type ", text, ", not a commit action without impersonation");
    package::PostError(install, kRefusal);
    return ERROR_INSTALL_FAILURE;
  }
  package::Log(install, kCleanUpAction, " has type ", text, ": a commit action without impersonation");
  return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall NumiDeskHelpersRemovalStart(MSIHANDLE install) {
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  char text[21];
  Decimal((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime, text);
  if (MsiSetPropertyA(install, kRemovalStartProperty, text) != ERROR_SUCCESS) {
    package::Log(install, "the removal's start cannot be noted: no clean-up result will be taken as its own");
  }
  return ERROR_SUCCESS;
}

// The removal is committed by now: nothing here may fail it, so every path ends with ERROR_SUCCESS.
extern "C" __declspec(dllexport) UINT __stdcall NumiDeskHelpersReportCleanUp(MSIHANDLE install) {
  char productKey[256];
  if (!package::GetProperty(install, kProductKeyProperty, productKey, sizeof(productKey)) || productKey[0] == '\0') {
    package::Log(install, "no clean-up result read: the package names no product key (", kProductKeyProperty, ")");
    return ERROR_SUCCESS;
  }
  char startText[32];
  std::uint64_t start = 0;
  if (!package::GetProperty(install, kRemovalStartProperty, startText, sizeof(startText)) ||
      !kit_rules::ParseTime(startText, start)) {
    start = 0;  // unknown: no mark is this removal's
  }

  CleanUpMark mark;
  LONG error = ERROR_SUCCESS;
  const bool read = mark.Read(productKey, error);
  char number[21];
  if (!read) {
    Decimal(static_cast<DWORD>(error), number);
    package::Log(install, "no result of this removal's clean-up: none was left (error ", number, ")");
  } else if (!kit_rules::IsThisRemovalsMark(mark.written(), start)) {
    char written[21];
    Decimal(mark.written(), written);
    package::Log(install, "no result of this removal's clean-up: the one there (written at ", written,
                 ") is an earlier removal's, or this removal's start is unknown, and is not taken");
  } else {
    for (const wchar_t* line = mark.FirstLine(); line != nullptr; line = mark.Next(line)) {
      package::Log(install, line);
    }
    Decimal(mark.exitCode(), number);
    package::Log(install, "the clean-up ended with exit code ", number, Meaning(mark.exitCode()));
    if (mark.exitCode() == kRestartNeeded) {
      const UINT set = MsiSetMode(install, MSIRUNMODE_REBOOTATEND, TRUE);
      if (set != ERROR_SUCCESS) {
        Decimal(set, number);
        package::Log(install, "the restart cannot be asked for, error ", number);
      }
    }
  }

  error = DeleteCleanUpMark(productKey);
  if (error != ERROR_SUCCESS) {
    Decimal(static_cast<DWORD>(error), number);
    package::Log(install, "the clean-up's result is left in the registry: it cannot be deleted, error ", number);
  }
  return ERROR_SUCCESS;
}
