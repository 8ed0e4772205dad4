/*
 * Builds and frees a triangular table of halved Pascal rows, each computed from the one before.
 * One file-wide instance is built on the first request and handed out by pointer.
 */
#include "curves/binomial_table.h"

#include "frame/host_suites.h"

namespace contorneum {
namespace {

constexpr const char* kBlockName = "ContorneumVectoData";

BinomialTable gSharedTable;

}  // namespace

ErrorCode BinomialTable::Build() {
  if (IsBuilt()) return kNoError;
  void* block = nullptr;
  if (ErrorCode error = suites::Blocks()->AllocateBlock(kRowCount * sizeof(double*), kBlockName, &block)) {
    return error;
  }
  rows_ = static_cast<double**>(block);
  // Reset passes all the entries to FreeBlock, also after a failure halfway, so each needs a
  // defined value before the first row is allocated.
  for (int k = 0; k < kRowCount; ++k) rows_[k] = nullptr;
  for (int k = 0; k < kRowCount; ++k) {
    if (ErrorCode error = suites::Blocks()->AllocateBlock((k + 1) * sizeof(double), kBlockName, &block)) {
      Reset();
      return error;
    }
    double* row = static_cast<double*>(block);
    rows_[k] = row;
    if (k == 0) {
      row[0] = 1.0;
      continue;
    }
    // Pascal's rule with the halving folded in keeps every entry exact.
    const double* previous = rows_[k - 1];
    row[0] = previous[0] / 2;
    row[k] = previous[0] / 2;
    // Row 1 is 1/2, 1/2; row 2 then gets 1/4 at both ends and (1/2 + 1/2) / 2 = 1/2 between.
    for (int j = 1; j < k; ++j) row[j] = (previous[j - 1] + previous[j]) / 2;
  }
  return kNoError;
}

void BinomialTable::Reset() {
  if (rows_ == nullptr) return;
  for (int k = 0; k < kRowCount; ++k) (void)suites::Blocks()->FreeBlock(rows_[k]);
  (void)suites::Blocks()->FreeBlock(rows_);
  // Makes IsBuilt false, so a repeated Reset does nothing and Build can start again.
  rows_ = nullptr;
}

ErrorCode GetSharedBinomialTable(const BinomialTable** table) {
  *table = nullptr;
  if (ErrorCode error = gSharedTable.Build()) return error;
  *table = &gSharedTable;
  return kNoError;
}

void ReleaseSharedBinomialTable() {
  gSharedTable.Reset();
}

}  // namespace contorneum
