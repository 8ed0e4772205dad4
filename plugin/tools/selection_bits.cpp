// SelectionBits: the host's per-anchor SegmentSelectState read into one byte
// per anchor, and written back after normalisation, so that a curve is always
// selected at both of its ends.
#include "tools/selection_bits.h"

#include "frame/host_suites.h"
#include "tools/selection_state.h"

namespace contorneum {

namespace {

// The name the host shows for the blocks of ReadSelectionBits.
constexpr const char* kSelectionBitsBlockName = "ContorneumHitTestData";

// The marquee bits 8 to 64 share the byte but have no host select state, so this mask keeps them
// out of what is written.
constexpr uint8_t kLowBits = kBitWholeAnchor;

}  // namespace

// The host's whole-anchor state becomes all three low bits, 7, so a test for either handle bit
// also succeeds on a selected anchor.
uint8_t BitsOfSelectState(SegmentSelectState state) {
  switch (state) {
    case kSegmentSelectAnchor:
      return kBitWholeAnchor;
    case kSegmentSelectInHandle:
      return kBitInHandle;
    case kSegmentSelectOutHandle:
      return kBitOutHandle;
    case kSegmentSelectInAndOutHandles:
      return kBitInHandle | kBitOutHandle;
    default:
      return 0;
  }
}

// The marquee bits are dropped first: 10 (2 + 8) masks to 2 and gives the in-handle state, where
// the unmasked value would match no case.
SegmentSelectState SelectStateOfBits(uint8_t bits) {
  bits &= kLowBits;
  if ((bits & kBitAnchor) != 0) return kSegmentSelectAnchor;  // any anchor bit writes the anchor
  switch (bits) {
    case kBitInHandle:
      return kSegmentSelectInHandle;
    case kBitOutHandle:
      return kSegmentSelectOutHandle;
    case kBitInHandle | kBitOutHandle:
      return kSegmentSelectInAndOutHandles;
    default:
      return kSegmentSelectNone;
  }
}

ErrorCode ReadSelectionBits(ArtHandle path, uint8_t** bits, int16_t* count) {
  *bits = nullptr;
  *count = 0;
  const PathSuite& pathSuite = *suites::Path();
  int16_t segmentCount = 0;
  if (ErrorCode error = pathSuite.GetPathSegmentCount(path, &segmentCount)) return error;
  if (segmentCount <= 0) return kNoError;
  void* block = nullptr;
  if (ErrorCode error = suites::Blocks()->AllocateBlock(static_cast<size_t>(segmentCount),
                                                        kSelectionBitsBlockName, &block)) {
    return error;
  }
  uint8_t* bytes = static_cast<uint8_t*>(block);
  for (int16_t i = 0; i < segmentCount; ++i) {
    SegmentSelectState state = kSegmentSelectNone;
    if (ErrorCode error = pathSuite.GetPathSegmentSelected(path, i, &state)) {
      // The outputs are still null and 0 here, because they are set only once every anchor has
      // been read; the block must therefore be freed before leaving.
      FreeSelectionBits(bytes);
      return error;
    }
    bytes[i] = BitsOfSelectState(state);
  }
  *bits = bytes;
  *count = segmentCount;
  return kNoError;
}

void FreeSelectionBits(uint8_t* bits) {
  // Null is accepted so that SelectionBitsBlock can call this before its first read and after a
  // read that returned no block.
  if (bits != nullptr) (void)suites::Blocks()->FreeBlock(bits);
}

// The anchor count is read from the path again, so bits must hold a byte for each anchor the path
// has now; a caller that removes anchors has to shorten bits in step.
ErrorCode WriteSelectionBits(ArtHandle path, uint8_t* bits) {
  const PathSuite& pathSuite = *suites::Path();
  int16_t count = 0;
  if (ErrorCode error = pathSuite.GetPathSegmentCount(path, &count)) return error;
  if (count <= 0) return kNoError;
  bool closed = false;
  if (ErrorCode error = pathSuite.GetPathClosed(path, &closed)) return error;

  const int16_t last = static_cast<int16_t>(count - 1);
  bool anythingSelected = false;
  // One pass is enough, since a bit given to a neighbour belongs to a curve already marked at this
  // end. On an open path of three anchors, 0, 1, 0 becomes 4, 7, 2: the middle anchor widens to 7,
  // the first gets its out bit and the last its in bit.
  for (int16_t i = 0; i < count; ++i) {
    // -1 where an open path has no neighbour.
    const int16_t previous = i > 0 ? static_cast<int16_t>(i - 1) : (closed ? last : int16_t{-1});
    const int16_t next = i < last ? static_cast<int16_t>(i + 1) : (closed ? int16_t{0} : int16_t{-1});
    if ((bits[i] & kBitAnchor) != 0) {
      bits[i] |= kBitWholeAnchor;
      if (previous >= 0) bits[previous] |= kBitOutHandle;
      if (next >= 0) bits[next] |= kBitInHandle;
    } else {
      if ((bits[i] & kBitInHandle) != 0 && previous >= 0) bits[previous] |= kBitOutHandle;
      if ((bits[i] & kBitOutHandle) != 0 && next >= 0) bits[next] |= kBitInHandle;
    }
    if ((bits[i] & kLowBits) != 0) {
      anythingSelected = true;
      SetSelectionPending(true);
    }
  }

  // Only the path's attribute is cleared here, not its anchors' states, which is why
  // WriteCornerSelection runs ClearAnchorStates before calling this with nothing selected.
  if (!anythingSelected) return suites::Art()->SetArtUserAttributes(path, kArtSelected, 0);
  for (int16_t i = 0; i < count; ++i) {
    if (ErrorCode error = pathSuite.SetPathSegmentSelected(path, i, SelectStateOfBits(bits[i]))) return error;
  }
  return kNoError;
}

}  // namespace contorneum
