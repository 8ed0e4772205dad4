// The binomial rows of the smoothed point, and their blocks.
#include "curves/binomial_table.h"

#include <cmath>

#include "curves_test_fixture.h"

namespace contorneum {
namespace {

// Row values, clean-up after a failed build and the lifetime of the shared table are each checked
// against the live block count or exact arithmetic, using the fixture's host memory and already
// built table.
class BinomialTableTest : public CurvesTest {};

TEST_F(BinomialTableTest, RowsHoldTheBinomialWeights) {
  for (int k = 0; k < BinomialTable::kRowCount; ++k) {
    const double* row = binomial().Row(k);
    double sum = 0;
    double choose = 1;  // C(k, j), built along the row
    for (int j = 0; j <= k; ++j) {
      EXPECT_EQ(row[j], choose / std::ldexp(1.0, k)) << "row " << k << " entry " << j;
      sum += row[j];
      // Multiplying before dividing keeps each step a whole number: row 4 runs 1, 4, 4*3/2 = 6,
      // 6*2/3 = 4, 1.
      choose = choose * (k - j) / (j + 1);
    }
    EXPECT_EQ(sum, 1.0) << "row " << k;
  }
}

TEST_F(BinomialTableTest, FailedBlockLeavesTheTableEmpty) {
  // A build takes kRowCount + 1 blocks, so this fails each allocation in turn, the last one
  // included.
  for (int64_t nth = 1; nth <= BinomialTable::kRowCount + 1; ++nth) {
    SCOPED_TRACE(nth);
    BinomialTable table;
    controls().FailAllocation(nth);
    EXPECT_EQ(table.Build(), kOutOfMemoryError);
    controls().ClearAllocationFault();
    EXPECT_FALSE(table.IsBuilt());
  }
  EXPECT_EQ(host().memory().LiveBlockCount("ContorneumVectoData"),
            static_cast<size_t>(BinomialTable::kRowCount + 1))
      << "only the fixture's table holds blocks";
}

TEST_F(BinomialTableTest, SharedTableIsBuiltOnceAndReleased) {
  const BinomialTable* first = nullptr;
  const BinomialTable* second = nullptr;
  ASSERT_EQ(GetSharedBinomialTable(&first), kNoError);
  // Counted after the first call, so a second build would raise it.
  const size_t blocks = host().memory().LiveBlockCount();
  ASSERT_EQ(GetSharedBinomialTable(&second), kNoError);
  EXPECT_EQ(first, second);
  EXPECT_EQ(host().memory().LiveBlockCount(), blocks);
  ReleaseSharedBinomialTable();
  EXPECT_EQ(host().memory().LiveBlockCount(), blocks - BinomialTable::kRowCount - 1);
}

}  // namespace
}  // namespace contorneum
