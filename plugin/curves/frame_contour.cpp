/*
 * Fits a border contour without any curve work, by making the start of its runs into points and
 * joining consecutive points with straight pieces. FitFrameContour gathers both lists in vectors,
 * copies them into new handles, and swaps these into the contour record before disposing of the
 * old ones. Errors on the way are carried along in a variable rather than returned at once, so
 * that the swap still takes place.
 */
#include "curves/frame_contour.h"

#include <vector>

#include "curves/curve_geometry.h"
#include "curves/fit_primitive.h"
#include "curves/outline_point.h"
#include "curves/three_point_circle.h"
#include "raster/handle_array.h"

namespace contorneum {
namespace {

// Handles of a straight piece lie at 0.2 of its length, as the segmentation
// places them.
constexpr double kStraightHandleShare = 0.2;

// Copies size bytes into a new handle that the caller then owns. On failure the handle is disposed
// of and set to 0, so a caller has nothing to free; a size of 0 gives an empty handle without
// locking.
[[nodiscard]] ErrorCode NewHandleWith(const void* data, size_t size, MemHandle* handle) {
  *handle = 0;
  if (ErrorCode error = suites::Memory()->NewHandle(size, handle)) return error;
  if (size == 0) return kNoError;
  HandleLock lock;
  ErrorCode error = lock.Lock(*handle);
  if (error == kNoError) {
    std::memcpy(lock.Bytes(), data, size);
    error = lock.Unlock();
  }
  if (error != kNoError) {
    (void)suites::Memory()->DisposeHandle(*handle);
    *handle = 0;
  }
  return error;
}

FitPrimitive StraightPiece(Point2 a, Point2 b, int32_t first, int32_t last) {
  // Zeroed flags mean a straight line whose join with the next piece is a corner. From (0, 0) to
  // (10, 0) the handles fall at (2, 0) and (8, 0).
  FitPrimitive piece{};
  piece.first = first;
  piece.last = last;
  SetStraightGeometry(a, b, &piece.arc);
  piece.len = piece.arc.arcLength;
  piece.p0 = ToRealPoint(a);
  piece.p1 = ToRealPoint(a + kStraightHandleShare * (b - a));
  piece.p2 = ToRealPoint(b - kStraightHandleShare * (b - a));
  piece.p3 = ToRealPoint(b);
  return piece;
}

}  // namespace

bool IsFrameContour(const Contour& contour) {
  return contour.leftValue == kPixelOutside || contour.rightValue == kPixelOutside;
}

ErrorCode FitFrameContour(MemHandle contour) {
  Contour record{};
  if (ErrorCode error = ReadContour(contour, &record)) return error;
  if (record.runs == 0) return kVectorizeError;
  std::vector<Run> runs;
  size_t count = 0;
  ErrorCode error = CountRecords(record.runs, 0, sizeof(Run), &count);
  if (error == kNoError) {
    runs.resize(count);
    for (size_t i = 0; i < count && error == kNoError; ++i)
      error = ReadRecord(record.runs, i * sizeof(Run), &runs[i]);
  }
  std::vector<OutlinePoint> points;
  std::vector<FitPrimitive> pieces;
  for (size_t i = 0; error == kNoError && i < runs.size(); ++i) {
    if (i > 0 && runs[i].length == 0) continue;
    const Point2 corner{static_cast<double>(runs[i].x), static_cast<double>(runs[i].y)};
    if (!points.empty()) {
      const OutlinePoint& previous = points.back();
      const Point2 from{previous.x, previous.y};
      // The new corner is pushed just below, so its index is the present size: with two points
      // stored, the piece runs from vertex 1 to vertex 2.
      pieces.push_back(StraightPiece(from, corner, static_cast<int32_t>(points.size() - 1),
                                     static_cast<int32_t>(points.size())));
    }
    points.push_back({static_cast<float>(corner.x), static_cast<float>(corner.y), 0, 0});
  }
  MemHandle pointList = 0;
  MemHandle primitiveList = 0;
  // Without a piece both handles stay 0, and the contour is written with empty lists.
  if (error == kNoError && !pieces.empty()) {
    error = NewHandleWith(points.data(), points.size() * sizeof(OutlinePoint), &pointList);
    if (error == kNoError) {
      error = NewHandleWith(pieces.data(), pieces.size() * sizeof(FitPrimitive), &primitiveList);
    }
  }
  // Only the point list can be left over here, as NewHandleWith has already cleared the handle
  // that failed.
  if (error != kNoError) {
    (void)suites::Memory()->DisposeHandle(pointList);
    pointList = 0;
    primitiveList = 0;
  }
  // The contour stops naming the old handles before they are disposed of.
  const MemHandle oldRuns = record.runs;
  const MemHandle oldPoints = record.points;
  const MemHandle oldPrimitives = record.primitives;
  record.runs = 0;
  record.points = pointList;
  record.primitives = primitiveList;
  if (ErrorCode written = WriteContour(contour, record)) {
    (void)suites::Memory()->DisposeHandle(pointList);
    (void)suites::Memory()->DisposeHandle(primitiveList);
    // The earlier error wins, since it came first.
    return error != kNoError ? error : written;
  }
  (void)suites::Memory()->DisposeHandle(oldRuns);
  (void)suites::Memory()->DisposeHandle(oldPoints);
  (void)suites::Memory()->DisposeHandle(oldPrimitives);
  // May still be an error from reading or building; the contour then holds neither runs nor fitted
  // lists.
  return error;
}

}  // namespace contorneum
