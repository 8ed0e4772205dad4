// How soon the preview palette shows a new picture after a settings change,
// in the studio: the Vectorize page's method changes (Black & White and
// Colors in turn) on a 4-megapixel photograph-like image, through the page's
// API in process, until the palette's new picture is served as PNG. This is
// the whole path of a click on the page: the plug-in's notify procedure, the
// toolkit's paint (rasterizing the image at the preview's scale, classifying
// it, undoing the temporary raster) and the PNG. The argument is the
// preview's zoom: 8 fits the image, 16 shows it 6.3 times larger (a raster of
// about 1.7 megapixels to classify).
#include <benchmark/benchmark.h>

#include <cmath>

#include "formats/png_writer.h"
#include "formats/raster_image.h"
#include "studio/studio_api.h"
#include "studio/studio_session.h"

namespace contorneum::host {
namespace {

// Smooth colour gradients with dark discs: many colours, as a photograph has.
std::string PhotoPng(int32_t side) {
  RasterImage image;
  if (!AllocateRaster(image, RasterFormat{RasterColorSpace::kRgb, 8, false}, side, side).ok()) return {};
  for (int32_t row = 0; row < side; ++row) {
    uint8_t* pixels = image.raster.RowData(row);
    for (int32_t x = 0; x < side; ++x) {
      const double cx = std::fmod(x, 250.0) - 125, cy = std::fmod(row, 250.0) - 125;
      const bool disc = cx * cx + cy * cy < 60 * 60;
      pixels[3 * x] = disc ? 40 : static_cast<uint8_t>(255 * x / side);
      pixels[3 * x + 1] = disc ? 30 : static_cast<uint8_t>(255 * row / side);
      pixels[3 * x + 2] = disc ? 90 : static_cast<uint8_t>(128 + 100 * std::sin(x * 0.01));
    }
  }
  StatusOr<std::vector<uint8_t>> png = EncodePng(image.raster);
  return png.ok() ? std::string(png.value().begin(), png.value().end()) : std::string();
}

constexpr char kSettings[] = "ContorneumToolSetupDialog";
constexpr char kPreview[] = "ContorneumPreviewDialog";

void RefreshAfterSettingsChange(benchmark::State& state) {
  StudioSessionOptions options;
  options.module = CONTORNEUM_PLUGIN_MODULE_PATH;
  StudioSession session(options);
  if (Status started = session.Start(); !started.ok()) {
    state.SkipWithError(started.message().c_str());
    return;
  }
  StudioApi api(session);
  const auto post = [&](const std::string& path, const nlohmann::json& body,
                        std::map<std::string, std::string> query = {}) {
    return nlohmann::json::parse(api.Handle(StudioRequest{"POST", path, std::move(query), body.dump()}).body);
  };
  const auto palettes = [&] {
    return nlohmann::json::parse(api.Handle(StudioRequest{"GET", "/api/palettes", {}, {}}).body);
  };
  const auto drawing = [&] {
    for (const auto& palette : palettes()) {
      if (palette["name"] != kPreview) continue;
      for (const auto& item : palette["items"]) {
        if (item["id"] == 1 && item["drawing"].is_string()) return item["drawing"].get<std::string>();
      }
    }
    return std::string();
  };
  const std::string png = PhotoPng(2000);
  const std::string opened =
      api.Handle(StudioRequest{"POST", "/api/open", {{"name", "photo.png"}}, png}).body;
  if (nlohmann::json::parse(opened)["ok"] != true) {
    state.SkipWithError(opened.c_str());
    return;
  }
  post("/api/menu", {{"item", "Contorneum Preview Menu Item"}});
  post("/api/tool", {{"tool", 0}});
  // Colours for the Colors method, from the image itself (Alt-click).
  post("/api/mouse", {{"type", "down"}, {"h", 1000}, {"v", 1000}, {"alt", true}, {"zoom", 1}});
  post("/api/mouse", {{"type", "up"}, {"h", 1000}, {"v", 1000}, {"alt", true}, {"zoom", 1}});
  post("/api/palette",
       {{"palette", kPreview}, {"item", 6}, {"action", "text"}, {"text", std::to_string(state.range(0))}});

  int32_t method = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string before = drawing();
    method = method == 0 ? 1 : 0;
    const nlohmann::json answer =
        post("/api/palette", {{"palette", kSettings}, {"item", 6 + method}, {"action", "click"}});
    const std::string after = drawing();
    const StudioResponse picture =
        api.Handle(StudioRequest{"GET", "/api/item-drawing", {{"palette", kPreview}, {"item", "1"}}, {}});
    state.PauseTiming();
    if (answer["ok"] != true || after.empty() || after == before || picture.status != 200) {
      state.SkipWithError(("no new picture: " + answer.dump()).c_str());
      break;
    }
    bytes = picture.body.size();
    state.ResumeTiming();
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(RefreshAfterSettingsChange)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace contorneum::host

BENCHMARK_MAIN();
