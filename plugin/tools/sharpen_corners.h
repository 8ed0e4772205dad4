// Sharpen Corners: finds truncated or rounded corners between two straight
// lines, selects them, and replaces each selected run by the lines' true
// intersection. A null root is the whole document.
#pragma once

#include "contorneum/art_types.h"

namespace contorneum {

[[nodiscard]] ErrorCode SearchNextCorner(ArtHandle root, bool* found);
[[nodiscard]] ErrorCode SearchAllCorners(ArtHandle root, bool* found);
// mode 0: sharpen; mode 1: sharpen before a search for the next corner.
[[nodiscard]] ErrorCode SharpenCorners(ArtHandle root, int32_t mode, bool* sharpened);
// Either output may be null.
[[nodiscard]] ErrorCode ReadCornerSettings(ArtHandle root, double* tolerance, double* angle, bool* found);

}  // namespace contorneum
