// Smooth Points: finds anchors where two curves meet at almost the same
// direction, selects them, and makes the join smooth. A null root is the whole
// document.
//
// The direction arriving at an anchor runs from its in handle to it, and the
// one leaving from it to its out handle; a retracted handle (on its anchor)
// gives way to the neighbouring curve's handle. An anchor is judged by the
// sine of the angle between the two, so a reversal counts as straight.
#pragma once

#include "contorneum/art_types.h"

namespace contorneum {

// The first corner anchor whose sine is at most sineLimit: with start -1 from
// anchor 0, otherwise from start + 1 on, around a closed path up to (not
// including) start. The ends of an open path are never tested. *anchor is -1
// when there is none.
[[nodiscard]] ErrorCode FindSmoothPoint(ArtHandle path, int32_t start, double sineLimit, int32_t* anchor);

// Select the next candidate after the first selected anchor (or from the
// start), or every candidate; beep when nothing is found.
[[nodiscard]] ErrorCode SearchNextSmooth(ArtHandle root, bool* found);
[[nodiscard]] ErrorCode SearchAllSmooth(ArtHandle root, bool* found);
// Puts every selected anchor of the selected paths on one line with its
// handles and clears its corner flag.
[[nodiscard]] ErrorCode SmoothPoints(ArtHandle root, bool* found);
// The largest angle in degrees between the curves around the selected corner
// anchors, plus 0.01, so that a search with it finds them all again.
[[nodiscard]] ErrorCode ReadSmoothAngle(ArtHandle root, double* angle, bool* found);

}  // namespace contorneum
