#include "tools/right_drawing.h"

namespace contorneum {

ErrorCode RightDrawing(ArtHandle, bool* transformed) { *transformed = false; return kNoError; }

}  // namespace contorneum
