#include "vectorize/colour_cleanup.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "graph/contour_graph.h"
#include "raster/handle_array.h"
#include "vectorize/boundary_mask.h"
#include "vectorize/thin_mask.h"
#include "vectorize/work_pixels.h"

namespace contorneum {
namespace {

uint64_t SquaredDistance(const PixelColor& a, const PixelColor& b) {
  const int64_t red = static_cast<int64_t>(a.red) - b.red;
  const int64_t green = static_cast<int64_t>(a.green) - b.green;
  const int64_t blue = static_cast<int64_t>(a.blue) - b.blue;
  return static_cast<uint64_t>(red * red + green * green + blue * blue);
}

void ClearBit(const OffscreenImage& mask, int32_t x, int32_t y) {
  if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(mask.Width()) ||
      static_cast<uint32_t>(y) >= static_cast<uint32_t>(mask.Height())) {
    return;
  }
  uint8_t& byte = mask.Row(y)[x >> 3];
  byte = static_cast<uint8_t>(byte & ~(0x80u >> (x & 7)));
}

bool TestBit(const OffscreenImage& mask, int32_t x, int32_t y) {
  if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(mask.Width()) ||
      static_cast<uint32_t>(y) >= static_cast<uint32_t>(mask.Height())) {
    return false;
  }
  return (mask.Row(y)[x >> 3] & (0x80u >> (x & 7))) != 0;
}

// A thin pixel of a line one pixel wide drawn over one colour: the same
// value on both sides across it (above and below, or left and right) and a
// pixel of its own value among its eight neighbours, so that it goes on in
// some direction. A speck where two colours meet has two different
// colours across it; a lone speck has nothing of its own beside it. Such
// lines were recoloured away whole (a 1 px line in a Colors run vanished at
// every angle, while Black & White kept it); what is left of them below
// Ignore Dust is absorbed with the small regions.
bool OnThinLine(const OffscreenImage& work, int32_t x, int32_t y, uint32_t v) {
  const uint32_t up = work.GetPixel(x, y - 1);
  const uint32_t down = work.GetPixel(x, y + 1);
  const uint32_t left = work.GetPixel(x - 1, y);
  const uint32_t right = work.GetPixel(x + 1, y);
  const bool across =
      (up == down && up != v && up != kPixelOutside) || (left == right && left != v && left != kPixelOutside);
  if (!across) return false;
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      if ((dx != 0 || dy != 0) && work.GetPixel(x + dx, y + dy) == v) return true;
    }
  }
  return false;
}

// The thin pixel at (x, y) takes the value of its nearest-coloured stable
// neighbour, unless it is part of a thin line; true when it changed.
bool RecolourThinPixel(const OffscreenImage& work, const OffscreenImage& mask, int32_t x, int32_t y) {
  const uint32_t v = work.GetPixel(x, y);
  if (OnThinLine(work, x, y, v)) return false;
  PixelColor colour{};
  if (!work.GetPixelColor(v, &colour)) return false;
  static constexpr int8_t kNeighbours[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // up, right, down, left
  uint32_t best = v;
  uint64_t least = std::numeric_limits<uint64_t>::max();
  for (const auto& offset : kNeighbours) {
    const int32_t nx = x + offset[0];
    const int32_t ny = y + offset[1];
    const uint32_t value = work.GetPixel(nx, ny);
    if (TestBit(mask, nx, ny) || value == kPixelOutside || value == v || value == best) continue;
    PixelColor neighbour{};
    if (!work.GetPixelColor(value, &neighbour)) continue;
    const uint64_t distance = SquaredDistance(neighbour, colour);
    if (distance < least) {
      best = value;
      least = distance;
    }
  }
  if (best == v) return false;
  work.SetPixel(x, y, best);
  return true;
}

// The neighbour value whose colour is nearest to v's: the histogram is
// ascending by value, so the first of equals wins. False without one.
[[nodiscard]] ErrorCode ChooseReplacement(const OffscreenImage& work, MemHandle neighbours, uint32_t v,
                                          bool* found, uint32_t* replacement) {
  *found = false;
  size_t count = 0;
  if (ErrorCode error = CountRecords(neighbours, 0, sizeof(HistogramEntry), &count)) return error;
  if (count == 0) return kNoError;
  HandleLock lock;
  if (ErrorCode error = lock.Lock(neighbours)) return error;
  const HistogramEntry* entries = lock.As<HistogramEntry>();
  if (count == 1) {
    *found = true;
    *replacement = entries[0].value;
    return lock.Unlock();
  }
  PixelColor colour{};
  const bool hasColour = work.GetPixelColor(v, &colour);
  uint64_t least = std::numeric_limits<uint64_t>::max();
  for (size_t i = 0; i < count; ++i) {
    PixelColor candidate{};
    if (!hasColour || !work.GetPixelColor(entries[i].value, &candidate)) {
      // Without colours the first value stands in; it is never worse than
      // leaving a speck below Ignore Dust.
      if (!*found) {
        *found = true;
        *replacement = entries[i].value;
      }
      continue;
    }
    const uint64_t distance = SquaredDistance(candidate, colour);
    if (!*found || distance < least) {
      *found = true;
      *replacement = entries[i].value;
      least = distance;
    }
  }
  return lock.Unlock();
}

// Fills every pixel whose centre lies inside the closed polygon through the
// runs' corners (non-zero winding), row by row from the top, and clears the
// filled pixels' mask bits. The polygon has only horizontal and vertical
// sides on integer corners, so each pixel row meets the vertical sides alone.
void FillRunPolygon(const std::vector<Run>& runs, const OffscreenImage& work, const OffscreenImage& mask,
                    uint32_t value) {
  struct Crossing {
    int32_t row;
    int32_t x;
    int32_t winding;
  };
  std::vector<Crossing> crossings;
  for (size_t i = 1; i < runs.size(); ++i) {
    const uint8_t direction = static_cast<uint8_t>(runs[i].direction & 3);
    if (direction != kUp && direction != kDown) continue;
    const int32_t from = runs[i - 1].y;
    const int32_t to = runs[i].y;
    const int32_t top = std::min(from, to);
    const int32_t bottom = std::max(from, to);
    for (int32_t row = top; row < bottom; ++row) {
      crossings.push_back(Crossing{row, runs[i].x, direction == kDown ? 1 : -1});
    }
  }
  std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) {
    return a.row < b.row || (a.row == b.row && a.x < b.x);
  });
  const OffscreenImage::SetPixelProc setPixel = work.PixelWriter();
  size_t i = 0;
  while (i < crossings.size()) {
    const int32_t row = crossings[i].row;
    int32_t winding = 0;
    for (; i < crossings.size() && crossings[i].row == row; ++i) {
      winding += crossings[i].winding;
      if (winding == 0 || i + 1 >= crossings.size() || crossings[i + 1].row != row) continue;
      for (int32_t x = crossings[i].x; x < crossings[i + 1].x; ++x) {
        setPixel(work, x, row, value);
        ClearBit(mask, x, row);
      }
    }
  }
}

