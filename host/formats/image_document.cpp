/*
 * Turns a decoded raster into a one-layer document measured in points, reading the raster from a
 * file first when given a path. The scaling is worked out and stored in the raster before it is
 * moved into its art, and the layer is made before the art because its group is the art's parent.
 */
#include "formats/image_document.h"

#include <cmath>
#include <utility>

#include "formats/raster_file.h"

namespace contorneum::host {
namespace {

constexpr double kPointsPerInch = 72;

}  // namespace

StatusOr<Document> MakeImageDocument(RasterImage image) {
  // A 300 x 150 pixel image at 144 dpi gets scale 0.5 and a 150 x 75 point artboard.
  const Resolution resolution = image.resolution.value_or(Resolution{kPointsPerInch, kPointsPerInch});
  const float scaleX = static_cast<float>(kPointsPerInch / resolution.x);
  const float scaleY = static_cast<float>(kPointsPerInch / resolution.y);
  const float width = static_cast<float>(image.raster.Width()) * scaleX;
  const float height = static_cast<float>(image.raster.Height()) * scaleY;
  image.raster.SetMatrix(ArtMatrix{scaleX, 0, 0, scaleY, 0, height});

  Document document;
  if (document.SetArtboardSize(width, height) != kNoError)
    return Status::Failure("the image's size in points is out of range");
  LayerId layer;
  if (document.NewLayer(kImageLayerName, 0, &layer) != kNoError)
    return Status::Failure("cannot make the image's layer");
  ArtId art;
  const ArtId root = document.FindLayer(layer)->group;
  // The || order matters: art is set by NewArt, so SetAttributes runs only once that has
  // succeeded.
  if (document.Art().NewArt(ArtBody(std::move(image.raster)), PaintOrder::kInsideOnTop, root, &art) !=
          kNoError ||
      document.Art().SetAttributes(art, kArtSelected, kArtSelected) != kNoError)
    return Status::Failure("not enough memory for the image's art");
  return document;
}

StatusOr<Document> ReadImageDocument(const std::string& path, const RasterReadOptions& options) {
  StatusOr<RasterImage> image = ReadRasterFile(path, options);
  if (!image.ok()) return image.status();
  return MakeImageDocument(std::move(image.value()));
}

}  // namespace contorneum::host
