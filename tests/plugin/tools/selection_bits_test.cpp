// SelectionBits: the conversions to and from the host's SegmentSelectState,
// reading a path's bits into a named block, and the normalisation that
// WriteSelectionBits applies before it writes (a curve is selected at both
// ends), checked against the host's anchor states afterwards.
#include "tools/selection_bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/host_suites.h"
#include "selection_fixture.h"

namespace contorneum {
namespace {

// The two conversion tables between anchor states and bits, written out.
struct StateBits {
  SegmentSelectState state;
  uint8_t bits;
};
// Bit 1 stands for the anchor, 2 for the in handle and 4 for the out handle. A selected anchor
// reads back as 7, with both handles included.
constexpr StateBits kBitsOfState[] = {
    {kSegmentSelectNone, 0},      {kSegmentSelectAnchor, 7},          {kSegmentSelectInHandle, 2},
    {kSegmentSelectOutHandle, 4}, {kSegmentSelectInAndOutHandles, 6},
};
// State written for each value of the low three bits.
constexpr SegmentSelectState kStateOfLowBits[8] = {
    kSegmentSelectNone,      kSegmentSelectAnchor, kSegmentSelectInHandle,        kSegmentSelectAnchor,
    kSegmentSelectOutHandle, kSegmentSelectAnchor, kSegmentSelectInAndOutHandles, kSegmentSelectAnchor,
};

TEST(SelectionBitsConversionTest, StatesAndBitsConvertAsThePartTabulates) {
  for (const StateBits& entry : kBitsOfState) {
    SCOPED_TRACE(entry.state);
    EXPECT_EQ(BitsOfSelectState(entry.state), entry.bits);
  }
  // Runs through all 256 values so that higher bits are shown to be ignored: 13 has the low bits 5
  // and gives the anchor state. Any odd value does, so the conversion is not reversible: 1 becomes
  // the anchor state, which reads back as 7.
  for (int bits = 0; bits < 256; ++bits) {
    SCOPED_TRACE(bits);
    EXPECT_EQ(SelectStateOfBits(static_cast<uint8_t>(bits)), kStateOfLowBits[bits & 7])
        << "only the low three bits count";
  }
}

// Counts the anchor states the plug-in writes, passing each on to the host.
struct StateWriteCounter {
  // The members are static because a suite entry is a plain function. Calls are passed on through
  // the saved real pointer, which must be set before the swap, as the slot then holds the
  // counter's own table.
  static inline int32_t writes = 0;
  static inline const PathSuite* real = nullptr;
  static ErrorCode SetPathSegmentSelected(ArtHandle path, int16_t index, SegmentSelectState state) {
    ++writes;
    return real->SetPathSegmentSelected(path, index, state);
  }
};

class SelectionBitsTest : public SelectionDocumentTest {
 protected:
  // A path of count anchors along a line, in the first layer.
  ArtHandle LinePath(int count, bool closed, uint32_t attributes = 0) {
    // The points zigzag, (0, 0), (10, 5), (20, 0), so neighbouring anchors never coincide.
    std::vector<TestAnchor> anchors;
    for (int i = 0; i < count; ++i) anchors.push_back(Straight(10.0f * i, 5.0f * (i % 2)));
    return AddPath(FirstLayerGroup(), anchors, closed, attributes);
  }
};

// A curve belongs to the out handle of one anchor and the in handle of the next, so setting either
// bit sets the other. An anchor bit counts as both handles: {0, 1, 0} becomes 7 in the middle, 4
// before it and 2 after it. On a closed path the neighbours wrap around, on an open one the ends
// have none.
TEST_F(SelectionBitsTest, WriteNormalisesSoThatACurveIsSelectedAtBothEnds) {
  struct Case {
    const char* name;
    bool closed;
    std::vector<uint8_t> written;
    std::vector<uint8_t> normalised;
  };
  const Case cases[] = {
      {"anchor 0 of an open path", false, {1, 0, 0}, {7, 2, 0}},
      {"anchor 0 of a closed path: the last anchor's out handle too", true, {1, 0, 0}, {7, 2, 4}},
      {"a middle anchor", false, {0, 1, 0}, {4, 7, 2}},
      {"the last anchor of an open path", false, {0, 0, 1}, {0, 4, 7}},
      {"the last anchor of a closed path", true, {0, 0, 1}, {2, 4, 7}},
      {"in handle of anchor 0, open: no curve arrives", false, {2, 0, 0}, {2, 0, 0}},
      {"in handle of anchor 0, closed: the closing curve at both ends", true, {2, 0, 0}, {2, 0, 4}},
      {"out handle of the last anchor, open: no curve leaves", false, {0, 0, 4}, {0, 0, 4}},
      {"out handle of the last anchor, closed", true, {0, 0, 4}, {2, 0, 4}},
      {"out handle of a middle anchor", false, {0, 4, 0}, {0, 4, 2}},
      {"both handles of a middle anchor", false, {0, 6, 0}, {4, 6, 2}},
      {"an anchor bit with one handle bit becomes the whole anchor", false, {0, 3, 0}, {4, 7, 2}},
      {"hit-testing bits stay and are not written",
       false,
       {8 | 16, 64 | 1, 32},
       {8 | 16 | 4, 64 | 7, 32 | 2}},
      {"one anchor of a closed path is its own neighbour", true, {1}, {7}},
      {"two neighbours selected", false, {0, 1, 1, 0}, {4, 7, 7, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NextCase();
    ArtHandle path = LinePath(static_cast<int>(c.written.size()), c.closed);
    std::vector<uint8_t> bits = c.written;
    ASSERT_EQ(WriteSelectionBits(path, bits.data()), kNoError);
    EXPECT_EQ(bits, c.normalised) << "the bits are normalised in place";
    std::vector<int> expectedStates;
    // The host is expected to hold the states of the normalised bits, not of those passed in, so
    // array and document agree after the call.
    for (uint8_t b : c.normalised) expectedStates.push_back(kStateOfLowBits[b & 7]);
    EXPECT_EQ(States(path), expectedStates);
    EXPECT_TRUE(SelectionPending());
  }
}

TEST_F(SelectionBitsTest, WritingNothingSelectedDeselectsThePathInsteadOfItsAnchors) {
  ArtHandle path = LinePath(3, true, host::kArtSelected);
  SetStates(path, {1, 0, 2});
  // A copy of the real table with one entry replaced, so every other path call still works
  // normally. The starting states are set before the swap and are therefore not counted.
  PathSuite counting = *suites::Path();
  StateWriteCounter::real = suites::Path();
  StateWriteCounter::writes = 0;
  counting.SetPathSegmentSelected = StateWriteCounter::SetPathSegmentSelected;
  std::vector<uint8_t> bits = {0, 8, 64 | 16};  // hit-testing bits select nothing
  {
    SuiteSlotSwap swap(SuiteSlot::kPath, &counting);
    ASSERT_EQ(WriteSelectionBits(path, bits.data()), kNoError);
  }
  // With the low three bits 0 everywhere, the path's own selected attribute is cleared and no
  // anchor is written. Nothing is left pending either, unlike after a normal write.
  EXPECT_EQ(StateWriteCounter::writes, 0);
  EXPECT_FALSE(Selected(path));
  EXPECT_FALSE(SelectionPending());
}

TEST_F(SelectionBitsTest, WritingAPathWithoutAnchorsDoesNothing) {
  ArtHandle path = AddPath(FirstLayerGroup(), std::vector<TestAnchor>{}, false, host::kArtSelected);
  // Holds an anchor bit, so code that read the array without checking the count would try to
  // select something. The path stays selected here, whereas an array of zeros for real anchors
  // deselects it.
  uint8_t unused = 1;
  EXPECT_EQ(WriteSelectionBits(path, &unused), kNoError);
  EXPECT_TRUE(Selected(path));
  EXPECT_FALSE(SelectionPending());
}

TEST_F(SelectionBitsTest, WriteAndReadReturnTheHostsErrors) {
  ArtHandle group = AddGroup(FirstLayerGroup());
  uint8_t bits[2] = {1, 0};
  // A group has no segments to select, so the host refuses the call and its error code has to come
  // back unchanged.
  EXPECT_EQ(WriteSelectionBits(group, bits), kBadParameterError);
  // A pointer that is not null and a count of 5 make it visible that a failed read resets both
  // outputs. The pointer is only compared, never followed.
  uint8_t* read = reinterpret_cast<uint8_t*>(1);
  int16_t count = 5;
  EXPECT_EQ(ReadSelectionBits(group, &read, &count), kBadParameterError);
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(SelectionBitsTest, ReadGivesEachAnchorsBitsInABlockTheCallerFrees) {
  ArtHandle path = LinePath(5, false);
  // One anchor for each of the five states, so this read covers the whole table from state to
  // bits: 0, 7, 2, 4, 6.
  SetStates(path, {0, 1, 2, 3, 4});
  uint8_t* bits = nullptr;
  int16_t count = 0;
  ASSERT_EQ(ReadSelectionBits(path, &bits, &count), kNoError);
  ASSERT_EQ(count, 5);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(host().memory().LiveBlockCount(kSelectionBitsBlockName), 1u) << "the block carries its name";
  EXPECT_EQ(std::vector<uint8_t>(bits, bits + count), (std::vector<uint8_t>{0, 7, 2, 4, 6}));
  // Ownership passes to the caller on success; the live count by name drops from 1 to 0 only with
  // this call.
  FreeSelectionBits(bits);
  EXPECT_EQ(host().memory().LiveBlockCount(kSelectionBitsBlockName), 0u);
}

TEST_F(SelectionBitsTest, APathWithoutAnchorsGivesNoBlockAndNoError) {
  ArtHandle path = AddPath(FirstLayerGroup(), std::vector<TestAnchor>{});
  SelectionBitsBlock block;
  // Success does not imply a block: callers have to be ready for null data with a size of 0.
  EXPECT_EQ(block.Read(path), kNoError);
  EXPECT_EQ(block.data(), nullptr);
  EXPECT_EQ(block.size(), 0);
}

TEST_F(SelectionBitsTest, AFailedReadLeavesNothingAllocated) {
  ArtHandle path = LinePath(3, false);
  // The block cannot be had.
  controls().FailAllocation(1);
  SelectionBitsBlock block;
  EXPECT_EQ(block.Read(path), kOutOfMemoryError);
  EXPECT_EQ(block.data(), nullptr);
  controls().ClearAllocationFault();

  // An anchor's state cannot be read after the block was allocated.
  struct FailingRead {
    static ErrorCode GetPathSegmentSelected(ArtHandle, int16_t index, SegmentSelectState* state) {
      *state = kSegmentSelectAnchor;
      // Fails on the last of three anchors, when the block exists and two entries have been read,
      // so the read has to release it on the way out.
      return index == 2 ? kBadParameterError : kNoError;
    }
  };
  PathSuite failing = *suites::Path();
  failing.GetPathSegmentSelected = FailingRead::GetPathSegmentSelected;
  {
    SuiteSlotSwap swap(SuiteSlot::kPath, &failing);
    EXPECT_EQ(block.Read(path), kBadParameterError);
  }
  EXPECT_EQ(block.data(), nullptr);
  EXPECT_EQ(block.size(), 0);
  EXPECT_EQ(host().memory().LiveBlockCount(kSelectionBitsBlockName), 0u);
}

TEST_F(SelectionBitsTest, TheBlockGuardFreesOnEveryPath) {
  ArtHandle path = LinePath(4, true);
  {
    SelectionBitsBlock block;
    ASSERT_EQ(block.Read(path), kNoError);
    ASSERT_EQ(block.size(), 4);
    // Reading again into the same guard must free the block it holds; otherwise two would be live
    // here.
    ASSERT_EQ(block.Read(path), kNoError) << "a second read replaces the first block";
    EXPECT_EQ(host().memory().LiveBlockCount(kSelectionBitsBlockName), 1u);
    // Changes the guard's block directly. On this closed path of four, {0, 1, 0, 0} is normalised
    // to {4, 7, 2, 0}, which gives the states 3, 1, 2, 0 checked at the end.
    block[1] = kBitAnchor;
    ASSERT_EQ(WriteSelectionBits(path, block.data()), kNoError);
  }
  // The guard has gone out of scope and freed its block, while the states it helped to write
  // remain in the document.
  EXPECT_EQ(host().memory().LiveBlockCount(kSelectionBitsBlockName), 0u);
  EXPECT_EQ(States(path), (std::vector<int>{3, 1, 2, 0}));
}

}  // namespace
}  // namespace contorneum
