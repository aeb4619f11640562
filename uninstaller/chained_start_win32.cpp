#include "chained_start_win32.h"

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <vector>

#include "chained_entry.h"
#include "paths_win32.h"
#include "platform.h"
#include "process_tree.h"
#include "read_whole.h"
#include "text.h"
#include "trace.h"
#include "unique_handle.h"

using text::Quoted;

namespace {

unsigned long long AsNumber(const FILETIME& time) {
  return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// When a process was created; 0 when that cannot be read.
unsigned long long CreationTime(HANDLE process) {
  FILETIME created = {}, exited = {}, kernel = {}, user = {};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return AsNumber(created);
}

// The full path of a process's program file; empty when it cannot be read.
std::string ProgramOf(HANDLE process) {
  return platform::ReadWhole([&](char* buffer, std::size_t size) -> std::size_t {
    DWORD length = static_cast<DWORD>(size);
    if (!QueryFullProcessImageNameA(process, 0, buffer, &length)) {
      // Too small a buffer fails: `size` asks for a larger one.
      return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? size : 0;
    }
    return length;
  });
}

// How long to wait before asking a process that has only just been created for its program again.
constexpr DWORD kAskAgainMs = 20;
// How long a process may not tell its program and still be taken for one only just created (5 s, in
// the 100 ns units of Windows' times); an older one is passed over.
constexpr unsigned long long kYoungProcess = 5ull * 10000000;

// The fingerprint of a file's bytes; false (and `fingerprint` as it was) when it cannot be read whole.
bool FingerprintOf(const std::string& path, Fingerprint& fingerprint) {
  if (path.empty()) return false;
  const win::UniqueObject file(CreateFileA(path.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return false;
  Fingerprint read;
  unsigned char buffer[16384];
  for (;;) {
    DWORD count = 0;
    if (!ReadFile(file.get(), buffer, sizeof(buffer), &count, nullptr)) return false;
    if (count == 0) break;
    AddBytes(read, buffer, count);
  }
  fingerprint = read;
  return true;
}

// Why the file at `path` is not started.
std::string NoProgramFile(const std::string& path) {
  return "the chained command names " + Quoted(path) +
         ", which is no program file (.exe or .com); only a program is started, by its full path and never through"
         " a file association";
}

}  // namespace

FoundProgram FindChainedProgram(const std::string& program) {
  const ProgramPlaces places =
      PlacesOfProgram(program, platform::ReadPath([](char* b, DWORD n) { return GetSystemDirectoryA(b, n); }),
                      platform::ReadPath([](char* b, DWORD n) { return GetWindowsDirectoryA(b, n); }),
                      platform::SystemLeadByte);
  FoundProgram found;
  for (const std::string& candidate : places.candidates) {
    if (platform::IsPlainFile(candidate)) {
      found.path = candidate;
      break;
    }
  }
  if (!found.path.empty() && !IsProgramFile(found.path, platform::SystemLeadByte)) {
    found.refusal = NoProgramFile(found.path);
    found.path.clear();
    return found;
  }
  if (!found.path.empty()) return found;
  switch (places.form) {
    case ProgramPlaces::FullPath:
      // Started as named: the start itself says what is wrong with it.
      for (const std::string& candidate : places.candidates) {
        if (found.path.empty() && IsProgramFile(candidate, platform::SystemLeadByte)) found.path = candidate;
      }
      if (found.path.empty()) found.refusal = NoProgramFile(places.candidates.front());
      break;
    case ProgramPlaces::BareName:
      found.refusal = "the program " + Quoted(program) +
                      " is in neither the system directory nor the Windows directory, the only places a program named"
                      " without its folder is started from";
      break;
    case ProgramPlaces::Relative:
      found.refusal = "the program " + Quoted(program) +
                      " is named by a relative path; only a full path, or a program of the system or Windows directory"
                      " named alone, is started";
      break;
  }
  return found;
}

bool StartByFullPath(const std::string& program, const std::string& parameters, const std::string& directory,
                     int showCommand, PROCESS_INFORMATION& started) {
  // The command line is the one the shell would give it: the program quoted, then the parameters
  // as they are.
  std::string commandLine = Quoted(program);
  if (!parameters.empty()) commandLine += " " + parameters;
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(showCommand);
  started = PROCESS_INFORMATION{};
  return CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &started) != FALSE;
}

ChainedProcess StartAndWait(const std::string& program, const std::string& parameters, int showCommand) {
  PROCESS_INFORMATION started = {};
  trace::Line("starting ", Quoted(program).c_str(), " with parameters ", Quoted(parameters).c_str());
  // The run's own environment and current directory, as the shell passed them on.
  if (!StartByFullPath(program, parameters, std::string(), showCommand, started)) {
    trace::Line("not started: CreateProcessA failed, error ", trace::Decimal(GetLastError()));
  }
  const win::UniqueObject thread(started.hThread);
  ChainedProcess chained;
  chained.process = win::UniqueObject(started.hProcess);
  if (!chained.process) {
    trace::Line("no process to wait for");
    return chained;
  }
  trace::Line("waiting for process ", trace::Decimal(GetProcessId(chained.process.get())));
  // The program's bytes, while it runs: an uninstaller that hands its work over to a copy of
  // itself may delete its own file before the copy is looked for. A process only just created may
  // not tell its program yet: asked again while it runs, and once more when it has ended.
  for (;;) {
    chained.programKnown = FingerprintOf(ProgramOf(chained.process.get()), chained.program);
    if (chained.programKnown || WaitForSingleObject(chained.process.get(), kAskAgainMs) != WAIT_TIMEOUT) break;
  }
  (void)WaitForSingleObject(chained.process.get(), INFINITE);
  if (!chained.programKnown) chained.programKnown = FingerprintOf(ProgramOf(chained.process.get()), chained.program);
  DWORD exitCode = 0;
  (void)GetExitCodeProcess(chained.process.get(), &exitCode);
  chained.exitCode = exitCode;
  trace::Line("wait ended: the process ended with exit code ", trace::Decimal(exitCode));
  return chained;
}

HandOver::HandOver(ChainedProcess chained)
    : program_(chained.program), programKnown_(chained.programKnown), exitCode_(chained.exitCode) {
  if (!programKnown_) trace::Line("hand-over: the chained program's file could not be read; no copy can be told");
  const FollowedProcess identity{GetProcessId(chained.process.get()), CreationTime(chained.process.get())};
  followed_.push_back(FollowedCopy{std::move(chained.process), identity, true});
}

bool HandOver::Look() {
  // A process whose program cannot be told yet may be a copy: waited for until it can.
  bool running = FollowNewCopies();
  for (FollowedCopy& f : followed_) {
    if (f.ended) continue;
    if (WaitForSingleObject(f.process.get(), 0) != WAIT_OBJECT_0) {
      running = true;
      continue;
    }
    f.ended = true;
    DWORD code = 0;
    (void)GetExitCodeProcess(f.process.get(), &code);
    exitCode_ = code;
    trace::Line("hand-over: process ", trace::Decimal(f.identity.id), " ended with exit code ", trace::Decimal(code));
  }
  return running;
}

// Adds the copies of the chained program that followed processes started, and theirs, as one look
// at the machine's processes shows them. Whether a process started by a followed one could not be
// judged yet (it does not tell its program yet).
bool HandOver::FollowNewCopies() {
  if (!programKnown_) return false;
  bool undecided = false;
  const win::UniqueSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  const unsigned long long seenAt = AsNumber(now);
  if (!snapshot) {
    trace::Line("hand-over: the processes cannot be listed, error ", trace::Decimal(GetLastError()));
    return false;
  }
  std::vector<SeenProcess> seen;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
    seen.push_back(SeenProcess{entry.th32ProcessID, entry.th32ParentProcessID});
  }
  // A copy found makes its own children in the same look the next to judge.
  for (bool added = true; added;) {
    added = false;
    std::vector<FollowedProcess> followed;
    for (const FollowedCopy& f : followed_) followed.push_back(f.identity);
    for (const SeenProcess& child : ChildrenToFollow(seen, followed)) {
      unsigned long long parentCreated = 0;
      for (const FollowedCopy& f : followed_) {
        if (f.identity.id == child.parentId) parentCreated = f.identity.created;
      }
      // Not opened: it has ended meanwhile (nothing to wait for), or it is not ours to see.
      win::UniqueObject process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, child.id));
      if (!process) continue;
      const FollowedProcess identity{child.id, CreationTime(process.get())};
      if (!IsChildOf(identity.created, parentCreated, seenAt)) continue;
      const bool judged = std::any_of(passedOver_.begin(), passedOver_.end(), [&](const FollowedProcess& p) {
        return p.id == identity.id && p.created == identity.created;
      });
      if (judged) continue;
      // A process that has only just been created may not tell its program yet: asked again at the
      // next look.
      const std::string program = ProgramOf(process.get());
      if (program.empty() && seenAt - identity.created < kYoungProcess) {
        undecided = true;
        continue;
      }
      Fingerprint fingerprint;
      if (!FingerprintOf(program, fingerprint) || !(fingerprint == program_)) {
        trace::Line("hand-over: not waiting for process ", trace::Decimal(child.id), ", started by ",
                    trace::Decimal(child.parentId), ", not a copy of the chained program: ", Quoted(program).c_str());
        passedOver_.push_back(identity);
        continue;
      }
      trace::Line("hand-over: waiting for process ", trace::Decimal(child.id), ", a copy of the chained program started by ",
                  trace::Decimal(child.parentId));
      followed_.push_back(FollowedCopy{std::move(process), identity, false});
      added = true;
    }
  }
  return undecided;
}
