#include "tools/align_points.h"

namespace contorneum {

ErrorCode SearchNextAlignment(ArtHandle, bool* found) { *found = false; return kNoError; }
ErrorCode AlignPoints(ArtHandle, bool* aligned) { *aligned = false; return kNoError; }
ErrorCode ReadAlignTolerance(ArtHandle, double*, bool* found) { *found = false; return kNoError; }
ErrorCode ReadAverageAngle(ArtHandle, double*, bool* found) { *found = false; return kNoError; }

}  // namespace contorneum
