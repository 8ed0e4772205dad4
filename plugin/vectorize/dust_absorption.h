// Dust faces under Trap. Each value's walks are painted as one compound path,
// so a face dropped as dust leaves a hole wherever its neighbours keep their
// walks around it: a speck touching the frame, or touching a larger face of
// its own value at a corner, is no island with a hole walk of its own that
// goes with it. Such faces take the value of the kept walks they border,
// a whole cluster of adjacent dust faces at once, and stay as regions
// painted with that value. Faces that border only other dust, dropped holes
// or the image's outside are covered already (by the walk around the dropped
// hole) or have nothing to take, and are dropped as before.
#pragma once

#include <vector>

#include "graph/contour_graph.h"

namespace contorneum {

// dust: positive walks below Ignore Dust, whose contours still name them in
// their region fields, as do the kept walks' contours (dropped holes are
// cleared to 0 already). On return (*absorbed)[i] tells whether dust[i] now
// carries a paint value and is to be kept; the others are the caller's to
// drop.
[[nodiscard]] ErrorCode AbsorbDustFaces(const std::vector<MemHandle>& dust, std::vector<bool>* absorbed);

}  // namespace contorneum
