// Corner runs and the search for them. A corner run (s, e) of a path is the
// stretch of short curves from anchor s, where the arriving straight line
// ends, to anchor e, where the leaving one starts, going forward and wrapping
// at the end of a closed path; the anchors strictly between are its inner
// anchors. In SelectionBits a run reads: out handle on s, whole anchor on each
// inner anchor, in handle on e; s and e themselves stay unselected.
#pragma once

#include <cstdint>

#include "contorneum/art_types.h"

namespace contorneum {

inline constexpr int32_t kNoAnchor = -1;

// What one Sharpen Corners operation works with; lives for that operation.
struct CornerSearchState {
  ArtHandle root;           // null for the whole document
  double tolerance;         // points; ReadCornerSettings keeps its running maximum distance here
  double minAngleSine;      // sin(minimum angle); ReadCornerSettings keeps its running maximum sine here
  int32_t passedSelection;  // search next: the walk has reached the path holding the selection
  int32_t found;            // something was found, sharpened into a true corner, or measured
  int32_t hadSelection;     // AnythingSelected(root) when the operation began
  int32_t mode;             // SharpenCorners: the selection of each new corner anchor (CornerAnchorSelection)
};

enum CornerAnchorSelection : int32_t {
  kKeepRunSelection = 0,    // the in handle of s and the out handle of e, as they were
  kSelectInHandleOnly = 1,  // the curve arriving at the new corner, so that a search continues after it
  kSelectWholeAnchor = 2,   // the preview shows the new corner selected
};

// The tolerance and the minimum angle (degrees) of the settings.
CornerSearchState CornerStateFromSettings(ArtHandle root);

// One chord of FindCorner's list, in a block named "ContorneumCornerData".
struct ChordEntry {
  int32_t anchor;  // the chord's end anchor
  double length;   // straight distance from the previous anchor's point to this anchor's
};

inline constexpr const char* kCornerBlockName = "ContorneumCornerData";

// The first corner run after anchor start (kNoAnchor: from the start of the
// path): a run of chords whose lengths, weighted by 1.7, add up to less than
// both the chord before it and the chord after it, and that IsCorner accepts.
// Candidates are tried from each start in path order, shortest run first; on
// a closed path the search goes once around, so a run may pass anchor 0; on an
// open path it never does. *found is false for paths of fewer than 2 anchors.
[[nodiscard]] ErrorCode FindCorner(ArtHandle path, int32_t start, const CornerSearchState& state, bool* found,
                                   int32_t* s, int32_t* e);

// Whether run (s, e) is a corner: its lines are usable and meet at least at
// the minimum angle, and the midpoint of each curve of the run and each inner
// anchor lie within the tolerance of one of the two lines.
[[nodiscard]] ErrorCode IsCorner(ArtHandle path, int32_t s, int32_t e, const CornerSearchState& state,
                                 bool* corner);

// Marks run (s, e) of a path of count anchors in bits: out handle on s, whole
// anchor on the inner anchors, in handle on e.
void MarkCornerRun(uint8_t* bits, int32_t count, int32_t s, int32_t e);

}  // namespace contorneum
