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

ErrorCode CountRecords(MemHandle handle, size_t headerSize, size_t recordSize, size_t* count) {
  size_t size = 0;
  if (ErrorCode error = HandleSize(handle, &size)) return error;
  *count = size > headerSize ? (size - headerSize) / recordSize : 0;
  return kNoError;
}

ErrorCode ReadHandles(MemHandle handle, size_t headerSize, MemHandle* values, size_t capacity,
                      size_t* count) {
  HandleSpan<MemHandle> records;
  if (ErrorCode error = records.Open(handle, headerSize)) return error;
  *count = records.size();
  std::copy_n(records.begin(), std::min(*count, capacity), values);
  return records.Close();
}

ErrorCode DisposeContour(MemHandle contour) {
  if (contour == 0) return kNoError;
  ErrorCode first = kNoError;
  Contour record{};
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

ErrorCode RunListWriter::Flush() {
  if (buffered_ == 0) return kNoError;
  if (handle_.Get() == 0) {
    if (ErrorCode error = handle_.New(kRunChunk * sizeof(Run))) return error;
    capacity_ = kRunChunk;
  }
  if (stored_ + buffered_ > capacity_) {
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

ErrorCode RunListWriter::Finish(MemHandle* runs) {
  *runs = 0;
  if (handle_.Get() == 0) {
    // Most contours fit the buffer: one handle of their exact size.
    if (ErrorCode error = NewHandleFromData(buffer_, buffered_ * sizeof(Run), runs)) return error;
    buffered_ = 0;
    return kNoError;
  }
  if (ErrorCode error = Flush()) return error;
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
  staging_ = true;
  return kNoError;
}

void ContourGraph::DisposeStaged() {
  for (MemHandle contour : stagedContours_) (void)DisposeContour(contour);
  for (const StagedJunction& junction : stagedJunctions_)
    (void)suites::Memory()->DisposeHandle(junction.handle);
  stagedContours_.clear();
  stagedJunctions_.clear();
  stagedJunctionIndex_.clear();
  staging_ = false;
}

ErrorCode ContourGraph::CommitStaged() {
  if (!staging_) return kNoError;
  std::sort(
      stagedJunctions_.begin(), stagedJunctions_.end(),
      [](const StagedJunction& a, const StagedJunction& b) { return CornerBefore(a.y, a.x, b.y, b.x); });
  std::vector<MemHandle> junctions;
  junctions.reserve(stagedJunctions_.size());
  for (const StagedJunction& junction : stagedJunctions_) junctions.push_back(junction.handle);
  // The lists were empty when staging began.
  ErrorCode error = AppendBytes(junctions_, junctions.data(), junctions.size() * sizeof(MemHandle));
  if (error == kNoError) {
    stagedJunctions_.clear();
    stagedJunctionIndex_.clear();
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

ErrorCode ContourGraph::ResetRegionList() {
  DisposeList(&regions_, [](MemHandle region) { (void)suites::Memory()->DisposeHandle(region); });
  return NewZeroedHandle(0, &regions_);
}

ErrorCode ContourGraph::FindOrCreateJunction(int32_t x, int32_t y, MemHandle* junction) {
  *junction = 0;
  if (staging_) {
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32) | static_cast<uint32_t>(x);
    const auto found = stagedJunctionIndex_.find(key);
    if (found != stagedJunctionIndex_.end()) {
      *junction = found->second;
      return kNoError;
    }
    const Junction record{x, y, 0, 0, {0, 0}};
    MemHandle created = 0;
    if (ErrorCode error = NewHandleFromData(&record, sizeof record, &created)) return error;
    try {
      stagedJunctions_.push_back(StagedJunction{y, x, created});
      stagedJunctionIndex_.emplace(key, created);
    } catch (const std::bad_alloc&) {
      if (stagedJunctions_.empty() || stagedJunctions_.back().handle != created) {
        (void)suites::Memory()->DisposeHandle(created);
      }
      return kOutOfMemoryError;
    }
    *junction = created;
    return kNoError;
  }
  size_t count = 0;
  if (ErrorCode error = CountRecords(junctions_, 0, sizeof(MemHandle), &count)) return error;
  int64_t low = 0;
  int64_t high = static_cast<int64_t>(count) - 1;
  if (count > 0) {
    HandleLock list;
    if (ErrorCode error = list.Lock(junctions_)) return error;
    while (low <= high) {
      const int64_t middle = (low + high) / 2;
      MemHandle probe;
      std::memcpy(&probe, list.Bytes() + middle * sizeof probe, sizeof probe);
      Junction record;
      if (ErrorCode error = ReadJunction(probe, &record)) return error;
      if (record.x == x && record.y == y) {
        *junction = probe;
        return list.Unlock();
      }
      if (CornerBefore(record.y, record.x, y, x)) {
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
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
  *junction = created;
  return kNoError;
}

ErrorCode ContourGraph::NewContour(const Contour& record, MemHandle* contour) {
  *contour = 0;
  MemHandle created = 0;
  if (ErrorCode error = NewHandleFromData(&record, sizeof record, &created)) {
    (void)suites::Memory()->DisposeHandle(record.runs);
    return error;
  }
  if (staging_) {
    stagedContours_.push_back(created);
  } else if (ErrorCode error = AppendValue(contours_, created)) {
    (void)DisposeContour(created);
    return error;
  }
  *contour = created;
  if (ErrorCode error = AppendValue(record.startJunction, created)) return error;
  return AppendValue(record.endJunction, created);
}

}  // namespace contorneum
