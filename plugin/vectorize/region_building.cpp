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
#include "raster/handle_span.h"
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
  size_t kept = 0;
  {
    HandleSpan<MemHandle> records;
    if (ErrorCode error = records.Open(list)) return error;
    for (MemHandle record : records) {
      if (!std::binary_search(dead->begin(), dead->end(), record)) records[kept++] = record;
    }
    if (ErrorCode error = records.Close()) return error;
  }
  dead->clear();
  return suites::Memory()->ResizeHandle(list, kept * sizeof(MemHandle));
}

template <typename T>
[[nodiscard]] ErrorCode ReadAll(MemHandle handle, size_t headerSize, std::vector<T>* values) {
  HandleSpan<T> records;
  if (ErrorCode error = records.Open(handle, headerSize)) return error;
  values->assign(records.begin(), records.end());
  return records.Close();
}

[[nodiscard]] ErrorCode ReadAllHandles(MemHandle handle, size_t headerSize, std::vector<MemHandle>* values) {
  return ReadAll(handle, headerSize, values);
}

[[nodiscard]] ErrorCode ReadRuns(MemHandle runs, std::vector<Run>* records) {
  return ReadAll(runs, 0, records);
}

[[nodiscard]] ErrorCode WriteRuns(MemHandle runs, const std::vector<Run>& records) {
  if (ErrorCode error = suites::Memory()->ResizeHandle(runs, records.size() * sizeof(Run))) return error;
  HandleSpan<Run> stored;
  if (ErrorCode error = stored.Open(runs)) return error;
  std::copy(records.begin(), records.end(), stored.begin());
  return stored.Close();
}

// The direction of a contour's first step and of its last run.
[[nodiscard]] ErrorCode ReadEndDirections(const Contour& contour, uint8_t* first, uint8_t* last) {
  HandleSpan<Run> runs;
  if (ErrorCode error = runs.Open(contour.runs)) return error;
  if (runs.empty()) return kVectorizeError;
  *first = static_cast<uint8_t>(runs[0].direction & 3);
  *last = static_cast<uint8_t>(runs[runs.size() - 1].direction & 3);
  return runs.Close();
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
  uint32_t value;    // the value on the right of the walk: right if forwards, left if backwards
  uint32_t contour;  // its number in the FaceGraph
};

inline constexpr uint32_t kNoContour = 0xFFFFFFFFu;

