// Redraws the annotations (the drag rectangle, the preview's bounds) of every
// document view once something asked for it.
#pragma once

#include "contorneum/types.h"

namespace contorneum {

// When a refresh is pending, invalidates the annotation area of every view
// (its bounds widened by a pixel) and clears the request; stops at the first
// failure.
[[nodiscard]] ErrorCode RunAnnotationRefresh();

// A view changed: request a refresh when none is pending and an annotator is
// active.
void RequestAnnotationRefreshForViewChange();

}  // namespace contorneum
