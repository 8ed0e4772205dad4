// The binomial weights of the smoothed point: row k (k = 0..14) holds the k + 1
// weights C(k, j) / 2^k, each row summing to 1. The row pointers and each row
// live in blocks of the host's block allocator ("ContorneumVectoData").
#pragma once

#include "contorneum/types.h"

namespace contorneum {

class BinomialTable {
 public:
  static constexpr int kRowCount = 15;

  BinomialTable() = default;
  BinomialTable(const BinomialTable&) = delete;
  BinomialTable& operator=(const BinomialTable&) = delete;
  ~BinomialTable() { Reset(); }

  // Builds the rows unless built already; on failure the table is left empty.
  [[nodiscard]] ErrorCode Build();
  // Frees every block; the table is empty again.
  void Reset();

  bool IsBuilt() const { return rows_ != nullptr; }
  // Row k, 0 <= k < kRowCount, of k + 1 weights; only while built.
  const double* Row(int k) const { return rows_[k]; }

 private:
  double** rows_ = nullptr;
};

// The table that the pipeline builds before the first vectorization and keeps
// while the plug-in is loaded; ReleaseSharedBinomialTable at shut-down frees it.
[[nodiscard]] ErrorCode GetSharedBinomialTable(const BinomialTable** table);
void ReleaseSharedBinomialTable();

}  // namespace contorneum
