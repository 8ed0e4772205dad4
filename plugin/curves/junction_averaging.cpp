#include "curves/junction_averaging.h"

#include <algorithm>

#include "curves/curve_geometry.h"
#include "curves/fit_primitive.h"

namespace contorneum {
namespace {

// Visits the end pieces of the contour that touch the junction, with the
// weight each end carries in this listing.
template <typename Visit>
[[nodiscard]] ErrorCode ForEachEnd(MemHandle junction, MemHandle contourHandle, Visit&& visit) {
  Contour contour{};
  if (ErrorCode error = ReadContour(contourHandle, &contour)) return error;
  if (contour.primitives == 0) return kNoError;
  const bool starts = contour.startJunction == junction;
  const bool ends = contour.endJunction == junction;
  if (!starts && !ends) return kNoError;
  size_t count = 0;
  if (ErrorCode error = CountRecords(contour.primitives, 0, sizeof(FitPrimitive), &count)) return error;
  if (count == 0) return kNoError;
  HandleLock lock;
  if (ErrorCode error = lock.Lock(contour.primitives)) return error;
  FitPrimitive* pieces = lock.As<FitPrimitive>();
  const double share = starts && ends ? 0.5 : 1.0;
  if (starts)
    visit(&pieces[0].p0, share * std::max(static_cast<double>(pieces[0].arc.arcLength), kMinEndWeight));
  if (ends) {
    FitPrimitive& last = pieces[count - 1];
    visit(&last.p3, share * std::max(static_cast<double>(last.arc.arcLength), kMinEndWeight));
  }
  return lock.Unlock();
}

}  // namespace

ErrorCode AverageJunctionEnds(MemHandle junction) {
  size_t entries = 0;
  if (ErrorCode error = CountRecords(junction, kJunctionHeaderSize, sizeof(MemHandle), &entries))
    return error;
  Point2 sum;
  double total = 0;
  for (size_t k = 0; k < entries; ++k) {
    MemHandle contour = 0;
    if (ErrorCode error = ReadRecord(junction, kJunctionHeaderSize + k * sizeof(MemHandle), &contour)) {
      return error;
    }
    if (ErrorCode error = ForEachEnd(junction, contour, [&](RealPoint* end, double weight) {
          sum = sum + weight * ToPoint2(*end);
          total += weight;
        })) {
      return error;
    }
  }
  if (!(total > kMinTotalEndWeight)) return kNoError;
  const RealPoint average = ToRealPoint((1 / total) * sum);
  for (size_t k = 0; k < entries; ++k) {
    MemHandle contour = 0;
    if (ErrorCode error = ReadRecord(junction, kJunctionHeaderSize + k * sizeof(MemHandle), &contour)) {
      return error;
    }
    if (ErrorCode error = ForEachEnd(junction, contour, [&](RealPoint* end, double) { *end = average; })) {
      return error;
    }
  }
  return kNoError;
}

ErrorCode AverageAllJunctions(MemHandle junctionList) {
  size_t count = 0;
  if (ErrorCode error = CountRecords(junctionList, 0, sizeof(MemHandle), &count)) return error;
  for (size_t i = 0; i < count; ++i) {
    MemHandle junction = 0;
    if (ErrorCode error = ReadRecord(junctionList, i * sizeof(MemHandle), &junction)) return error;
    if (ErrorCode error = AverageJunctionEnds(junction)) return error;
  }
  return kNoError;
}

}  // namespace contorneum
