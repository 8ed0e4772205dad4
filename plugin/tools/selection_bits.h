// The per-anchor selection byte through which every tool reads what the user
// selected and shows what a search found.
#pragma once

#include <cstdint>

#include "contorneum/art_types.h"
#include "contorneum/path_suites.h"

namespace contorneum {

// One byte per anchor, in segment order.
enum SelectionBit : uint8_t {
  kBitAnchor = 1,     // the anchor itself
  kBitInHandle = 2,   // the curve ending at this anchor
  kBitOutHandle = 4,  // the curve starting at this anchor
  kBitWholeAnchor = 7,
  // Hit testing only (marquee bits).
  kBitInsideMarquee = 8,
  kBitPreviousOutside = 16,
  kBitNextOutside = 32,
  kBitCurveTouchesMarquee = 64,
};

uint8_t BitsOfSelectState(SegmentSelectState state);
SegmentSelectState SelectStateOfBits(uint8_t bits);

// The bits of every anchor of path in a block named "ContorneumHitTestData"
// of count bytes that the caller frees with FreeSelectionBits; *bits is null
// (and the result 0) for a path without anchors. On an error nothing is
// returned and nothing is left allocated.
[[nodiscard]] ErrorCode ReadSelectionBits(ArtHandle path, uint8_t** bits, int16_t* count);
void FreeSelectionBits(uint8_t* bits);

// Normalises bits in place (a selected anchor selects its two curves, a
// selected curve is selected at both ends) and writes them as the anchors'
// states; with nothing left selected the whole path is deselected instead.
// Sets SelectionPending when something stays selected.
[[nodiscard]] ErrorCode WriteSelectionBits(ArtHandle path, uint8_t* bits);

// RAII owner of a ReadSelectionBits block.
class SelectionBitsBlock {
 public:
  SelectionBitsBlock() = default;
  SelectionBitsBlock(const SelectionBitsBlock&) = delete;
  SelectionBitsBlock& operator=(const SelectionBitsBlock&) = delete;
  ~SelectionBitsBlock() { FreeSelectionBits(bits_); }
  [[nodiscard]] ErrorCode Read(ArtHandle path) {
    FreeSelectionBits(bits_);
    bits_ = nullptr;
    count_ = 0;
    return ReadSelectionBits(path, &bits_, &count_);
  }
  uint8_t* data() { return bits_; }
  int16_t size() const { return count_; }
  uint8_t& operator[](int i) { return bits_[i]; }

 private:
  uint8_t* bits_ = nullptr;
  int16_t count_ = 0;
};

}  // namespace contorneum
