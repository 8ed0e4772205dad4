// The progress meter of one vectorization: every stage reports its share of a
// single bar of 1000 through the host's user suite, and the scanning stages
// report and test for cancel at most once every 250 milliseconds.
//
// The Vectorize command selects a plan (the stages' spans, summing to 1000),
// calls NextStage before each stage, and hands the meter to the stage; a stage
// calls SetStageWork once and then ReportProgress or PollDue/Poll as it works.
#pragma once

#include <cstdint>

#include "contorneum/types.h"

namespace contorneum {

// Milliseconds from any fixed origin; wraps like a 32-bit tick counter.
using TickSource = uint32_t (*)();

// The system's millisecond tick (a monotonic clock).
uint32_t MillisecondTick();

// The least time between two polls of a scanning stage.
inline constexpr uint32_t kProgressIntervalMs = 250;

// Spans of the stages in pipeline order: thin-pixel cleanup, small-region
// absorption, boundary tracing, region building, Bezier fitting, path
// emission; start is the first base.
struct ProgressPlan {
  int16_t start;
  int16_t spans[6];
};
inline constexpr ProgressPlan kColorsProgressPlan = {0, {49, 401, 271, 9, 205, 65}};
inline constexpr ProgressPlan kTwoToneProgressPlan = {0, {0, 0, 457, 3, 534, 6}};  // Black & White, Mask Path

class ProgressMeter {
 public:
  // Stamps the tick of the last report now. With base 0 and span 1000 a lone
  // stage fills the whole bar (tests, the preview).
  explicit ProgressMeter(TickSource tick = MillisecondTick);

  // base and span of the stage in thousandths of the bar.
  void SetStage(int32_t base, int32_t span) {
    base_ = base;
    span_ = span;
  }
  // Moves on to the next stage: base += the current span; span becomes span.
  void NextStage(int32_t span) {
    base_ += span_;
    span_ = span;
  }
  int32_t Base() const { return base_; }
  int32_t Span() const { return span_; }

  // The amount of work of the current stage, in the stage's own units.
  void SetStageWork(int64_t count) { workCount_ = count; }
  int64_t StageWork() const { return workCount_; }

  // Shows base + done * span / count (integer division, 64-bit) out of 1000,
  // or base with a work count of 0, and restamps the tick.
  void ReportProgress(int64_t done);

  // True when more than kProgressIntervalMs passed since the last report.
  bool PollDue() const;
  // When PollDue: reports done and answers kUserCanceledError if the user has
  // asked to cancel; otherwise does nothing. done is asked for only then,
  // because some stages count it by scanning.
  template <typename Done>
  [[nodiscard]] ErrorCode Poll(Done&& done) {
    if (!PollDue()) return kNoError;
    ReportProgress(done());
    return CancelRequested() ? kUserCanceledError : kNoError;
  }

  // The host's cancel request (the user suite's Cancelled).
  static bool CancelRequested();

 private:
  TickSource tick_;
  uint32_t lastTick_;
  int32_t base_ = 0;
  int32_t span_ = 1000;
  int64_t workCount_ = 0;
};

}  // namespace contorneum
