// The raster preview. Rasterizing at 72 s pixels per inch first means the
// classification works on about the preview area's pixels, not on the whole
// image: a 4-megapixel photo previews as fast as a thumbnail.
#include "preview/raster_preview.h"

#include <algorithm>
#include <vector>

#include "colours/colour_list.h"
#include "frame/host_suites.h"
#include "preview/preview_canvas.h"
#include "preview/preview_refresh.h"
#include "raster/raster_acquisition.h"
#include "tools/art_filters.h"
#include "tools/art_walk.h"
#include "vectorize/bit_tables.h"
#include "vectorize/pixel_classification.h"

namespace contorneum {

namespace {

// The raster is fitted with 4 pixels on the limiting side.
constexpr int32_t kRasterMargin = 8;
constexpr double kPointsPerInch = 72;

ErrorCode AddRaster(ArtHandle raster, void* userData) {
  static_cast<std::vector<ArtHandle>*>(userData)->push_back(raster);
  return kNoError;
}

// An art set disposed of on every path.
class OwnedArtSet {
 public:
  OwnedArtSet() = default;
  ~OwnedArtSet() {
    if (set_ != nullptr) (void)suites::ArtSet()->DisposeArtSet(&set_);
  }
  OwnedArtSet(const OwnedArtSet&) = delete;
  OwnedArtSet& operator=(const OwnedArtSet&) = delete;
  // The host writes the new set into this slot. An earlier set would be overwritten without being
  // disposed of, so one object takes one set.
  ArtSetRef* Address() { return &set_; }
  ArtSetRef Get() const { return set_; }

