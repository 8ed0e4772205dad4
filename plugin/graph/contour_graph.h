// The ContourGraph: the planar graph that tracing makes of the work image and
// that region building, fitting and emission work on. Its nodes are
// junctions on the lattice of pixel corners (corner (x, y) is the top-left
// corner of pixel (x, y)); its edges are contours, the maximal chains of
// pixel edges with one pixel value on each side, stored as runs.
//
// Everything lives in host memory handles, as handle arrays:
//   junction list   MemHandle records, ascending by (y, x);
//   contour list    MemHandle records, in creation order;
//   region list     MemHandle records, in creation order;
//   a Junction      its header, then one MemHandle per contour end here (a
//                   contour from the junction back to itself is listed twice);
//   a Contour       one record;
//   runs            Run records;
//   a Region        its header, then its contours' handles in walk order.
// The lists own what they name; ContourGraph releases all of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "frame/host_suites.h"
#include "raster/handle_lock.h"

namespace contorneum {

// --- Directions on the corner lattice ------------------------------------------

enum Direction : uint8_t { kUp = 0, kRight = 1, kDown = 2, kLeft = 3 };

inline constexpr uint8_t TurnLeft(uint8_t d) {
  return static_cast<uint8_t>((d + 3) & 3);
}
inline constexpr uint8_t TurnRight(uint8_t d) {
  return static_cast<uint8_t>((d + 1) & 3);
}
inline constexpr uint8_t Reverse(uint8_t d) {
  return static_cast<uint8_t>((d + 2) & 3);
}

// A unit step from corner (x, y) and the pixels on its right and on its left,
// as offsets from (x, y).
struct Step {
  int8_t dx, dy;
  int8_t rightX, rightY;
  int8_t leftX, leftY;
};
inline constexpr Step kStepTable[4] = {
    {0, -1, 0, -1, -1, -1},  // up
    {1, 0, 0, 0, 0, -1},     // right
    {0, 1, -1, 0, 0, 0},     // down
    {-1, 0, -1, -1, -1, 0},  // left
};

// --- Records ---------------------------------------------------------------------

// A run ends at corner (x, y) after length unit steps in direction (low byte).
// A contour's first run is its start corner, length 0, with the direction of
// its first step; each later run is a maximal straight stretch.
struct Run {
  int32_t x;
  int32_t y;
  int32_t length;
  uint16_t direction;
  uint16_t reserved;  // 0; keeps the records 4-byte aligned
};
static_assert(sizeof(Run) == 16);

// The header of a junction handle; the contour handles follow it.
struct Junction {
  int32_t x;
  int32_t y;
  uint8_t usedDirections;   // bit d: direction d taken, or without boundary
  uint8_t resumeDirection;  // where the next search at this junction starts
  uint8_t reserved[2];      // 0; the contour entries start 4-byte aligned
};
static_assert(sizeof(Junction) == 12);
inline constexpr uint8_t kAllDirectionsUsed = 15;
inline constexpr size_t kJunctionHeaderSize = sizeof(Junction);

struct Contour {
  MemHandle leftRegion;  // 0: none (the image's outside, or filtered out)
  MemHandle rightRegion;
  uint32_t leftValue;   // pixel value on the left of the walk
  uint32_t rightValue;  // and on its right
  // Sum over the runs of -(y * length * dx): a clockwise walk (on screen)
  // around pixels on its right counts them, positive.
  int32_t area;
  MemHandle startJunction;
  MemHandle endJunction;  // equal to the start for a closed loop
  MemHandle runs;         // Run records
  MemHandle points;       // outline points, filled by fitting; 0 until then
  MemHandle primitives;   // fitted primitives, filled by fitting; 0 until then
};
static_assert(sizeof(Contour) == 40);

// The header of a region handle; the contour handles follow it.
inline constexpr uint32_t kPaintOwnValue = 0xFFFFFFFFu;

struct Region {
  uint32_t value;  // pixel value of the face
  int32_t area;    // square pixels; negative for the walk around a hole
  // The value the region is painted with: its own, or that of the neighbours
  // that absorbed it as dust.
  uint32_t paintValue = kPaintOwnValue;
};
static_assert(sizeof(Region) == 12);
inline constexpr size_t kRegionHeaderSize = sizeof(Region);

// --- Record access ---------------------------------------------------------------
// Each locks the handle for the one access and copies one record at an
// offset of the caller's choosing (a stage that reads many records of one
// handle opens a HandleSpan, raster/handle_span.h, instead).

template <typename T>
[[nodiscard]] ErrorCode ReadRecord(MemHandle handle, size_t offset, T* record) {
  HandleLock lock;
  if (ErrorCode error = lock.Lock(handle)) return error;
  std::memcpy(record, lock.Bytes() + offset, sizeof(T));
  return lock.Unlock();
}

template <typename T>
[[nodiscard]] ErrorCode WriteRecord(MemHandle handle, size_t offset, const T& record) {
  HandleLock lock;
  if (ErrorCode error = lock.Lock(handle)) return error;
  std::memcpy(lock.Bytes() + offset, &record, sizeof(T));
  return lock.Unlock();
}

// The number of recordSize records after headerSize bytes (0 when the handle
// is shorter than its header).
[[nodiscard]] ErrorCode CountRecords(MemHandle handle, size_t headerSize, size_t recordSize, size_t* count);

// Up to capacity 32-bit records after the header into values, their total
// number in *count (which may exceed capacity).
[[nodiscard]] ErrorCode ReadHandles(MemHandle handle, size_t headerSize, MemHandle* values, size_t capacity,
                                    size_t* count);

// Every 32-bit record after the header, copied into values in one lock: a
// stage walking a list it does not change reads it this way, not one lock
// per entry.
[[nodiscard]] ErrorCode CopyHandles(MemHandle handle, size_t headerSize, std::vector<MemHandle>* values);

inline ErrorCode ReadContour(MemHandle contour, Contour* record) {
  return ReadRecord(contour, 0, record);
}
inline ErrorCode WriteContour(MemHandle contour, const Contour& record) {
  return WriteRecord(contour, 0, record);
}
inline ErrorCode ReadJunction(MemHandle junction, Junction* record) {
  return ReadRecord(junction, 0, record);
}
inline ErrorCode WriteJunction(MemHandle junction, const Junction& record) {
  return WriteRecord(junction, 0, record);
}

// Disposes of the contour's runs, points, primitives and the contour itself;
// the first error is returned, and every handle is still disposed of.
[[nodiscard]] ErrorCode DisposeContour(MemHandle contour);

// A handle disposed of when the owner ends, unless Take() handed it on.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  ~OwnedHandle() { Reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  // A new handle of size zeroed bytes (what was held is disposed of first).
  [[nodiscard]] ErrorCode New(size_t size);
  MemHandle Get() const { return handle_; }
  MemHandle Take() {
    const MemHandle handle = handle_;
    handle_ = 0;
    return handle;
  }
  void Reset() {
    if (handle_ != 0) (void)suites::Memory()->DisposeHandle(handle_);
    handle_ = 0;
  }

