#include "colours/colour_extraction.h"

#include <new>
#include <vector>

#include "colours/colour_clustering.h"
#include "colours/colour_list.h"
#include "frame/host_suites.h"
#include "frame/length_prefixed_text.h"
#include "frame/plugin_globals.h"
#include "frame/resource_ids.h"
#include "raster/raster_acquisition.h"

namespace contorneum {

namespace {

constexpr int32_t kExtractingColorsText = 2;  // of the progress texts list
// The Mask Path border's contrast colour: white for a border whose luma
// (30 R + 59 G + 11 B over 16-bit channels) is at most mid grey, 100 times
// 32767, else black.
constexpr uint32_t kMaskLightnessLimit = 3276700;
constexpr uint16_t kFullChannel = 65535;

// The plug-in's resource access, held for the span of one extraction.
class ResourceAccess {
 public:
  ResourceAccess() {
    if (suites::Access()->AcquirePluginAccess(gPluginRef, &access_) != kNoError) access_ = nullptr;
  }
  ~ResourceAccess() {
    if (access_ != nullptr) (void)suites::Access()->ReleasePluginAccess(access_);
  }
  ResourceAccess(const ResourceAccess&) = delete;
  ResourceAccess& operator=(const ResourceAccess&) = delete;

 private:
  AccessRef access_ = nullptr;
};

// The progress display of one clustering, closed on every path.
class ExtractionProgress {
 public:
  ExtractionProgress() {
    char text[kTextBufferSize] = {};
    if (suites::ToolkitBasic()->GetIndexString(gPluginRef, kProgressTextsList, kExtractingColorsText, text,
                                               sizeof text) == kNoError) {
      suites::User()->SetProgressText(text);
    }
  }
  ~ExtractionProgress() { suites::User()->CloseProgress(); }
  ExtractionProgress(const ExtractionProgress&) = delete;
  ExtractionProgress& operator=(const ExtractionProgress&) = delete;

  // Reports done out of total and answers whether the user cancelled.
  static bool Report(int64_t done, int64_t total) {
    // The host's progress takes 32-bit values: scale large images down.
    while (total > INT32_MAX) {
      total /= 2;
      done /= 2;
    }
    suites::User()->UpdateProgress(static_cast<int32_t>(done), static_cast<int32_t>(total));
    return suites::User()->Cancelled();
  }
};

[[nodiscard]] ErrorCode AppendColours(const std::vector<Rgb16>& colours) {
  if (ErrorCode error = EnsureColorList()) return error;
  for (const Rgb16& colour : colours) {
    int32_t position = kAppendPosition;
    const PixelColor pixel = {0, colour.red, colour.green, colour.blue};
    if (ErrorCode error = InsertPixelColor(pixel, gColorList, &position)) return error;
  }
  return kNoError;
}

[[nodiscard]] ErrorCode ExtractByClustering(OffscreenImage& source, int32_t wantedCount) {
  const int32_t count = ExtractionColourCount(wantedCount);
  OffscreenImage half;
  const PixelRect halfRect = {0, 0, source.Width() / 2, source.Height() / 2};
  if (ErrorCode error = half.Create(halfRect, kRasterColorSpaceRgb, 32, 0)) return error;
  if (ErrorCode error = CopyImage(source, source.Rect(), half, half.Rect())) return error;
  source.Release();  // the half-size copy is all the clustering needs
  return ClusterColours(half, count);
}

[[nodiscard]] ErrorCode ExtractMaskColours(const OffscreenImage& source) {
  PixelColor border = {};
  if (ErrorCode error = BorderAverage(source, &border)) return error;
  if (ErrorCode error = EnsureColorList()) return error;
  for (const PixelColor& colour : {border, MaskContrastColour(border)}) {
    int32_t position = kAppendPosition;
    if (ErrorCode error = InsertPixelColor(colour, gColorList, &position)) return error;
  }
  return kNoError;
}

}  // namespace

PixelColor MaskContrastColour(const PixelColor& border) {
  const uint32_t weighted = 30u * border.red + 59u * border.green + 11u * border.blue;
  const uint16_t channel = weighted <= kMaskLightnessLimit ? kFullChannel : 0;
  return {0, channel, channel, channel};
}

ErrorCode ClusterColours(const OffscreenImage& image, int32_t wantedCount) {
  if (image.Depth() != 32 && image.Depth() != 16) return kVectorizeError;
  std::vector<Rgb16> colours;
  ErrorCode error = kNoError;
  {
    ExtractionProgress progress;
    error = ClusterPixelColours(image.Data(), image.Stride(), image.Width(), image.Height(), image.Depth(),
                                wantedCount, &ExtractionProgress::Report, &colours);
  }
  // A cancel that came before two clusters were found is the user's cancel,
  // not an image without colours.
  if (error == kTooFewColorsError && suites::User()->Cancelled()) error = kUserCanceledError;
  if (error == kNoError) {
    try {
      error = AppendColours(colours);
    } catch (const std::bad_alloc&) {
      error = kOutOfMemoryError;
    }
  }
  if (error != kNoError) (void)DisposeColorList();
  return error;
}

ErrorCode ExtractColors(ArtHandle raster, int32_t wantedCount) {
  ResourceAccess access;
  if (ErrorCode error = DisposeColorList()) return error;

  OffscreenImage source;
  if (ErrorCode error = DescribeRaster(raster, &source)) return error;
  if (ErrorCode error = ReadRasterPixels(&source, source.description.bounds)) return error;

  switch (gGlobals != nullptr ? gGlobals->Method : kMethodBlackAndWhite) {
    case kMethodColors:
      return ExtractByClustering(source, wantedCount);
    case kMethodMaskPath:
      return ExtractMaskColours(source);
    default:  // Black & White traces no colours: the list stays empty
      return kNoError;
  }
}

}  // namespace contorneum
