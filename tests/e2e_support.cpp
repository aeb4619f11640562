#include "e2e_support.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "code_page_win32.h"
#include "paths.h"
#include "platform.h"

namespace e2e {

namespace {

// Also serves RunUnix, where "/bin/ln" becomes "\bin\ln" before the drive is put in front.
std::string Backslashed(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

}  // namespace

std::string DistProgram(const std::string& name) {
  return Backslashed(SUITE_DIST_DIR) + "\\" + name;
}

std::string Dist32Program(const std::string& name) {
  return Backslashed(SUITE_DIST32_DIR) + "\\" + name;
}

std::string Test32Program(const std::string& name) {
  return Backslashed(SUITE_TESTS32_DIR) + "\\" + name;
}

std::string SystemCodePageProgram(const std::string& name) {
  return Backslashed(SUITE_SYSTEM_CODE_PAGE_DIR) + "\\" + name;
}

std::string Fixture(const std::string& name) {
  return paths::DirectoryPrefix(platform::OwnPath(), paths::NoLeadBytes) + name;
}

bool CreateProcessForTest(const std::string& application, std::string commandLine, DWORD flags,
                          const std::string& directory, PROCESS_INFORMATION* info, const std::string& desktop,
                          HANDLE token) {
  // Under load, several starts in a row can fail so: each is tried again a little later each time.
  DWORD pause = 200;
  const ULONGLONG giveUp = GetTickCount64() + 10000;
  for (int attempt = 1;; ++attempt) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    std::string desktopName = desktop;
    if (!desktopName.empty()) startup.lpDesktop = &desktopName[0];
    std::string line = commandLine;
    const char* program = application.empty() ? nullptr : application.c_str();
    const char* folder = directory.empty() ? nullptr : directory.c_str();
    if (token != nullptr ? CreateProcessAsUserA(token, program, &line[0], nullptr, nullptr, FALSE, flags, nullptr, folder,
                                                &startup, info)
                         : CreateProcessA(program, &line[0], nullptr, nullptr, FALSE, flags, nullptr, folder, &startup,
                                          info)) {
      return true;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || GetTickCount64() + pause > giveUp) {
      SetLastError(error);
      return false;
    }
    std::fprintf(stderr, "note: Wine could not start %s (error %lu, attempt %d); starting it again\n",
                 application.empty() ? commandLine.c_str() : application.c_str(), error, attempt);
    Sleep(pause);
    pause = pause * 2 > 2000 ? 2000 : pause * 2;
  }
}

Child Start(const std::string& application, const std::string& commandLine, const std::string& directory,
            const std::string& desktop) {
  PROCESS_INFORMATION info = {};
  Child child;
  if (!CreateProcessForTest(application, commandLine, 0, directory, &info, desktop)) {
    // This records a failure without ending the case: the caller goes on with an empty Child.
    ADD_FAILURE() << "cannot start " << application << ": error " << GetLastError();
    return child;
  }
  // Only the process handle is needed from here on. Closing the thread's handle does not affect
  // the running thread.
  CloseHandle(info.hThread);
  child.process.reset(info.hProcess);
  child.pid = info.dwProcessId;
  return child;
}

DWORD WaitExit(const Child& child, DWORD ms) {
  if (!child.process) return STILL_ACTIVE;
  // With `ms` 0 this only asks whether the process has ended. A wait that fails gives the same
  // answer as one that times out.
  if (WaitForSingleObject(child.process.get(), ms) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(child.process.get(), &code);
  return code;
}

DWORD Run(const std::string& application, const std::string& commandLine, DWORD ms) {
  Child child = Start(application, commandLine);
  const DWORD code = WaitExit(child, ms);
  if (code == STILL_ACTIVE) Kill(child);
  return code;
}

void Kill(Child& child) {
  if (!child.process) return;
  TerminateProcess(child.process.get(), 99);
  // TerminateProcess only requests the end, so this waits for it, up to five seconds. The handle
  // stays open in `child`, and WaitExit can still read the exit code 99 from it.
  WaitForSingleObject(child.process.get(), 5000);
}

namespace {

// The ids of the processes whose program file is named `exeName` (case-insensitive).
std::vector<DWORD> ProcessIds(const std::string& exeName) {
  std::vector<DWORD> ids;
  const win::UniqueObject snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  // CreateToolhelp32Snapshot reports failure with INVALID_HANDLE_VALUE, not null. The caller then
  // sees an empty list, the same as when no process matches.
  if (!snapshot || snapshot.get() == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32 entry = {};
  // Process32First fails unless the structure's size is set beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
    if (lstrcmpiA(entry.szExeFile, exeName.c_str()) == 0) ids.push_back(entry.th32ProcessID);
  }
  return ids;
}

}  // namespace

bool ProcessRunning(const std::string& exeName) { return !ProcessIds(exeName).empty(); }

void KillProcesses(const std::string& exeName, DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  int quietRounds = 0;
  while (quietRounds < 5 && GetTickCount64() < end) {
    const std::vector<DWORD> ids = ProcessIds(exeName);
    // Five empty snapshots in a row, 100 ms apart, count as quiet. One match sets the count back
    // to 0, so a process started by one that was just killed is caught in a later round.
    quietRounds = ids.empty() ? quietRounds + 1 : 0;
    for (DWORD id : ids) {
      const win::UniqueObject process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
      // The process may have ended since the snapshot, or may refuse to be opened. The next round
      // takes a new snapshot either way.
      if (!process) continue;
      TerminateProcess(process.get(), 99);
      WaitForSingleObject(process.get(), 5000);
    }
    Sleep(100);
  }
}

// The condition is tested before the time, so it is tested at least once even with `ms` 0, and
// once more after the last sleep.
bool WaitUntil(const std::function<bool()>& condition, DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(20);
  }
}

namespace {

// Carries the wanted process and class into the EnumWindows callback, and the match back out.
struct WindowSearch {
  DWORD pid;
  const char* className;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  char className[64] = {};
  GetClassNameA(window, className, sizeof(className));
  if (pid == search->pid && std::string(className) == search->className) {
    // Returning FALSE stops the enumeration, so the first match is kept.
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND FindTopLevelWindow(DWORD pid, const char* className) {
  WindowSearch search = {pid, className, nullptr};
  // EnumWindows also returns FALSE when the callback stops it, so its result says nothing about
  // success; `found` stays null when nothing matched.
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForMainWindow(DWORD pid, DWORD ms) {
  HWND window = nullptr;
  // The condition stores each search's result in `window`, so the handle that ended the wait is
  // the one returned, and null remains after a timeout.
  WaitUntil([&] { return (window = FindTopLevelWindow(pid, "TUnitConverter32")) != nullptr; }, ms);
  return window;
}

Child HoldFile(const std::string& file, DWORD ms, const std::string& mode) {
  static unsigned long count = 0;
  char temp[MAX_PATH + 1] = {};
  (void)GetTempPathA(sizeof(temp), temp);
  const std::string marker = std::string(temp) + "file-locker-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++count) + ".held";
  (void)DeleteFileA(marker.c_str());
  Child locker = Start(Fixture("file_locker.exe"), "file_locker.exe \"" + file + "\" " + std::to_string(ms) + " \"" +
                                                        marker + "\"" + (mode.empty() ? "" : " " + mode));
  if (!WaitUntil([&] { return FileExists(marker); }, kPatience)) {
    ADD_FAILURE() << "not held: " << file;
    Kill(locker);
  }
  (void)DeleteFileA(marker.c_str());
  return locker;
}

Child StartMainApplication() {
  const std::string program = Fixture("standin_app.exe");
  Child child = Start(program, "\"" + program + "\"");
  EXPECT_NE(WaitForMainWindow(child.pid), nullptr) << "the stand-in main application has no window";
  return child;
}

bool EndedOrWindowless(const Child& app) {
  // The process is asked first, with a wait of 0, so the windows are searched only while it still
  // runs.
  return WaitExit(app, 0) != STILL_ACTIVE || FindTopLevelWindow(app.pid, "TUnitConverter32") == nullptr;
}

DWORD WaitForQuit(const Child& app, DWORD ms) {
  // Ending through WM_QUIT takes the window with the process; a window gone for this long while the
  // process runs on is one that was closed without the application quitting.
  constexpr ULONGLONG kWindowlessGrace = 5000;
  const ULONGLONG end = GetTickCount64() + ms;
  // Holds the tick count at which the window was first missed, or 0 while it is there. Missed at
  // 1000 and still missing at 6000, it has been gone for the full 5000 ms and the wait fails; a
  // window seen in between starts the count again.
  ULONGLONG windowGoneAt = 0;
  for (;;) {
    // These 50 ms also set the pace of the loop, which has no other sleep.
    const DWORD code = WaitExit(app, 50);
    if (code != STILL_ACTIVE) return code;
    const ULONGLONG now = GetTickCount64();
    if (FindTopLevelWindow(app.pid, "TUnitConverter32") != nullptr) {
      windowGoneAt = 0;
    } else if (windowGoneAt == 0) {
      windowGoneAt = now;
    } else if (now - windowGoneAt >= kWindowlessGrace) {
      ADD_FAILURE() << "the main application lost its window but still runs: it was not sent WM_QUIT";
      return STILL_ACTIVE;
    }
    // Checked last, so even `ms` 0 gives one full round. With an `ms` shorter than the grace
    // period, a lost window ends here without a recorded failure.
    if (now >= end) return STILL_ACTIVE;
  }
}

Names ListFiles(const std::string& directory) {
  Names names;
  WIN32_FIND_DATAA entry;
  // The pattern is formed by plain joining, which is why the trailing backslash matters: "C:\a"
  // would give "C:\a*" and match its neighbours instead of its contents.
  win::UniqueFind search(FindFirstFileA((directory + "*").c_str(), &entry));
  if (!search) return names;
  // FindFirstFileA has already filled `entry`, so the first name is handled before the next is
  // asked for.
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
  } while (FindNextFileA(search.get(), &entry));
  std::sort(names.begin(), names.end());
  return names;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so without the first
  // test a missing path would pass as a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void WriteText(const std::string& path, const std::string& content) {
  // Binary mode writes line breaks as given; text mode would turn "\n" into "\r\n" on Windows.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  EXPECT_TRUE(out.good()) << "cannot write " << path;
}

// A file that cannot be opened reads as an empty string, with no failure recorded.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

namespace {

// Works depth first, because RemoveDirectoryW takes only empty directories. Failures are ignored
// and the walk goes on, so a caller that needs the tree gone must check for itself, as ScratchDir
// does.
void RemoveTree(const std::wstring& path) {
  const std::wstring prefix = path.empty() || path.back() == L'\\' ? path : path + L'\\';
  WIN32_FIND_DATAW entry;
  win::UniqueFind search(FindFirstFileW((prefix + L"*").c_str(), &entry));
  if (search) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = prefix + name;
      // This test must come before the recursion: a directory link also carries the directory
      // attribute, and entering it would delete the files it leads to. The calls below remove the
      // link itself.
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          (void)RemoveDirectoryW(child.c_str());
        } else {
          (void)DeleteFileW(child.c_str());
        }
        continue;
      }
      (void)SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        (void)DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search.get(), &entry));
  }
  // An open search keeps a handle on the directory, which could stop its removal, so it is closed
  // first.
  search.reset();
  (void)RemoveDirectoryW(path.c_str());
}

}  // namespace

