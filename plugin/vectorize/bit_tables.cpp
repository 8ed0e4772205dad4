/*
 * Computes the lookup tables directly from their definitions on the first request and hands out
 * one shared instance afterwards.
 */
#include "vectorize/bit_tables.h"

namespace contorneum {
namespace {

BitTables gBitTables{};

void BuildBitTables(BitTables* tables) {
  for (int value = 0; value < 256; ++value) {
    int count = 0;
    for (int bit = 0; bit < 8; ++bit) count += (value >> bit) & 1;
    tables->bitCount[value] = static_cast<uint8_t>(count);
    int zeros = 0;
    while (zeros < 8 && (value & (0x80 >> zeros)) == 0) ++zeros;
    tables->leadingZeros[value] = static_cast<uint8_t>(zeros);
  }
  // The product is at most 31 * 65535 = 2031585, so it fits 32 bits; 31 gives exactly 65535 and 16
  // gives 33824.
  for (uint32_t v = 0; v < 32; ++v) tables->channelScale[v] = static_cast<uint16_t>(v * 65535u / 31u);
}

}  // namespace

const BitTables& GetBitTables() {
  if (gBitTables.bitCount[1] == 0) BuildBitTables(&gBitTables);
  return gBitTables;
}

}  // namespace contorneum