 private:
  MemHandle handle_ = 0;
};

// Builds one run list. Records are gathered here and copied in a chunk at a
// time, so a walk locks the handle once per chunk, not per run. The handle is
// made when the first kRunChunk records are full, with room for kRunChunk,
// and grows by kRunChunk whenever full; a list that never fills the buffer
// (most of them: a speck of noise has four runs) becomes one handle of its
// exact size at Finish, instead of a handle of kRunChunk records shrunk.
inline constexpr size_t kRunChunk = 128;

class RunListWriter {
 public:
  RunListWriter() = default;
  RunListWriter(const RunListWriter&) = delete;
  RunListWriter& operator=(const RunListWriter&) = delete;

  // A fresh list (what was held is disposed of); makes no handle yet.
  [[nodiscard]] ErrorCode Begin();
  [[nodiscard]] ErrorCode Append(const Run& run) {
    if (buffered_ == kRunChunk) {
      if (ErrorCode error = Flush()) return error;
    }
    buffer_[buffered_++] = run;
    return kNoError;
  }
  size_t Count() const { return stored_ + buffered_; }
  // Shrinks the handle to its records and hands it over.
  [[nodiscard]] ErrorCode Finish(MemHandle* runs);

 private:
  [[nodiscard]] ErrorCode Flush();

  OwnedHandle handle_;
  size_t capacity_ = 0;  // records the handle has room for
  size_t stored_ = 0;    // records copied into the handle
  size_t buffered_ = 0;
  Run buffer_[kRunChunk];
};

