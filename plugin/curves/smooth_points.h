// Smooth Points: finds anchors where two curves meet at almost the same
// direction, selects them, and makes the join smooth. A null root is the whole
// document.
#pragma once

#include "contorneum/art_types.h"

namespace contorneum {

[[nodiscard]] ErrorCode SearchNextSmooth(ArtHandle root, bool* found);
[[nodiscard]] ErrorCode SearchAllSmooth(ArtHandle root, bool* found);
[[nodiscard]] ErrorCode SmoothPoints(ArtHandle root, bool* found);
[[nodiscard]] ErrorCode ReadSmoothAngle(ArtHandle root, double* angle, bool* found);

}  // namespace contorneum
