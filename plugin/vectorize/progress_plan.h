// The share of the single progress bar that each vectorization stage fills,
// by method. The plans and the meter that walks them live in
// stage_progress.h, beside the stages that report through it; this picks
// the plan for a run.
#pragma once

#include <cstdint>

#include "frame/stage_progress.h"

namespace contorneum {

// "Colors" spends most of its time in the colour cleanup; the two-tone
// methods skip it, so tracing and fitting share the bar.
const ProgressPlan& SelectProgressPlan(int32_t method);

// Every stage's span after the start, in pipeline order, sums with the start
// to the whole bar (1000).
constexpr int32_t PlanTotal(const ProgressPlan& plan) {
  int32_t total = plan.start;
  for (int16_t span : plan.spans) total += span;
  return total;
}
static_assert(PlanTotal(kColorsProgressPlan) == 1000);
static_assert(PlanTotal(kTwoToneProgressPlan) == 1000);

}  // namespace contorneum
