#include "vectorize/region_building.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frame/plugin_globals.h"
#include "raster/handle_array.h"
#include "raster/offscreen_image.h"
#include "vectorize/dust_absorption.h"

namespace contorneum {
namespace {

// A stage run without a meter (emission's own call, tests) never polls.
[[nodiscard]] ErrorCode PollCancel(ProgressMeter* progress, int64_t done) {
  if (progress == nullptr) return kNoError;
  return progress->Poll([done] { return done; });
}

// Passes over a list dispose of records as they go and compact the list once
// at the end: deleting each record in place would move the tail every time,
// quadratic in the number of contours.
[[nodiscard]] ErrorCode CompactList(MemHandle list, std::vector<MemHandle>* dead) {
  if (dead->empty()) return kNoError;
  std::sort(dead->begin(), dead->end());
  size_t count = 0;
  if (ErrorCode error = CountRecords(list, 0, sizeof(MemHandle), &count)) return error;
  size_t kept = 0;
  {
    HandleLock lock;
    if (ErrorCode error = lock.Lock(list)) return error;
    MemHandle* records = lock.As<MemHandle>();
    for (size_t i = 0; i < count; ++i) {
      MemHandle record;
      std::memcpy(&record, lock.Bytes() + i * sizeof record, sizeof record);
      if (std::binary_search(dead->begin(), dead->end(), record)) continue;
      std::memcpy(records + kept, &record, sizeof record);
      ++kept;
    }
    if (ErrorCode error = lock.Unlock()) return error;
  }
  dead->clear();
  return suites::Memory()->ResizeHandle(list, kept * sizeof(MemHandle));
}

[[nodiscard]] ErrorCode ReadAllHandles(MemHandle handle, size_t headerSize, std::vector<MemHandle>* values) {
  size_t count = 0;
  if (ErrorCode error = CountRecords(handle, headerSize, sizeof(MemHandle), &count)) return error;
  values->resize(count);
  if (count == 0) return kNoError;
  size_t read = 0;
  return ReadHandles(handle, headerSize, values->data(), count, &read);
}

[[nodiscard]] ErrorCode ReadRuns(MemHandle runs, std::vector<Run>* records) {
  size_t count = 0;
  if (ErrorCode error = CountRecords(runs, 0, sizeof(Run), &count)) return error;
  records->resize(count);
  if (count == 0) return kNoError;
  HandleLock lock;
  if (ErrorCode error = lock.Lock(runs)) return error;
  std::memcpy(records->data(), lock.Bytes(), count * sizeof(Run));
  return lock.Unlock();
}

[[nodiscard]] ErrorCode WriteRuns(MemHandle runs, const std::vector<Run>& records) {
  if (ErrorCode error = suites::Memory()->ResizeHandle(runs, records.size() * sizeof(Run))) return error;
  if (records.empty()) return kNoError;
  HandleLock lock;
  if (ErrorCode error = lock.Lock(runs)) return error;
  std::memcpy(lock.Bytes(), records.data(), records.size() * sizeof(Run));
  return lock.Unlock();
}

// The direction of a contour's first step and of its last run.
[[nodiscard]] ErrorCode ReadEndDirections(const Contour& contour, uint8_t* first, uint8_t* last) {
  size_t count = 0;
  if (ErrorCode error = CountRecords(contour.runs, 0, sizeof(Run), &count)) return error;
  if (count == 0) return kVectorizeError;
  Run run;
  if (ErrorCode error = ReadRecord(contour.runs, 0, &run)) return error;
  *first = static_cast<uint8_t>(run.direction & 3);
  if (ErrorCode error = ReadRecord(contour.runs, (count - 1) * sizeof(Run), &run)) return error;
  *last = static_cast<uint8_t>(run.direction & 3);
  return kNoError;
}

// The runs of a contour walked the other way: each corner keeps its place,
// the run ending at corner i takes the length and the reversed direction of
// the run ending at corner i + 1, and the last corner becomes the reversed
// start with length 0. Read from the back, they are the reversed contour.
void ReverseRuns(std::vector<Run>* runs) {
  const size_t n = runs->size();
  for (size_t i = 0; i + 1 < n; ++i) {
    (*runs)[i].length = (*runs)[i + 1].length;
    (*runs)[i].direction = Reverse(static_cast<uint8_t>((*runs)[i + 1].direction & 3));
  }
  (*runs)[n - 1].direction = Reverse(static_cast<uint8_t>((*runs)[n - 1].direction & 3));
  (*runs)[n - 1].length = 0;
}

// Appends later to earlier, merging the two runs at the joint when they go the
// same way (lengths added, the later end corner kept).
void AppendJoined(std::vector<Run>* earlier, const Run* later, size_t count) {
  if (count == 0) return;
  Run& last = earlier->back();
  size_t from = 0;
  if (last.length > 0 && (last.direction & 3) == (later[0].direction & 3)) {
    last.length += later[0].length;
    last.x = later[0].x;
    last.y = later[0].y;
    from = 1;
  }
  earlier->insert(earlier->end(), later + from, later + count);
}

// Dissolves junction j when exactly two different contours meet there, the
// first (C1) taking over the runs of the second (C2). Junctions without
// contours are disposed of. The lists are not touched: j (when *removed) and
// the disposed contour are added to the dead lists for the caller's compaction.
[[nodiscard]] ErrorCode JoinAt(MemHandle j, bool* removed, std::vector<MemHandle>* deadContours) {
  *removed = false;
  MemHandle entries[2];
  size_t count = 0;
  if (ErrorCode error = ReadHandles(j, kJunctionHeaderSize, entries, 2, &count)) return error;
  if (count == 0) {
    *removed = true;
    return suites::Memory()->DisposeHandle(j);
  }
  // One entry would mean a boundary that ends at a corner, which a traced
  // graph never has; the junction is kept so that no contour names a
  // disposed junction.
  if (count != 2 || entries[0] == entries[1]) return kNoError;

  MemHandle c1 = entries[0];
  MemHandle c2 = entries[1];
  Contour first{};
  Contour second{};
  if (ErrorCode error = ReadContour(c1, &first)) return error;
  if (ErrorCode error = ReadContour(c2, &second)) return error;
  if (first.startJunction == j && second.endJunction == j) {
    std::swap(c1, c2);
    std::swap(first, second);
  }
  const bool sameWay = first.endJunction == j && second.startJunction == j;
  const bool bothEnd = first.endJunction == j && second.endJunction == j;
  const bool bothStart = first.startJunction == j && second.startJunction == j;
  if (!sameWay && !bothEnd && !bothStart) return kNoError;
  // Joined contours must carry the same values; otherwise the two are not one
  // boundary and the junction stays.
  if (sameWay ? (first.leftValue != second.leftValue || first.rightValue != second.rightValue)
              : (first.leftValue != second.rightValue || first.rightValue != second.leftValue)) {
    return kNoError;
  }

  std::vector<Run> runs1;
  std::vector<Run> runs2;
  if (ErrorCode error = ReadRuns(first.runs, &runs1)) return error;
  if (ErrorCode error = ReadRuns(second.runs, &runs2)) return error;
  if (runs1.empty() || runs2.empty()) return kVectorizeError;

  MemHandle reached = 0;  // the junction C1 now reaches instead of C2
  int64_t area = first.area;
  if (sameWay) {
    AppendJoined(&runs1, runs2.data() + 1, runs2.size() - 1);
    first.endJunction = second.endJunction;
    reached = second.endJunction;
    area += second.area;
  } else {
    ReverseRuns(&runs2);
    std::vector<Run> reversed(runs2.rbegin(), runs2.rend());  // the reversed walk of C2
    if (bothEnd) {
      AppendJoined(&runs1, reversed.data() + 1, reversed.size() - 1);
      first.endJunction = second.startJunction;
      reached = second.startJunction;
    } else {
      AppendJoined(&reversed, runs1.data() + 1, runs1.size() - 1);
      runs1 = std::move(reversed);
      first.startJunction = second.endJunction;
      reached = second.endJunction;
    }
    area -= second.area;
  }
  if (area < std::numeric_limits<int32_t>::min() || area > std::numeric_limits<int32_t>::max()) {
    return kVectorizeError;
  }
  first.area = static_cast<int32_t>(area);
  if (ErrorCode error = WriteRuns(first.runs, runs1)) return error;
  if (ErrorCode error = WriteContour(c1, first)) return error;
  if (ErrorCode error = RemoveEveryValue(reached, kJunctionHeaderSize, c2)) return error;
  if (ErrorCode error = AppendValue(reached, c1)) return error;
  deadContours->push_back(c2);
  if (ErrorCode error = DisposeContour(c2)) return error;
  *removed = true;
  return suites::Memory()->DisposeHandle(j);
}

// A way out of a junction along one of its contours.
struct Exit {
  uint8_t direction;
  uint32_t value;  // the value on the right of the walk: right if forwards, left if backwards
  MemHandle contour;
};

// The face walks ask for the end directions of every contour at each of its
// junctions, and for every junction's ways out; joining is over by then and
// walks change neither, so each is read once.
class WalkCache {
 public:
  [[nodiscard]] ErrorCode EndDirections(MemHandle handle, const Contour& contour, uint8_t* first,
                                        uint8_t* last) {
    const auto found = directions_.find(handle);
    if (found != directions_.end()) {
      *first = found->second.first;
      *last = found->second.second;
      return kNoError;
    }
    if (ErrorCode error = ReadEndDirections(contour, first, last)) return error;
    directions_.emplace(handle, std::make_pair(*first, *last));
    return kNoError;
  }

