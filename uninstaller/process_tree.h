// The processes that a started process started, and theirs, told apart from the machine's others.
//
// Process ids are reused once a process has ended and nobody holds it any more. A followed
// process is held from the moment it is found, so its id stays its own; but a process seen with
// that id as its parent's may be older than it, the child of an earlier process of that id. So a
// process is taken as a followed one's child only when it was created no earlier than that one,
// and no later than the look at the machine's processes: a process created after that look is
// another one under a reused id.
#pragma once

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
