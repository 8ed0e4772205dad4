// An image file opened as a document: an artboard of the image's size and one
// layer holding the image as one selected raster art.
//
// The raster's matrix puts the top-left corner of pixel (0, 0) at the
// artboard's top-left corner, rows going down the page while document v goes
// up: pixel-space point (x, row) lands on document point (x s, H - row s),
// where s is 72 / dpi points per pixel on each axis (1 when the file states no
// resolution) and H the artboard's height in points.
#ifndef CONTORNEUM_HOST_FORMATS_IMAGE_DOCUMENT_H
#define CONTORNEUM_HOST_FORMATS_IMAGE_DOCUMENT_H

#include <string>

#include "document/document.h"
#include "formats/raster_image.h"

namespace contorneum::host {

inline constexpr const char* kImageLayerName = "Layer 1";

// The document holding image, which it takes.
[[nodiscard]] StatusOr<Document> MakeImageDocument(RasterImage image);

// ReadRasterFile (path "-" is standard input), then MakeImageDocument.
[[nodiscard]] StatusOr<Document> ReadImageDocument(const std::string& path, const RasterReadOptions& options);

}  // namespace contorneum::host

#endif
