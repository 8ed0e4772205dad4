// Redraws the preview palette's picture after the selection changed.
#pragma once

#include "contorneum/types.h"

namespace contorneum {

// Nothing to draw while no preview palette exists.
[[nodiscard]] ErrorCode RefreshPreview();

}  // namespace contorneum
