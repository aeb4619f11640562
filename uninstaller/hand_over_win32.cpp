#include "hand_over_win32.h"

#include <windows.h>

#include <utility>

#include "exit_codes.h"
#include "process_tree.h"
#include "trace.h"

namespace {

// How often the hand-over looks at the entry and at the copies it follows: the entry's removal is
// seen within this, whatever is still running.
constexpr DWORD kLookAgainMs = 250;
// The longest the hand-over waits for the copies of the chained program, for an uninstall that
// nobody finishes; the run then ends without cleaning up.
constexpr unsigned long long kHandOverLimitMs = 60ull * 60 * 1000;
// How long a copy that removed the entry is given to end, for its exit code.
constexpr ULONGLONG kCopyEndGraceMs = 2000;
constexpr DWORD kCopyEndPollMs = 50;
// How long a read that fails is read again once no copy runs: a failure that lasts longer than a
// key being written takes is the run's answer.
constexpr ULONGLONG kRereadMs = 3000;

// What a read showed, to the hand-over's rule.
EntryShown Shown(const EntryRead& read) {
  if (read.state == EntryRead::Failed) return EntryShown::NoRead;
  return EntryIsGone(read) ? EntryShown::NoCommand : EntryShown::TheCommand;
}

}  // namespace

HandOverEnd WaitThroughTheHandOver(ChainedProcess chained, EntryRead second, const std::string& productKey,
                                   const EntryValue& value, Scope scope) {
  const unsigned long chainedCode = chained.exitCode;
  if (EntryIsGone(second) || !chained.process) return HandOverEnd{second, chainedCode};
  if (second.state == EntryRead::Failed) {
    trace::Line("hand-over: the entry cannot be read (", second.failure.c_str(),
                "); read again while the copies of the chained program that it started run");
  } else {
    trace::Line("hand-over: the entry still holds the chained command; waiting for the copies of the chained program"
                " that it started");
  }
  HandOver handOver(std::move(chained));
  bool givenUp = false;
  const ULONGLONG began = GetTickCount64();
  ULONGLONG failingSince = 0;  // since when the reads have failed with no copy running; 0: they do not
  for (;;) {
    const bool copyRunning = handOver.Look();
    // Read after looking: a copy that removed the entry and ended since the last read is then seen
    // to have removed it, not taken for a cancel.
    const EntryRead again = ReadUninstallEntry(productKey, std::string(), value, scope);
    if (again.state != second.state || again.command != second.command || again.failure != second.failure) {
      trace::Line("hand-over: entry read again: ", DescribeRead(again).c_str());
    }
    second = again;
    const ULONGLONG now = GetTickCount64();
    if (second.state != EntryRead::Failed || copyRunning) {
      failingSince = 0;
    } else if (failingSince == 0) {
      failingSince = now;
    }
    const HandOverStep step = NextHandOverStep(Shown(second), copyRunning, now - began, kHandOverLimitMs,
                                               failingSince == 0 ? 0 : now - failingSince, kRereadMs);
    if (step == HandOverStep::NoCopyLeft) {
      trace::Line("hand-over: no copy of the chained program is running");
    } else if (step == HandOverStep::LimitReached) {
      trace::Line("hand-over: a copy still runs after ", trace::Decimal(kHandOverLimitMs / 60000),
                  " minutes; no longer waited for");
      givenUp = true;
    } else if (step == HandOverStep::ReadsKeepFailing) {
      trace::Line("hand-over: the entry could not be read until the wait's limit; no longer read");
    }
    if (step == HandOverStep::EntryChanged && copyRunning) {
      // A copy that has just removed the entry ends a moment later, with the code that tells how
      // the uninstall went; one that runs on is not waited for.
      for (const ULONGLONG until = GetTickCount64() + kCopyEndGraceMs; handOver.Look() && GetTickCount64() < until;) {
        Sleep(kCopyEndPollMs);
      }
    }
    if (step != HandOverStep::Wait) break;
    Sleep(kLookAgainMs);
  }
  // The code of the copy that ended last; a copy given up on leaves no code of its own. Reads that
  // kept failing end as an unread entry does: without a clean-up, with that code.
  return HandOverEnd{second, exit_codes::AfterTheHandOver(handOver.ExitCode(), givenUp)};
}