  struct Exits {
    Exit exits[8];
    size_t count = 0;
  };
  // Every way out of junction k along its contours (a loop at k gives two).
  [[nodiscard]] ErrorCode ExitsOf(MemHandle k, const Exits** exits) {
    const auto found = exits_.find(k);
    if (found != exits_.end()) {
      *exits = &found->second;
      return kNoError;
    }
    std::vector<MemHandle> entries;
    if (ErrorCode error = ReadAllHandles(k, kJunctionHeaderSize, &entries)) return error;
    Exits made;
    for (size_t i = 0; i < entries.size(); ++i) {
      const MemHandle handle = entries[i];
      if (std::find(entries.begin(), entries.begin() + i, handle) != entries.begin() + i) continue;
      Contour contour{};
      if (ErrorCode error = ReadContour(handle, &contour)) return error;
      uint8_t firstDirection = 0;
      uint8_t lastDirection = 0;
      if (ErrorCode error = EndDirections(handle, contour, &firstDirection, &lastDirection)) return error;
      if (contour.startJunction == k && made.count < 8) {
        made.exits[made.count++] = Exit{firstDirection, contour.rightValue, handle};
      }
      if (contour.endJunction == k && made.count < 8) {
        made.exits[made.count++] = Exit{Reverse(lastDirection), contour.leftValue, handle};
      }
    }
    *exits = &exits_.emplace(k, made).first->second;
    return kNoError;
  }

