// What both failure reports need of Windows, without the C++ library: a thread for the program's
// work, where the failure happened, and a stack to report it on.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace failure {

using ReportFunction = void (*)(const EXCEPTION_RECORD&);

// Runs `body` on a thread of its own while this thread waits, and returns what `body` returns
// (the programs end the process from within `body`). Unhandled failures on that thread go to
// `report`. A thread whose stack is so exhausted that not even the exception can be dispatched
// is ended by the system without any handler (Wine does that); this thread then reports a stack
// overflow at `body`, so that such a failure never ends as a silent success.
int RunGuarded(int (*body)(), ReportFunction report);

// The module that holds `address` (null when none does) and the address relative to its image
// (the address itself when no module holds it).
struct Site {
  HMODULE module;
  std::uint32_t relative;
};
Site SiteOf(const void* address);

// Calls `report(record)` and does not return. A stack overflow leaves the failing thread too
// little stack for building a text and showing a box, so that report runs on a thread of its own
// while the failing thread waits; every other report runs where the failure happened.
[[noreturn]] void ReportFailure(const EXCEPTION_RECORD& record, ReportFunction report);

// Whether a box shown now can be answered: the process runs on a visible window station (not a
// service's), and not in session 0 of Windows Vista and later, where nobody signs in. Anywhere else
// a box waits for ever for an answer nobody can give, and so would whoever waits for the program.
bool ABoxCanBeAnswered();

// The most of a failure's text that is shown (a longer one is cut short).
constexpr std::size_t kFailureTextSize = 2048;

// Shows `text` in a task-modal box titled `title`, with the stop icon, where it can be answered;
// anywhere else writes the title and the text as one line of the trace (a line of over about
// 460 characters needs the heap, and is lost where there is none).
void ShowFailure(const char* text, const char* title);

}  // namespace failure
