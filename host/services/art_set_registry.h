// The art sets the plug-in holds ("AI Art Set Suite"): the plug-in owns each
// from NewArtSet to DisposeArtSet, the host keeps them so that a set the
// plug-in forgets is visible (LiveCount) and is freed with the host.
//
// An ArtSetRef carries a set's serial, never reused, so a reference kept after
// DisposeArtSet stops resolving instead of reaching freed memory.
#ifndef CONTORNEUM_HOST_SERVICES_ART_SET_REGISTRY_H
#define CONTORNEUM_HOST_SERVICES_ART_SET_REGISTRY_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "contorneum/art_suites.h"
#include "document/art_id.h"

namespace contorneum::host {

class ArtSetRegistry {
 public:
  // A new empty set; null when no serial is left. May throw std::bad_alloc.
  ArtSetRef New();
  // The set's art in order, or null for a reference that is not a live set.
  std::vector<ArtId>* Find(ArtSetRef set);
  // False when set is not a live set.
  bool Dispose(ArtSetRef set);
  // Sets made and not yet disposed of.
  size_t LiveCount() const { return sets_.size(); }

 private:
  std::map<uint32_t, std::vector<ArtId>> sets_;
  uint32_t nextSerial_ = 1;
};

}  // namespace contorneum::host

#endif
