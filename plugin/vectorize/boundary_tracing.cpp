/*
 * Walks the edges between pixels of different value and stores them in a ContourGraph as contours
 * joined at junctions. TraceAll builds the boundary mask, then starts a trace at each bit its scan
 * finds still set; the walk clears the bits of the top edges it passes, so a traced boundary is
 * not found again. A trace alternates between following one contour to its end and choosing an
 * untaken direction, first at the junction just reached, then at the pending ones.
 */
#include "vectorize/boundary_tracing.h"

#include <limits>
#include <map>
#include <new>

#include "raster/handle_array.h"
#include "vectorize/boundary_mask.h"
#include "vectorize/work_pixels.h"

namespace contorneum {
namespace {

// Counts the lattice's vertical and horizontal edges, border included: a 3 by 2 image has 4 * 2
// and 3 * 3, 17 in all. A walk that passes each edge at most once cannot take more steps.
int64_t LatticeEdgeCount(const OffscreenImage& image) {
  const int64_t w = image.Width();
  const int64_t h = image.Height();
  return (w + 1) * h + w * (h + 1);
}

// The walk of one trace, stamped once per pixel depth.
template <typename Pixels>
class Tracer {
 public:
  Tracer(const Pixels& pixels, const OffscreenImage& mask, ContourGraph* graph, ProgressMeter* progress,
         int64_t workCount)
      : pixels_(pixels),
        mask_(mask),
        graph_(graph),
        progress_(progress),
        workCount_(workCount),
        stepBudget_(LatticeEdgeCount(mask)) {}

  [[nodiscard]] ErrorCode TraceFrom(int32_t x0, int32_t y0);

 private:
  // Walking right or left along a pixel's top edge traces it.
  void ClearTopEdge(int32_t x, int32_t y) const {
    // The bottom border runs along y == Height(), where no pixel lies below the edge, so there is
    // no bit to clear. The unsigned casts reject negative values in the same test.
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(mask_.Width()) ||
        static_cast<uint32_t>(y) >= static_cast<uint32_t>(mask_.Height())) {
      return;
    }
    uint8_t& byte = mask_.Row(y)[x >> 3];
    byte = static_cast<uint8_t>(byte & ~(0x80u >> (x & 7)));
  }

  // Stores the run that ends at corner (x, y) and adds its share of the signed area; vertical runs
  // add nothing. With the region on the right the sum is positive: a rectangle 3 wide from y = 5
  // to y = 7 gets -15 from its top and +21 from its bottom, which is 6.
  [[nodiscard]] ErrorCode StoreRun(int32_t x, int32_t y) {
    if (ErrorCode error = runs_.Append(Run{x, y, runLength_, runDirection_, 0})) return error;
    area_ -= static_cast<int64_t>(y) * runLength_ * kStepTable[runDirection_].dx;
    lastStoredDirection_ = runDirection_;
    return kNoError;
  }

  // Begins a contour at junction start leaving in direction heading.
  [[nodiscard]] ErrorCode BeginContour(ContourGraph::JunctionRef start, int32_t x, int32_t y,
                                       uint8_t heading) {
    if (ErrorCode error = runs_.Begin()) return error;
    // A run holds only its end corner, so this one of zero length gives the first real run its
    // start.
    if (ErrorCode error = runs_.Append(Run{x, y, 0, heading, 0})) return error;
    contourStart_ = start;
    area_ = 0;
    runDirection_ = heading;
    runLength_ = 0;
    lastStoredDirection_ = heading;
    return kNoError;
  }

  // Ends the contour under construction at corner (x, y) and gives its end.
  [[nodiscard]] ErrorCode CloseContour(int32_t x, int32_t y, ContourGraph::JunctionRef* end);

  [[nodiscard]] ErrorCode AddPending(ContourGraph::JunctionRef junction) {
    try {
      pending_.emplace(junction.handle, junction.staged);
    } catch (const std::bad_alloc&) {
      return kOutOfMemoryError;
    }
    return kNoError;
  }

  [[nodiscard]] ErrorCode PollProgress() {
    return progress_->Poll([this] { return workCount_ - CountSetBits(mask_); });
  }

  const Pixels& pixels_;
  const OffscreenImage& mask_;
  ContourGraph* graph_;
  ProgressMeter* progress_;
  int64_t workCount_;
  int64_t stepBudget_;