// The graph as the face walks see it, in ordinary memory indexed by number.
// Joining is over by then, and the walks only mark directions at junctions
// and name regions in contours: each junction and contour is read once and
// written back once (Store), instead of a lock and unlock of its handle at
// every step of every walk. Until Store the records here are the graph's.
class FaceGraph {
 public:
  // Every junction starts with no direction used and resumes down.
  [[nodiscard]] ErrorCode Load(const std::vector<MemHandle>& junctions, MemHandle contourList) {
    junctionHandles_ = junctions;
    junctionStates_.assign(junctions.size(), Junction{});
    junctionIndex_.reserve(junctions.size());
    for (size_t i = 0; i < junctions.size(); ++i) {
      if (ErrorCode error = ReadJunction(junctions[i], &junctionStates_[i])) return error;
      junctionStates_[i].usedDirections = 0;
      junctionStates_[i].resumeDirection = kDown;
      junctionIndex_.emplace(junctions[i], static_cast<uint32_t>(i));
    }
    if (ErrorCode error = ReadAllHandles(contourList, 0, &contourHandles_)) return error;
    const size_t count = contourHandles_.size();
    contours_.assign(count, Contour{});
    firstDirections_.assign(count, 0);
    lastDirections_.assign(count, 0);
    startIndex_.assign(count, 0);
    endIndex_.assign(count, 0);
    state_.assign(count, kClean);
    contourIndex_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      if (ErrorCode error = ReadContour(contourHandles_[i], &contours_[i])) return error;
      if (ErrorCode error = ReadEndDirections(contours_[i], &firstDirections_[i], &lastDirections_[i]))
        return error;
      contourIndex_.emplace(contourHandles_[i], static_cast<uint32_t>(i));
      const uint32_t start = JunctionOf(contours_[i].startJunction);
      const uint32_t end = JunctionOf(contours_[i].endJunction);
      if (start == kNoContour || end == kNoContour) return kVectorizeError;
      startIndex_[i] = start;
      endIndex_[i] = end;
    }
    // Every way out of every junction along its contours, in entry order (a
    // loop at k gives two), at most eight.
    exitBegin_.assign(junctions.size() + 1, 0);
    std::vector<MemHandle> entries;
    for (size_t k = 0; k < junctions.size(); ++k) {
      exitBegin_[k] = static_cast<uint32_t>(exits_.size());
      if (ErrorCode error = ReadAllHandles(junctions[k], kJunctionHeaderSize, &entries)) return error;
      size_t made = 0;
      for (size_t e = 0; e < entries.size(); ++e) {
        if (std::find(entries.begin(), entries.begin() + e, entries[e]) != entries.begin() + e) continue;
        const uint32_t c = ContourOf(entries[e]);
        if (c == kNoContour) return kVectorizeError;
        if (startIndex_[c] == k && made < 8) {
          exits_.push_back(Exit{firstDirections_[c], contours_[c].rightValue, c});
          ++made;
        }
        if (endIndex_[c] == k && made < 8) {
          exits_.push_back(Exit{Reverse(lastDirections_[c]), contours_[c].leftValue, c});
          ++made;
        }
      }
    }
    exitBegin_[junctions.size()] = static_cast<uint32_t>(exits_.size());
    return kNoError;
  }

  // Writes the junctions' directions and every changed contour back to their
  // handles; contours disposed of meanwhile are skipped.
  [[nodiscard]] ErrorCode Store() {
    for (size_t i = 0; i < junctionHandles_.size(); ++i) {
      if (ErrorCode error = WriteJunction(junctionHandles_[i], junctionStates_[i])) return error;
    }
    for (size_t i = 0; i < contourHandles_.size(); ++i) {
      if (state_[i] != kChanged) continue;
      if (ErrorCode error = WriteContour(contourHandles_[i], contours_[i])) return error;
      state_[i] = kClean;
    }
    return kNoError;
  }

  size_t JunctionCount() const { return junctionHandles_.size(); }
  Junction& JunctionAt(uint32_t k) { return junctionStates_[k]; }
  const Exit* ExitsBegin(uint32_t k) const { return exits_.data() + exitBegin_[k]; }
  const Exit* ExitsEnd(uint32_t k) const { return exits_.data() + exitBegin_[k + 1]; }

  MemHandle ContourHandle(uint32_t c) const { return contourHandles_[c]; }
  const Contour& ContourAt(uint32_t c) const { return contours_[c]; }
  Contour& ChangeContour(uint32_t c) {
    state_[c] = kChanged;
    return contours_[c];
  }
  void ForgetContour(uint32_t c) { state_[c] = kDisposed; }
  uint32_t StartOf(uint32_t c) const { return startIndex_[c]; }
  uint32_t EndOf(uint32_t c) const { return endIndex_[c]; }
  uint8_t FirstDirection(uint32_t c) const { return firstDirections_[c]; }
  uint8_t LastDirection(uint32_t c) const { return lastDirections_[c]; }

  uint32_t ContourOf(MemHandle handle) const {
    const auto found = contourIndex_.find(handle);
    return found == contourIndex_.end() ? kNoContour : found->second;
  }
  uint32_t JunctionOf(MemHandle handle) const {
    const auto found = junctionIndex_.find(handle);
    return found == junctionIndex_.end() ? kNoContour : found->second;
  }

 private:
  enum State : uint8_t { kClean, kChanged, kDisposed };

  std::vector<MemHandle> junctionHandles_;
  std::vector<Junction> junctionStates_;
  std::unordered_map<MemHandle, uint32_t> junctionIndex_;
  std::vector<uint32_t> exitBegin_;  // per junction, into exits_; one more at the end
  std::vector<Exit> exits_;

  std::vector<MemHandle> contourHandles_;
  std::vector<Contour> contours_;
  std::vector<uint8_t> firstDirections_;
  std::vector<uint8_t> lastDirections_;
  std::vector<uint32_t> startIndex_;
  std::vector<uint32_t> endIndex_;
  std::vector<State> state_;
  std::unordered_map<MemHandle, uint32_t> contourIndex_;
};

