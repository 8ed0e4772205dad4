// Growable arrays in host memory handles, against the real memory suite.
#include "raster/handle_array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "plugin_host_fixture.h"
#include "raster/handle_lock.h"

namespace contorneum {
namespace {

// Exercises the byte, ordered-set and histogram operations on host memory handles and compares the
// contents with plain vectors. Make creates a handle from values and records it, a test changes it
// through the functions under test, and Values copies the result out for comparison. TearDown
// disposes the recorded handles and then requires that the host counts no live handle or block, so
// each test is a leak check as well. A handle obtained without Make has to be disposed by the test
// itself.
class HandleArrayTest : public PluginHostTest {
 protected:
  // The base creates the host first, as the suites are acquired from it.
  void SetUp() override {
    PluginHostTest::SetUp();
    suites_ = std::make_unique<AcquiredSuites>(host().basicSuite());
  }
  // The order is fixed: the handles need the memory suite to be disposed, the counts are read from
  // the living host, and the suites go back before the base destroys that host.
  void TearDown() override {
    for (MemHandle handle : handles_) EXPECT_EQ(suites::Memory()->DisposeHandle(handle), kNoError);
    EXPECT_EQ(host().memory().LiveHandleCount(), 0u);
    EXPECT_EQ(host().memory().LiveBlockCount(), 0u) << "temporary blocks are freed";
    suites_.reset();
    PluginHostTest::TearDown();
  }

  // An empty vector gives a handle of size 0, the starting point for the set and histogram tests.
  // The caller must not dispose the handle, since TearDown does.
  MemHandle Make(const std::vector<int32_t>& values) {
    MemHandle handle = 0;
    EXPECT_EQ(NewHandleFromData(values.data(), values.size() * sizeof(int32_t), &handle), kNoError);
    handles_.push_back(handle);
    return handle;
  }

  // Returns a copy, so the result stays valid when a later insert resizes the handle. The copy is
  // skipped for an empty handle, which has no bytes to read.
  static std::vector<int32_t> Values(MemHandle handle) {
    size_t size = 0;
    EXPECT_EQ(suites::Memory()->GetHandleSize(handle, &size), kNoError);
    std::vector<int32_t> values(size / sizeof(int32_t));
    HandleLock lock;
    EXPECT_EQ(lock.Lock(handle), kNoError);
    if (size > 0) std::memcpy(values.data(), lock.Bytes(), size);
    return values;
  }

