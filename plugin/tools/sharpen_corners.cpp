#include "tools/sharpen_corners.h"

namespace contorneum {

ErrorCode SearchNextCorner(ArtHandle, bool* found) { *found = false; return kNoError; }
ErrorCode SearchAllCorners(ArtHandle, bool* found) { *found = false; return kNoError; }
ErrorCode SharpenCorners(ArtHandle, int32_t, bool* sharpened) { *sharpened = false; return kNoError; }
ErrorCode ReadCornerSettings(ArtHandle, double*, double*, bool* found) { *found = false; return kNoError; }

}  // namespace contorneum