// Next contour: from direction d, turning left, the first direction not yet
// used at k along which a contour other than *current leaves with the face's
// value (or any value while it is kPixelUnset). Directions without a contour
// are marked used; a direction whose contour has another value is left
// unmarked and the resume direction set so that a later walk starts with it.
// Returns false when a whole turn finds nothing (*current becomes none).
bool NextContour(FaceGraph* graph, uint32_t k, uint8_t* d, uint32_t* value, uint32_t* current) {
  Junction& junction = graph->JunctionAt(k);
  const Exit* const begin = graph->ExitsBegin(k);
  const Exit* const end = graph->ExitsEnd(k);
  uint8_t direction = *d;
  // One whole turn at most: right, straight, left, back, relative to arrival.
  for (int turn = 0; turn < 4 && junction.usedDirections != kAllDirectionsUsed; ++turn) {
    direction = TurnLeft(direction);
    if (junction.usedDirections & (1u << direction)) continue;
    const Exit* exit = nullptr;
    for (const Exit* e = begin; e != end && exit == nullptr; ++e) {
      if (e->contour != *current && e->direction == direction) exit = e;
    }
    if (exit == nullptr) {
      junction.usedDirections |= static_cast<uint8_t>(1u << direction);
      continue;
    }
    if (*value == kPixelUnset || exit->value == *value) {
      *value = exit->value;
      *current = exit->contour;
      *d = direction;
      return true;
    }
    junction.resumeDirection = TurnRight(direction);
  }
  *current = kNoContour;
  return false;
}

// Drops a region the filter does not keep: every contour's reference to it
// is cleared, then it is disposed of.
[[nodiscard]] ErrorCode DropRegion(FaceGraph* graph, MemHandle region,
                                   const std::vector<uint32_t>& contours) {
  for (uint32_t c : contours) {
    if (graph->ContourAt(c).leftRegion != region && graph->ContourAt(c).rightRegion != region) continue;
    Contour& contour = graph->ChangeContour(c);
    if (contour.leftRegion == region) contour.leftRegion = 0;
    if (contour.rightRegion == region) contour.rightRegion = 0;
  }
  return suites::Memory()->DisposeHandle(region);
}

// The same for a region whose contours are written in their handles.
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

// A face walked: a small one, decided once every face is known, or a kept
// hole walk that small faces may join.
struct SmallFace {
  MemHandle region;
  std::vector<uint32_t> contours;  // in walk order
};