 private:
  std::unordered_map<MemHandle, std::pair<uint8_t, uint8_t>> directions_;
  std::unordered_map<MemHandle, Exits> exits_;
};

// Next contour: from direction d, turning left, the first direction not yet
// used at k along which a contour other than *current leaves with the face's
// value (or any value while it is kPixelUnset). Directions without a contour
// are marked used; a direction whose contour has another value is left
// unmarked and the resume direction set so that a later walk starts with it.
// *found is false when a whole turn finds nothing.
[[nodiscard]] ErrorCode NextContour(MemHandle k, WalkCache* cache, uint8_t* d, uint32_t* value,
                                    MemHandle* current, bool* found) {
  *found = false;
  Junction junction;
  if (ErrorCode error = ReadJunction(k, &junction)) return error;
  const WalkCache::Exits* all = nullptr;
  if (ErrorCode error = cache->ExitsOf(k, &all)) return error;
  Exit exits[8];
  size_t exitCount = 0;
  for (size_t i = 0; i < all->count; ++i) {
    if (all->exits[i].contour != *current) exits[exitCount++] = all->exits[i];
  }

  uint8_t direction = *d;
  // One whole turn at most: right, straight, left, back, relative to arrival.
  for (int turn = 0; turn < 4 && junction.usedDirections != kAllDirectionsUsed; ++turn) {
    direction = TurnLeft(direction);
    if (junction.usedDirections & (1u << direction)) continue;
    const Exit* exit = nullptr;
    for (size_t i = 0; i < exitCount && exit == nullptr; ++i) {
      if (exits[i].direction == direction) exit = &exits[i];
    }
    if (exit == nullptr) {
      junction.usedDirections |= static_cast<uint8_t>(1u << direction);
      continue;
    }
    if (*value == kPixelUnset || exit->value == *value) {
      *value = exit->value;
      *current = exit->contour;
      *d = direction;
      *found = true;
      return WriteJunction(k, junction);
    }
    junction.resumeDirection = TurnRight(direction);
  }
  *current = 0;
  return WriteJunction(k, junction);
}

[[nodiscard]] ErrorCode MarkUsed(MemHandle k, uint8_t d) {
  Junction junction;
  if (ErrorCode error = ReadJunction(k, &junction)) return error;
  junction.usedDirections |= static_cast<uint8_t>(1u << d);
  return WriteJunction(k, junction);
}

// Drops a region the filter does not keep: every contour's reference to it
// is cleared, then it is disposed of.
[[nodiscard]] ErrorCode DropRegion(MemHandle region, const std::vector<MemHandle>& contours) {
  for (MemHandle handle : contours) {
    Contour contour{};
    if (ErrorCode error = ReadContour(handle, &contour)) return error;
    if (contour.leftRegion == region) contour.leftRegion = 0;
    if (contour.rightRegion == region) contour.rightRegion = 0;
    if (ErrorCode error = WriteContour(handle, contour)) return error;
  }
  return suites::Memory()->DisposeHandle(region);
}

// Walks one face from junction j, keeping the face on the right; *finished
// when j has no way left to walk. A new region goes to *regions at once (so
// that a failure still releases it with the list) and leaves it again when
// the filter drops it, unless it is a face under Trap that dust absorption
// decides on: then it goes to *dust as well. Its contours are gathered here and written once: the
// background of a page of text borders every glyph.
[[nodiscard]] ErrorCode WalkFace(MemHandle j, const RegionSettings& settings, int64_t stepBudget,
                                 WalkCache* cache, std::vector<MemHandle>* regions,
                                 std::vector<MemHandle>* small, bool* finished) {
  *finished = false;
  uint32_t value = kPixelUnset;
  MemHandle current = 0;
  Junction start;
  if (ErrorCode error = ReadJunction(j, &start)) return error;
  uint8_t d = start.resumeDirection;
  bool found = false;
  if (ErrorCode error = NextContour(j, cache, &d, &value, &current, &found)) return error;
  if (!found) {
    *finished = true;
    return kNoError;
  }

  // The image's outside gets no region.
  MemHandle region = 0;
  if (value != kPixelOutside) {
    const Region header{value, 0};
    if (NewHandleFromData(&header, sizeof header, &region) != kNoError) return kOutOfMemoryError;
    regions->push_back(region);
  }
  std::vector<MemHandle> walked;

  int64_t area = 0;
  MemHandle k = j;
  for (;;) {
    // Every step uses one way out of a junction, so a walk longer than all of
    // them together has lost its face.
    if (--stepBudget < 0) return kVectorizeError;
    if (ErrorCode error = MarkUsed(k, d)) return error;
    if (region != 0) walked.push_back(current);
    Contour contour{};
    if (ErrorCode error = ReadContour(current, &contour)) return error;
    uint8_t firstDirection = 0;
    uint8_t lastDirection = 0;
    if (ErrorCode error = cache->EndDirections(current, contour, &firstDirection, &lastDirection))
      return error;
    MemHandle next = 0;
    if (contour.rightValue == value) {
      next = contour.endJunction;
      d = lastDirection;
      contour.rightRegion = region;
      area += contour.area;
    } else if (contour.leftValue == value) {
      next = contour.startJunction;
      d = Reverse(firstDirection);
      contour.leftRegion = region;
      area -= contour.area;
    } else {
      return kVectorizeError;
    }
    if (ErrorCode error = WriteContour(current, contour)) return error;
    if (next == j) break;
    d = Reverse(d);
    if (ErrorCode error = NextContour(next, cache, &d, &value, &current, &found)) return error;
    if (!found) return kVectorizeError;
    k = next;
  }

  if (region == 0) return kNoError;
  if (area < std::numeric_limits<int32_t>::min() || area > std::numeric_limits<int32_t>::max()) {
    return kVectorizeError;
  }
  Region header{value, static_cast<int32_t>(area)};
  if (ErrorCode error = WriteRecord(region, 0, header)) return error;
  if (ErrorCode error = AppendBytes(region, walked.data(), walked.size() * sizeof(MemHandle))) return error;
  const int64_t magnitude = area < 0 ? -area : area;
  const bool bigEnough = settings.method == kMethodColors || magnitude >= settings.minimumSurface;
  const bool nestedKept = settings.nested != 0 || area >= 0;
  if (bigEnough && nestedKept) return kNoError;
  if (nestedKept) {
    // Too small on its own, but it may be one fragment of a shape whose
    // pixels touch only at corners: decided once every face is known.
    small->push_back(region);
    return kNoError;
  }
  regions->pop_back();
  return DropRegion(region, walked);
}

// Removes the contour from its junctions and from the regions on its sides;
// the contour list is the caller's.
[[nodiscard]] ErrorCode DetachContour(MemHandle contour) {
  Contour record{};
  if (ErrorCode error = ReadContour(contour, &record)) return error;
  if (ErrorCode error = RemoveEveryValue(record.startJunction, kJunctionHeaderSize, contour)) return error;
  if (record.endJunction != record.startJunction) {
    if (ErrorCode error = RemoveEveryValue(record.endJunction, kJunctionHeaderSize, contour)) return error;
  }
  for (MemHandle region : {record.leftRegion, record.rightRegion}) {
    if (region == 0) continue;
    if (ErrorCode error = RemoveEveryValue(region, kRegionHeaderSize, contour)) return error;
  }
  return kNoError;
}

// The faces too small on their own that touch one another at corners, with
// the same value, form fragments of one shape: a thin diagonal line is pixel
// runs that touch only at corners, each below Ignore Dust. When the joined
// fragments reach Ignore Dust they all stay. The others are dust: a speck
// whose boundary is one loop goes as dust removal would have taken it, else
// with Trap an outer walk waits for its neighbours to absorb it, else it is
// dropped.
[[nodiscard]] ErrorCode SettleSmallFaces(ContourGraph* graph, const RegionSettings& settings,
                                         const std::vector<MemHandle>& small, std::vector<MemHandle>* regions,
                                         std::vector<MemHandle>* dust, ProgressMeter* progress) {
  if (small.empty()) return kNoError;
  // The fragments are the small faces first, then every kept hole walk: the
  // walks around a thin hole line are pieces of one hole, kept or not.
  std::vector<MemHandle> faces(small);
  {
    std::vector<MemHandle> sorted(small);
    std::sort(sorted.begin(), sorted.end());
    for (MemHandle region : *regions) {
      if (std::binary_search(sorted.begin(), sorted.end(), region)) continue;
      Region header{};
      if (ErrorCode error = ReadRecord(region, 0, &header)) return error;
      if (header.area < 0) faces.push_back(region);
    }
  }
  std::vector<int64_t> groupArea(faces.size());
  std::vector<size_t> parent(faces.size());
  for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
  auto find = [&parent](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  // (junction, value, outer walk) -> the first fragment seen there.
  std::map<std::tuple<MemHandle, uint32_t, bool>, size_t> touching;
  std::vector<std::vector<MemHandle>> contours(faces.size());
  std::vector<Region> headers(faces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    if (ErrorCode error = ReadRecord(faces[i], 0, &headers[i])) return error;
    groupArea[i] = headers[i].area < 0 ? -static_cast<int64_t>(headers[i].area) : headers[i].area;
    if (ErrorCode error = ReadAllHandles(faces[i], kRegionHeaderSize, &contours[i])) return error;
    for (MemHandle handle : contours[i]) {
      Contour contour{};
      if (ErrorCode error = ReadContour(handle, &contour)) return error;
      for (MemHandle junction : {contour.startJunction, contour.endJunction}) {
        const auto [it, inserted] = touching.try_emplace({junction, headers[i].value, headers[i].area >= 0}, i);
        if (inserted) continue;
        const size_t a = find(i);
        const size_t b = find(it->second);
        if (a == b) continue;
        parent[a] = b;
        groupArea[b] += groupArea[a];
      }
    }
  }
  // A speck whose boundary is one loop has a twin: the walk of the value
  // around it along the same loop. The twin goes with its speck.
  std::vector<size_t> twinOf(faces.size(), faces.size());
  std::vector<bool> isLoop(faces.size(), false);
  {
    std::map<MemHandle, size_t> loopOwner;  // loop contour -> the speck it bounds
    for (size_t i = 0; i < small.size(); ++i) {
      if (contours[i].size() != 1) continue;
      Contour contour{};
      if (ErrorCode error = ReadContour(contours[i][0], &contour)) return error;
      isLoop[i] = contour.startJunction == contour.endJunction;
      if (isLoop[i] && headers[i].area > 0) loopOwner[contours[i][0]] = i;
    }
    for (size_t i = 0; i < faces.size(); ++i) {
      if (headers[i].area >= 0 || contours[i].size() != 1) continue;
      const auto it = loopOwner.find(contours[i][0]);
      if (it == loopOwner.end()) continue;
      twinOf[i] = it->second;
      twinOf[it->second] = i;
    }
  }
  auto kept = [&](size_t i) {
    const size_t speck = headers[i].area < 0 && twinOf[i] < faces.size() ? twinOf[i] : i;
    return groupArea[find(speck)] >= settings.minimumSurface;
  };
  std::vector<MemHandle> dropped;
  std::vector<MemHandle> deadContours;
  // The stage's longest loop on noise: it polls, and a stop still takes the
  // dropped regions off the list.
  ErrorCode stop = kNoError;
  for (size_t i = 0; i < small.size(); ++i) {
    stop = PollCancel(progress, 0);
    if (stop != kNoError) break;
    if (kept(i)) continue;
    if (headers[i].area < 0 && twinOf[i] < faces.size()) continue;  // settled with its speck
    if (!isLoop[i] && settings.nested != 0 && headers[i].area > 0) {
      dust->push_back(small[i]);
      continue;
    }
    if ((stop = DropRegion(small[i], contours[i])) != kNoError) break;
    dropped.push_back(small[i]);
    if (!isLoop[i] || headers[i].area <= 0) continue;
    // As dust removal would have: the loop goes, and the walk around it.
    if (const size_t twin = twinOf[i]; twin < faces.size()) {
      if ((stop = DropRegion(faces[twin], contours[twin])) != kNoError) break;
      dropped.push_back(faces[twin]);
    }
    if ((stop = DetachContour(contours[i][0])) != kNoError) break;
    deadContours.push_back(contours[i][0]);
    if ((stop = DisposeContour(contours[i][0])) != kNoError) break;
  }
  // Once, at the end: removing each loop from the contour list in place
  // moved its whole tail, quadratic on noise. The list must not name a
  // disposed contour, whatever happened.
  const ErrorCode listError = CompactList(graph->ContourList(), &deadContours);
  if (stop == kNoError) stop = listError;
  std::sort(dropped.begin(), dropped.end());
  regions->erase(std::remove_if(regions->begin(), regions->end(),
                                [&](MemHandle region) {
                                  return std::binary_search(dropped.begin(), dropped.end(), region);
                                }),
                 regions->end());
  return stop;
}

// The dust faces that no neighbour absorbs leave the region list.
[[nodiscard]] ErrorCode DropUnabsorbedDust(const std::vector<MemHandle>& dust,
                                           std::vector<MemHandle>* regions) {
  if (dust.empty()) return kNoError;
  std::vector<bool> absorbed;
  if (ErrorCode error = AbsorbDustFaces(dust, &absorbed)) return error;
  std::vector<MemHandle> dropped;
  for (size_t i = 0; i < dust.size(); ++i) {
    if (!absorbed[i]) dropped.push_back(dust[i]);
  }
  ErrorCode error = kNoError;
  size_t done = 0;  // the regions list keeps the rest, so a failure leaks none
  for (; done < dropped.size() && error == kNoError; ++done) {
    std::vector<MemHandle> contours;
    error = ReadAllHandles(dropped[done], kRegionHeaderSize, &contours);
    if (error == kNoError) error = DropRegion(dropped[done], contours);
  }
  dropped.resize(done);
  std::sort(dropped.begin(), dropped.end());
  regions->erase(std::remove_if(regions->begin(), regions->end(),
                                [&](MemHandle region) {
                                  return std::binary_search(dropped.begin(), dropped.end(), region);
                                }),
                 regions->end());
  return error;
}

[[nodiscard]] ErrorCode TouchesAnotherContour(MemHandle junction, MemHandle contour, bool* touches) {
  std::vector<MemHandle> entries;
  if (ErrorCode error = ReadAllHandles(junction, kJunctionHeaderSize, &entries)) return error;
  *touches = std::any_of(entries.begin(), entries.end(), [contour](MemHandle entry) { return entry != contour; });
  return kNoError;
}

[[nodiscard]] ErrorCode RemoveDust(ContourGraph* graph, int32_t minimumSurface, bool cornerTouchesKept,
                                   ProgressMeter* progress) {
  std::vector<MemHandle> contours;
  if (ErrorCode error = ReadAllHandles(graph->ContourList(), 0, &contours)) return error;
  std::vector<MemHandle> dead;
  ErrorCode stop = kNoError;
  for (MemHandle handle : contours) {
    // A stop leaves the loop, so that the list drops what was disposed.
    stop = PollCancel(progress, 0);
    if (stop != kNoError) break;
    Contour contour{};
    if (ErrorCode error = ReadContour(handle, &contour)) return error;
    contour.leftRegion = 0;
    contour.rightRegion = 0;
    if (ErrorCode error = WriteContour(handle, contour)) return error;
    const int64_t magnitude = contour.area < 0 ? -static_cast<int64_t>(contour.area) : contour.area;
    if (contour.startJunction != contour.endJunction || magnitude >= minimumSurface) continue;
    // A loop that touches another contour at its junction touches pixels of
    // its value at a corner: the faces decide whether it is dust.
    // (Colors has absorbed its dust by then and keeps every face.)
    bool touches = false;
    if (cornerTouchesKept) {
      if (ErrorCode error = TouchesAnotherContour(contour.startJunction, handle, &touches)) return error;
    }
    if (touches) continue;
    if (ErrorCode error = RemoveEveryValue(contour.startJunction, kJunctionHeaderSize, handle)) return error;
    dead.push_back(handle);
    if (ErrorCode error = DisposeContour(handle)) return error;
  }
  const ErrorCode listError = CompactList(graph->ContourList(), &dead);
  return stop != kNoError ? stop : listError;
}

[[nodiscard]] ErrorCode JoinContours(ContourGraph* graph, ProgressMeter* progress) {
  std::vector<MemHandle> junctions;
  if (ErrorCode error = ReadAllHandles(graph->JunctionList(), 0, &junctions)) return error;
  std::vector<MemHandle> deadJunctions;
  std::vector<MemHandle> deadContours;
  ErrorCode error = kNoError;
  for (MemHandle junction : junctions) {
    error = PollCancel(progress, 0);
    if (error != kNoError) break;
    size_t count = 0;
    error = CountRecords(junction, kJunctionHeaderSize, sizeof(MemHandle), &count);
    if (error != kNoError) break;
    if (count > 2) continue;
    bool removed = false;
    error = JoinAt(junction, &removed, &deadContours);
    if (removed) deadJunctions.push_back(junction);
    if (error != kNoError) break;
  }
  // The lists must not name disposed handles, whatever happened.
  const ErrorCode junctionError = CompactList(graph->JunctionList(), &deadJunctions);
  const ErrorCode contourError = CompactList(graph->ContourList(), &deadContours);
  if (error != kNoError) return error;
  return junctionError != kNoError ? junctionError : contourError;
}

}  // namespace

ErrorCode DeleteContour(ContourGraph* graph, MemHandle contour) {
  if (ErrorCode error = DetachContour(contour)) return error;
  if (ErrorCode error = RemoveEveryValue(graph->ContourList(), 0, contour)) return error;
  return DisposeContour(contour);
}

ErrorCode BuildRegions(ContourGraph* graph, const RegionSettings& settings, ProgressMeter* progress) {
  if (graph->JunctionList() == 0 || graph->ContourList() == 0) return kVectorizeError;
  if (ErrorCode error = graph->ResetRegionList()) return error;
  if (progress != nullptr) progress->SetStageWork(0);
  if (ErrorCode error = RemoveDust(graph, settings.minimumSurface, settings.method != kMethodColors, progress))
    return error;
  if (ErrorCode error = JoinContours(graph, progress)) return error;

  std::vector<MemHandle> junctions;
  if (ErrorCode error = ReadAllHandles(graph->JunctionList(), 0, &junctions)) return error;
  for (MemHandle handle : junctions) {
    Junction junction;
    if (ErrorCode error = ReadJunction(handle, &junction)) return error;
    junction.usedDirections = 0;
    junction.resumeDirection = kDown;
    if (ErrorCode error = WriteJunction(handle, junction)) return error;
  }
  // Each junction has four ways out; every step of every walk uses one.
  const int64_t stepBudget = 4 * static_cast<int64_t>(junctions.size()) + 4;
  std::vector<MemHandle> regions;
  std::vector<MemHandle> small;
  std::vector<MemHandle> dust;
  WalkCache cache;
  ErrorCode error = kNoError;
  // The face walks are the stage's measured work: one step a junction.
  if (progress != nullptr) progress->SetStageWork(static_cast<int64_t>(junctions.size()));
  for (size_t i = 0; i < junctions.size() && error == kNoError; ++i) {
    error = PollCancel(progress, static_cast<int64_t>(i));
    if (error != kNoError) break;
    // A walk that finds a way out marks it, so at most four walks start here.
    for (int walk = 0; walk <= 4; ++walk) {
      bool finished = false;
      error = WalkFace(junctions[i], settings, stepBudget, &cache, &regions, &small, &finished);
      if (error != kNoError || finished) break;
      if (walk == 4) error = kVectorizeError;
    }
  }
  if (error == kNoError) error = SettleSmallFaces(graph, settings, small, &regions, &dust, progress);
  if (error == kNoError) error = DropUnabsorbedDust(dust, &regions);
  // The region list is written once, on failure too, so that releasing the
  // graph releases every region.
  const ErrorCode listError =
      AppendBytes(graph->RegionList(), regions.data(), regions.size() * sizeof(MemHandle));
  if (listError != kNoError) {
    for (MemHandle region : regions) (void)suites::Memory()->DisposeHandle(region);
  }
  return error != kNoError ? error : listError;
}

}  // namespace contorneum
