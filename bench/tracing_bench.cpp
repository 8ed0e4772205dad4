// Boundary tracing and region building on generated images of 1, 4 and 16
// megapixels, with the boundary density of real work images held constant
// across sizes:
//   text: a 1-bit page of glyph-like shapes (strokes, bowls, dots) in lines;
//   flat: an 8-bit picture of overlapping flat-colour discs and boxes in 12
//         colours, like a classified illustration;
//   noise: 1-bit random pixels, half of them black, the most junctions an
//          image can have (a badly thresholded scan at its worst).
// The stages run against the real host in process, as in the plug-in.
//
// Counters: ns_per_pixel and ns_per_edge (boundary unit edges of the image,
// counted outside the timing); peak_bytes_per_edge, the most heap bytes held
// at once above what was held before the stage, counted by replacing the
// global operator new and delete (the host's handles and blocks are made
// with them); contours and junctions of the traced graph. Linear growth
// means ns_per_pixel at 16 MP within 1.5 times that at 1 MP.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "application/host.h"
#include "contorneum/raster_suites.h"
#include "dispatch/plugin_main.h"
#include "frame/suite_table.h"
#include "heap_tracking.h"
#include "raster/offscreen_image.h"
#include "vectorize/boundary_tracing.h"
#include "vectorize/region_building.h"

namespace contorneum {
namespace {

// A started plug-in with the suites held, for the whole program.
class InProcessHost {
 public:
  InProcessHost() {
    host_ = std::make_unique<host::Host>();
    if (!host_->AttachInProcess(PluginMain, CONTORNEUM_PLUGIN_MODULE_PATH).ok()) std::abort();
    if (host_->Startup() != kNoError) std::abort();
    if (AcquireSuites(host_->basicSuite()) != kNoError) std::abort();
  }
  ~InProcessHost() {
    (void)ReleaseSuites(host_->basicSuite());
    (void)host_->Shutdown();
  }