void RemoveTree(const std::string& path) {
  const std::vector<wchar_t> wide = platform::WideText(path);
  RemoveTree(std::wstring(wide.begin(), wide.end()));
}

::testing::AssertionResult ReadOnlyIsEnforced(const std::string& directory) {
  const std::string probe = directory + "read-only-probe.tmp";
  WriteText(probe, "probe");
  if (!SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_READONLY)) {
    (void)DeleteFileA(probe.c_str());
    return ::testing::AssertionFailure() << "cannot make " << probe << " read-only (error " << GetLastError() << ")";
  }
  const HANDLE handle = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool writeRefused = handle == INVALID_HANDLE_VALUE;
  // The handle was opened without sharing. Left open, it would make the deletion below fail for
  // that reason and not because of the read-only attribute.
  if (!writeRefused) (void)CloseHandle(handle);
  const bool deleteRefused = !DeleteFileA(probe.c_str());
  (void)SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
  (void)DeleteFileA(probe.c_str());
  // Both refusals are needed. When neither happens, the message names only writing.
  if (writeRefused && deleteRefused) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "this Wine lets the process " << (writeRefused ? "delete" : "write to") << " read-only files, so "
         << "no read-only file refuses anything here: as root, start the prefix with scripts/lib/wine.sh's wine_up";
}

