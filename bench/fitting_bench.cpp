// The fitting stage on traced 1-bit images of 1, 4 and 16 megapixels: text
// (rows of glyph-like strokes) and flat shapes (discs, rotated rectangles and
// rings). Tracing and region building run outside the timing; each iteration
// fits a freshly traced graph at tolerance 1.
//
// Counters: us_per_contour, the fitting time per contour; us_per_1000_edges,
// per thousand boundary edges (unit steps of the traced runs); contours and
// edges of one graph.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "application/host.h"
#include "curves/bezier_fitting.h"
#include "dispatch/plugin_main.h"
#include "frame/plugin_globals.h"
#include "frame/suite_table.h"
#include "raster/offscreen_image.h"
#include "vectorize/boundary_tracing.h"
#include "vectorize/region_building.h"

namespace contorneum {
namespace {

constexpr double kTolerance = 1.0;

// A started host with the plug-in attached in process and its suites held.
class BenchHost {
 public:
  // The steps run in this order and stop at the first failure: attach the plug-in, start the host,
  // then acquire the suites through the host's basic suite. A failure aborts the process, since no
  // benchmark here can run without the host.
  BenchHost() : host_(host::HostOptions{}) {
    const host::Status attached = host_.AttachInProcess(PluginMain, CONTORNEUM_PLUGIN_MODULE_PATH);
    if (!attached.ok() || host_.Startup() != kNoError || AcquireSuites(host_.basicSuite()) != kNoError) {
      std::fprintf(stderr, "cannot start the host: %s\n", attached.message().c_str());
      std::abort();
    }
  }
  // The suites go back while the host is still running, the reverse of the constructor's order.
  // Both results are dropped because a destructor cannot report them.
  ~BenchHost() {
    (void)ReleaseSuites(host_.basicSuite());
    (void)host_.Shutdown();
  }

 private:
  host::Host host_;
};

// Made on the first call and shared by every later benchmark run in the process. The pointer is
// never deleted, so ~BenchHost does not run at exit.
BenchHost& Host() {
  static BenchHost* host = new BenchHost();
  return *host;
}

using Inside = bool (*)(double, double, const double*);

// The meaning of a and b depends on kind: half-axes of an ellipse, half-sides of a rectangle or
// stroke, but outer radius and band thickness of a ring. turn is in radians.
struct Shape {
  double cx, cy, a, b, turn;
  int kind;  // 0 disc/ellipse, 1 rectangle, 2 ring, 3 stroke
};

// Turns the point back by s.turn about the centre, so each test is made in the shape's own axes u
// and v. A ring uses only the distance from the centre, so turn has no effect on it: a = 6 and b =
// 3 cover distances 3 to 6.
bool InsideShape(const Shape& s, double x, double y) {
  const double c = std::cos(s.turn), n = std::sin(s.turn);
  const double u = (x - s.cx) * c + (y - s.cy) * n;
  const double v = -(x - s.cx) * n + (y - s.cy) * c;
  switch (s.kind) {
    case 0:
      return (u / s.a) * (u / s.a) + (v / s.b) * (v / s.b) <= 1;
    case 1:
      return std::fabs(u) <= s.a && std::fabs(v) <= s.b;
    case 2: {
      const double d = std::hypot(u, v);
      return d <= s.a && d >= s.a - s.b;
    }
    default:
      return std::fabs(u) <= s.a && std::fabs(v) <= s.b;
  }
}

// Paints the shapes into a 1-bit image, each only over its bounding square.
void PaintShapes(const std::vector<Shape>& shapes, const OffscreenImage& image) {
  for (const Shape& s : shapes) {
    const double reach = std::max(s.a, s.b) + 1;
    // Clamping to the image cuts off shapes that cross an edge and keeps the SetPixel coordinates
    // in range. x1 and y1 are exclusive.
    const int x0 = std::max(0, static_cast<int>(s.cx - reach)),
              x1 = std::min(image.Width(), static_cast<int>(s.cx + reach) + 1);
    const int y0 = std::max(0, static_cast<int>(s.cy - reach)),
              y1 = std::min(image.Height(), static_cast<int>(s.cy + reach) + 1);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        // Pixels are tested at their centres. Overlapping shapes set the same pixel to 1 again, so
        // they merge and their order does not matter.
        if (InsideShape(s, x + 0.5, y + 0.5)) image.SetPixel(x, y, 1);
      }
    }
  }
}