// Whether the pixels of value v joined to (x, y) through their eight
// neighbours reach the minimum surface: the fragments of a thin diagonal
// line touch only at corners, each below Ignore Dust, and would be absorbed
// one by one. Judged together, as Black & White judges them, the line stays.
template <typename Pixels>
bool JoinedReach(const Pixels& pixels, int32_t x0, int32_t y0, uint32_t v, int32_t minimumSurface) {
  const auto key = [](int32_t x, int32_t y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32) | static_cast<uint32_t>(x);
  };
  std::unordered_set<uint64_t> seen{key(x0, y0)};
  std::vector<std::pair<int32_t, int32_t>> pending{{x0, y0}};
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    for (int32_t dy = -1; dy <= 1; ++dy) {
      for (int32_t dx = -1; dx <= 1; ++dx) {
        if ((dx == 0 && dy == 0) || pixels(x + dx, y + dy) != v) continue;
        if (!seen.insert(key(x + dx, y + dy)).second) continue;
        if (static_cast<int64_t>(seen.size()) >= minimumSurface) return true;
        pending.push_back({x + dx, y + dy});
      }
    }
  }
  return false;
}

template <typename Pixels>
[[nodiscard]] ErrorCode AbsorbWith(const Pixels& pixels, int32_t x0, int32_t y0, const OffscreenImage& work,
                                   const OffscreenImage& mask, int32_t minimumSurface) {
  const uint32_t v = pixels(x0, y0);
  const uint32_t above = pixels(x0, y0 - 1);
  if (above == v) {
    ClearBit(mask, x0, y0);
    return kNoError;
  }
  RunListWriter runs;
  if (ErrorCode error = runs.Begin()) return error;
  if (ErrorCode error = runs.Append(Run{x0, y0, 0, kRight, 0})) return error;
  OwnedHandle neighbours;
  if (ErrorCode error = neighbours.New(0)) return error;
  uint32_t neighbour = above;
  if (ErrorCode error = HistogramAdd(neighbours.Get(), neighbour)) return error;

  const int64_t w = pixels.Width();
  const int64_t h = pixels.Height();
  int64_t stepBudget = (w + 1) * h + w * (h + 1);
  int64_t area = 0;
  uint8_t heading = kRight;
  int32_t length = 0;
  int32_t x = x0;
  int32_t y = y0;
  for (;;) {
    const Step& step = kStepTable[heading];
    const uint32_t right = pixels(x + step.rightX, y + step.rightY);
    const uint32_t left = pixels(x + step.leftX, y + step.leftY);
    uint8_t next = heading;
    uint32_t nextNeighbour = neighbour;
    if (right == v && left == v) {
      next = TurnLeft(heading);
    } else if (right == v) {
      nextNeighbour = left;
    } else {
      next = TurnRight(heading);
      nextNeighbour = right;
    }
    // The region's contour may touch itself at the start corner (a diagonal
    // contact); it is closed only where it would take its first step again.
    const bool closed = length > 0 && x == x0 && y == y0 && next == kRight;
    if (next != heading || closed) {
      if (length > 0) {
        if (ErrorCode error = runs.Append(Run{x, y, length, heading, 0})) return error;
        area -= static_cast<int64_t>(y) * length * kStepTable[heading].dx;
      }
      heading = next;
      length = 0;
    }
    if (closed) break;
    if (heading == kRight) ClearBit(mask, x, y);
    if (nextNeighbour != neighbour) {
      neighbour = nextNeighbour;
      if (ErrorCode error = HistogramAdd(neighbours.Get(), neighbour)) return error;
    }
    x += kStepTable[heading].dx;
    y += kStepTable[heading].dy;
    ++length;
    if (--stepBudget < 0) return kVectorizeError;
  }
  if (area <= 0 || area >= minimumSurface) return kNoError;
  if (JoinedReach(pixels, x0, y0, v, minimumSurface)) return kNoError;

  bool found = false;
  uint32_t replacement = 0;
  if (ErrorCode error = ChooseReplacement(work, neighbours.Get(), v, &found, &replacement)) return error;
  if (!found) return kNoError;

  MemHandle runHandle = 0;
  if (ErrorCode error = runs.Finish(&runHandle)) return error;
  OwnedHandle ownedRuns;
  std::vector<Run> records;
  {
    size_t count = 0;
    ErrorCode error = CountRecords(runHandle, 0, sizeof(Run), &count);
    HandleLock lock;
    if (error == kNoError) error = lock.Lock(runHandle);
    if (error == kNoError) {
      records.assign(lock.As<Run>(), lock.As<Run>() + count);
      error = lock.Unlock();
    }
    (void)suites::Memory()->DisposeHandle(runHandle);
    if (error != kNoError) return error;
  }
  // The pixels below the region that already hold the replacement stop
  // having a boundary on their top edge.
  for (size_t i = 1; i < records.size(); ++i) {
    if ((records[i].direction & 3) != kLeft) continue;
    const int32_t row = records[i].y;
    for (int32_t px = records[i].x; px < records[i - 1].x; ++px) {
      if (pixels(px, row) == replacement) ClearBit(mask, px, row);
    }
  }
  FillRunPolygon(records, work, mask, replacement);
  return kNoError;
}

}  // namespace

