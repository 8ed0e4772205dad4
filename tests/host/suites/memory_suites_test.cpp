// Blocks and handles: the locking rules, the accounting and the allocation
// faults that the plug-in's failure paths are tested with.
#include <cstdint>
#include <cstring>

#include "suite_test_fixture.h"

namespace contorneum::host {
namespace {

// Exercises the block and handle suites and checks the host's count of what is live after
// allocation, resizing, failure and release. Blocks are raw pointers that carry a name for the
// accounting; handles are numbers whose bytes can be reached only between a lock and its unlock. A
// handle must be fully unlocked before it is resized or disposed of, and after a resize it has to
// be locked again to get at the data. Each test releases what it obtained, and several end by
// requiring a live count of zero.
class MemorySuitesTest : public SuiteTest {
 protected:
  const BlocksSuite& blocks = Acquire<BlocksSuite>(kBlocksSuiteName, kBlocksSuiteVersion);
  const MemorySuite& memory = Acquire<MemorySuite>(kMemorySuiteName, kMemorySuiteVersion);
};

TEST_F(MemorySuitesTest, HandlesKeepTheirBytesAcrossResizeAndRefuseResizeWhileLocked) {
  MemHandle handle = 0;
  ASSERT_EQ(memory.NewHandle(4, &handle), kNoError);
  EXPECT_GT(handle, 0);
  void* data = nullptr;
  ASSERT_EQ(memory.LockHandle(handle, &data), kNoError);
  std::memcpy(data, "abcd", 4);
  // The second lock has to be matched by a second unlock; until then both resizing and disposal
  // are refused, without changing the handle.
  ASSERT_EQ(memory.LockHandle(handle, &data), kNoError) << "locks nest";
  EXPECT_EQ(memory.ResizeHandle(handle, 8), kHandleLockedError);
  EXPECT_EQ(memory.DisposeHandle(handle), kHandleLockedError);
  ASSERT_EQ(memory.UnlockHandle(handle), kNoError);
  EXPECT_EQ(memory.ResizeHandle(handle, 8), kHandleLockedError) << "still locked once";
  ASSERT_EQ(memory.UnlockHandle(handle), kNoError);
  // The surplus unlock is an error and must not push the lock count below zero, since the resize
  // that follows has to succeed.
  EXPECT_EQ(memory.UnlockHandle(handle), kBadParameterError) << "more unlocks than locks";

  ASSERT_EQ(memory.ResizeHandle(handle, 8), kNoError);
  size_t size = 0;
  ASSERT_EQ(memory.GetHandleSize(handle, &size), kNoError);
  EXPECT_EQ(size, 8u);
  // A resize may move the bytes, so the pointer from the earlier lock is not reused. Only the
  // first four bytes are compared, as nothing is promised about the added ones.
  ASSERT_EQ(memory.LockHandle(handle, &data), kNoError);
  EXPECT_EQ(std::memcmp(data, "abcd", 4), 0);
  ASSERT_EQ(memory.UnlockHandle(handle), kNoError);
  // Shrinking keeps the front of the data, so "abcd" becomes "ab".
  ASSERT_EQ(memory.ResizeHandle(handle, 2), kNoError);
  ASSERT_EQ(memory.LockHandle(handle, &data), kNoError);
  EXPECT_EQ(std::memcmp(data, "ab", 2), 0);
  ASSERT_EQ(memory.UnlockHandle(handle), kNoError);

  EXPECT_EQ(host_.memory().LiveHandleCount(), 1u);
  ASSERT_EQ(memory.DisposeHandle(handle), kNoError);
  EXPECT_EQ(host_.memory().LiveHandleCount(), 0u);
}

// Records are read in place through typed pointers: the promised alignment
// must hold for blocks and handles of every size, after resizes too.
TEST_F(MemorySuitesTest, BlocksAndHandlesKeepTheAlignmentTheInterfacePromises) {
  const auto aligned = [](const void* p) {
    return reinterpret_cast<uintptr_t>(p) % CONTORNEUM_MEMORY_ALIGNMENT == 0;
  };
  // The sizes include zero, sizes that are no multiple of a usual alignment, and one just past
  // 4096, so alignment cannot come from the size itself.
  for (size_t size : {size_t{0}, size_t{1}, size_t{3}, size_t{12}, size_t{40}, size_t{4097}}) {
    SCOPED_TRACE(size);
    void* block = nullptr;
    ASSERT_EQ(blocks.AllocateBlock(size, "alignment", &block), kNoError);
    EXPECT_TRUE(aligned(block));
    void* moved = nullptr;
    // The new size is larger for every entry, zero included: 0 becomes 5 and 4097 becomes 12296.
    ASSERT_EQ(blocks.ReallocateBlock(block, size * 3 + 5, "alignment", &moved), kNoError);
    EXPECT_TRUE(aligned(moved));
    // Only the moved pointer is freed, because a successful reallocation takes over the old block.
    ASSERT_EQ(blocks.FreeBlock(moved), kNoError);

    MemHandle handle = 0;
    ASSERT_EQ(memory.NewHandle(size, &handle), kNoError);
    // The handle stays at its size, then grows, then shrinks: 12 gives 12, 67 and 3, while 1 ends
    // at 0. It is unlocked at the end of each round because the next resize would otherwise be
    // refused.
    for (size_t resized : {size, size * 5 + 7, size / 4}) {
      ASSERT_EQ(memory.ResizeHandle(handle, resized), kNoError);
      void* data = nullptr;
      ASSERT_EQ(memory.LockHandle(handle, &data), kNoError);
      EXPECT_TRUE(aligned(data)) << resized;
      ASSERT_EQ(memory.UnlockHandle(handle), kNoError);
    }
    ASSERT_EQ(memory.DisposeHandle(handle), kNoError);
  }
}

TEST_F(MemorySuitesTest, BadHandlesAreRefusedAndZeroIsNoHandle) {
  // Zero stands for no handle, so disposing of it succeeds and does nothing, much like freeing
  // null.
  EXPECT_EQ(memory.DisposeHandle(0), kNoError);
  MemHandle handle = 0;
  ASSERT_EQ(memory.NewHandle(0, &handle), kNoError);
  void* data = nullptr;
  ASSERT_EQ(memory.LockHandle(handle, &data), kNoError);
  EXPECT_NE(data, nullptr) << "even an empty handle locks to a pointer";
  ASSERT_EQ(memory.UnlockHandle(handle), kNoError);
  ASSERT_EQ(memory.DisposeHandle(handle), kNoError);
  size_t size = 0;
  // The first value was a real handle until the disposal above; the other two were not returned by
  // any call in this test.
  for (MemHandle bad : {handle, MemHandle{-1}, MemHandle{12345}}) {
    EXPECT_EQ(memory.DisposeHandle(bad), kBadParameterError) << bad;
    EXPECT_EQ(memory.GetHandleSize(bad, &size), kBadParameterError) << bad;
    EXPECT_EQ(memory.ResizeHandle(bad, 4), kBadParameterError) << bad;
    EXPECT_EQ(memory.LockHandle(bad, &data), kBadParameterError) << bad;
  }
}

TEST_F(MemorySuitesTest, BlocksAreCountedByNameAndReallocationKeepsThePrefix) {
  void* globals = nullptr;
  void* data = nullptr;
  ASSERT_EQ(blocks.AllocateBlock(16, "globals", &globals), kNoError);
  ASSERT_EQ(blocks.AllocateBlock(4, "ContorneumVectoData", &data), kNoError);
  std::memcpy(data, "wxyz", 4);
  EXPECT_EQ(host_.memory().LiveBlockCount(), 2u);
  // The name given at allocation selects which blocks are counted; without a name all are.
  EXPECT_EQ(host_.memory().LiveBlockCount("globals"), 1u);

  void* moved = nullptr;
  // The result goes into a separate variable so that the old pointer is still at hand for the
  // check below, which relies on the grown block having a new address.
  ASSERT_EQ(blocks.ReallocateBlock(data, 64, "ContorneumVectoData", &moved), kNoError);
  EXPECT_EQ(std::memcmp(moved, "wxyz", 4), 0);
  EXPECT_EQ(blocks.FreeBlock(data), kBadParameterError) << "the old pointer is no block any more";
  EXPECT_EQ(blocks.FreeBlock(nullptr), kNoError);
  ASSERT_EQ(blocks.FreeBlock(moved), kNoError);
  ASSERT_EQ(blocks.FreeBlock(globals), kNoError);
  EXPECT_EQ(host_.memory().LiveBlockCount(), 0u);
}

TEST_F(MemorySuitesTest, TheNthAllocationFailsCountingBlocksAndHandlesAlike) {
  void* block = nullptr;
  MemHandle handle = 0;
  ASSERT_EQ(blocks.AllocateBlock(8, "early", &block), kNoError) << "before the fault is set: not counted";

  // Counting starts with this call, so the block allocated above does not use up one of the three.
  controls_.FailAllocation(3);
  MemHandle first = 0;
  ASSERT_EQ(memory.NewHandle(4, &first), kNoError);  // 1
  ASSERT_EQ(memory.ResizeHandle(first, 2), kNoError) << "shrinking is no allocation";
  // Growing from 2 to 16 bytes counts as an allocation, although the handle stays the same.
  ASSERT_EQ(memory.ResizeHandle(first, 16), kNoError);  // 2
  void* moved = nullptr;
  // The failed reallocation leaves the caller owning the old block, which is why block, and not
  // moved, is freed at the end.
  EXPECT_EQ(blocks.ReallocateBlock(block, 32, "early", &moved), kOutOfMemoryError);  // 3
  EXPECT_EQ(host_.memory().LiveBlockCount("early"), 1u) << "the old block is untouched";
  ASSERT_EQ(memory.NewHandle(4, &handle), kNoError) << "only the third failed";

  // Setting a new fault restarts the count: the next handle is number 1 and succeeds, and
  // everything from number 2 on fails until the fault is cleared.
  controls_.FailAllocation(2, /*everyFromThen=*/true);
  MemHandle more = 0;
  ASSERT_EQ(memory.NewHandle(4, &more), kNoError);
  for (int i = 0; i < 3; ++i) {
    // The start value is not zero, so the check shows that a failure writes "no handle" instead of
    // leaving the variable alone. The block pointer below is preset for the same reason.
    MemHandle refused = 7;
    EXPECT_EQ(memory.NewHandle(4, &refused), kOutOfMemoryError);
    EXPECT_EQ(refused, 0);
    void* noBlock = &refused;
    EXPECT_EQ(blocks.AllocateBlock(4, "late", &noBlock), kOutOfMemoryError);
    EXPECT_EQ(noBlock, nullptr);
  }
  controls_.ClearAllocationFault();
  void* late = nullptr;
  ASSERT_EQ(blocks.AllocateBlock(4, "late", &late), kNoError);

  for (MemHandle h : {first, handle, more}) ASSERT_EQ(memory.DisposeHandle(h), kNoError);
  ASSERT_EQ(blocks.FreeBlock(block), kNoError);
  ASSERT_EQ(blocks.FreeBlock(late), kNoError);
  // Failed allocations must not have been counted either, so the sum is exactly zero.
  EXPECT_EQ(host_.memory().LiveBlockCount() + host_.memory().LiveHandleCount(), 0u);
}

TEST_F(MemorySuitesTest, AbsurdSizesAreRefusedAsOutOfMemory) {
  MemHandle handle = 0;
  // No allocator can supply half the address range. The size is also far enough from SIZE_MAX that
  // a small addition for bookkeeping would not wrap round to a small request.
  EXPECT_EQ(memory.NewHandle(SIZE_MAX / 2, &handle), kOutOfMemoryError);
  void* block = nullptr;
  EXPECT_EQ(blocks.AllocateBlock(SIZE_MAX / 2, "huge", &block), kOutOfMemoryError);
}

}  // namespace
}  // namespace contorneum::host
