// Align Points: finds anchors that almost lie on a straight line, selects
// them, and moves them onto it. A null root is the whole document.
#pragma once

#include "contorneum/art_types.h"

namespace contorneum {

[[nodiscard]] ErrorCode SearchNextAlignment(ArtHandle root, bool* found);
[[nodiscard]] ErrorCode AlignPoints(ArtHandle root, bool* aligned);
[[nodiscard]] ErrorCode ReadAlignTolerance(ArtHandle root, double* tolerance, bool* found);
// Degrees, -90 to 90, of the least-squares line through the selection; also
// what Right Drawing straightens.
[[nodiscard]] ErrorCode ReadAverageAngle(ArtHandle root, double* angle, bool* found);

}  // namespace contorneum
