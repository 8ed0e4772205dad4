// The body the vectorization's fuzz targets share: arbitrary bytes decoded as
// an image (at most 2^14 pixels, so that a run spends its time on odd
// content rather than on size), then the plug-in's recorded action played on
// it, in process, as the command line plays it, with settings taken from the
// input's last bytes. The plug-in comes from its static library; its
// resources from the module file beside the fuzzer's build.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "application/host.h"
#include "application/plugin_resources.h"
#include "contorneum/vectorize_action.h"
#include "formats/image_document.h"
#include "formats/raster_file.h"
#include "services/action_parameters.h"

extern "C" ErrorCode PluginMain(const char* caller, const char* selector, void* message);

namespace contorneum::host {

// What a run made: the document after it and the art it added.
struct FuzzedRun {
  Document document;
  std::vector<ArtId> created;
};

// 0 Black & White, 1 Colors, 2 Mask Path: the input's last byte.
inline int32_t FuzzedMethod(std::span<const uint8_t> bytes) {
  return bytes.empty() ? 0 : bytes.back() % 3;
}

inline ParamValues FuzzedSettings(std::span<const uint8_t> bytes) {
  const auto byte = [&](size_t fromEnd) -> uint8_t {
    return bytes.size() > fromEnd ? bytes[bytes.size() - 1 - fromEnd] : 0;
  };
  static constexpr const char* kMethodNames[] = {"Black & White", "Colors", "Mask Path"};
  const int32_t method = FuzzedMethod(bytes);
  const bool trap = (byte(1) & 1) == 0;
  ParamValues values;
  values.entries[kVectorizeMethodKey] = EnumParam{method, kMethodNames[method]};
  values.entries[kVectorizeToleranceKey] = RealParam{0.25 + byte(2) % 16 * 0.25, kVectorizeToleranceUnit};
  values.entries[kVectorizeIgnoreDustKey] = static_cast<int32_t>(byte(3) % 12);
  values.entries[kVectorizeNestedAreasKey] = EnumParam{trap ? 1 : 0, trap ? "Trap" : "Overlap"};
  values.entries[kVectorizeIncludeWhiteKey] = (byte(1) & 2) != 0 || !trap;
  if (method == 1) values.entries[kVectorizeColorCountKey] = static_cast<int32_t>(2 + byte(4) % 9);
  return values;
}

// Nothing when the bytes are no image or the run fails (as it may: a
// refusal is fine, a crash or a leak is not).
inline std::optional<FuzzedRun> RunFuzzedVectorize(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  RasterReadOptions options;
  options.maxPixels = int64_t{1} << 14;
  StatusOr<RasterImage> image = DecodeRasterImage(bytes, "fuzz", options);
  if (!image.ok()) return std::nullopt;
  StatusOr<Document> document = MakeImageDocument(std::move(image.value()));
  if (!document.ok()) return std::nullopt;

  // Read once: the module file is large.
  static const std::optional<PluginResources> resources = [] {
    StatusOr<PluginResources> read = ReadModuleResources(CONTORNEUM_PLUGIN_MODULE_PATH);
    return read.ok() ? std::optional<PluginResources>(std::move(read.value())) : std::nullopt;
  }();
  if (!resources) __builtin_trap();
  Host host(HostOptions{});
  host.AttachInProcess(PluginMain, *resources);
  if (host.Startup() != kNoError) __builtin_trap();
  host.document() = std::move(document.value());
  ArtId raster;
  std::vector<uint64_t> before;
  const ArtTree& tree = host.document().Art();
  host.document().Walk([&](ArtId art) {
    before.push_back(art.ToBits());
    if (raster.IsNull() && tree.Kind(art) == ArtKind::kRaster) raster = art;
    return WalkStep::kContinue;
  });
  std::optional<FuzzedRun> run;
  if (!raster.IsNull() &&
      host.document().Art().SetAttributes(raster, kArtSelected, kArtSelected) == kNoError &&
      host.DoAction("Nordavik_Contorneum_Vectorize", FuzzedSettings(bytes)) == kNoError) {
    run.emplace();
    run->document = host.document();
    const ArtTree& result = run->document.Art();
    for (int32_t i = 0; i < run->document.LayerCount(); ++i) {
      for (ArtId art = result.FirstChild(run->document.LayerAt(i)->group); !art.IsNull();
           art = result.NextSibling(art)) {
        if (std::find(before.begin(), before.end(), art.ToBits()) == before.end())
          run->created.push_back(art);
      }
    }
  }
  if (host.Shutdown() != kNoError) __builtin_trap();
  return run;
}

}  // namespace contorneum::host