  // Junctions with directions left to look at, taken smallest handle first.
  // Stage-local, so ordinary memory: a sorted handle grown and shrunk one
  // junction at a time was a tenth of tracing noise.
  std::map<MemHandle, uint32_t> pending_;  // handle -> JunctionRef::staged
  RunListWriter runs_;
  ContourGraph::JunctionRef contourStart_;
  uint32_t leftValue_ = 0;
  uint32_t rightValue_ = 0;
  int64_t area_ = 0;
  uint8_t runDirection_ = kRight;
  int32_t runLength_ = 0;
  uint8_t lastStoredDirection_ = kRight;
};

template <typename Pixels>
ErrorCode Tracer<Pixels>::CloseContour(int32_t x, int32_t y, ContourGraph::JunctionRef* end) {
  if (runLength_ > 0) {
    if (ErrorCode error = StoreRun(x, y)) return error;
    runLength_ = 0;
  }
  // The area is summed in 64 bits but stored in 32, so one that does not fit ends the trace
  // instead of wrapping.
  if (area_ < std::numeric_limits<int32_t>::min() || area_ > std::numeric_limits<int32_t>::max()) {
    return kVectorizeError;
  }
  if (ErrorCode error = graph_->FindOrCreateJunction(x, y, end)) return error;
  Junction junction;
  if (ErrorCode error = graph_->GetJunction(*end, &junction)) return error;
  // The way back along the finished contour counts as taken; otherwise the choice at this junction
  // would walk it again in reverse. A turn at the junction has already changed runDirection_, so
  // the direction of the last stored run is used.
  junction.usedDirections |= static_cast<uint8_t>(1u << Reverse(lastStoredDirection_));
  if (ErrorCode error = graph_->SetJunction(*end, junction)) return error;

  Contour contour{};
  contour.leftValue = leftValue_;
  contour.rightValue = rightValue_;
  contour.area = static_cast<int32_t>(area_);
  contour.startJunction = contourStart_.handle;
  contour.endJunction = end->handle;
  if (ErrorCode error = runs_.Finish(&contour.runs)) return error;
  MemHandle made = 0;
  if (ErrorCode error = graph_->NewContour(contour, contourStart_, *end, &made)) return error;
  return AddPending(*end);
}

template <typename Pixels>
ErrorCode Tracer<Pixels>::TraceFrom(int32_t x0, int32_t y0) {
  pending_.clear();
  uint8_t heading = kRight;
  leftValue_ = pixels_(x0, y0 - 1);
  rightValue_ = pixels_(x0, y0);

  // The start corner becomes a junction even where nothing branches, so a simple closed loop
  // starts and ends at the same one.
  ContourGraph::JunctionRef start;
  if (ErrorCode error = graph_->FindOrCreateJunction(x0, y0, &start)) return error;
  {
    Junction junction;
    if (ErrorCode error = graph_->GetJunction(start, &junction)) return error;
    junction.resumeDirection = TurnLeft(heading);
    junction.usedDirections |= static_cast<uint8_t>(1u << heading);
    if (ErrorCode error = graph_->SetJunction(start, junction)) return error;
  }
  if (ErrorCode error = AddPending(start)) return error;
  if (ErrorCode error = BeginContour(start, x0, y0, heading)) return error;

  int32_t x = x0;
  int32_t y = y0;
  bool stepFirst = false;  // a contour leaving a junction steps before it looks
  for (;;) {
    // Walk until the contour ends at a junction or back at the start corner.
    bool atJunction = false;
    for (;;) {
      if (!stepFirst) {
        const Step& step = kStepTable[heading];
        const uint32_t right = pixels_(x + step.rightX, y + step.rightY);
        const uint32_t left = pixels_(x + step.leftX, y + step.leftY);
        uint8_t next = heading;
        // With left value 1 and right value 2, the pixels ahead (left, right) decide: (1, 2) goes
        // straight on, (2, 2) turns left, (1, 1) turns right. (3, 2) is a junction with a third
        // value, and (2, 1) one where the values touch diagonally.
        if (right == rightValue_) {
          if (left == rightValue_) {
            next = TurnLeft(heading);
          } else if (left != leftValue_) {
            atJunction = true;
          }
        } else {
          next = TurnRight(heading);
          atJunction = !(right == leftValue_ && left == leftValue_);
        }
        if (next != heading) {
          if (runLength_ > 0) {
            if (ErrorCode error = StoreRun(x, y)) return error;
          }
          heading = next;
          runDirection_ = next;
          runLength_ = 0;
        }
        if (atJunction) break;
      }
      stepFirst = false;
      // Vertical steps leave the mask alone, as it marks top edges only. A step left from corner x
      // passes over pixel x - 1.
      if (heading == kRight) {
        ClearTopEdge(x, y);
      } else if (heading == kLeft) {
        ClearTopEdge(x - 1, y);
      }
      x += kStepTable[heading].dx;
      y += kStepTable[heading].dy;
      ++runLength_;
      if (--stepBudget_ < 0) return kVectorizeError;
      if (x == x0 && y == y0) break;
    }

    ContourGraph::JunctionRef junction;
    if (ErrorCode error = CloseContour(x, y, &junction)) return error;

    // Choose the next contour: the first direction not yet taken at this
    // junction, else the next pending junction.
    Junction record;
    if (ErrorCode error = graph_->GetJunction(junction, &record)) return error;
    for (;;) {
      // Nothing is left to take here, so the trace goes on from the pending junction with the
      // smallest handle, at that junction's own resume direction.
      if (record.usedDirections == kAllDirectionsUsed) {
        pending_.erase(junction.handle);
        if (pending_.empty()) return kNoError;  // the network is traced
        junction = ContourGraph::JunctionRef{pending_.begin()->first, pending_.begin()->second};
        if (ErrorCode error = graph_->GetJunction(junction, &record)) return error;
        heading = record.resumeDirection;
        continue;
      }
      if (record.usedDirections & (1u << heading)) {
        heading = TurnLeft(heading);
        continue;
      }
      const Step& step = kStepTable[heading];
      const uint32_t left = pixels_(record.x + step.leftX, record.y + step.leftY);
      const uint32_t right = pixels_(record.x + step.rightX, record.y + step.rightY);
      // Equal values on both sides mean that no boundary leaves this way; marking it used spares a
      // later visit the look.
      if (left == right) {
        record.usedDirections |= static_cast<uint8_t>(1u << heading);
        if (ErrorCode error = graph_->SetJunction(junction, record)) return error;
        heading = TurnLeft(heading);
        continue;
      }
      // Saved before the walk, because the contour may end at this same junction, where
      // CloseContour reads the record afresh from the graph.
      record.resumeDirection = TurnLeft(heading);
      record.usedDirections |= static_cast<uint8_t>(1u << heading);
      if (ErrorCode error = graph_->SetJunction(junction, record)) return error;
      if (record.usedDirections == kAllDirectionsUsed) {
        pending_.erase(junction.handle);
      }
      leftValue_ = left;
      rightValue_ = right;
      break;
    }
    x = record.x;
    y = record.y;
    if (ErrorCode error = BeginContour(junction, x, y, heading)) return error;
    if (ErrorCode error = PollProgress()) return error;
    stepFirst = true;
  }
}

}  // namespace

