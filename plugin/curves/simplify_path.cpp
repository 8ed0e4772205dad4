/*
 * Answers each call with kNoError and without reading the path: the measures come out as 0 and the
 * found flags as false. Of the outputs, only residual may be null.
 */
#include "curves/simplify_path.h"

namespace contorneum {

ErrorCode MergeSection(ArtHandle, int32_t, int32_t, double* residual) { if (residual) *residual = 0; return kNoError; }
ErrorCode RemovalMeasure(ArtHandle, int32_t, double* measure) { *measure = 0; return kNoError; }
ErrorCode SearchNextSection(ArtHandle, bool* found) { *found = false; return kNoError; }
ErrorCode SearchAllSections(ArtHandle, bool* found) { *found = false; return kNoError; }
ErrorCode SimplifySections(ArtHandle, bool* found) { *found = false; return kNoError; }
// The tolerance stays unwritten, so read it only after found is true.
ErrorCode ReadSimplifyTolerance(ArtHandle, double*, bool* found) { *found = false; return kNoError; }

}  // namespace contorneum