 private:
  std::unique_ptr<host::Host> host_;
};

InProcessHost& Host() {
  static InProcessHost host;
  return host;
}

enum class Kind { kText, kFlat, kNoise };

void FillDisc(const OffscreenImage& image, int32_t cx, int32_t cy, int32_t r, int32_t inner, uint32_t value) {
  for (int32_t y = cy - r; y <= cy + r; ++y) {
    for (int32_t x = cx - r; x <= cx + r; ++x) {
      const int32_t d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d <= r * r && d >= inner * inner) image.SetPixel(x, y, value);
    }
  }
}

void FillBox(const OffscreenImage& image, int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t value) {
  for (int32_t y = y0; y < y0 + h; ++y) {
    for (int32_t x = x0; x < x0 + w; ++x) image.SetPixel(x, y, value);
  }
}

// Glyphs about 10 by 14 pixels on a 12 by 20 grid: stems, bars, bowls and
// dots, in the same density at every size.
void DrawText(const OffscreenImage& image, std::mt19937* random) {
  for (int32_t line = 4; line + 20 <= image.Height(); line += 20) {
    for (int32_t x = 4; x + 12 <= image.Width(); x += 12) {
      if ((*random)() % 6 == 0) continue;  // spaces
      const uint32_t glyph = (*random)() % 5;
      switch (glyph) {
        case 0:  // a stem and a bar
          FillBox(image, x + 4, line, 2, 14, 1);
          FillBox(image, x + 1, line + 6, 8, 2, 1);
          break;
        case 1:  // a bowl
          FillDisc(image, x + 5, line + 9, 5, 3, 1);
          break;
        case 2:  // a bowl with a stem
          FillDisc(image, x + 4, line + 9, 4, 2, 1);
          FillBox(image, x + 7, line, 2, 14, 1);
          break;
        case 3:  // a dotted stem
          FillBox(image, x + 4, line + 4, 2, 10, 1);
          FillBox(image, x + 4, line, 2, 2, 1);
          break;
        default:  // a diagonal
          for (int32_t k = 0; k < 14; ++k) FillBox(image, x + 1 + k * 8 / 14, line + k, 2, 1, 1);
          break;
      }
    }
  }
}

// One shape per 40 by 40 pixels on average, each a disc or box of 12 colours.
void DrawFlat(const OffscreenImage& image, std::mt19937* random) {
  const int64_t shapes = static_cast<int64_t>(image.Width()) * image.Height() / 1600;
  for (int64_t i = 0; i < shapes; ++i) {
    const auto x = static_cast<int32_t>((*random)() % image.Width());
    const auto y = static_cast<int32_t>((*random)() % image.Height());
    const auto size = static_cast<int32_t>(6 + (*random)() % 30);
    const uint32_t value = 1 + (*random)() % 12;
    if ((*random)() % 2 == 0) {
      FillDisc(image, x, y, size / 2, 0, value);
    } else {
      FillBox(image, x, y, size, size * 2 / 3, value);
    }
  }
}

int64_t BoundaryEdges(const OffscreenImage& image) {
  int64_t edges = 0;
  for (int32_t y = 0; y <= image.Height(); ++y) {
    for (int32_t x = 0; x <= image.Width(); ++x) {
      if (x < image.Width() && image.GetPixel(x, y - 1) != image.GetPixel(x, y)) ++edges;
      if (y < image.Height() && image.GetPixel(x - 1, y) != image.GetPixel(x, y)) ++edges;
    }
  }
  return edges;
}

void BM_TraceAndBuildRegions(benchmark::State& state) {
  Host();
  const auto kind = static_cast<Kind>(state.range(0));
  const auto side = static_cast<int32_t>(state.range(1));
  OffscreenImage work;
  if (work.Create(PixelRect{0, 0, side, side}, kRasterColorSpaceGrey, kind == Kind::kFlat ? 8 : 1, 0) !=
      kNoError) {
    state.SkipWithError("no image");
    return;
  }
  work.Clear();
  std::mt19937 random(2024);
  if (kind == Kind::kText) {
    DrawText(work, &random);
  } else if (kind == Kind::kNoise) {
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x) work.SetPixel(x, y, random() & 1u);
  } else {
    DrawFlat(work, &random);
  }
  const int64_t edges = BoundaryEdges(work);
  int64_t peak = 0;
  size_t contours = 0;
  size_t junctions = 0;
  double seconds = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ContourGraph graph;
    ProgressMeter progress;
    bench::ResetHeapPeak();
    const int64_t before = bench::HeapBytes();
    if (TraceAll(work, &graph, &progress) != kNoError ||
        BuildRegions(&graph, {0, kind == Kind::kFlat ? 1 : 0, 1}) != kNoError) {
      state.SkipWithError("stage failed");
      return;
    }
    peak = bench::HeapPeak() - before;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
    state.PauseTiming();
    size_t size = 0;
    if (suites::Memory()->GetHandleSize(graph.ContourList(), &size) == kNoError) contours = size / 4;
    if (suites::Memory()->GetHandleSize(graph.JunctionList(), &size) == kNoError) junctions = size / 4;
    graph.Release();
    state.ResumeTiming();
  }
  const double pixels = static_cast<double>(side) * side;
  const double nanoseconds = runs > 0 ? seconds * 1e9 / static_cast<double>(runs) : 0;
  state.counters["ns_per_pixel"] = nanoseconds / pixels;
  state.counters["ns_per_edge"] = nanoseconds / static_cast<double>(edges);
  state.counters["edges"] = static_cast<double>(edges);
  state.counters["peak_bytes_per_edge"] = static_cast<double>(peak) / static_cast<double>(edges);
  state.counters["contours"] = static_cast<double>(contours);
  state.counters["junctions"] = static_cast<double>(junctions);
}

BENCHMARK(BM_TraceAndBuildRegions)
    ->ArgNames({"kind", "side"})
    ->ArgsProduct({{static_cast<int>(Kind::kText), static_cast<int>(Kind::kFlat)}, {1024, 2048, 4096}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Noise stops at 4 MP: the point is that it grows linearly too.
BENCHMARK(BM_TraceAndBuildRegions)
    ->ArgNames({"kind", "side"})
    ->ArgsProduct({{static_cast<int>(Kind::kNoise)}, {1024, 2048}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace contorneum

BENCHMARK_MAIN();
