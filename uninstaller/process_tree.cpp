#include "process_tree.h"

#include <algorithm>

namespace {

bool IsFollowed(unsigned long id, const std::vector<FollowedProcess>& followed) {
  return std::any_of(followed.begin(), followed.end(), [&](const FollowedProcess& f) { return f.id == id; });
}

}  // namespace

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
