// The opaque ArtHandle of the interface is an ArtId's bits (ArtId::ToBits)
// reinterpreted as a pointer, so a handle kept after its art was disposed of
// simply stops resolving in the tree instead of pointing at freed memory.
#ifndef CONTORNEUM_HOST_SUITES_ART_HANDLE_H
#define CONTORNEUM_HOST_SUITES_ART_HANDLE_H

#include <cstdint>

#include "contorneum/art_types.h"
#include "document/art_id.h"

namespace contorneum::host {

static_assert(sizeof(ArtHandle) == sizeof(uint64_t), "an ArtHandle carries the 64 bits of an ArtId");

inline ArtHandle ToArtHandle(ArtId art) {
  return reinterpret_cast<ArtHandle>(static_cast<uintptr_t>(art.ToBits()));
}

// The id a handle names; it may not resolve (null, stale, or never ours).
inline ArtId FromArtHandle(ArtHandle art) {
  return ArtId::FromBits(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(art)));
}

}  // namespace contorneum::host

#endif
