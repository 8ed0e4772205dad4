/*
 * Maps a stage's own work count onto its share of the host's bar and measures the time since the
 * last report.
 */
#include "frame/stage_progress.h"

#include <chrono>

#include "frame/host_suites.h"

namespace contorneum {

uint32_t MillisecondTick() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

ProgressMeter::ProgressMeter(TickSource tick) : tick_(tick), lastTick_(tick()) {}

void ProgressMeter::ReportProgress(int64_t done) {
  int64_t value = base_;
  // With base 49, span 401 and a count of 200, done = 100 shows 49 + 40100 / 200 = 249.
  if (workCount_ > 0) value += done * span_ / workCount_;
  suites::User()->UpdateProgress(static_cast<int32_t>(value), 1000);
  lastTick_ = tick_();
}

bool ProgressMeter::PollDue() const {
  // Unsigned difference: correct across the counter's wrap.
  return static_cast<uint32_t>(tick_() - lastTick_) > kProgressIntervalMs;
}

bool ProgressMeter::CancelRequested() {
  return suites::User()->Cancelled();
}

}  // namespace contorneum
