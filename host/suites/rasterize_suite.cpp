// "AI Rasterize Suite" 4 over the document model: raster art painted into a
// new RGB raster at a chosen resolution, as the preview palette asks for its
// picture. Without antialiasing each new pixel takes the colour of the source
// pixel under its centre (nearest neighbour); with it, the same (the host has
// no smoother resampling yet, and the preview asks for none). Only raster
// art is painted: the preview rasterizes nothing else, and a host that drew
// paths here would need a renderer it has no other use for.
#include <algorithm>
#include <cmath>
#include <vector>

#include "suites/art_handle.h"
#include "suites/suite_call.h"
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

constexpr double kPointsPerInch = 72;
// Far beyond any preview area, and still far from kMaxRasterBytes.
constexpr int64_t kMaxRasterizedPixels = int64_t{1} << 26;

// Appends the visible raster art of art's subtree, bottom to top.
void CollectRasters(const ArtTree& tree, ArtId art, std::vector<ArtId>* rasters) {
  if ((tree.Attributes(art) & kArtHidden) != 0) return;
  if (tree.Raster(art) != nullptr) {
    rasters->push_back(art);
    return;
  }
  for (ArtId child = tree.FirstChild(art); !child.IsNull(); child = tree.NextSibling(child))
    CollectRasters(tree, child, rasters);
}

struct Rgb {
  uint8_t red, green, blue;
};

uint8_t Scale255(int32_t a, int32_t b) {
  return static_cast<uint8_t>((a * b + 127) / 255);
}

// The colour of one pixel of the source, by its format; Kind is fixed per
// raster so that the inner loop does not branch on the format.
enum class SourceKind { kBit, kGrey, kInk, kRgb, kCmyk };

template <SourceKind kKind>
Rgb ReadPixel(const uint8_t* row, int32_t x, int32_t bytesPerPixel) {
  if constexpr (kKind == SourceKind::kBit) {
    const bool ink = (row[x >> 3] >> (7 - (x & 7))) & 1;
    return ink ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  } else {
    const uint8_t* pixel = row + static_cast<ptrdiff_t>(x) * bytesPerPixel;
    if constexpr (kKind == SourceKind::kGrey) return Rgb{pixel[0], pixel[0], pixel[0]};
    if constexpr (kKind == SourceKind::kInk) {
      const uint8_t value = static_cast<uint8_t>(255 - pixel[0]);
      return Rgb{value, value, value};
    }
    if constexpr (kKind == SourceKind::kRgb) return Rgb{pixel[0], pixel[1], pixel[2]};
    if constexpr (kKind == SourceKind::kCmyk) {
      const int32_t white = 255 - pixel[3];
      return Rgb{Scale255(255 - pixel[0], white), Scale255(255 - pixel[1], white),
                 Scale255(255 - pixel[2], white)};
    }
  }
  return Rgb{255, 255, 255};
}

struct Placement {
  double left, top, step;  // document position of the new raster's pixel (0, 0) corner; units per pixel
  int32_t width, height;
};

// Paints source into target (24-bit RGB, rows top down) by nearest
// neighbour: each target pixel centre is taken back into source pixel space.
template <SourceKind kKind>
void PaintRaster(const RasterArt& source, const ArtMatrix& inverse, const Placement& place,
                 RasterArt* target) {
  const PixelRect& bounds = source.PixelBounds();
  const int32_t bytesPerPixel = source.Format().ChannelCount();
  const bool alpha = source.Format().alpha;
  const int32_t alphaOffset = bytesPerPixel - 1;
  for (int32_t row = 0; row < place.height; ++row) {
    const double v = place.top - (row + 0.5) * place.step;
    double h = place.left + 0.5 * place.step;
    // Raster point of the row's first centre and its step per pixel.
    double rx = inverse.a * h + inverse.c * v + inverse.tx;
    double ry = inverse.b * h + inverse.d * v + inverse.ty;
    const double dx = inverse.a * place.step, dy = inverse.b * place.step;
    uint8_t* out = target->RowData(row);
    for (int32_t x = 0; x < place.width; ++x, rx += dx, ry += dy, out += 3) {
      const double columnValue = std::floor(rx), rowValue = std::floor(-ry);
      if (columnValue < bounds.left || columnValue >= bounds.right || rowValue < bounds.top ||
          rowValue >= bounds.bottom)
        continue;
      const int32_t column = static_cast<int32_t>(columnValue) - bounds.left;
      const uint8_t* sourceRow = source.RowData(static_cast<int32_t>(rowValue) - bounds.top);
      const Rgb colour = ReadPixel<kKind>(sourceRow, column, bytesPerPixel);
      if (alpha && kKind != SourceKind::kBit) {
        const int32_t a = sourceRow[static_cast<ptrdiff_t>(column) * bytesPerPixel + alphaOffset];
        out[0] = static_cast<uint8_t>(Scale255(colour.red, a) + Scale255(out[0], 255 - a));
        out[1] = static_cast<uint8_t>(Scale255(colour.green, a) + Scale255(out[1], 255 - a));
        out[2] = static_cast<uint8_t>(Scale255(colour.blue, a) + Scale255(out[2], 255 - a));
      } else {
        out[0] = colour.red;
        out[1] = colour.green;
        out[2] = colour.blue;
      }
    }
  }
}