namespace {

// The Unix path of a Windows path, as Wine maps it; empty outside Wine.
std::string UnixPathOf(const std::string& path) {
  using UnixNameFunction = char*(CDECL*)(const WCHAR*);
  // Only Wine's kernel32 exports this function, so a null pointer means the process runs
  // elsewhere.
  const auto unixName = reinterpret_cast<UnixNameFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return std::string();
  // The converted text needs no more wide characters than the path has bytes, plus one for the
  // terminator, which the length -1 includes: "C:\a" takes 5.
  std::wstring wide(path.size() + 1, L'\0');
  wide.resize(MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size())));
  char* name = unixName(wide.c_str());
  if (name == nullptr) return std::string();
  const std::string unixPath = name;
  // Wine allocates the name on the process heap and leaves freeing it to the caller, so it is
  // copied into a string first.
  HeapFree(GetProcessHeap(), 0, name);
  return unixPath;
}

// Runs a Unix program: Wine starts it as a Unix process, whose end it does not report, so the
// caller waits for its effect instead.
bool RunUnix(const std::string& program, const std::string& arguments) {
  std::string commandLine = program + " " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // Wine by default maps drive Z: to the Unix root, so "/bin/ln" is started as "Z:\bin\ln".
  if (!CreateProcessA(("Z:" + Backslashed(program)).c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return false;
  }
  // A started Unix process may come without handles, so each is checked before closing.
  if (process.hThread != nullptr) CloseHandle(process.hThread);
  if (process.hProcess != nullptr) CloseHandle(process.hProcess);
  return true;
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// A Unix path that ends in a slash refers to the directory a link leads to, not to the link, so ln
// and rm need the name without it.
std::string WithoutTrailingBackslash(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace

bool MakeUnixLink(const std::string& link, const std::string& target) {
  const std::string unixLink = UnixPathOf(WithoutTrailingBackslash(link));
  const std::string unixTarget = UnixPathOf(WithoutTrailingBackslash(target));
  if (unixLink.empty() || unixTarget.empty()) return false;
  // RunUnix tells only that ln was started, so success is judged by the link's name becoming
  // visible. The -n option keeps ln from following an existing link to a directory and creating
  // the new one inside it.
  return RunUnix("/bin/ln", "-s -n -- " + Quote(unixTarget) + " " + Quote(unixLink)) &&
         WaitUntil([&] { return GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES; }, kPatience);
}

bool RemoveUnixLink(const std::string& link) {
  const std::string unixLink = UnixPathOf(WithoutTrailingBackslash(link));
  if (unixLink.empty()) return false;
  // With -f a missing name is no error to rm, and the wait then succeeds on its first check.
  return RunUnix("/bin/rm", "-f -- " + Quote(unixLink)) &&
         WaitUntil([&] { return GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES; }, kPatience);
}

ScratchDir::ScratchDir(const std::string& name) : path_("C:\\suite-e2e\\" + name + "\\") {
  (void)CreateDirectoryA("C:\\suite-e2e", nullptr);  // there already after the first case
  RemoveTree(path_);
  // CreateDirectoryA fails when the directory still exists, so this call also proves that
  // RemoveTree cleared everything.
  if (!CreateDirectoryA(path_.c_str(), nullptr)) {
    // Saved before ListFiles, whose own calls can change the last error. The list names plain
    // files only, so a subdirectory left behind does not appear in it.
    const DWORD error = GetLastError();
    std::string left;
    for (const std::string& file : ListFiles(path_)) left += " \"" + file + "\"";
    // An assertion here would end the constructor only, and the case would go on in a dirty folder.
    throw std::runtime_error("set-up failed: cannot make " + path_ + " afresh (error " + std::to_string(error) +
                             ")" + (left.empty() ? std::string() : ", left in it:" + left));
  }
}

ScratchDir::~ScratchDir() { RemoveTree(path_); }

UnseenWindowStation::UnseenWindowStation() {
  // CreateDesktopA creates the desktop in the process's current window station, so the process
  // moves to the new station for that call and then back to this one. This handle is only borrowed
  // and must not be closed.
  const HWINSTA own = GetProcessWindowStation();
  station_ = CreateWindowStationA("NumiDeskUnseen", 0, WINSTA_ALL_ACCESS, nullptr);
  if (station_ == nullptr) return;
  USEROBJECTFLAGS flags = {};
  DWORD needed = 0;
  // A failed query counts as visible, so made() returns false unless the station is known to be
  // unseen.
  visible_ = !GetUserObjectInformationA(station_, UOI_FLAGS, &flags, sizeof(flags), &needed) ||
             (flags.dwFlags & WSF_VISIBLE) != 0;
  if (!SetProcessWindowStation(station_)) return;
  desktop_ = CreateDesktopA("Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  // Switching back may change the last error, so CreateDesktopA's is kept across it for the caller
  // that finds made() false.
  const DWORD error = GetLastError();
  (void)SetProcessWindowStation(own);
  SetLastError(error);
}

UnseenWindowStation::~UnseenWindowStation() {
  // The desktop belongs to the station, so it is closed first.
  if (desktop_ != nullptr) CloseDesktop(desktop_);
  if (station_ != nullptr) CloseWindowStation(station_);
}

}  // namespace e2e