ErrorCode CleanThinPixels(const OffscreenImage& work, ProgressMeter* progress, int32_t* count) {
  *count = 0;
  if (ProgressMeter::CancelRequested()) return kUserCanceledError;
  if (!work.HasPixels()) return kVectorizeError;
  OffscreenImage mask;
  if (ErrorCode error = BuildThinMask(work, &mask)) return error;
  progress->SetStageWork(work.Height());
  progress->ReportProgress(0);
  int32_t recoloured = 0;
  const ErrorCode error = ScanMask(
      mask,
      [&](int32_t x, int32_t y) -> ErrorCode {
        ClearBit(mask, x, y);
        if (RecolourThinPixel(work, mask, x, y)) ++recoloured;
        return kNoError;
      },
      [&](int32_t y) -> ErrorCode {
        if (!progress->PollDue()) return kNoError;
        progress->ReportProgress(y + 1);
        return ProgressMeter::CancelRequested() ? kUserCanceledError : kNoError;
      });
  *count = recoloured;
  return error;
}

ErrorCode AbsorbAt(int32_t x, int32_t y, const OffscreenImage& work, const OffscreenImage& boundaryMask,
                   int32_t minimumSurface) {
  return WithWorkPixels(
      work, [&](const auto& pixels) { return AbsorbWith(pixels, x, y, work, boundaryMask, minimumSurface); });
}

ErrorCode AbsorbSmallRegions(const OffscreenImage& work, int32_t minimumSurface, ProgressMeter* progress) {
  if (ProgressMeter::CancelRequested()) return kUserCanceledError;
  if (!work.HasPixels()) return kVectorizeError;
  if (minimumSurface < 2) return kNoError;
  OffscreenImage mask;
  if (ErrorCode error = BuildBoundaryMask(work, &mask)) return error;
  const int64_t workCount = CountSetBits(mask);
  progress->SetStageWork(workCount);
  progress->ReportProgress(0);
  return WithWorkPixels(work, [&](const auto& pixels) {
    return ScanMask(
        mask,
        [&](int32_t x, int32_t y) -> ErrorCode {
          if (ErrorCode error = AbsorbWith(pixels, x, y, work, mask, minimumSurface)) return error;
          return progress->Poll([&] { return workCount - CountSetBits(mask); });
        },
        [](int32_t) { return kNoError; });
  });
}

}  // namespace contorneum
