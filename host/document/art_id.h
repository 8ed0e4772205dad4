// Stable references to art and layers.
//
// An ArtId names one art object for the whole life of its document: the serial
// is never given to another art, so an id kept after the art was disposed of
// simply stops resolving (ArtTree::IsValid is false) instead of naming
// whatever took its slot. The index is where the tree keeps the art; it makes
// the lookup a vector access and is checked against the serial every time.
#ifndef CONTORNEUM_HOST_DOCUMENT_ART_ID_H
#define CONTORNEUM_HOST_DOCUMENT_ART_ID_H

#include <cstdint>

namespace contorneum::host {

struct ArtId {
  uint32_t index = 0;   // slot in the tree; only a hint, never trusted alone
  uint32_t serial = 0;  // unique per art within a document's history; 0 is no art

  constexpr bool IsNull() const { return serial == 0; }

  // Packs the id into 64 bits (serial high, index low), so that the suites can
  // hand it out as an opaque ArtHandle; 0 is the null handle.
  constexpr uint64_t ToBits() const { return (uint64_t{serial} << 32) | index; }
  static constexpr ArtId FromBits(uint64_t bits) {
    return ArtId{static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
  }

  friend constexpr bool operator==(ArtId, ArtId) = default;
};

// A layer's identity; serials are never reused within a document's history.
struct LayerId {
  uint32_t serial = 0;  // 0 is no layer

  constexpr bool IsNull() const { return serial == 0; }
  friend constexpr bool operator==(LayerId, LayerId) = default;
};

}  // namespace contorneum::host

#endif