void Paint(const RasterArt& source, const Placement& place, RasterArt* target) {
  const std::optional<ArtMatrix> inverse = source.Matrix().Inverted();
  if (!inverse || source.Pixels().empty()) return;
  const RasterFormat& format = source.Format();
  switch (format.colorSpace) {
    case RasterColorSpace::kGrey:
      if (format.bitsPerChannel == 1) {
        PaintRaster<SourceKind::kBit>(source, *inverse, place, target);
      } else if ((source.Flags() & kRasterInvertedFlag) != 0) {
        PaintRaster<SourceKind::kGrey>(source, *inverse, place, target);
      } else {
        PaintRaster<SourceKind::kInk>(source, *inverse, place, target);
      }
      break;
    case RasterColorSpace::kRgb:
      PaintRaster<SourceKind::kRgb>(source, *inverse, place, target);
      break;
    case RasterColorSpace::kCmyk:
      PaintRaster<SourceKind::kCmyk>(source, *inverse, place, target);
      break;
  }
}

extern "C" {

static ErrorCode RasterizeArtSet(ArtSetRef set, const RasterizeSettings* settings, const RealRect* bounds,
                                 int16_t paintOrder, ArtHandle prep, ArtHandle* raster) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (settings == nullptr || bounds == nullptr || raster == nullptr) return kBadParameterError;
    const std::vector<ArtId>* members = host.artSets().Find(set);
    if (members == nullptr || settings->colorSpace != kRasterColorSpaceRgb) return kBadParameterError;
    const double resolution = settings->resolution;
    if (!(resolution > 0) || !std::isfinite(resolution)) return kBadParameterError;
    const double across = static_cast<double>(bounds->right) - bounds->left;
    const double down = static_cast<double>(bounds->top) - bounds->bottom;
    if (!(across > 0) || !(down > 0) || !std::isfinite(across) || !std::isfinite(down))
      return kBadParameterError;
    const double pixelsPerUnit = resolution / kPointsPerInch;
    const double width = std::ceil(across * pixelsPerUnit), height = std::ceil(down * pixelsPerUnit);
    if (width * height > static_cast<double>(kMaxRasterizedPixels)) return kOutOfMemoryError;

    Placement place{bounds->left, bounds->top, 1 / pixelsPerUnit, static_cast<int32_t>(width),
                    static_cast<int32_t>(height)};
    RasterArt made;
    const RasterFormat format{RasterColorSpace::kRgb, 8, false};
    if (const ErrorCode error = made.Allocate(format, PixelRect{0, 0, place.width, place.height}))
      return error;
    std::fill(made.Pixels().begin(), made.Pixels().end(), uint8_t{255});
    // Raster point (x, -row) to the document: h = left + x step, v = top - row step.
    const float step = static_cast<float>(place.step);
    made.SetMatrix(ArtMatrix{step, 0, 0, step, bounds->left, bounds->top});

    const ArtTree& tree = host.document().Art();
    std::vector<ArtId> rasters;
    // The set is front to back; painting goes back to front.
    for (auto art = members->rbegin(); art != members->rend(); ++art) {
      if (tree.IsValid(*art)) CollectRasters(tree, *art, &rasters);
    }
    for (ArtId art : rasters) Paint(*tree.Raster(art), place, &made);

    if (paintOrder < kPlaceAbove || paintOrder > kPlaceInsideOnBottom) return kBadParameterError;
    Document& document = host.document();
    PaintOrder order = static_cast<PaintOrder>(paintOrder - kPlaceAbove);
    ArtId target = FromArtHandle(prep);
    if (prep == nullptr) {
      const Layer* layer = document.FindLayer(document.CurrentLayer());
      if (order != PaintOrder::kAbove || layer == nullptr) return kBadParameterError;
      target = layer->group;
      order = PaintOrder::kInsideOnTop;
    }
    ArtTree& edited = document.Art();
    if (!edited.IsValid(target)) return kBadParameterError;
    const bool inside = order == PaintOrder::kInsideOnTop || order == PaintOrder::kInsideOnBottom;
    const ArtId container = inside ? target : edited.Parent(target);
    if (!container.IsNull() && !document.IsArtEditable(container)) return kLayerLockedError;
    ArtId created;
    if (const ErrorCode error = edited.NewArt(ArtBody(std::move(made)), order, target, &created))
      return error;
    *raster = ToArtHandle(created);
    return kNoError;
  });
}

}  // extern "C"

constexpr RasterizeSuite kRasterizeSuite{kRasterizeSuiteVersion, RasterizeArtSet};

}  // namespace

const RasterizeSuite* RasterizeSuiteTable() {
  return &kRasterizeSuite;
}

}  // namespace contorneum::host
