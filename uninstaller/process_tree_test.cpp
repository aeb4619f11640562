#include "process_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Ids = std::vector<std::pair<unsigned long, unsigned long>>;  // id and parent id

// Turns the result into pairs, which compare with == where SeenProcess defines no such operator.
Ids ChildrenToFollowOf(const std::vector<SeenProcess>& seen, const std::vector<FollowedProcess>& followed) {
  Ids ids;
  for (const SeenProcess& child : ChildrenToFollow(seen, followed)) ids.emplace_back(child.id, child.parentId);
  return ids;
}

TEST(ChildrenToFollow, AreTheUnfollowedProcessesWhoseParentIsFollowed) {
  const std::vector<SeenProcess> seen = {
      {4, 0},    // the system: nobody's child here
      {100, 8},  // the chained uninstaller, followed
      {120, 100},  // its copy
      {130, 120},  // what the copy started
      {140, 77},   // a stranger
      {150, 100},  // followed already
      {160, 160},  // its own parent
  };
  // 120 qualifies through its parent 100. 150 has the same parent but is followed already, and 130
  // must wait because its parent 120 is not followed yet.
  EXPECT_EQ(ChildrenToFollowOf(seen, {{100, 10}, {150, 20}}), (Ids{{120, 100}}));
  // Once the copy is followed, what it started is next; the copy is not found again.
  EXPECT_EQ(ChildrenToFollowOf(seen, {{100, 10}, {150, 20}, {120, 30}}), (Ids{{130, 120}}));
  // 160 names itself as its parent, so the parent check passes and only the check that it is not
  // followed already keeps it out.
  EXPECT_EQ(ChildrenToFollowOf(seen, {{160, 10}}), Ids{});
  EXPECT_EQ(ChildrenToFollowOf(seen, {}), Ids{});
}

struct ChildCase {
  const char* name;
  unsigned long long created;
  bool child;
};

class IsChildOfFollowed : public ::testing::TestWithParam<ChildCase> {};

// The followed process was created at 1000, the look taken at 5000.
TEST_P(IsChildOfFollowed, OnlyWhenCreatedBetweenItsParentAndTheLook) {
  EXPECT_EQ(IsChildOf(GetParam().created, 1000, 5000), GetParam().child);
}

// Both ends of the window count as inside: 1000 and 5000 are children, 999 and 5001 are not.
const ChildCase kChildCases[] = {
    {"StartedByIt", 1500, true},
    {"InTheSameClockTick", 1000, true},
    {"CreatedJustBeforeTheLook", 5000, true},
    {"OlderChildOfAnEarlierProcessWithTheSameId", 999, false},
    {"LongBeforeIt", 0, false},
    {"AnotherProcessUnderAReusedIdAfterTheLook", 5001, false},
};

INSTANTIATE_TEST_SUITE_P(Table, IsChildOfFollowed, ::testing::ValuesIn(kChildCases),
                         [](const ::testing::TestParamInfo<ChildCase>& info) { return info.param.name; });

// Fingerprints the whole string in one call, as the reference for the piecewise run below.
Fingerprint Of(const std::string& bytes) {
  Fingerprint f;
  AddBytes(f, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return f;
}

TEST(Fingerprint, IsTheSameForTheSameBytesHoweverTheyArrive) {
  // The explicit length 5 keeps the bytes after the embedded zero, which would otherwise end the
  // literal. The total is 5 + 5000 + 4 = 5009 bytes, so the loop below adds four full pieces of
  // 1024 and a last one of 913.
  const std::string program = std::string("MZ\x90\0\x03", 5) + std::string(5000, '\xAB') + "tail";
  Fingerprint inPieces;
  for (std::size_t at = 0; at < program.size(); at += 1024) {
    const std::string piece = program.substr(at, 1024);
    AddBytes(inPieces, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
  }
  EXPECT_TRUE(inPieces == Of(program));
  EXPECT_EQ(inPieces.size, program.size());
}

TEST(Fingerprint, DiffersForOtherBytes) {
  const std::string program = "MZ program bytes";
  // Covers a changed byte, one byte more, one byte less, the same bytes in another order, and
  // nothing at all.
  for (const std::string& other : {std::string("MZ program byteS"), std::string("MZ program bytes "),
                                   std::string("MZ program byte"), std::string("ZM program bytes"), std::string()}) {
    EXPECT_FALSE(Of(other) == Of(program)) << other;
  }
  // The empty file's fingerprint is the hash's starting value.
  EXPECT_TRUE(Of("") == Fingerprint());
}

struct StepCase {
  const char* name;
  EntryShown entry;
  bool copyRunning;
  unsigned long long elapsed;
  unsigned long long failing;  // how long the reads have failed without a copy running
  HandOverStep step;
};

class HandOverSteps : public ::testing::TestWithParam<StepCase> {};

// The hand-over's limit here is 1000 ms, and a failed read is read again for 300 ms once no copy runs.
TEST_P(HandOverSteps, FollowTheEntryFirstThenTheCopiesThenTheLimit) {
  const StepCase& c = GetParam();
  EXPECT_EQ(NextHandOverStep(c.entry, c.copyRunning, c.elapsed, 1000, c.failing, 300), c.step);
}

const StepCase kStepCases[] = {
    {"CopyAtWork", EntryShown::TheCommand, true, 999, 0, HandOverStep::Wait},
    {"EntryGoneWhileTheCopyRuns", EntryShown::NoCommand, true, 10, 0, HandOverStep::EntryChanged},
    {"EntryGonePastTheLimit", EntryShown::NoCommand, true, 5000, 0, HandOverStep::EntryChanged},
    {"EntryGoneAfterTheLastCopy", EntryShown::NoCommand, false, 10, 0, HandOverStep::EntryChanged},
    {"NoCopyLeft", EntryShown::TheCommand, false, 10, 0, HandOverStep::NoCopyLeft},
    {"NoCopyLeftPastTheLimit", EntryShown::TheCommand, false, 5000, 0, HandOverStep::NoCopyLeft},
    {"LimitReached", EntryShown::TheCommand, true, 1000, 0, HandOverStep::LimitReached},
    // A read that fails is no answer: it is read again at the next look.
    {"ReadFailsWhileTheCopyRuns", EntryShown::NoRead, true, 10, 0, HandOverStep::Wait},
    {"ReadsFailWhileTheCopyRunsUpToTheLimit", EntryShown::NoRead, true, 999, 0, HandOverStep::Wait},
    {"ReadsFailUntilTheLimit", EntryShown::NoRead, true, 1000, 0, HandOverStep::ReadsKeepFailing},
    {"ReadFailsAsTheLastCopyEnds", EntryShown::NoRead, false, 10, 0, HandOverStep::Wait},
    {"ReadsFailAMomentAfterTheLastCopy", EntryShown::NoRead, false, 500, 299, HandOverStep::Wait},
    {"ReadsKeepFailingAfterTheLastCopy", EntryShown::NoRead, false, 500, 300, HandOverStep::ReadsKeepFailing},
    {"ReadsFailWithNoCopyPastTheLimit", EntryShown::NoRead, false, 1000, 0, HandOverStep::ReadsKeepFailing},
};

INSTANTIATE_TEST_SUITE_P(Table, HandOverSteps, ::testing::ValuesIn(kStepCases),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

}  // namespace
