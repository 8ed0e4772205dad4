// Right Drawing: rotates the whole drawing by the small angle that puts the
// line through the selected points on the nearest axis. A null root is the
// document; a given root has its children rotated about its own centre.
#pragma once

#include "contorneum/art_types.h"

namespace contorneum {

[[nodiscard]] ErrorCode RightDrawing(ArtHandle root, bool* transformed);

}  // namespace contorneum
