#include "chained_start_win32.h"

#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

#include <vector>

#include "process_tree.h"
#include "text.h"
#include "trace.h"
#include "unique_handle.h"

using text::Quoted;

win::UniqueObject StartAndWait(const std::string& verb, const std::string& program, const std::string& parameters,
                  const std::string& directory, int showCommand) {
  auto given = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof(info);
  // No shell UI: a program that cannot be started must not leave the run waiting on an error box
  // that nobody may be there to dismiss.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.nShow = showCommand;
  info.lpVerb = given(verb);
  info.lpFile = given(program);
  info.lpParameters = given(parameters);
  info.lpDirectory = given(directory);
  trace::Line("starting ", Quoted(program).c_str(), " with parameters ", Quoted(parameters).c_str());
  // When nothing started, hProcess stays null.
  if (!ShellExecuteExA(&info)) {
    trace::Line("not started: ShellExecuteExA failed, error ", trace::Decimal(GetLastError()));
  }
  win::UniqueObject process(info.hProcess);
  if (!process) {
    trace::Line("no process to wait for");
    return process;
  }
  trace::Line("waiting for process ", trace::Decimal(GetProcessId(process.get())));
  (void)WaitForSingleObject(process.get(), INFINITE);
  DWORD exitCode = 0;
  (void)GetExitCodeProcess(process.get(), &exitCode);
  trace::Line("wait ended: the process ended with exit code ", trace::Decimal(exitCode));
  return process;
}

namespace {

// How often to look for processes started meanwhile while those followed run on: a process that
// starts another and ends between two looks takes what it started out of sight.
constexpr DWORD kLookAgainMs = 250;

struct Followed {
  win::UniqueObject process;  // held, so that its id stays its own
  FollowedProcess identity;
  bool ended;
};

unsigned long long AsNumber(const FILETIME& time) {
  return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// When a process was created; 0 when that cannot be read.
unsigned long long CreationTime(HANDLE process) {
  FILETIME created = {}, exited = {}, kernel = {}, user = {};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return AsNumber(created);
}

std::vector<FollowedProcess> Identities(const std::vector<Followed>& followed) {
  std::vector<FollowedProcess> identities;
  for (const Followed& f : followed) identities.push_back(f.identity);
  return identities;
}

// Adds to `followed` the processes that followed ones started, and theirs, as one look at the
// machine's processes shows them.
void FollowNewChildren(std::vector<Followed>& followed) {
  const win::UniqueSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  const unsigned long long seenAt = AsNumber(now);
  if (!snapshot) {
    trace::Line("hand-over: the processes cannot be listed, error ", trace::Decimal(GetLastError()));
    return;
  }
  std::vector<SeenProcess> seen;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
    seen.push_back(SeenProcess{entry.th32ProcessID, entry.th32ParentProcessID});
  }
  // A child found makes its own children in the same look the next to follow.
  for (bool added = true; added;) {
    added = false;
    for (const SeenProcess& child : ChildrenToFollow(seen, Identities(followed))) {
      unsigned long long parentCreated = 0;
      for (const Followed& f : followed) {
        if (f.identity.id == child.parentId) parentCreated = f.identity.created;
      }
      // Not opened: it has ended meanwhile (nothing to wait for), or it is not ours to see.
      win::UniqueObject process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, child.id));
      if (!process) continue;
      const unsigned long long created = CreationTime(process.get());
      if (!IsChildOf(created, parentCreated, seenAt)) continue;
      trace::Line("hand-over: waiting for process ", trace::Decimal(child.id), ", started by ",
                  trace::Decimal(child.parentId));
      followed.push_back(Followed{std::move(process), FollowedProcess{child.id, created}, false});
      added = true;
    }
  }
}

bool HasEnded(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

}  // namespace

void WaitForHandOver(win::UniqueObject chained, const std::function<bool()>& entryStillHeld) {
  trace::Line("hand-over: the entry still holds the chained command; waiting for what the chained process started");
  std::vector<Followed> followed;
  const FollowedProcess identity{GetProcessId(chained.get()), CreationTime(chained.get())};
  followed.push_back(Followed{std::move(chained), identity, true});
  for (;;) {
    FollowNewChildren(followed);
    std::vector<HANDLE> running;
    for (const Followed& f : followed) {
      if (!f.ended && running.size() < MAXIMUM_WAIT_OBJECTS) running.push_back(f.process.get());
    }
    if (running.empty()) {
      trace::Line("hand-over: no process that the chained process started is left");
      return;
    }
    const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(running.size()), running.data(), FALSE, kLookAgainMs);
    if (woken == WAIT_TIMEOUT) continue;
    if (woken == WAIT_FAILED) {
      trace::Line("hand-over: the wait failed, error ", trace::Decimal(GetLastError()));
      return;
    }
    for (Followed& f : followed) {
      if (f.ended || !HasEnded(f.process.get())) continue;
      f.ended = true;
      trace::Line("hand-over: process ", trace::Decimal(f.identity.id), " ended");
    }
    if (!entryStillHeld()) return;
  }
}