// Runs one trace with a step budget of its own. It neither creates nor commits the graph's staged
// lists; TraceAll does both around its traces.
ErrorCode TraceFrom(const OffscreenImage& work, const OffscreenImage& mask, ContourGraph* graph, int32_t x,
                    int32_t y, ProgressMeter* progress, int64_t workCount) {
  return WithWorkPixels(work, [&](const auto& pixels) {
    Tracer tracer(pixels, mask, graph, progress, workCount);
    return tracer.TraceFrom(x, y);
  });
}

ErrorCode TraceAll(const OffscreenImage& work, ContourGraph* graph, ProgressMeter* progress) {
  if (ProgressMeter::CancelRequested()) return kUserCanceledError;
  if (!work.HasPixels()) return kVectorizeError;
  OffscreenImage mask;
  if (BuildBoundaryMask(work, &mask) != kNoError) return kVectorizeError;
  const int64_t workCount = CountSetBits(mask);
  progress->SetStageWork(workCount);
  progress->ReportProgress(0);
  if (ErrorCode error = graph->CreateStaged()) return error;

  const ErrorCode error = WithWorkPixels(work, [&](const auto& pixels) {
    // One tracer for the whole stage, so the walk's step budget covers every
    // trace together: each lattice edge is walked at most once in all.
    Tracer tracer(pixels, mask, graph, progress, workCount);
    // TraceFrom polls only when its network has a further contour, so the poll after each trace is
    // what lets a cancel be seen among simple loops.
    return ScanMask(
        mask,
        [&](int32_t x, int32_t y) -> ErrorCode {
          if (ErrorCode error = tracer.TraceFrom(x, y)) return error;
          return progress->Poll([&] { return workCount - CountSetBits(mask); });
        },
        [](int32_t) { return kNoError; });
  });
  // What was built stays in the graph, on failure too, until it is released.
  const ErrorCode commitError = graph->CommitStaged();
  return error != kNoError ? error : commitError;
}

}  // namespace contorneum
