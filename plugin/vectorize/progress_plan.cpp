/*
 * Picks the colour plan for kMethodColors; any other method value gets the two-tone plan.
 */
#include "vectorize/progress_plan.h"

#include "frame/plugin_globals.h"

namespace contorneum {

const ProgressPlan& SelectProgressPlan(int32_t method) {
  return method == kMethodColors ? kColorsProgressPlan : kTwoToneProgressPlan;
}

}  // namespace contorneum
