// Server time of a Vectorize click in the studio: mouse down and up with the
// Vectorize tool on a one-megapixel image, until the document's SVG (with
// the new paths) is written, through the page's API in process. The opening
// of the image between clicks is not measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "formats/png_writer.h"
#include "formats/raster_image.h"
#include "studio/studio_api.h"
#include "studio/studio_session.h"

namespace contorneum::host {
namespace {

// Dark rings and discs on white: a drawing's worth of outlines, not noise.
std::string DrawingPng(int32_t side) {
  RasterImage image;
  if (!AllocateRaster(image, RasterFormat{RasterColorSpace::kRgb, 8, false}, side, side).ok()) return {};
  for (int32_t row = 0; row < side; ++row) {
    uint8_t* pixels = image.raster.RowData(row);
    for (int32_t x = 0; x < side; ++x) {
      const double cx = std::fmod(x, 125.0) - 62.5;
      const double cy = std::fmod(row, 125.0) - 62.5;
      const double r = std::sqrt(cx * cx + cy * cy);
      const bool dark = r < 20 || (r > 35 && r < 45) || ((x / 250 + row / 250) % 3 == 0 && r > 55);
      std::fill_n(pixels + 3 * x, 3, dark ? uint8_t{30} : uint8_t{250});
    }
  }
  StatusOr<std::vector<uint8_t>> png = EncodePng(image.raster);
  return png.ok() ? std::string(png.value().begin(), png.value().end()) : std::string();
}

void VectorizeClick(benchmark::State& state) {
  StudioSessionOptions options;
  options.module = CONTORNEUM_PLUGIN_MODULE_PATH;
  StudioSession session(options);
  if (Status started = session.Start(); !started.ok()) {
    state.SkipWithError(started.message().c_str());
    return;
  }
  StudioApi api(session);
  const auto post = [&](const std::string& path, const std::string& body,
                        std::map<std::string, std::string> query = {}) {
    return nlohmann::json::parse(api.Handle(StudioRequest{"POST", path, std::move(query), body}).body);
  };
  const std::string png = DrawingPng(1000);
  post("/api/tool", R"({"tool": 0})");
  size_t paths = 0;
  for (auto _ : state) {
    state.PauseTiming();
    post("/api/open", png, {{"name", "drawing.png"}});
    state.ResumeTiming();
    post("/api/mouse", R"({"type": "down", "h": 500, "v": 500, "zoom": 1})");
    const nlohmann::json up = post("/api/mouse", R"({"type": "up", "h": 500, "v": 500, "zoom": 1})");
    const std::string svg = api.Handle(StudioRequest{"GET", "/api/document.svg", {}, {}}).body;
    state.PauseTiming();
    if (up["ok"] != true) state.SkipWithError(up.dump().c_str());
    // Outlines: the subpaths of every path's data.
    paths = 0;
    for (size_t at = svg.find(" d=\""); at != std::string::npos; at = svg.find(" d=\"", at + 1)) {
      const size_t end = svg.find('"', at + 4);
      paths += static_cast<size_t>(std::count(svg.begin() + static_cast<std::ptrdiff_t>(at),
                                              svg.begin() + static_cast<std::ptrdiff_t>(end), 'M'));
    }
    state.ResumeTiming();
  }
  state.counters["outlines"] = static_cast<double>(paths);
  session.Stop();
}
BENCHMARK(VectorizeClick)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace contorneum::host

BENCHMARK_MAIN();
