// The processes that a started process started, and theirs, told apart from the machine's others;
// which of them carry on its work; and when the wait for them ends.
//
// Process ids are reused once a process has ended and nobody holds it any more. A followed
// process is held from the moment it is found, so its id stays its own; but a process seen with
// that id as its parent's may be older than it, the child of an earlier process of that id. So a
// process is taken as a followed one's child only when it was created no earlier than that one,
// and no later than the look at the machine's processes: a process created after that look is
// another one under a reused id.
#pragma once

#include <cstddef>
#include <vector>

// A process as a look at the machine's processes shows it.
struct SeenProcess {
  unsigned long id;
  unsigned long parentId;
};

// A process followed, with the time it was created (in 100 ns units, as Windows counts).
struct FollowedProcess {
  unsigned long id;
  unsigned long long created;
};

// The processes seen whose parent's id is a followed process's and which are not followed
// themselves, in the order seen.
std::vector<SeenProcess> ChildrenToFollow(const std::vector<SeenProcess>& seen,
                                          const std::vector<FollowedProcess>& followed);

// Whether a process created at `created` is the child of the followed process created at
// `parentCreated`, whose id it names as its parent's, in a look taken at `seenAt`.
bool IsChildOf(unsigned long long created, unsigned long long parentCreated, unsigned long long seenAt);

// The bytes of a program file, as their count and a 64-bit FNV-1a hash of them: a process whose
// program has the same fingerprint as the chained one runs a copy of it (the same bytes under
// another name, as an uninstaller that hands its work over makes in %TEMP%).
struct Fingerprint {
  unsigned long long size = 0;
  unsigned long long hash = 14695981039346656037ull;
};

// Adds `count` bytes to the fingerprint, in the order they come in the file.
void AddBytes(Fingerprint& fingerprint, const unsigned char* bytes, std::size_t count);

bool operator==(const Fingerprint& a, const Fingerprint& b);

// What the latest read of the entry showed, to the hand-over.
enum class EntryShown {
  TheCommand,  // the entry still holds a chained command
  NoCommand,   // the key is missing, or no chained command is left in it
  NoRead,      // the read failed: a moment's failure (a key being written) is no answer
};

// What the hand-over does after a look at the entry and at the copies it follows.
enum class HandOverStep {
  Wait,             // the entry still holds the command (or could not be read) and the wait goes on:
                    // look and read again a moment later
  EntryChanged,     // the entry does not hold the command any more: stop waiting
  NoCopyLeft,       // no copy of the chained program runs any more: the uninstall ended without it
  LimitReached,     // a copy still runs after the longest wait allowed: given up
  ReadsKeepFailing, // the entry could not be read until the wait's limit: stop waiting, unread
};

// The step after a look. `elapsedMs` is the time since the hand-over began, `limitMs` its longest
// wait; `failingMs` how long the reads have failed without a copy running (0 while one runs, or
// when the last read did not fail). A failed read is read again: while a copy runs, until the
// hand-over's limit; once none runs, for `rereadMs` more, the time a key being written takes.
HandOverStep NextHandOverStep(EntryShown entry, bool copyRunning, unsigned long long elapsedMs,
                              unsigned long long limitMs, unsigned long long failingMs, unsigned long long rereadMs);
