// Progress and cancel of the scanning stages through the host's user suite:
// reports at most every 250 milliseconds, the cancel code, and what each
// stage does on a cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/stage_progress.h"
#include "text_image.h"
#include "vectorize/boundary_tracing.h"
#include "vectorize/colour_cleanup.h"
#include "vectorize/region_building.h"

namespace contorneum {
namespace {

using ProgressTest = TracingTest;

// A clock that the test moves by hand, and one that moves 1 ms per reading.
uint32_t gNow = 0;
uint32_t ManualTick() {
  return gNow;
}
uint32_t CountingTick() {
  return gNow++;
}

// Noise with many boundaries, so the stages poll many times.
void MakeNoise(int32_t width, int32_t height, int16_t depth, OffscreenImage* image) {
  std::vector<std::string> rows(height, std::string(width, '0'));
  uint32_t state = 12345;
  for (auto& row : rows) {
    for (char& c : row) {
      state = state * 1103515245u + 12345u;
      c = static_cast<char>('0' + (state >> 16) % (depth == 1 ? 2 : 4));
    }
  }
  MakeTextImage(rows, depth, image);
}

TEST_F(ProgressTest, TheMeterReportsItsShareOfTheBarAndPollsOnlyAfter250Milliseconds) {
  gNow = 1000;
  ProgressMeter meter(ManualTick);
  meter.SetStage(kColorsProgressPlan.start, kColorsProgressPlan.spans[0]);
  meter.NextStage(kColorsProgressPlan.spans[1]);
  EXPECT_EQ(meter.Base(), 49);
  meter.SetStageWork(1000);
  meter.ReportProgress(500);
  EXPECT_EQ(host().progress().current, 49 + 500 * 401 / 1000);
  EXPECT_EQ(host().progress().maximum, 1000);
  meter.SetStageWork(0);
  meter.ReportProgress(7);
  EXPECT_EQ(host().progress().current, 49) << "no work reports the base";

  const int32_t updates = host().progress().updateCount;
  int asked = 0;
  auto done = [&] {
    ++asked;
    return int64_t{0};
  };
  gNow += 250;
  EXPECT_EQ(meter.Poll(done), kNoError);
  EXPECT_EQ(asked, 0) << "250 ms is not yet more than 250 ms";
  gNow += 1;
  EXPECT_EQ(meter.Poll(done), kNoError);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(host().progress().updateCount, updates + 1);
  controls().RequestCancel();
  EXPECT_EQ(meter.Poll(done), kNoError) << "not due: the cancel waits";
  gNow += 251;
  EXPECT_EQ(meter.Poll(done), kUserCanceledError);
  controls().RequestCancel(false);
}

TEST_F(ProgressTest, ScanningStagesReportAtMostOnceEvery250Milliseconds) {
  OffscreenImage work;
  MakeNoise(120, 90, 4, &work);
  gNow = 0;
  ProgressMeter meter(CountingTick);
  const int32_t before = host().progress().updateCount;
  ContourGraph graph;
  ASSERT_EQ(TraceAll(work, &graph, &meter), kNoError);
  const int32_t reports = host().progress().updateCount - before;
  EXPECT_GE(reports, 2) << "the walk is long enough to be due several times";
  // One report at the start, then at most one per 251 readings of the clock.
  EXPECT_LE(reports, 1 + static_cast<int32_t>(gNow / 251) + 1);
}

TEST_F(ProgressTest, ACancelEndsEachStageAsItShould) {
  enum class Stage { kTracing, kThinPixels, kAbsorption, kRegions };
  struct Case {
    const char* what;
    Stage stage;
    bool onEntry;  // requested before the stage starts, else while it works
    ErrorCode expected;
  };
  const Case cases[] = {
      {"tracing, on entry", Stage::kTracing, true, kUserCanceledError},
      {"tracing, while it works", Stage::kTracing, false, kUserCanceledError},
      {"thin-pixel cleanup, on entry", Stage::kThinPixels, true, kUserCanceledError},
      {"thin-pixel cleanup, while it works", Stage::kThinPixels, false, kUserCanceledError},
      {"absorption, on entry", Stage::kAbsorption, true, kUserCanceledError},
      {"absorption, while it works", Stage::kAbsorption, false, kUserCanceledError},
      {"region building, on entry", Stage::kRegions, true, kUserCanceledError},
      {"region building, while it works", Stage::kRegions, false, kUserCanceledError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OffscreenImage work;
    MakeNoise(64, 64, 4, &work);
    // Every reading of the clock is 300 ms after the last: every poll is due.
    gNow = 0;
    ProgressMeter meter(+[]() { return gNow += 300; });
    int polls = 0;
    host().SetCancelCallback([&] { return !c.onEntry && ++polls > 3; });
    controls().RequestCancel(c.onEntry);
    ContourGraph graph;
    if (c.stage == Stage::kRegions) {
      // The graph region building takes, traced before any cancel.
      ProgressMeter tracing(ManualTick);
      const bool onEntry = c.onEntry;
      controls().RequestCancel(false);
      ASSERT_EQ(TraceAll(work, &graph, &tracing), kNoError);
      controls().RequestCancel(onEntry);
      polls = 0;
    }
    int32_t count = 0;
    ErrorCode result = kNoError;
    switch (c.stage) {
      case Stage::kTracing:
        result = TraceAll(work, &graph, &meter);
        break;
      case Stage::kThinPixels:
        result = CleanThinPixels(work, &meter, &count);
        break;
      case Stage::kAbsorption:
        result = AbsorbSmallRegions(work, 50, &meter);
        break;
      case Stage::kRegions:
        // Black & White with Ignore Dust 8 goes through every loop that polls.
        result = BuildRegions(&graph, {8, kMethodBlackAndWhite, 1}, &meter);
        break;
    }
    controls().RequestCancel(false);
    host().SetCancelCallback(nullptr);
    EXPECT_EQ(result, c.expected);
    if (c.stage == Stage::kTracing && !c.onEntry) {
      EXPECT_NE(graph.ContourList(), 0) << "the graph stays until released";
    }
  }
}

}  // namespace
}  // namespace contorneum
