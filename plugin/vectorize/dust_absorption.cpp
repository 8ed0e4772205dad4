/*
 * Gives each cluster of adjacent dust regions the paint value it shares the most boundary with
 * among its kept neighbours. The first pass reads the dust regions' contours, joins dust that
 * touches dust and records border lengths with kept regions; the lengths are then summed per
 * cluster, and only the last pass writes region headers. Sides are read from the contour handles,
 * so region fields must be stored there before the call.
 */
#include "vectorize/dust_absorption.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>

#include "raster/handle_array.h"

namespace contorneum {
namespace {

// Union-find without ranks: Find halves the path as it climbs, which keeps later lookups short. A
// Join can change a set's root, so a root found earlier may be stale.
class DisjointSets {
 public:
  explicit DisjointSets(size_t count) : parent_(count) {
    std::iota(parent_.begin(), parent_.end(), size_t{0});
  }
  size_t Find(size_t i) {
    while (parent_[i] != i) {
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }
  void Join(size_t a, size_t b) { parent_[Find(a)] = Find(b); }

 private:
  std::vector<size_t> parent_;
};

[[nodiscard]] ErrorCode BoundaryLength(const Contour& contour, int64_t* length) {
  size_t count = 0;
  if (ErrorCode error = CountRecords(contour.runs, 0, sizeof(Run), &count)) return error;
  *length = 0;
  if (count == 0) return kNoError;
  HandleLock lock;
  if (ErrorCode error = lock.Lock(contour.runs)) return error;
  for (size_t i = 0; i < count; ++i) {
    Run run;
    std::memcpy(&run, lock.Bytes() + i * sizeof(Run), sizeof run);
    *length += run.length;
  }
  return lock.Unlock();
}

}  // namespace

ErrorCode AbsorbDustFaces(const std::vector<MemHandle>& dust, std::vector<bool>* absorbed) {
  absorbed->assign(dust.size(), false);
  if (dust.empty()) return kNoError;
  std::vector<std::pair<MemHandle, size_t>> index(dust.size());
  for (size_t i = 0; i < dust.size(); ++i) index[i] = {dust[i], i};
  std::sort(index.begin(), index.end());
  auto dustIndex = [&](MemHandle region) -> ptrdiff_t {
    // Index 0 sorts no later than any entry of the same handle, so the search lands on that
    // handle's entry if there is one.
    const auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(region, size_t{0}));
    return it != index.end() && it->first == region ? static_cast<ptrdiff_t>(it->second) : -1;
  };

  // Clusters of dust faces that share a contour, and per face the boundary
  // it shares with each kept value.
  DisjointSets clusters(dust.size());
  std::vector<std::pair<size_t, uint32_t>> borderKeys;  // (face, kept value)
  std::vector<int64_t> borderLengths;
  for (size_t i = 0; i < dust.size(); ++i) {
    std::vector<MemHandle> contours;
    size_t count = 0;
    if (ErrorCode error = CountRecords(dust[i], kRegionHeaderSize, sizeof(MemHandle), &count)) return error;
    contours.resize(count);
    size_t read = 0;
    if (count > 0) {
      if (ErrorCode error = ReadHandles(dust[i], kRegionHeaderSize, contours.data(), count, &read))
        return error;
    }
    for (MemHandle handle : contours) {
      Contour contour{};
      if (ErrorCode error = ReadContour(handle, &contour)) return error;
      // A contour with this face on both sides gives the face itself, and the Join below then
      // changes nothing.
      const MemHandle other = contour.rightRegion == dust[i] ? contour.leftRegion : contour.rightRegion;
      if (other == 0) continue;  // the outside, or a dropped hole
      const ptrdiff_t j = dustIndex(other);
      if (j >= 0) {
        clusters.Join(i, static_cast<size_t>(j));
        continue;
      }
      Region neighbour{};
      if (ErrorCode error = ReadRecord(other, 0, &neighbour)) return error;
      int64_t length = 0;
      if (ErrorCode error = BoundaryLength(contour, &length)) return error;
      borderKeys.emplace_back(
          i, neighbour.paintValue != kPaintOwnValue ? neighbour.paintValue : neighbour.value);
      borderLengths.push_back(length);
    }
  }

  // Each cluster takes the kept value it borders longest (the smaller value
  // on a tie, so that a run is reproducible).
  std::map<std::pair<size_t, uint32_t>, int64_t> votes;  // (cluster root, value) -> length
  // Roots are looked up only now, after the last Join, so that all lengths of one cluster meet
  // under one root.
  for (size_t k = 0; k < borderKeys.size(); ++k) {
    votes[{clusters.Find(borderKeys[k].first), borderKeys[k].second}] += borderLengths[k];
  }
  std::map<size_t, std::pair<int64_t, uint32_t>> choice;  // root -> (length, value)
  for (const auto& [key, length] : votes) {
    auto [it, inserted] = choice.try_emplace(key.first, length, key.second);
    // Votes come in ascending value order within a root, so the strict comparison settles ties:
    // with length 9 for value 3 and 9 for value 7, 3 stays.
    if (!inserted && length > it->second.first) it->second = {length, key.second};
  }
  for (size_t i = 0; i < dust.size(); ++i) {
    const auto it = choice.find(clusters.Find(i));
    if (it == choice.end()) continue;
    Region header{};
    if (ErrorCode error = ReadRecord(dust[i], 0, &header)) return error;
    // Only paintValue changes: path emission still needs the header's own value to orient the
    // contours.
    header.paintValue = it->second.second;
    if (ErrorCode error = WriteRecord(dust[i], 0, header)) return error;
    (*absorbed)[i] = true;
  }
  return kNoError;
}

}  // namespace contorneum
