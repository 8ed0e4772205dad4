// Byte lookup tables for scanning 1-bit masks: how many bits a byte holds and
// where its first (most significant) set bit lies, plus the widening of a
// 5-bit channel to 16 bits. Built on first use and kept while the plug-in is
// loaded; they hold no host memory.
#pragma once

#include <cstdint>

namespace contorneum {

struct BitTables {
  uint8_t bitCount[256];      // set bits of each byte value
  uint8_t leadingZeros[256];  // zero bits above the highest set bit; 8 for 0
  uint16_t channelScale[32];  // v * 65535 / 31 in integer arithmetic
};

// The tables, built on the first call. Counts as built once bitCount[1] is
// non-zero, so a zeroed table is rebuilt rather than trusted.
const BitTables& GetBitTables();

}  // namespace contorneum
