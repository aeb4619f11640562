#include "process_tree.h"

#include <algorithm>

namespace {

bool IsFollowed(unsigned long id, const std::vector<FollowedProcess>& followed) {
  return std::any_of(followed.begin(), followed.end(), [&](const FollowedProcess& f) { return f.id == id; });
}

}  // namespace

// Finds one generation per call and compares ids only; creation times are left to IsChildOf.
std::vector<SeenProcess> ChildrenToFollow(const std::vector<SeenProcess>& seen,
                                          const std::vector<FollowedProcess>& followed) {
  std::vector<SeenProcess> children;
  for (const SeenProcess& process : seen) {
    if (IsFollowed(process.parentId, followed) && !IsFollowed(process.id, followed)) children.push_back(process);
  }
  return children;
}

bool IsChildOf(unsigned long long created, unsigned long long parentCreated, unsigned long long seenAt) {
  return created >= parentCreated && created <= seenAt;
}

void AddBytes(Fingerprint& fingerprint, const unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // FNV-1a mixes the byte in before multiplying; swapping the two steps gives another hash.
    fingerprint.hash ^= bytes[i];
    fingerprint.hash *= 1099511628211ull;
  }
  fingerprint.size += count;
}

bool operator==(const Fingerprint& a, const Fingerprint& b) { return a.size == b.size && a.hash == b.hash; }

HandOverStep NextHandOverStep(EntryShown entry, bool copyRunning, unsigned long long elapsedMs,
                              unsigned long long limitMs, unsigned long long failingMs, unsigned long long rereadMs) {
  if (entry == EntryShown::NoCommand) return HandOverStep::EntryChanged;
  if (entry == EntryShown::NoRead) {
    const bool waitedLongEnough = elapsedMs >= limitMs || (!copyRunning && failingMs >= rereadMs);
    return waitedLongEnough ? HandOverStep::ReadsKeepFailing : HandOverStep::Wait;
  }
  if (!copyRunning) return HandOverStep::NoCopyLeft;
  if (elapsedMs >= limitMs) return HandOverStep::LimitReached;
  return HandOverStep::Wait;
}
