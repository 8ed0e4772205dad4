/*
 * Art sets are lists of art ids held under serial numbers, and a reference is the serial cast to a
 * pointer, not an address.
 */
#include "services/art_set_registry.h"

namespace contorneum::host {
namespace {

uint32_t SerialOf(ArtSetRef set) {
  const auto bits = reinterpret_cast<uintptr_t>(set);
  // Values too wide for a serial become 0, which New never issues, so they match no set.
  return bits <= UINT32_MAX ? static_cast<uint32_t>(bits) : 0;
}

}  // namespace

ArtSetRef ArtSetRegistry::New() {
  if (nextSerial_ == 0) return nullptr;  // four billion sets made
  const uint32_t serial = nextSerial_;
  sets_.emplace(serial, std::vector<ArtId>{});
  ++nextSerial_;
  return reinterpret_cast<ArtSetRef>(static_cast<uintptr_t>(serial));
}

std::vector<ArtId>* ArtSetRegistry::Find(ArtSetRef set) {
  const auto found = sets_.find(SerialOf(set));
  return found == sets_.end() ? nullptr : &found->second;
}

bool ArtSetRegistry::Dispose(ArtSetRef set) {
  return sets_.erase(SerialOf(set)) > 0;
}

}  // namespace contorneum::host
