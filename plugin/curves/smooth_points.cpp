/*
 * Answers each call with kNoError and found false, without reading the art.
 */
#include "curves/smooth_points.h"

namespace contorneum {

ErrorCode SearchNextSmooth(ArtHandle, bool* found) { *found = false; return kNoError; }
ErrorCode SearchAllSmooth(ArtHandle, bool* found) { *found = false; return kNoError; }
ErrorCode SmoothPoints(ArtHandle, bool* found) { *found = false; return kNoError; }
// The angle stays unwritten, so check found before reading it.
ErrorCode ReadSmoothAngle(ArtHandle, double*, bool* found) { *found = false; return kNoError; }

}  // namespace contorneum
