#include "tools/selection_bits.h"

namespace contorneum {

uint8_t BitsOfSelectState(SegmentSelectState) { return 0; }
SegmentSelectState SelectStateOfBits(uint8_t) { return 0; }
ErrorCode ReadSelectionBits(ArtHandle, uint8_t** bits, int16_t* count) { *bits = nullptr; *count = 0; return kNoError; }
void FreeSelectionBits(uint8_t*) {}
ErrorCode WriteSelectionBits(ArtHandle, uint8_t*) { return kNoError; }

}  // namespace contorneum