// Text: cells of 18 x 28 pixels in lines, each a glyph of two to four strokes
// and bowls, stroke width 3.
std::vector<Shape> TextShapes(int side, std::mt19937* random) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Shape> shapes;
  // The steps of 34 and 20 leave gaps of 6 pixels between lines and 2 between cells. A side of
  // 1024 gives 30 lines of 51 cells, of which about 15% stay blank.
  for (int line = 0; line + 28 <= side; line += 34) {
    for (int cell = 0; cell + 18 <= side; cell += 20) {
      if (unit(*random) < 0.15) continue;  // spaces
      const double x = cell + 9, y = line + 14;
      const int strokes = 2 + static_cast<int>(3 * unit(*random));
      for (int k = 0; k < strokes; ++k) {
        // About a third of the parts are rings with an outer radius of 6 to 8. The rest are bars 3
        // wide and 12 to 24 long, for which half a turn covers every direction. Braced
        // initialisers are evaluated left to right, which fixes the order of the random draws.
        if (unit(*random) < 0.35) {
          shapes.push_back(
              {x + 4 * (unit(*random) - 0.5), y + 6 * (unit(*random) - 0.5), 6 + 2 * unit(*random), 3, 0, 2});
        } else {
          const double turn = 3.14159 * unit(*random);
          shapes.push_back({x + 6 * (unit(*random) - 0.5), y + 8 * (unit(*random) - 0.5), 1.5,
                            6 + 6 * unit(*random), turn, 3});
        }
      }
    }
  }
  return shapes;
}

// Flat shapes: about one shape per 2500 pixels, radii 4 to 60.
std::vector<Shape> FlatShapes(int side, std::mt19937* random) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Shape> shapes;
  const int count = side * side / 2500;
  for (int i = 0; i < count; ++i) {
    // The product of two uniform draws averages a quarter, so small shapes dominate: the mean size
    // is about 18, not the midpoint 32.
    const double size = 4 + 56 * unit(*random) * unit(*random);
    shapes.push_back({side * unit(*random), side * unit(*random), size, size * (0.3 + 0.7 * unit(*random)),
                      3.14159 * unit(*random), static_cast<int>(3 * unit(*random))});
  }
  return shapes;
}

struct GraphSize {
  int64_t contours = 0;
  int64_t edges = 0;
};

// Walks the graph's list of contour handles and each contour's list of runs. Records lie back to
// back, so record i starts at byte i times the record size.
GraphSize Measure(const ContourGraph& graph) {
  GraphSize size;
  size_t count = 0;
  (void)CountRecords(graph.ContourList(), 0, sizeof(MemHandle), &count);
  size.contours = static_cast<int64_t>(count);
  for (size_t i = 0; i < count; ++i) {
    MemHandle handle = 0;
    Contour contour{};
    (void)ReadRecord(graph.ContourList(), i * sizeof(MemHandle), &handle);
    (void)ReadContour(handle, &contour);
    size_t runs = 0;
    (void)CountRecords(contour.runs, 0, sizeof(Run), &runs);
    for (size_t r = 0; r < runs; ++r) {
      Run run{};
      (void)ReadRecord(contour.runs, r * sizeof(Run), &run);
      // A run of length 5 counts as five edges, so the total is boundary length, not the number of
      // runs.
      size.edges += run.length;
    }
  }
  return size;
}

void FitImage(benchmark::State& state, bool text) {
  Host();
  const int side = static_cast<int>(state.range(0));
  // The fixed seed gives the same drawing for a given side and kind on every call.
  std::mt19937 random(7);
  OffscreenImage work;
  if (work.Create(PixelRect{0, 0, side, side}, kRasterColorSpaceGrey, 1, 0) != kNoError) {
    state.SkipWithError("cannot make the image");
    return;
  }
  // PaintShapes writes only ones, so the background has to be cleared first.
  work.Clear();
  PaintShapes(text ? TextShapes(side, &random) : FlatShapes(side, &random), work);
  // Fetched before the loop so that building the table is not charged to the fitting.
  const BinomialTable* binomial = nullptr;
  if (GetSharedBinomialTable(&binomial) != kNoError) {
    state.SkipWithError("cannot build the binomial table");
    return;
  }
  GraphSize size;
  double seconds = 0;
  for (auto _ : state) {
    ContourGraph graph;
    ProgressMeter meter;
    if (TraceAll(work, &graph, &meter) != kNoError ||
        BuildRegions(&graph, RegionSettings{0, kMethodBlackAndWhite, 1}) != kNoError) {
      state.SkipWithError("tracing failed");
      return;
    }
    size = Measure(graph);
    const auto start = std::chrono::steady_clock::now();
    const ErrorCode error = FitAllContours(&graph, kTolerance, *binomial, &meter);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (error != kNoError) {
      state.SkipWithError("fitting failed");
      return;
    }
    // With UseManualTime the library takes this value as the iteration's time, which keeps
    // tracing, BuildRegions and Measure out of the result.
    state.SetIterationTime(elapsed);
    seconds += elapsed;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["contours"] = static_cast<double>(size.contours);
  state.counters["edges"] = static_cast<double>(size.edges);
  state.counters["us_per_contour"] = 1e6 * seconds / iterations / std::max<int64_t>(size.contours, 1);
  state.counters["us_per_1000_edges"] = 1e9 * seconds / iterations / std::max<int64_t>(size.edges, 1);
}

void BM_FitText(benchmark::State& state) {
  FitImage(state, true);
}
void BM_FitFlatShapes(benchmark::State& state) {
  FitImage(state, false);
}

// The fixed count matters because the library would otherwise choose it from the fitting time
// alone, repeating the untimed tracing as often.
BENCHMARK(BM_FitText)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_FitFlatShapes)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace contorneum

BENCHMARK_MAIN();
