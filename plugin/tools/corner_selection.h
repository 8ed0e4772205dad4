// The corner runs a path's SelectionBits hold, as Sharpen Corners and its
// reads find them: a run opens at an anchor whose out handle is selected,
// goes on through fully selected anchors, and ends at the anchor whose in
// handle ends it. Runs that pass anchor 0 of a closed path are joined across
// it.
#pragma once

#include <cstdint>

#include "tools/corner_run.h"

namespace contorneum {

struct SelectedCornerRun {
  int32_t s = kNoAnchor;
  int32_t e = kNoAnchor;  // kNoAnchor: the run has no end
  uint8_t startBits = 0;
  uint8_t endBits = 0;
  int32_t closedAt = 0;      // where the scan closed the run: e, the anchor after it, or the end of the scan
  bool endsAtClose = false;  // the anchor at closedAt is e, so the scan goes on after it
};

// The next run that opens at or after anchor from, scanning bits of count
// anchors up to the end or to anchor stop (kNoAnchor: none). False when no run
// opens before the scan ends.
bool NextSelectedRun(const uint8_t* bits, int32_t count, int32_t from, int32_t stop, SelectedCornerRun* run);

// Joins a run of a closed path across anchor 0:
// - with wrapAtEnd, a run that opens at the last anchor and has no end ends
//   at anchor 0 when its in handle is selected;
// - a run that opens at anchor 0, itself fully selected, starts at the
//   anchors before it that continue it backwards from the last anchor; *stop
//   becomes the new start so that the scan does not meet them again;
// - a run whose end is the last anchor, fully selected, ends at the anchors
//   after anchor 0 that continue it.
// Neither walk goes as far as the other end of the run, so a run never takes
// in the same anchor twice.
void JoinAcrossAnchorZero(const uint8_t* bits, int32_t count, bool closed, bool wrapAtEnd,
                          SelectedCornerRun* run, int32_t* stop);

// Whether the run passes anchor 0 (its start lies after its end).
inline bool RunWraps(const SelectedCornerRun& run) {
  return run.s > run.e;
}

// Whether the run can become one corner anchor: it has an end, it leaves out
// at least one anchor of a closed path (a run around the whole path has no
// lines around it), and on an open path it neither starts at the first anchor
// nor ends at the last, where no line arrives or leaves.
bool RunHasSurroundingCurves(const SelectedCornerRun& run, int32_t count, bool closed);

}  // namespace contorneum
