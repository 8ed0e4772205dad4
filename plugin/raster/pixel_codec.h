// The pixel layout of each depth, written once: PixelCodec<Depth> reads and
// writes the value of pixel x of a row. The image's accessors, the row copies,
// the transfer and the scanning stages' work-image views are all built on it,
// and a loop that visits many pixels branches on the depth once (WithDepth)
// and calls the codec inline, never a function pointer per pixel.
//   1, 4 and 8 bits: most significant bits first within a byte;
//   16 and 32 bits: little-endian whatever the machine (the bitmap format's
//   layout, not the processor's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "contorneum/error_codes.h"

namespace contorneum {

template <int Depth>
struct PixelCodec {
  static_assert(Depth == 1 || Depth == 4 || Depth == 8 || Depth == 16 || Depth == 32);

  static uint32_t Read(const uint8_t* row, int32_t x) {
    if constexpr (Depth == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    if constexpr (Depth == 4) return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    if constexpr (Depth == 8) return row[x];
    if constexpr (Depth == 16) {
      const uint8_t* p = row + 2 * static_cast<ptrdiff_t>(x);
      return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
    }
    if constexpr (Depth == 32) {
      const uint8_t* p = row + 4 * static_cast<ptrdiff_t>(x);
      return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
             (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
  }

  static void Write(uint8_t* row, int32_t x, uint32_t value) {
    if constexpr (Depth == 1) {
      uint8_t& byte = row[x >> 3];
      const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
      byte = static_cast<uint8_t>((value & 1u) ? (byte | bit) : (byte & ~bit));
    }
    if constexpr (Depth == 4) {
      uint8_t& byte = row[x >> 1];
      const uint8_t nibble = static_cast<uint8_t>(value & 0x0Fu);
      byte = static_cast<uint8_t>((x & 1) ? ((byte & 0xF0u) | nibble) : ((byte & 0x0Fu) | (nibble << 4)));
    }
    if constexpr (Depth == 8) row[x] = static_cast<uint8_t>(value);
    if constexpr (Depth == 16) {
      uint8_t* p = row + 2 * static_cast<ptrdiff_t>(x);
      p[0] = static_cast<uint8_t>(value);
      p[1] = static_cast<uint8_t>(value >> 8);
    }
    if constexpr (Depth == 32) {
      uint8_t* p = row + 4 * static_cast<ptrdiff_t>(x);
      p[0] = static_cast<uint8_t>(value);
      p[1] = static_cast<uint8_t>(value >> 8);
      p[2] = static_cast<uint8_t>(value >> 16);
      p[3] = static_cast<uint8_t>(value >> 24);
    }
  }
};

// Calls body(PixelCodec<depth>{}) for one of the five depths and returns what
// it returns; kRasterBitsError for any other depth.
template <typename Body>
[[nodiscard]] ErrorCode WithDepth(int32_t depth, Body&& body) {
  switch (depth) {
    case 1:
      return std::forward<Body>(body)(PixelCodec<1>{});
    case 4:
      return std::forward<Body>(body)(PixelCodec<4>{});
    case 8:
      return std::forward<Body>(body)(PixelCodec<8>{});
    case 16:
      return std::forward<Body>(body)(PixelCodec<16>{});
    case 32:
      return std::forward<Body>(body)(PixelCodec<32>{});
    default:
      return kRasterBitsError;
  }
}

}  // namespace contorneum
