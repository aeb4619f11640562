// Helpers for the end-to-end scenarios. They are Windows programs themselves, run under Wine, and
// drive the real programs: start them, look for windows, prepare files and registry keys.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "unique_handle.h"

namespace e2e {

constexpr int kQuitReceived = 81;  // exit code of the stand-in main application after WM_QUIT
// How long to wait for something that should happen at once, however loaded the machine is.
constexpr DWORD kPatience = 30000;

// A program of the build under test (dist directory), and a fixture beside the test binary.
std::string DistProgram(const std::string& name);
// A program of the shipped 32-bit build (dist/win32).
std::string Dist32Program(const std::string& name);
// A test program of the 32-bit build (the win32 preset's), such as failing_program.exe.
std::string Test32Program(const std::string& name);
std::string Fixture(const std::string& name);
// A program of this build as it was before UTF-8 became its code page: built without that setting
// in its manifest, it runs in the system's ANSI code page, as on Windows before 10 version 1903.
std::string SystemCodePageProgram(const std::string& name);

struct Child {
  win::UniqueObject process;
  DWORD pid = 0;
};

// CreateProcessA, tried again (for up to about ten seconds) when Wine's loader gave up on the new
// process before any of its code ran (ERROR_INTERNAL_ERROR, seen on a loaded CI machine): the
// program under test never ran, so the start is not what a case judges. Any other failure is returned at once, with GetLastError kept.
// `desktop` names the window station and desktop to start it on ("Station\\Desktop"); empty: this
// process's own. `token`, where given, is the primary token that the process runs with
// (CreateProcessAsUserA); this process's own otherwise.
bool CreateProcessForTest(const std::string& application, std::string commandLine, DWORD flags,
                          const std::string& directory, PROCESS_INFORMATION* info, const std::string& desktop = "",
                          HANDLE token = nullptr);

// Starts `application` with exactly `commandLine` (which need not name the program). Without an
// application, the program is the command line's first item, as when Windows runs a command.
// `desktop` as for CreateProcessForTest.
Child Start(const std::string& application, const std::string& commandLine,
            const std::string& directory = "", const std::string& desktop = "");
// The exit code, or STILL_ACTIVE when the process did not end within `ms`.
DWORD WaitExit(const Child& child, DWORD ms);
// Starts and waits; STILL_ACTIVE (and the process killed) when it outlives `ms`.
DWORD Run(const std::string& application, const std::string& commandLine, DWORD ms = 30000);
void Kill(Child& child);

// Whether a process runs whose program file is named `exeName` (case-insensitive).
bool ProcessRunning(const std::string& exeName);
// Ends every process whose program file is named `exeName`, also those that start meanwhile,
// until none has been seen for a moment or `ms` have passed. For cleaning up after a failure.
void KillProcesses(const std::string& exeName, DWORD ms = kPatience);

// Polls `condition` until it holds or `ms` have passed.
bool WaitUntil(const std::function<bool()>& condition, DWORD ms);

// Starts file_locker.exe holding `file` open for `ms`, without sharing its deletion (or as `mode`
// says: "delete", "share-delete", "exclusive"; see the fixture), and returns once the file is held.
// A failure of the case, and the locker ended, where it is not held within kPatience.
Child HoldFile(const std::string& file, DWORD ms, const std::string& mode = "");

// A top-level window of class `className` that belongs to process `pid`, or null.
HWND FindTopLevelWindow(DWORD pid, const char* className);
// The stand-in main application's window of process `pid`, waiting up to `ms` for it.
HWND WaitForMainWindow(DWORD pid, DWORD ms = kPatience);
// Starts a stand-in main application and waits for its window.
Child StartMainApplication();
// Waits up to `ms` for a stand-in main application that has its window to end: its exit code
// (kQuitReceived when WM_QUIT reached it), or STILL_ACTIVE. It gives up early when the window has
// gone and the process still runs a few seconds later: a request other than WM_QUIT (WM_CLOSE, say)
// destroyed the window, and the application will not end.
DWORD WaitForQuit(const Child& app, DWORD ms = kPatience);
// Whether the stand-in `app` has ended or has lost its window (not waiting).
bool EndedOrWindowless(const Child& app);

// Files.
using Names = std::vector<std::string>;
// The plain files of a directory (given with its trailing backslash), sorted by name.
Names ListFiles(const std::string& directory);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
void WriteText(const std::string& path, const std::string& content);
std::string ReadText(const std::string& path);
// Deletes a tree; a link in it (a reparse point) is removed, if at all, and never entered. It works
// through the Unicode calls, so that names the ANSI code page cannot hold go too.
void RemoveTree(const std::string& path);

// Whether this Wine refuses what Windows refuses for a read-only file: opening it for writing, and
// deleting it (tried on a file of its own in `directory`, with its trailing backslash). Wine leaves
// the first to the Unix permissions of its wineserver, which root passes unless it has given up
// overriding them. A case about read-only files asserts this first, or it would pass without its
// read-only path being taken.
::testing::AssertionResult ReadOnlyIsEnforced(const std::string& directory);

// Unix symbolic links inside the prefix's drive, which Wine shows as links: `mklink` does nothing
// under Wine, so /bin/ln and /bin/rm make and remove them. MakeUnixLink waits until the link leads to
// `target` (which must exist); RemoveUnixLink until the name is gone. Both report success.
bool MakeUnixLink(const std::string& link, const std::string& target);
bool RemoveUnixLink(const std::string& link);

// A window station that nobody sees, as a service's, with a desktop "Default": a program started
// on "NumiDeskUnseen\\Default" (kUnseenDesktop) stands for one run by a service or a management tool
// with nobody at the screen. `made` says whether both could be made (GetLastError otherwise).
class UnseenWindowStation {
 public:
  UnseenWindowStation();
  ~UnseenWindowStation();
  UnseenWindowStation(const UnseenWindowStation&) = delete;
  UnseenWindowStation& operator=(const UnseenWindowStation&) = delete;
  bool made() const { return station_ != nullptr && desktop_ != nullptr && !visible_; }

 private:
  HWINSTA station_ = nullptr;
  HDESK desktop_ = nullptr;
  bool visible_ = true;
};
constexpr const char* kUnseenDesktop = "NumiDeskUnseen\\Default";

// A fresh directory C:\suite-e2e\<name>\ (returned with its trailing backslash), removed again
// when the object goes. When it cannot be made fresh (something left there cannot be removed), the
// constructor throws, which ends the case as failed before it runs in a dirty folder.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

}  // namespace e2e
