// SelectByClick and SelectByMarquee: the selection bits of the hit path, or
// of every path a marquee reaches, are read, changed by the rules of the tool
// and written back (WriteSelectionBits normalises them so that a selected
// curve is selected at both ends).
#include "tools/click_selection.h"

#include <vector>

#include "frame/host_suites.h"
#include "tools/art_filters.h"
#include "tools/art_walk.h"
#include "tools/path_hit_test.h"
#include "tools/path_walks.h"
#include "tools/selection_bits.h"

namespace contorneum {

namespace {

// Bits 0 to 2: what the host's anchor state holds.
constexpr uint8_t kSelectedBits = kBitWholeAnchor;

// Neighbours of anchor i, -1 where an open path has none; on a closed path
// the last anchor and anchor 0 are neighbours.
struct Neighbours {
  int16_t previous;
  int16_t next;
};

Neighbours NeighboursOf(int16_t i, int16_t count, bool closed) {
  const int16_t last = static_cast<int16_t>(count - 1);
  return Neighbours{i > 0 ? static_cast<int16_t>(i - 1) : (closed ? last : int16_t{-1}),
                    i < last ? static_cast<int16_t>(i + 1) : (closed ? int16_t{0} : int16_t{-1})};
}

void ClearBits(uint8_t* bits, int16_t index, uint8_t mask) {
  if (index >= 0) bits[index] = static_cast<uint8_t>(bits[index] & ~mask);
}

void SetBits(uint8_t* bits, int16_t index, uint8_t mask) {
  if (index >= 0) bits[index] = static_cast<uint8_t>(bits[index] | mask);
}

// Deselects anchor i with the curves that touch it: its bits and the halves
// its neighbours hold of those curves.
void DeselectAnchor(uint8_t* bits, int16_t i, const Neighbours& around) {
  ClearBits(bits, i, kSelectedBits);
  ClearBits(bits, around.previous, kBitOutHandle);
  ClearBits(bits, around.next, kBitInHandle);
}

// A click on anchor i with Shift toggles it; without, selects it.
void ClickAnchor(uint8_t* bits, int16_t i, const Neighbours& around, bool shift) {
  if (shift && (bits[i] & kBitAnchor) != 0) {
    DeselectAnchor(bits, i, around);
  } else {
    bits[i] = kBitWholeAnchor;
  }
}

// Toggles one handle bit of anchor i; clearing it also clears the anchor bit.
void ToggleHandle(uint8_t* bits, int16_t i, uint8_t handle) {
  if (i < 0) return;
  if ((bits[i] & handle) != 0) {
    ClearBits(bits, i, static_cast<uint8_t>(handle | kBitAnchor));
  } else {
    SetBits(bits, i, handle);
  }
}

// A click on the curve from the previous anchor to anchor i.
void ClickCurve(uint8_t* bits, int16_t count, bool closed, int16_t i, const Neighbours& around, bool shift,
                SelectionRules rules) {
  const int16_t previous = around.previous;
  if (rules == SelectionRules::kCorner) {
    if (!shift) {
      bits[i] = kBitInHandle;
      if (previous >= 0) bits[previous] = kBitOutHandle;
    } else {
      ToggleHandle(bits, i, kBitInHandle);
      ToggleHandle(bits, previous, kBitOutHandle);
    }
    return;
  }
  if (!shift) {
    bits[i] = kBitWholeAnchor;
    if (previous >= 0) bits[previous] = kBitWholeAnchor;
    return;
  }
  if (previous < 0) {
    ClickAnchor(bits, i, around, shift);
    return;
  }
  if ((bits[i] & kBitAnchor) != 0 && (bits[previous] & kBitAnchor) != 0) {
    bits[i] = 0;
    bits[previous] = 0;
    ClearBits(bits, NeighboursOf(previous, count, closed).previous, kBitOutHandle);
    ClearBits(bits, around.next, kBitInHandle);
  } else {
    bits[i] = kBitWholeAnchor;
    bits[previous] = kBitWholeAnchor;
  }
}

// The marquee rules for an anchor inside the marquee.
void MarqueeInside(uint8_t* bits, int16_t i, const Neighbours& around, bool shift, SelectionRules rules) {
  uint8_t chosen = kBitWholeAnchor;
  uint8_t tested = kBitAnchor;
  if (rules == SelectionRules::kCorner) {
    const uint8_t sides = bits[i] & (kBitPreviousOutside | kBitNextOutside);
    if (sides == kBitPreviousOutside) {  // the first anchor of a run: the curve leaving it
      chosen = kBitOutHandle;
      tested = kBitOutHandle;
    } else if (sides == kBitNextOutside) {  // the last: the curve arriving
      chosen = kBitInHandle;
      tested = kBitInHandle;
    }
  }
  if (!shift || (bits[i] & tested) == 0) {
    SetBits(bits, i, chosen);
  } else if (chosen == kBitWholeAnchor) {
    DeselectAnchor(bits, i, around);
  } else {
    ClearBits(bits, i, chosen);
  }
}

// The marquee rules for an anchor outside it: the curve arriving from an
// anchor also outside is selected when it crosses the marquee (or, with
// Shift, deselected when it alone was selected).
void MarqueeOutside(uint8_t* bits, int16_t i, const Neighbours& around, bool shift) {
  const int16_t previous = around.previous;
  if (previous < 0 || (bits[i] & kBitCurveTouchesMarquee) == 0 || (bits[previous] & kBitInsideMarquee) != 0) {
    return;
  }
  const bool curveAloneSelected = (bits[previous] & (kBitOutHandle | kBitAnchor)) == kBitOutHandle &&
                                  (bits[i] & (kBitInHandle | kBitAnchor)) == kBitInHandle;
  if (shift && curveAloneSelected) {
    ClearBits(bits, previous, kBitOutHandle);
    ClearBits(bits, i, kBitInHandle);
  } else {
    SetBits(bits, previous, kBitOutHandle);
    SetBits(bits, i, kBitInHandle);
  }
}

struct MarqueeWalk {
  const HitRequest* request;
  SelectionRules rules;
};

[[nodiscard]] ErrorCode SelectPathByMarquee(ArtHandle path, void* userData) {
  const MarqueeWalk& walk = *static_cast<const MarqueeWalk*>(userData);
  const HitRequest& request = *walk.request;
  RealRect bounds{};
  if (ErrorCode error = suites::Art()->GetArtBounds(path, &bounds)) return error;
  if (!RectsOverlap(bounds, request.rect)) return kNoError;
  SelectionBitsBlock bits;
  if (ErrorCode error = bits.Read(path)) return error;
  if (bits.size() == 0) return kNoError;
  bool closed = false;
  if (ErrorCode error = suites::Path()->GetPathClosed(path, &closed)) return error;
  if (ErrorCode error = MarkMarqueeBits(path, request.rect, bits.data(), bits.size())) return error;
  ApplyMarqueeRules(bits.data(), bits.size(), closed, (request.modifiers & kModifierShift) != 0, walk.rules);
  return WriteSelectionBits(path, bits.data());
}

[[nodiscard]] ErrorCode SelectPathByClick(const HitRequest& request, const HitResult& result,
                                          SelectionRules rules) {
  SelectionBitsBlock bits;
  if (ErrorCode error = bits.Read(result.object)) return error;
  if (bits.size() == 0 || result.segmentIndex < 0 || result.segmentIndex >= bits.size()) return kNoError;
  if (!ApplyClickRules(bits.data(), bits.size(), result.closed != 0, result.segmentIndex, result.part,
                       (request.modifiers & kModifierShift) != 0, rules)) {
    return kNoError;
  }
  return WriteSelectionBits(result.object, bits.data());
}

}  // namespace

bool ApplyClickRules(uint8_t* bits, int16_t count, bool closed, int16_t index, int32_t part, bool shift,
                     SelectionRules rules) {
  if (count <= 0 || index < 0 || index >= count) return false;
  if (part != kHitPartAnchor && part != kHitPartSegment && part != kHitPartCurve) return false;  // a handle
  if (!shift) {
    for (int16_t i = 0; i < count; ++i) bits[i] = 0;
  }
  const Neighbours around = NeighboursOf(index, count, closed);
  if (part == kHitPartAnchor) {
    ClickAnchor(bits, index, around, shift);
  } else {
    ClickCurve(bits, count, closed, index, around, shift, rules);
  }
  return true;
}

void ApplyMarqueeRules(uint8_t* bits, int16_t count, bool closed, bool shift, SelectionRules rules) {
  for (int16_t i = 0; i < count; ++i) {
    const Neighbours around = NeighboursOf(i, count, closed);
    if ((bits[i] & kBitInsideMarquee) != 0) {
      MarqueeInside(bits, i, around, shift, rules);
    } else {
      MarqueeOutside(bits, i, around, shift);
    }
  }
}

ErrorCode MarkMarqueeBits(ArtHandle path, const RealRect& rect, uint8_t* bits, int16_t count) {
  bool closed = false;
  if (ErrorCode error = suites::Path()->GetPathClosed(path, &closed)) return error;
  std::vector<PathSegment> segments;
  if (ErrorCode error = ReadPathSegments(path, &segments)) return error;
  if (static_cast<int16_t>(segments.size()) != count) return kBadParameterError;
  const RealBezierSuite& bezier = *suites::RealBezier();
  for (int16_t i = 0; i < count; ++i) {
    if (PointInRect(segments[i].p, rect)) SetBits(bits, i, kBitInsideMarquee);
    const int16_t previous = NeighboursOf(i, count, closed).previous;
    if (previous < 0) continue;
    const RealBezier curve = CurveBetween(segments[previous], segments[i]);
    if (bezier.BezierIntersectsRect(&curve, &rect, kMarqueeCurveTolerance))
      SetBits(bits, i, kBitCurveTouchesMarquee);
  }
  for (int16_t i = 0; i < count; ++i) {
    if ((bits[i] & kBitInsideMarquee) == 0) continue;
    const Neighbours around = NeighboursOf(i, count, closed);
    if (around.previous < 0 || (bits[around.previous] & kBitInsideMarquee) == 0) {
      SetBits(bits, i, kBitPreviousOutside);
    }
    if (around.next < 0 || (bits[around.next] & kBitInsideMarquee) == 0) SetBits(bits, i, kBitNextOutside);
  }
  return kNoError;
}

ErrorCode SelectByMarquee(const HitRequest& request, SelectionRules rules) {
  MarqueeWalk walk{&request, rules};
  return WalkPaths(nullptr, PathScope::kUsable, SelectPathByMarquee, &walk);
}

ErrorCode SelectByClick(const HitRequest& request, const HitResult& result, SelectionRules rules) {
  if ((request.modifiers & kModifierShift) == 0) {
    if (ErrorCode error = DeselectAll(nullptr)) return error;
  }
  if (request.marquee != 0) {
    if (ErrorCode error = SelectByMarquee(request, rules)) return error;
  } else if (result.kind == kHitPath) {
    if (ErrorCode error = SelectPathByClick(request, result, rules)) return error;
  }
  return RedrawDocument();
}

}  // namespace contorneum
