#include "curves/outline_polygon.h"

#include "curves/curve_geometry.h"
#include "raster/handle_lock.h"

namespace contorneum {
namespace {

// Bits of the staircase flag word: the current run, the middle run (the step)
// and the next run are long.
constexpr uint32_t kCurrentLong = 4;
constexpr uint32_t kMiddleLong = 2;
constexpr uint32_t kNextLong = 1;
// A short run beside a long one moves the point by its length over 1.5.
constexpr double kShortRunDivisor = 1.5;

constexpr Point2 kDirectionUnit[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

uint8_t DirectionOfRun(const Run& run) {
  return static_cast<uint8_t>(run.direction & 0xFF);
}
Point2 CornerOf(const Run& run) {
  return {static_cast<double>(run.x), static_cast<double>(run.y)};
}
bool IsLong(const Run& run) {
  return run.length > kLongRun;
}

class StaircaseEmitter {
 public:
  explicit StaircaseEmitter(ChunkedRecordList<OutlinePoint>* points) : points_(points) {}

  [[nodiscard]] ErrorCode Emit(Point2 p) {
    return points_->Append({static_cast<float>(p.x), static_cast<float>(p.y), 0, 0});
  }

  // A staircase: m is the step between two runs going the same way.
  [[nodiscard]] ErrorCode EmitStep(const Run& c, const Run& m, const Run& p, uint32_t flags) {
    const bool cLong = (flags & kCurrentLong) != 0;
    const bool mLong = (flags & kMiddleLong) != 0;
    const bool pLong = (flags & kNextLong) != 0;
    const Point2 cxy = CornerOf(c);
    const Point2 mxy = CornerOf(m);
    if (cLong && mLong) {
      if (ErrorCode error = Emit(cxy)) return error;
    }
    if (cLong && !mLong && 3 * static_cast<int64_t>(p.length) + 1 < 2 * static_cast<int64_t>(c.length)) {
      if (ErrorCode error = Emit(cxy - (1 / kShortRunDivisor) * (CornerOf(p) - mxy))) return error;
    }
    if (!mLong) {
      if (ErrorCode error = Emit(Midpoint(cxy, mxy))) return error;
    }
    if (!mLong && pLong && 3 * static_cast<int64_t>(c.length) + 1 < 2 * static_cast<int64_t>(p.length)) {
      const Point2 along = (c.length / kShortRunDivisor) * kDirectionUnit[DirectionOfRun(c) & 3];
      if (ErrorCode error = Emit(mxy + along)) return error;
    }
    return kNoError;
  }

  // A turn; clears the middle flag when its corner is emitted, so that it is
  // not emitted again as the next current run's corner.
  [[nodiscard]] ErrorCode EmitTurn(const Run& c, const Run& m, const Run& p, uint32_t* flags) {
    const bool cLong = (*flags & kCurrentLong) != 0;
    const bool mLong = (*flags & kMiddleLong) != 0;
    const bool pLong = (*flags & kNextLong) != 0;
    if (cLong) {
      if (ErrorCode error = Emit(CornerOf(c))) return error;
    }
    if (!(cLong && pLong) && (c.length > 1 || p.length > 1 || mLong)) {
      if (ErrorCode error = Emit(Midpoint(CornerOf(c), CornerOf(m)))) return error;
    }
    if (pLong) {
      if (ErrorCode error = Emit(CornerOf(m))) return error;
      *flags &= ~kMiddleLong;
    }
    return kNoError;
  }

 private:
  ChunkedRecordList<OutlinePoint>* points_;
};

bool SurvivesCollinearTest(Point2 vertex, Point2 lastSurvivor, Point2 next) {
  return Distance(next, lastSurvivor) > kSamePoint &&
         DistanceFromLine(vertex, lastSurvivor, next) > kCollinearDistance;
}

Point2 PositionOf(const OutlinePoint& point) {
  return {point.x, point.y};
}

// Fewer than two points, or two equal ones, make no polygon.
bool IsDegeneratePolygon(const OutlinePoint* points, int32_t count) {
  if (count < 2) return true;
  return count == 2 && points[0].x == points[1].x && points[0].y == points[1].y;
}

[[nodiscard]] ErrorCode CountPoints(MemHandle points, int32_t* count) {
  size_t size = 0;
  if (ErrorCode error = suites::Memory()->GetHandleSize(points, &size)) return error;
  *count = static_cast<int32_t>(size / sizeof(OutlinePoint));
  return kNoError;
}

// Takes the finished list into *stored, or stores 0 when it is degenerate.
[[nodiscard]] ErrorCode KeepPolygon(ChunkedRecordList<OutlinePoint>* list, MemHandle* stored) {
  *stored = 0;
  MemHandle handle = 0;
  if (ErrorCode error = list->Take(&handle)) return error;
  int32_t count = 0;
  ErrorCode error = CountPoints(handle, &count);
  bool degenerate = count < 2;
  if (error == kNoError && count == 2) {
    OutlinePoint two[2] = {};
    error = ReadRecord(handle, 0, &two);
    degenerate = error == kNoError && IsDegeneratePolygon(two, 2);
  }
  if (error != kNoError || degenerate) {
    (void)suites::Memory()->DisposeHandle(handle);
    return error;
  }
  *stored = handle;
  return kNoError;
}

[[nodiscard]] ErrorCode ReduceRunsOfContour(MemHandle runs, bool cyclic, MemHandle* polygon) {
  size_t size = 0;
  if (ErrorCode error = suites::Memory()->GetHandleSize(runs, &size)) return error;
  ChunkedRecordList<OutlinePoint> points(kOutlineChunk);
  if (ErrorCode error = points.Create()) return error;
  HandleLock lock;
  if (ErrorCode error = lock.Lock(runs)) return error;
  if (ErrorCode error =
          ReduceStaircase(lock.As<Run>(), static_cast<int32_t>(size / sizeof(Run)), cyclic, &points)) {
    return error;
  }
  if (ErrorCode error = lock.Unlock()) return error;
  return KeepPolygon(&points, polygon);
}

}  // namespace

ErrorCode ReduceStaircase(const Run* runs, int32_t count, bool cyclic,
                          ChunkedRecordList<OutlinePoint>* points) {
  StaircaseEmitter emitter(points);
  int32_t c = 0;
  int32_t triples = 0;
  if (cyclic) {
    // The loop's runs are 1 .. count-1; the one after the last is run 1.
    if (count < 3) return kNoError;
    c = count - 2;
    triples = count - 1;
  } else {
    if (count < 1) return kNoError;
    if (ErrorCode error = emitter.Emit(CornerOf(runs[0]))) return error;
    if (count == 2) return emitter.Emit(CornerOf(runs[1]));
    if (count < 2) return kNoError;
    if (count == 3 && !IsLong(runs[1]) && !IsLong(runs[2])) {
      // One short turn between two junctions: the side of a pixel fragment
      // that touches its neighbours at corners only. Its two ends alone
      // would put this side and the other side of the fragment on one
      // chord, a region of no area that is never drawn; the middle of the
      // longer run keeps the side on its own edge of the pixels.
      const bool firstLonger = runs[1].length >= runs[2].length;
      const Point2 middle = firstLonger ? Midpoint(CornerOf(runs[0]), CornerOf(runs[1]))
                                        : Midpoint(CornerOf(runs[1]), CornerOf(runs[2]));
      if (ErrorCode error = emitter.Emit(middle)) return error;
      return emitter.Emit(CornerOf(runs[2]));
    }
    c = 1;
    triples = count - 3;
  }
  auto next = [&](int32_t i) { return i + 1 == count ? (cyclic ? 1 : count) : i + 1; };
  int32_t m = next(c);
  uint32_t flags = (IsLong(runs[c]) ? kCurrentLong : 0) | (IsLong(runs[m]) ? kMiddleLong : 0);
  for (int32_t t = 0; t < triples; ++t) {
    const int32_t p = next(m);
    if (IsLong(runs[p])) flags |= kNextLong;
    if (DirectionOfRun(runs[c]) == DirectionOfRun(runs[p])) {
      if (ErrorCode error = emitter.EmitStep(runs[c], runs[m], runs[p], flags)) return error;
    } else {
      if (ErrorCode error = emitter.EmitTurn(runs[c], runs[m], runs[p], &flags)) return error;
    }
    flags = (flags << 1) & (kCurrentLong | kMiddleLong | kNextLong);
    c = m;
    m = p;
  }
  if (cyclic) return kNoError;
  // c and m are the last two runs: the end corner, after the corner before it
  // when both are long.
  if ((flags & kCurrentLong) != 0 && (flags & kMiddleLong) != 0) {
    if (ErrorCode error = emitter.Emit(CornerOf(runs[c]))) return error;
  }
  return emitter.Emit(CornerOf(runs[m]));
}

ErrorCode RemoveNearCollinear(const OutlinePoint* in, int32_t count, bool cyclic,
                              ChunkedRecordList<OutlinePoint>* out) {
  if (!cyclic) {
    // The last survivor is held back: the end vertex may take its place.
    OutlinePoint survivor = in[0];
    for (int32_t i = 1; i <= count - 2; ++i) {
      if (!SurvivesCollinearTest(PositionOf(in[i]), PositionOf(survivor), PositionOf(in[i + 1]))) continue;
      if (ErrorCode error = out->Append(survivor)) return error;
      survivor = in[i];
    }
    const OutlinePoint& last = in[count - 1];
    if (Distance(PositionOf(last), PositionOf(survivor)) > kSamePoint) {
      if (ErrorCode error = out->Append(survivor)) return error;
      survivor = last;
    } else {
      survivor.x = last.x;
      survivor.y = last.y;
    }
    return out->Append(survivor);
  }
  Point2 survivor = PositionOf(in[count - 2]);
  for (int32_t t = 0; t < count; ++t) {
    const int32_t i = t == 0 ? count - 1 : t - 1;
    const int32_t next = i + 1 == count ? 0 : i + 1;
    const Point2 vertex = PositionOf(in[i]);
    if (!SurvivesCollinearTest(vertex, survivor, PositionOf(in[next]))) continue;
    if (ErrorCode error = out->Append(in[i])) return error;
    survivor = vertex;
  }
  return kNoError;
}

ErrorCode IsCyclicContour(const Contour& contour, bool* cyclic) {
  *cyclic = false;
  if (contour.startJunction != contour.endJunction) return kNoError;
  size_t ends = 0;
  if (ErrorCode error = CountRecords(contour.startJunction, kJunctionHeaderSize, sizeof(MemHandle), &ends)) {
    return error;
  }
  *cyclic = ends <= 2;
  return kNoError;
}

ErrorCode BuildOutlinePolygon(MemHandle contour) {
  Contour record{};
  if (ErrorCode error = ReadContour(contour, &record)) return error;
  if (record.runs == 0) return kVectorizeError;
  bool cyclic = false;
  MemHandle polygon = 0;
  ErrorCode error = IsCyclicContour(record, &cyclic);
  if (error == kNoError) error = ReduceRunsOfContour(record.runs, cyclic, &polygon);
  // The runs go on every path, so that no contour is left half converted;
  // the old handles are disposed of only once the contour no longer names them.
  const MemHandle oldRuns = record.runs;
  const MemHandle oldPoints = record.points;
  record.runs = 0;
  record.points = polygon;
  if (ErrorCode written = WriteContour(contour, record)) {
    (void)suites::Memory()->DisposeHandle(polygon);
    return error != kNoError ? error : written;
  }
  (void)suites::Memory()->DisposeHandle(oldRuns);
  (void)suites::Memory()->DisposeHandle(oldPoints);
  return error;
}

ErrorCode RemoveNearCollinearVertices(MemHandle contour) {
  Contour record{};
  if (ErrorCode error = ReadContour(contour, &record)) return error;
  if (record.points == 0) return kNoError;
  int32_t count = 0;
  if (ErrorCode error = CountPoints(record.points, &count)) return error;
  if (count <= 3) return kNoError;
  bool cyclic = false;
  if (ErrorCode error = IsCyclicContour(record, &cyclic)) return error;
  ChunkedRecordList<OutlinePoint> survivors(kOutlineChunk);
  if (ErrorCode error = survivors.Create()) return error;
  {
    HandleLock lock;
    if (ErrorCode error = lock.Lock(record.points)) return error;
    if (ErrorCode error = RemoveNearCollinear(lock.As<OutlinePoint>(), count, cyclic, &survivors))
      return error;
    if (ErrorCode error = lock.Unlock()) return error;
  }
  MemHandle polygon = 0;
  if (ErrorCode error = KeepPolygon(&survivors, &polygon)) return error;
  const MemHandle old = record.points;
  record.points = polygon;
  if (ErrorCode error = WriteContour(contour, record)) {
    (void)suites::Memory()->DisposeHandle(polygon);
    return error;
  }
  return suites::Memory()->DisposeHandle(old);
}

}  // namespace contorneum
