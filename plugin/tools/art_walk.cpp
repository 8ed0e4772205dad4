#include "tools/art_walk.h"

namespace contorneum {

ErrorCode WalkArt(ArtHandle, ArtVisitor&) { return kNoError; }
void StopWalk() {}

}  // namespace contorneum