// --- The graph -------------------------------------------------------------------

class ContourGraph {
 public:
  // Owns nothing.
  ContourGraph() = default;
  ~ContourGraph() { Release(); }
  ContourGraph(const ContourGraph&) = delete;
  ContourGraph& operator=(const ContourGraph&) = delete;

  // Releases any graph held, then makes the three lists empty.
  [[nodiscard]] ErrorCode Create();
  // Create(), with new junctions and contours staged in ordinary memory until
  // CommitStaged writes them into the two lists in one piece. The host moves
  // a handle's bytes on every resize, so a list grown one record at a time
  // costs time quadratic in its length; tracing makes one contour and up to
  // one junction per boundary piece, and stays linear this way.
  [[nodiscard]] ErrorCode CreateStaged();
  // Writes what was staged into the lists and ends staging. On failure the
  // staged records are disposed of (the lists keep what they held).
  [[nodiscard]] ErrorCode CommitStaged();
  // Disposes of every contour with its runs, points and primitives, every
  // junction, every region and the three lists. Safe on an empty graph; the
  // host's errors on the way are dropped (nothing can be done about them and
  // the rest is still released).
  void Release();
  // Disposes of every region and makes the region list empty (made if
  // missing); clears nothing in the contours.
  [[nodiscard]] ErrorCode ResetRegionList();

  MemHandle JunctionList() const { return junctions_; }
  MemHandle ContourList() const { return contours_; }
  MemHandle RegionList() const { return regions_; }

  // The junction at corner (x, y): found by binary search of the junction
  // list (by y, then x; while staging, of the staged junctions), or made with
  // no directions used, resume direction 0 and no contours, and inserted at
  // the search's final place.
  [[nodiscard]] ErrorCode FindOrCreateJunction(int32_t x, int32_t y, MemHandle* junction);

  // While staging, a staged junction's header and its contour ends are kept
  // in ordinary memory, found by number, and its handle stays empty until
  // CommitStaged. A JunctionRef names a junction both ways (staged: its
  // number plus one, 0 for a junction in the list) so tracing reaches the
  // header wherever it is without a lookup by handle.
  struct JunctionRef {
    MemHandle handle = 0;
    uint32_t staged = 0;
  };
  [[nodiscard]] ErrorCode FindOrCreateJunction(int32_t x, int32_t y, JunctionRef* junction);
  [[nodiscard]] ErrorCode GetJunction(JunctionRef junction, Junction* record) const;
  [[nodiscard]] ErrorCode SetJunction(JunctionRef junction, const Junction& record);
  // NewContour for a record whose start and end junctions are these.
  [[nodiscard]] ErrorCode NewContour(const Contour& record, JunctionRef start, JunctionRef end,
                                     MemHandle* contour);

  // A new contour holding record, appended to the contour list, its handle
  // appended to the start junction's entries and then to the end junction's.
  // Takes ownership of record.runs whatever the result: before the contour is
  // in the list a failure disposes of them, after it the graph holds them.
  [[nodiscard]] ErrorCode NewContour(const Contour& record, MemHandle* contour);

 private:
  struct StagedJunction {
    MemHandle handle;
    Junction record;
  };
  // A contour end at a staged junction, in the order NewContour made them.
  struct StagedEnd {
    uint32_t junction;  // index in stagedJunctions_
    MemHandle contour;
  };
  void DisposeStaged();
  // Writes every staged junction's header and contour ends into its handle.
  [[nodiscard]] ErrorCode WriteStagedJunctions();

  MemHandle junctions_ = 0;
  MemHandle contours_ = 0;
  MemHandle regions_ = 0;
  bool staging_ = false;
  // In creation order, sorted by (y, x) when committed; a sorted insert per
  // junction was quadratic on a noisy scan's million junctions. Growing each
  // junction's handle by one contour end at a time, and locking it for every
  // look at its header, was a fifth of tracing noise.
  std::vector<StagedJunction> stagedJunctions_;
  std::unordered_map<uint64_t, uint32_t> stagedJunctionIndex_;  // (y << 32 | x) -> index
  std::vector<StagedEnd> stagedEnds_;
  std::vector<MemHandle> stagedContours_;
};

}  // namespace contorneum