// Walks one face from junction j, keeping the face on the right; *finished
// when j has no way left to walk. A new region goes to *regions at once (so
// that a failure still releases it with the list) and leaves it again when
// the filter drops it, unless it is too small under the filter but may be
// one fragment of a bigger shape: then it goes to *small as well. Its
// contours are gathered here and written once: the background of a page of
// text borders every glyph.
[[nodiscard]] ErrorCode WalkFace(FaceGraph* graph, uint32_t j, const RegionSettings& settings,
                                 int64_t stepBudget, std::vector<MemHandle>* regions,
                                 std::vector<SmallFace>* small, std::vector<SmallFace>* keptHoles,
                                 bool* finished) {
  *finished = false;
  uint32_t value = kPixelUnset;
  uint32_t current = kNoContour;
  uint8_t d = graph->JunctionAt(j).resumeDirection;
  if (!NextContour(graph, j, &d, &value, &current)) {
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
  std::vector<uint32_t> walked;

  int64_t area = 0;
  uint32_t k = j;
  for (;;) {
    // Every step uses one way out of a junction, so a walk longer than all of
    // them together has lost its face.
    if (--stepBudget < 0) return kVectorizeError;
    graph->JunctionAt(k).usedDirections |= static_cast<uint8_t>(1u << d);
    if (region != 0) walked.push_back(current);
    const Contour& contour = graph->ContourAt(current);
    uint32_t next = 0;
    if (contour.rightValue == value) {
      next = graph->EndOf(current);
      d = graph->LastDirection(current);
      if (contour.rightRegion != region) graph->ChangeContour(current).rightRegion = region;
      area += contour.area;
    } else if (contour.leftValue == value) {
      next = graph->StartOf(current);
      d = Reverse(graph->FirstDirection(current));
      if (contour.leftRegion != region) graph->ChangeContour(current).leftRegion = region;
      area -= contour.area;
    } else {
      return kVectorizeError;
    }
    if (next == j) break;
    d = Reverse(d);
    if (!NextContour(graph, next, &d, &value, &current)) return kVectorizeError;
    k = next;
  }

  if (region == 0) return kNoError;
  if (area < std::numeric_limits<int32_t>::min() || area > std::numeric_limits<int32_t>::max()) {
    return kVectorizeError;
  }
  Region header{value, static_cast<int32_t>(area)};
  if (ErrorCode error = WriteRecord(region, 0, header)) return error;
  std::vector<MemHandle> handles(walked.size());
  for (size_t i = 0; i < walked.size(); ++i) handles[i] = graph->ContourHandle(walked[i]);
  if (ErrorCode error = AppendBytes(region, handles.data(), handles.size() * sizeof(MemHandle))) return error;
  const int64_t magnitude = area < 0 ? -area : area;
  const bool bigEnough = settings.method == kMethodColors || magnitude >= settings.minimumSurface;
  const bool nestedKept = settings.nested != 0 || area >= 0;
  if (bigEnough && nestedKept) {
    // A kept hole walk may be a piece of a thin hole that small faces join.
    if (area < 0) keptHoles->push_back(SmallFace{region, std::move(walked)});
    return kNoError;
  }
  if (nestedKept) {
    // Too small on its own, but it may be one fragment of a shape whose
    // pixels touch only at corners: decided once every face is known.
    small->push_back(SmallFace{region, std::move(walked)});
    return kNoError;
  }
  regions->pop_back();
  return DropRegion(graph, region, walked);
}

// Removes the contour from its junctions and from the regions on its sides;
// the contour list is the caller's.
[[nodiscard]] ErrorCode DetachContour(MemHandle contour, const Contour& record) {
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
[[nodiscard]] ErrorCode SettleSmallFaces(ContourGraph* graph, FaceGraph* faceGraph,
                                         const RegionSettings& settings, const std::vector<SmallFace>& small,
                                         const std::vector<SmallFace>& keptHoles,
                                         std::vector<MemHandle>* regions, std::vector<MemHandle>* dust,
                                         ProgressMeter* progress) {
  if (small.empty()) return kNoError;
  // The fragments are the small faces first, then every kept hole walk: the
  // walks around a thin hole line are pieces of one hole, kept or not.
  std::vector<MemHandle> faces;
  std::vector<const std::vector<uint32_t>*> contours;
  for (const std::vector<SmallFace>* list : {&small, &keptHoles}) {
    for (const SmallFace& face : *list) {
      faces.push_back(face.region);
      contours.push_back(&face.contours);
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
  std::map<std::tuple<uint32_t, uint32_t, bool>, size_t> touching;
  std::vector<Region> headers(faces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    if (ErrorCode error = ReadRecord(faces[i], 0, &headers[i])) return error;
    groupArea[i] = headers[i].area < 0 ? -static_cast<int64_t>(headers[i].area) : headers[i].area;
    for (uint32_t c : *contours[i]) {
      for (uint32_t junction : {faceGraph->StartOf(c), faceGraph->EndOf(c)}) {
        const auto [it, inserted] =
            touching.try_emplace({junction, headers[i].value, headers[i].area >= 0}, i);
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
    std::unordered_map<uint32_t, size_t> loopOwner;  // loop contour -> the speck it bounds
    for (size_t i = 0; i < small.size(); ++i) {
      if (contours[i]->size() != 1) continue;
      const uint32_t c = contours[i]->front();
      isLoop[i] = faceGraph->StartOf(c) == faceGraph->EndOf(c);
      if (isLoop[i] && headers[i].area > 0) loopOwner[c] = i;
    }
    for (size_t i = 0; i < faces.size(); ++i) {
      if (headers[i].area >= 0 || contours[i]->size() != 1) continue;
      const auto it = loopOwner.find(contours[i]->front());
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
      dust->push_back(small[i].region);
      continue;
    }
    if ((stop = DropRegion(faceGraph, small[i].region, *contours[i])) != kNoError) break;
    dropped.push_back(small[i].region);
    if (!isLoop[i] || headers[i].area <= 0) continue;
    // As dust removal would have: the loop goes, and the walk around it.
    if (const size_t twin = twinOf[i]; twin < faces.size()) {
      if ((stop = DropRegion(faceGraph, faces[twin], *contours[twin])) != kNoError) break;
      dropped.push_back(faces[twin]);
    }
    const uint32_t loop = contours[i]->front();
    const MemHandle handle = faceGraph->ContourHandle(loop);
    if ((stop = DetachContour(handle, faceGraph->ContourAt(loop))) != kNoError) break;
    deadContours.push_back(handle);
    faceGraph->ForgetContour(loop);
    if ((stop = DisposeContour(handle)) != kNoError) break;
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
  *touches =
      std::any_of(entries.begin(), entries.end(), [contour](MemHandle entry) { return entry != contour; });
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
    if (contour.leftRegion != 0 || contour.rightRegion != 0) {
      contour.leftRegion = 0;
      contour.rightRegion = 0;
      if (ErrorCode error = WriteContour(handle, contour)) return error;
    }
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
  Contour record{};
  if (ErrorCode error = ReadContour(contour, &record)) return error;
  if (ErrorCode error = DetachContour(contour, record)) return error;
  if (ErrorCode error = RemoveEveryValue(graph->ContourList(), 0, contour)) return error;
  return DisposeContour(contour);
}

ErrorCode BuildRegions(ContourGraph* graph, const RegionSettings& settings, ProgressMeter* progress) {
  if (graph->JunctionList() == 0 || graph->ContourList() == 0) return kVectorizeError;
  if (ErrorCode error = graph->ResetRegionList()) return error;
  if (progress != nullptr) progress->SetStageWork(0);
  if (ErrorCode error =
          RemoveDust(graph, settings.minimumSurface, settings.method != kMethodColors, progress))
    return error;
  if (ErrorCode error = JoinContours(graph, progress)) return error;

  std::vector<MemHandle> junctions;
  if (ErrorCode error = ReadAllHandles(graph->JunctionList(), 0, &junctions)) return error;
  FaceGraph faceGraph;
  if (ErrorCode error = faceGraph.Load(junctions, graph->ContourList())) return error;
  // Each junction has four ways out; every step of every walk uses one.
  const int64_t stepBudget = 4 * static_cast<int64_t>(junctions.size()) + 4;
  std::vector<MemHandle> regions;
  std::vector<SmallFace> small;
  std::vector<SmallFace> keptHoles;
  std::vector<MemHandle> dust;
  ErrorCode error = kNoError;
  // The face walks are the stage's measured work: one step a junction.
  if (progress != nullptr) progress->SetStageWork(static_cast<int64_t>(junctions.size()));
  for (uint32_t i = 0; i < junctions.size() && error == kNoError; ++i) {
    error = PollCancel(progress, static_cast<int64_t>(i));
    if (error != kNoError) break;
    // A walk that finds a way out marks it, so at most four walks start here.
    for (int walk = 0; walk <= 4; ++walk) {
      bool finished = false;
      error = WalkFace(&faceGraph, i, settings, stepBudget, &regions, &small, &keptHoles, &finished);
      if (error != kNoError || finished) break;
      if (walk == 4) error = kVectorizeError;
    }
  }
  if (error == kNoError) {
    error = SettleSmallFaces(graph, &faceGraph, settings, small, keptHoles, &regions, &dust, progress);
  }
  // The contours name their regions in their handles from here on.
  if (const ErrorCode storeError = faceGraph.Store(); error == kNoError) error = storeError;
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