 private:
  ArtSetRef set_ = nullptr;
};

// Temporary raster art, disposed of when the render ends.
class TemporaryRaster {
 public:
  ~TemporaryRaster() {
    if (art != nullptr) (void)suites::Art()->DisposeArt(art);
  }
  ArtHandle art = nullptr;
};

[[nodiscard]] ErrorCode ListCount(int32_t* count) {
  *count = 0;
  // No list counts as an empty one, so the method check in ClassifyPreview refuses it with its own
  // error and handle 0 is not passed to the counter.
  if (gColorList == 0) return kNoError;
  return CountColorEntries(gColorList, count);
}

// Copies the RGB raster's pixels into the image with the raster's top-left
// at (left, top), clipped to the image: red, green, blue to bytes 2, 1, 0.
[[nodiscard]] ErrorCode TransferIntoImage(ArtHandle raster, const RasterDescription& description,
                                          const PreviewCanvas& canvas, int32_t left, int32_t top) {
  const PixelRect& bounds = description.bounds;
  const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  // With left = -20, a raster 100 wide and a canvas 60 wide, x0 is 0 and x1 is min(80, 60) = 60,
  // so raster columns 20 up to 80 land on canvas columns 0 up to 60.
  const int32_t x0 = std::max(left, 0), y0 = std::max(top, 0);
  const int32_t x1 = std::min(left + width, canvas.width()), y1 = std::min(top + height, canvas.height());
  if (x0 >= x1 || y0 >= y1) return kNoError;
  const RasterTile tile{
      canvas.pixels(), PixelRect{0, 0, canvas.width(), canvas.height()}, canvas.stride(), 4, 0, {2, 1, 0, 3}};
  const RasterSlice tileSlice{0, PixelRect{x0, y0, x1, y1}, 0, 2};
  // Subtracting left and top turns canvas positions back into raster positions. Both slices have
  // the same width and height, so pixels are copied one to one.
  const RasterSlice rasterSlice{0,
                                PixelRect{bounds.left + x0 - left, bounds.top + y0 - top,
                                          bounds.left + x1 - left, bounds.top + y1 - top},
                                0, 2};
  return suites::Raster()->GetRasterTile(raster, &rasterSlice, &tile, &tileSlice);
}

}  // namespace

// Works on two images of one size: source holds the art's pixels, work receives the classes. The
// result goes back into source, and source back into the same art, so the caller finds the
// classified picture in the handle it passed.
ErrorCode ClassifyPreview(ArtHandle raster, int32_t method) {
  (void)GetBitTables();
  OffscreenImage source;
  if (ErrorCode error = DescribeRaster(raster, &source)) return error;
  const PixelRect& bounds = source.description.bounds;
  if (ErrorCode error = ReadRasterPixels(&source, bounds)) return error;
  int32_t colours = 0;
  if (ErrorCode error = ListCount(&colours)) return error;
  if ((method == kMethodColors && colours < 2) || (method == kMethodMaskPath && colours < 1))
    return kVectorizeError;

  const PixelRect rect{0, 0, source.Width(), source.Height()};
  OffscreenImage work;
  if (method == kMethodColors) {
    ImagePalette palette;
    if (ErrorCode error = MakeImagePalette(gColorList, false, &palette)) return error;
    // With a palette given, Create ignores the colour space, and depth 0 lets it choose the depth
    // from the number of entries.
    if (ErrorCode error = work.Create(rect, kRasterColorSpaceGrey, 0, &palette)) return error;
  } else {
    if (ErrorCode error = work.Create(rect, kRasterColorSpaceGrey, 1, nullptr)) return error;
  }
  work.art = source.art;
  work.description = source.description;
  work.artBounds = source.artBounds;
  work.rasterBoundingBox = source.rasterBoundingBox;
  work.matrix = source.matrix;
  work.inverseMatrix = source.inverseMatrix;
  // Create writes no pixel values. Index 0 everywhere gives a defined value to a pixel that the
  // classification leaves alone: white in the 1-bit ramp, the first entry in a palette.
  work.Clear();
  if (method == kMethodMaskPath) {
    // Matched pixels are 0, white in the mask's ramp: or-ing it whitens them.
    if (ErrorCode error = ClassifyToMask(source, work, gColorList)) return error;
    if (ErrorCode error = OrCopyImage(source, rect, work, rect)) return error;
  } else {
    if (ErrorCode error = ClassifyToPalette(source, work)) return error;
    if (ErrorCode error = CopyImage(work, rect, source, rect)) return error;
  }
  work.Release();
  return WriteRasterPixels(source, bounds);
}

ErrorCode RenderRasterPreview(ImageRef image, PluginGlobals& globals) {
  if (image == nullptr) return kVectorizeError;
  std::vector<ArtHandle> rasters;
  ArtVisitor visitor{};
  visitor.layerFilter = SelectedLayerFilter;
  visitor.artFilter = SelectedArtFilter;
  visitor.rasterAction = AddRaster;
  visitor.userData = &rasters;
  if (ErrorCode error = WalkArt(nullptr, visitor)) return error;
  if (rasters.empty()) return kNoError;

  OwnedArtSet set;
  if (ErrorCode error = suites::ArtSet()->NewArtSet(set.Address())) return error;
  RealRect shown{};
  for (size_t i = 0; i < rasters.size(); ++i) {
    if (ErrorCode error = suites::ArtSet()->AddArtToArtSet(set.Get(), rasters[i])) return error;
    RealRect bounds{};
    if (ErrorCode error = suites::Art()->GetArtBounds(rasters[i], &bounds)) return error;
    // The first raster seeds the union, since starting from the zero rectangle would pull the
    // origin into it. With v up the union takes the larger top and the smaller bottom: (10, 50,
    // 40, 20) and (30, 90, 60, 45) give (10, 90, 60, 20).
    shown = i == 0 ? bounds
                   : RealRect{std::min(shown.left, bounds.left), std::max(shown.top, bounds.top),
                              std::max(shown.right, bounds.right), std::min(shown.bottom, bounds.bottom)};
  }
  if (shown.left >= shown.right || shown.bottom >= shown.top) return kNoError;

  const PreviewCanvas canvas(image);
  const double scale =
      PreviewScale(canvas.width(), canvas.height(), shown, kRasterMargin, globals.previewZoom);
  // At scale 0.5 the raster is made at 36 pixels per inch, so art 800 points wide becomes 400
  // pixels, its width on the canvas. That is why TransferIntoImage needs no scaling.
  const RasterizeSettings settings{kRasterColorSpaceRgb, kPointsPerInch * scale, false};
  TemporaryRaster temporary;
  if (ErrorCode error = suites::Rasterize()->RasterizeArtSet(set.Get(), &settings, &shown, kPlaceAbove,
                                                             nullptr, &temporary.art))
    return error;
  gTemporaryArtFlag = true;

  // Scroll offsets are pixels and are divided by scale to become document units: 30 pixels at
  // scale 0.5 move the centre 60 units left, because the picture moved right. The vertical sign is
  // opposite, since v grows upwards while rows grow downwards.
  const double centreH =
      (static_cast<double>(shown.left) + shown.right) / 2 - globals.previewScrollOffsets[0] / scale;
  const double centreV =
      (static_cast<double>(shown.top) + shown.bottom) / 2 + globals.previewScrollOffsets[1] / scale;
  if (globals.ShowPreviewBounds != 0)
    StorePreviewBounds(globals, centreH, centreV, canvas.width(), canvas.height(), scale);

  RasterDescription description{};
  if (ErrorCode error = suites::Raster()->GetRasterDescription(temporary.art, &description)) return error;
  // Anything but 24-bit RGB draws nothing and still succeeds.
  if ((description.colorSpace & 0x0F) != kRasterColorSpaceRgb || description.bitsPerPixel != 24)
    return kNoError;
  if (ErrorCode error = ClassifyPreview(temporary.art, globals.Method)) return error;
  const int32_t width = description.bounds.right - description.bounds.left;
  const int32_t height = description.bounds.bottom - description.bounds.top;
  // A 150-pixel raster on a 200-pixel canvas with offset 10 starts at 25 + 10 = 35. A raster wider
  // than the canvas can give a negative start, which the transfer clips.
  const int32_t left = (canvas.width() - width) / 2 + globals.previewScrollOffsets[0];
  const int32_t top = (canvas.height() - height) / 2 + globals.previewScrollOffsets[1];
  return TransferIntoImage(temporary.art, description, canvas, left, top);
}

}  // namespace contorneum