 private:
  std::unique_ptr<AcquiredSuites> suites_;
  std::vector<MemHandle> handles_;
};

TEST_F(HandleArrayTest, InsertAndDeleteMoveTheBytesAround) {
  struct Case {
    const char* what;
    bool insert;
    int64_t offsetRecords;
    std::vector<int32_t> data;  // inserted, or for a delete only its length counts
    std::vector<int32_t> expected;
    ErrorCode error;
  };
  // Also the expected content of the failing cases, because a refused insert or delete must leave
  // the array as it was.
  const std::vector<int32_t> start = {1, 2, 3, 4};
  const Case cases[] = {
      {"insert at the start", true, 0, {9}, {9, 1, 2, 3, 4}, kNoError},
      {"insert in the middle", true, 2, {8, 9}, {1, 2, 8, 9, 3, 4}, kNoError},
      {"insert at the end appends", true, 4, {9}, {1, 2, 3, 4, 9}, kNoError},
      {"insert past the end", true, 5, {9}, start, kOffsetOutsideArrayError},
      {"insert before the start", true, -1, {9}, start, kOffsetOutsideArrayError},
      {"delete at the start", false, 0, {0}, {2, 3, 4}, kNoError},
      {"delete the last two only shrinks", false, 2, {0, 0}, {1, 2}, kNoError},
      {"delete past the end", false, 3, {0, 0}, start, kOffsetOutsideArrayError},
      {"delete before the start", false, -1, {0}, start, kOffsetOutsideArrayError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemHandle handle = Make(start);
    // The offset is signed so that -1 record becomes -4 bytes and can be refused. Deleting two
    // records at record 3 asks for bytes 12 to 20 of 16 and fails too.
    const int64_t offset = c.offsetRecords * static_cast<int64_t>(sizeof(int32_t));
    const size_t bytes = c.data.size() * sizeof(int32_t);
    const ErrorCode error =
        c.insert ? InsertBytesAt(handle, offset, c.data.data(), bytes) : DeleteBytesAt(handle, offset, bytes);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(Values(handle), c.expected);
  }
}

TEST_F(HandleArrayTest, OnlyAMiddleInsertNeedsATemporaryBlock) {
  MemHandle handle = Make({1, 2});
  const int32_t value = 7;
  controls().FailAllocation(2);  // the resize is the first allocation, the block the second
  // Offset 8 is the end of two 4-byte values, so no tail has to be moved and the second
  // allocation, set to fail, is not asked for.
  EXPECT_EQ(InsertBytesAt(handle, 8, &value, sizeof value), kNoError);
  controls().FailAllocation(2);
  // At offset 0 both old values must move up. The resize succeeds, the temporary block is the
  // second allocation, and its failure is returned.
  EXPECT_EQ(InsertBytesAt(handle, 0, &value, sizeof value), kOutOfMemoryError);
  controls().ClearAllocationFault();
  controls().FailAllocation(1);
  EXPECT_EQ(AppendValue(handle, 5), kOutOfMemoryError) << "host errors pass up unchanged";
}

TEST_F(HandleArrayTest, OrderedSetsStayAscendingAndDistinct) {
  MemHandle handle = Make({});
  // An empty set answers 0, so 0 cannot be a member, and the insert below refuses it.
  EXPECT_EQ(FirstValue(handle), 0);
  EXPECT_EQ(OrderedInsert(handle, 0), kVectorizeError);
  std::set<int32_t> model;
  std::mt19937 random(7);
  // With 40 usable values over 400 steps, repeated inserts and removals of absent values are bound
  // to occur, and both have to succeed without changing the set.
  std::uniform_int_distribution<int32_t> value(-20, 20);
  for (int step = 0; step < 400; ++step) {
    int32_t v = value(random);
    if (v == 0) continue;
    if (random() % 3 == 0) {
      ASSERT_EQ(OrderedRemove(handle, v), kNoError);
      model.erase(v);
    } else {
      ASSERT_EQ(OrderedInsert(handle, v), kNoError);
      model.insert(v);
    }
    // std::set iterates in ascending order without duplicates, so comparing after each step pins
    // down both properties at the step that breaks them.
    ASSERT_EQ(Values(handle), std::vector<int32_t>(model.begin(), model.end()));
  }
  EXPECT_EQ(FirstValue(handle), model.empty() ? 0 : *model.begin());
}

TEST_F(HandleArrayTest, RemoveEveryTakesOutConsecutiveMatchesAfterTheHeader) {
  MemHandle handle = Make({5, 5, 1, 5, 5, 5, 2, 5});
  // The search starts 4 bytes in, so the first 5 stays as the header. The runs of two and three
  // matches would catch a loop that steps past the value moving into a removed place.
  EXPECT_EQ(RemoveEveryValue(handle, sizeof(int32_t), 5), kNoError);
  EXPECT_EQ(Values(handle), (std::vector<int32_t>{5, 1, 2})) << "the header is kept";
  EXPECT_EQ(RemoveEveryValue(handle, 0, 9), kNoError);
  EXPECT_EQ(Values(handle), (std::vector<int32_t>{5, 1, 2}));
}

TEST_F(HandleArrayTest, HistogramCountsEachValueOnceInUnsignedOrder) {
  MemHandle handle = Make({});
  // Seven values are added, but kPixelOutside is not counted, which leaves three entries with the
  // counts 1, 3 and 2.
  for (uint32_t v : {7u, 0xFFFFFFF0u, 7u, kPixelOutside, 3u, 0xFFFFFFF0u, 7u}) {
    ASSERT_EQ(HistogramAdd(handle, v), kNoError);
  }
  size_t size = 0;
  ASSERT_EQ(suites::Memory()->GetHandleSize(handle, &size), kNoError);
  ASSERT_EQ(size, 3 * sizeof(HistogramEntry));
  HandleLock lock;
  ASSERT_EQ(lock.Lock(handle), kNoError);
  const HistogramEntry* entries = lock.As<HistogramEntry>();
  EXPECT_EQ(entries[0].value, 3u);
  EXPECT_EQ(entries[0].count, 1);
  EXPECT_EQ(entries[1].value, 7u);
  EXPECT_EQ(entries[1].count, 3);
  // Compared as signed numbers, 0xFFFFFFF0 would be -16 and come first; its last place shows the
  // unsigned order.
  EXPECT_EQ(entries[2].value, 0xFFFFFFF0u);
  EXPECT_EQ(entries[2].count, 2);
}

TEST_F(HandleArrayTest, NewZeroedHandleIsZeroAndAppendGrowsByExactlyWhatIsAdded) {
  MemHandle handle = 0;
  ASSERT_EQ(NewZeroedHandle(12, &handle), kNoError);
  EXPECT_EQ(Values(handle), (std::vector<int32_t>{0, 0, 0}));
  const int32_t more[] = {4, 5};
  ASSERT_EQ(AppendBytes(handle, more, sizeof more), kNoError);
  EXPECT_EQ(Values(handle), (std::vector<int32_t>{0, 0, 0, 4, 5}));
  // This handle was not recorded by Make, so it is disposed here, before TearDown expects no live
  // handles.
  EXPECT_EQ(suites::Memory()->DisposeHandle(handle), kNoError);
}

}  // namespace
}  // namespace contorneum
