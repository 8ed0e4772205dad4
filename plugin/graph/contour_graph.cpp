/*
 * Stores the contour graph as host memory handles: lists of junctions, contours and regions, where
 * each junction record is followed by the handles of the contours that end there. A graph is built
 * in one of two ways. Directly, each new junction is inserted into the sorted list and each
 * contour is appended to its two junctions at once. Staged, between CreateStaged and CommitStaged,
 * records and contour ends gather in vectors, and the commit writes them into the handles in one
 * pass. RunListWriter builds the run list that a contour then owns.
 */
#include "graph/contour_graph.h"

#include <algorithm>
#include <new>

#include "raster/handle_array.h"
#include "raster/handle_span.h"

namespace contorneum {
namespace {

[[nodiscard]] ErrorCode HandleSize(MemHandle handle, size_t* size) {
  return suites::Memory()->GetHandleSize(handle, size);
}

// Disposes of handle (0 is accepted) and keeps the first error in *first.
void DisposeKeepingFirst(MemHandle handle, ErrorCode* first) {
  if (handle == 0) return;
  const ErrorCode error = suites::Memory()->DisposeHandle(handle);
  if (*first == kNoError) *first = error;
}

// Disposes of every handle a list names (each as disposeElement says), then
// the list.
template <typename DisposeElement>
void DisposeList(MemHandle* list, DisposeElement disposeElement) {
  HandleList(*list).Dispose(disposeElement);
  *list = 0;
}

// (y, x) order of corners.
bool CornerBefore(int32_t ay, int32_t ax, int32_t by, int32_t bx) {
  return ay < by || (ay == by && ax < bx);
}

}  // namespace

// A handle shorter than its header counts as empty; without the test the unsigned subtraction
// would wrap. A partial record at the end is not counted: 20 bytes with a header of 8 and records
// of 8 give 1.
ErrorCode CountRecords(MemHandle handle, size_t headerSize, size_t recordSize, size_t* count) {
  size_t size = 0;
  if (ErrorCode error = HandleSize(handle, &size)) return error;
  *count = size > headerSize ? (size - headerSize) / recordSize : 0;
  return kNoError;
}

// The count returned is that of the handle, not of the values copied: 5 records with a capacity of
// 2 fill two values and give 5. A caller must compare it with its capacity before reading values.
ErrorCode ReadHandles(MemHandle handle, size_t headerSize, MemHandle* values, size_t capacity,
                      size_t* count) {
  HandleSpan<MemHandle> records;
  if (ErrorCode error = records.Open(handle, headerSize)) return error;
  *count = records.size();
  std::copy_n(records.begin(), std::min(*count, capacity), values);
  return records.Close();
}

ErrorCode CopyHandles(MemHandle handle, size_t headerSize, std::vector<MemHandle>* values) {
  HandleSpan<MemHandle> records;
  if (ErrorCode error = records.Open(handle, headerSize)) return error;
  // The vector's allocation can throw; it is turned into an error code here, after the records are
  // closed.
  try {
    values->assign(records.begin(), records.end());
  } catch (const std::bad_alloc&) {
    (void)records.Close();
    return kOutOfMemoryError;
  }
  return records.Close();
}

// Frees the contour together with the runs, points and primitives it owns. It carries on after an
// error so that as much as possible is freed, and returns the first error.
ErrorCode DisposeContour(MemHandle contour) {
  if (contour == 0) return kNoError;
  ErrorCode first = kNoError;
  Contour record{};
  // The owned handles are known only from the record, so they are copied out before the contour
  // goes. If the read fails, just the contour's own handle can be freed.
  if (ErrorCode error = ReadContour(contour, &record)) {
    first = error;
  } else {
    DisposeKeepingFirst(record.runs, &first);
    DisposeKeepingFirst(record.points, &first);
    DisposeKeepingFirst(record.primitives, &first);
  }
  DisposeKeepingFirst(contour, &first);
  return first;
}

ErrorCode OwnedHandle::New(size_t size) {
  Reset();
  return NewZeroedHandle(size, &handle_);
}

ErrorCode RunListWriter::Begin() {
  handle_.Reset();
  capacity_ = stored_ = buffered_ = 0;
  return kNoError;
}

// Moves the buffered runs behind the stored_ runs already in the handle. The buffer is emptied
// only after the copy, so an earlier failure loses no runs.
ErrorCode RunListWriter::Flush() {
  if (buffered_ == 0) return kNoError;
  if (handle_.Get() == 0) {
    if (ErrorCode error = handle_.New(kRunChunk * sizeof(Run))) return error;
    capacity_ = kRunChunk;
  }
  if (stored_ + buffered_ > capacity_) {
    // One chunk is enough as long as the buffer never holds more than kRunChunk runs.
    const size_t grown = capacity_ + kRunChunk;
    if (ErrorCode error = suites::Memory()->ResizeHandle(handle_.Get(), grown * sizeof(Run))) return error;
    capacity_ = grown;
  }
  HandleLock lock;
  if (ErrorCode error = lock.Lock(handle_.Get())) return error;
  std::memcpy(lock.Bytes() + stored_ * sizeof(Run), buffer_, buffered_ * sizeof(Run));
  stored_ += buffered_;
  buffered_ = 0;
  return lock.Unlock();
}

// Hands the finished list to the caller, who owns it from then on. On failure *runs stays 0.
ErrorCode RunListWriter::Finish(MemHandle* runs) {
  *runs = 0;
  if (handle_.Get() == 0) {
    // Most contours fit the buffer: one handle of their exact size.
    if (ErrorCode error = NewHandleFromData(buffer_, buffered_ * sizeof(Run), runs)) return error;
    buffered_ = 0;
    return kNoError;
  }
  if (ErrorCode error = Flush()) return error;
  // Cuts off the unused rest of the last chunk, since readers take the number of runs from the
  // handle's size.
  if (ErrorCode error = suites::Memory()->ResizeHandle(handle_.Get(), stored_ * sizeof(Run))) return error;
  *runs = handle_.Take();
  capacity_ = stored_ = 0;
  return kNoError;
}

ErrorCode ContourGraph::Create() {
  Release();
  if (ErrorCode error = NewZeroedHandle(0, &junctions_)) return error;
  if (ErrorCode error = NewZeroedHandle(0, &contours_)) return error;
  return NewZeroedHandle(0, &regions_);
}

ErrorCode ContourGraph::CreateStaged() {
  if (ErrorCode error = Create()) return error;
  // Set last, because Create goes through Release and DisposeStaged, which turns staging off.
  staging_ = true;
  return kNoError;
}

// Frees whatever the staged lists still name. CommitStaged empties a list once its handles have
// moved to the graph, so that they are not freed here.
void ContourGraph::DisposeStaged() {
  for (MemHandle contour : stagedContours_) (void)DisposeContour(contour);
  for (const StagedJunction& junction : stagedJunctions_)
    (void)suites::Memory()->DisposeHandle(junction.handle);
  // Give the memory back, not just the elements: a noisy scan stages millions.
  stagedContours_ = {};
  stagedJunctions_ = {};
  stagedJunctionIndex_ = {};
  stagedEnds_ = {};
  staging_ = false;
}

ErrorCode ContourGraph::GetJunction(JunctionRef junction, Junction* record) const {
  // staged is the junction's number from 1, with 0 for a junction that is not staged. A staged
  // junction's handle is still empty, so its record has to come from the vector.
  if (junction.staged == 0) return ReadJunction(junction.handle, record);
  *record = stagedJunctions_[junction.staged - 1].record;
  return kNoError;
}

ErrorCode ContourGraph::SetJunction(JunctionRef junction, const Junction& record) {
  if (junction.staged == 0) return WriteJunction(junction.handle, record);
  stagedJunctions_[junction.staged - 1].record = record;
  return kNoError;
}

// Gives each staged junction's handle its final content: the header, then the contours that end
// there. Ends name their junction by position, so stagedJunctions_ must still be in creation
// order.
ErrorCode ContourGraph::WriteStagedJunctions() {
  // The ends grouped by junction, each junction's in the order they were
  // made (a counting sort keeps it), as appending them one by one would.
  std::vector<uint32_t> first;
  std::vector<MemHandle> grouped;
  try {
    first.assign(stagedJunctions_.size() + 1, 0);
    // Counting one place further on makes the sums start offsets. Ends at junctions 1, 0, 1 of two
    // give 0, 1, 2 and then 0, 1, 3: junction 0 owns grouped[0], junction 1 owns grouped[1] and
    // grouped[2].
    for (const StagedEnd& end : stagedEnds_) ++first[end.junction + 1];
    for (size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
    grouped.resize(stagedEnds_.size());
    // A separate copy advances while the ends are placed; first must keep the offsets for the loop
    // below.
    std::vector<uint32_t> next(first.begin(), first.end() - 1);
    for (const StagedEnd& end : stagedEnds_) grouped[next[end.junction]++] = end.contour;
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
  stagedEnds_ = {};
  for (size_t i = 0; i < stagedJunctions_.size(); ++i) {
    const StagedJunction& junction = stagedJunctions_[i];
    const size_t ends = first[i + 1] - first[i];
    const size_t size = kJunctionHeaderSize + ends * sizeof(MemHandle);
    if (ErrorCode error = suites::Memory()->ResizeHandle(junction.handle, size)) return error;
    HandleLock lock;
    if (ErrorCode error = lock.Lock(junction.handle)) return error;
    std::memcpy(lock.Bytes(), &junction.record, kJunctionHeaderSize);
    // A trace that failed can leave a junction with no contour yet.
    if (ends > 0) {
      std::memcpy(lock.Bytes() + kJunctionHeaderSize, grouped.data() + first[i], ends * sizeof(MemHandle));
    }
    if (ErrorCode error = lock.Unlock()) return error;
  }
  return kNoError;
}

// Moves the staged junctions and contours into the graph's lists and ends staging, whether or not
// it succeeds. Without staging it does nothing.
ErrorCode ContourGraph::CommitStaged() {
  if (!staging_) return kNoError;
  // Nothing is looked up by corner any more; its memory goes before the
  // junctions' handles grow.
  stagedJunctionIndex_ = {};
  ErrorCode error = WriteStagedJunctions();
  std::vector<MemHandle> junctions;
  if (error == kNoError) {
    // Direct lookups search junctions_ by halves and need this order. Sorting has to wait until
    // the ends are written, as it changes the positions they refer to.
    std::sort(stagedJunctions_.begin(), stagedJunctions_.end(),
              [](const StagedJunction& a, const StagedJunction& b) {
                return CornerBefore(a.record.y, a.record.x, b.record.y, b.record.x);
              });
    try {
      // Reserved here so that the push_back calls below, which stand outside the try, do not
      // allocate.
      junctions.reserve(stagedJunctions_.size());
    } catch (const std::bad_alloc&) {
      error = kOutOfMemoryError;
    }
  }
  if (error == kNoError) {
    for (const StagedJunction& junction : stagedJunctions_) junctions.push_back(junction.handle);
    // The lists were empty when staging began.
    error = AppendBytes(junctions_, junctions.data(), junctions.size() * sizeof(MemHandle));
  }
  if (error == kNoError) {
    // junctions_ names these handles now; left in the staged list, they would be freed by
    // DisposeStaged.
    stagedJunctions_.clear();
    error = AppendBytes(contours_, stagedContours_.data(), stagedContours_.size() * sizeof(MemHandle));
    if (error == kNoError) stagedContours_.clear();
  }
  DisposeStaged();
  return error;
}

void ContourGraph::Release() {
  DisposeStaged();
  DisposeList(&contours_, [](MemHandle contour) { (void)DisposeContour(contour); });
  DisposeList(&junctions_, [](MemHandle junction) { (void)suites::Memory()->DisposeHandle(junction); });
  DisposeList(&regions_, [](MemHandle region) { (void)suites::Memory()->DisposeHandle(region); });
}

// Drops the regions and starts an empty list, leaving junctions and contours as they are, so
// regions can be built anew on the same graph.
ErrorCode ContourGraph::ResetRegionList() {
  DisposeList(&regions_, [](MemHandle region) { (void)suites::Memory()->DisposeHandle(region); });
  return NewZeroedHandle(0, &regions_);
}

// Returns the handle alone. While staging, this loses the junction's number, which NewContour must
// then search for.
ErrorCode ContourGraph::FindOrCreateJunction(int32_t x, int32_t y, MemHandle* junction) {
  JunctionRef found;
  const ErrorCode error = FindOrCreateJunction(x, y, &found);
  *junction = found.handle;
  return error;
}

ErrorCode ContourGraph::FindOrCreateJunction(int32_t x, int32_t y, JunctionRef* junction) {
  *junction = JunctionRef{};
  if (staging_) {
    // Packs y into the high half and x into the low half. The cast of x to 32 bits first keeps a
    // negative x from spreading its sign into y's half.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32) | static_cast<uint32_t>(x);
    const auto found = stagedJunctionIndex_.find(key);
    if (found != stagedJunctionIndex_.end()) {
      *junction = JunctionRef{stagedJunctions_[found->second].handle, found->second + 1};
      return kNoError;
    }
    // The handle is made now, so junctions keep their identity and order;
    // its bytes are written at commit.
    MemHandle created = 0;
    if (ErrorCode error = suites::Memory()->NewHandle(0, &created)) return error;
    const auto index = static_cast<uint32_t>(stagedJunctions_.size());
    try {
      stagedJunctions_.push_back(StagedJunction{created, Junction{x, y, 0, 0, {0, 0}}});
      stagedJunctionIndex_.emplace(key, index);
    } catch (const std::bad_alloc&) {
      // The staged list owns the handle once it is in it.
      if (stagedJunctions_.size() == index) (void)suites::Memory()->DisposeHandle(created);
      return kOutOfMemoryError;
    }
    *junction = JunctionRef{created, index + 1};
    return kNoError;
  }
  size_t count = 0;
  if (ErrorCode error = CountRecords(junctions_, 0, sizeof(MemHandle), &count)) return error;
  int64_t low = 0;
  int64_t high = static_cast<int64_t>(count) - 1;
  if (count > 0) {
    HandleLock list;
    if (ErrorCode error = list.Lock(junctions_)) return error;
    // If the corner is absent, low ends at its place in the order. Among (y, x) corners (0, 5),
    // (2, 1), (2, 7), a search for (2, 4) probes index 1, then 2, and ends with low = 2, so the
    // new junction goes before (2, 7).
    while (low <= high) {
      const int64_t middle = (low + high) / 2;
      MemHandle probe;
      std::memcpy(&probe, list.Bytes() + middle * sizeof probe, sizeof probe);
      Junction record;
      if (ErrorCode error = ReadJunction(probe, &record)) return error;
      if (record.x == x && record.y == y) {
        junction->handle = probe;
        return list.Unlock();
      }
      if (CornerBefore(record.y, record.x, y, x)) {
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    // The list is unlocked before InsertBytesAt grows it.
    if (ErrorCode error = list.Unlock()) return error;
  }
  const Junction record{x, y, 0, 0, {0, 0}};
  MemHandle created = 0;
  if (ErrorCode error = NewHandleFromData(&record, sizeof record, &created)) return error;
  if (ErrorCode error =
          InsertBytesAt(junctions_, low * static_cast<int64_t>(sizeof created), &created, sizeof created)) {
    (void)suites::Memory()->DisposeHandle(created);
    return error;
  }
  junction->handle = created;
  return kNoError;
}

ErrorCode ContourGraph::NewContour(const Contour& record, MemHandle* contour) {
  // A staged junction is found by number; the handle is all a caller has.
  const auto refOf = [this](MemHandle handle) {
    JunctionRef ref{handle, 0};
    if (staging_) {
      // This scan passes over all staged junctions for every contour end, so a caller that has
      // JunctionRefs should use the other overload. A handle that is not found keeps number 0 and
      // makes that overload fail.
      for (size_t i = 0; i < stagedJunctions_.size(); ++i) {
        if (stagedJunctions_[i].handle == handle) ref.staged = static_cast<uint32_t>(i + 1);
      }
    }
    return ref;
  };
  return NewContour(record, refOf(record.startJunction), refOf(record.endJunction), contour);
}

// Takes over record.runs: they are freed if the contour cannot be made or listed. Once *contour is
// set the graph owns the contour, even if an error follows, and the caller must not dispose of it.
ErrorCode ContourGraph::NewContour(const Contour& record, JunctionRef start, JunctionRef end,
                                   MemHandle* contour) {
  *contour = 0;
  MemHandle created = 0;
  if (ErrorCode error = NewHandleFromData(&record, sizeof record, &created)) {
    (void)suites::Memory()->DisposeHandle(record.runs);
    return error;
  }
  if (staging_) {
    try {
      stagedContours_.push_back(created);
    } catch (const std::bad_alloc&) {
      (void)DisposeContour(created);
      return kOutOfMemoryError;
    }
    *contour = created;
    // Staged contours join staged junctions.
    if (start.staged == 0 || end.staged == 0) return kVectorizeError;
    try {
      // A contour that starts and ends at the same junction is entered there twice, once for each
      // end, as in the direct case below.
      stagedEnds_.push_back(StagedEnd{start.staged - 1, created});
      stagedEnds_.push_back(StagedEnd{end.staged - 1, created});
    } catch (const std::bad_alloc&) {
      return kOutOfMemoryError;
    }
    return kNoError;
  }
  if (ErrorCode error = AppendValue(contours_, created)) {
    (void)DisposeContour(created);
    return error;
  }
  *contour = created;
  if (ErrorCode error = AppendValue(start.handle, created)) return error;
  return AppendValue(end.handle, created);
}

}  // namespace contorneum
