// Small documents for the output writers: an artboard of 100 by 50 points,
// one layer, and art added by the test.
#ifndef CONTORNEUM_TESTS_HOST_FORMATS_OUTPUT_TEST_DOCUMENTS_H
#define CONTORNEUM_TESTS_HOST_FORMATS_OUTPUT_TEST_DOCUMENTS_H

#include <gtest/gtest.h>

#include <vector>

#include "document/document.h"

namespace contorneum::host {

inline constexpr float kTestArtboardWidth = 100;
inline constexpr float kTestArtboardHeight = 50;

struct OutputTestDocument {
  Document document;
  LayerId layer;
  ArtId root;

  OutputTestDocument() {
    EXPECT_EQ(document.SetArtboardSize(kTestArtboardWidth, kTestArtboardHeight), kNoError);
    EXPECT_EQ(document.NewLayer("Layer 1", 0, &layer), kNoError);
    root = document.FindLayer(layer)->group;
  }

  ArtId Add(ArtKind kind, ArtId container) {
    ArtId created;
    EXPECT_EQ(document.Art().NewArt(kind, PaintOrder::kInsideOnTop, container, &created), kNoError);
    return created;
  }

  // A closed straight polygon of corner anchors, in document space.
  ArtId AddPolygon(ArtId container, const std::vector<RealPoint>& points, const PathStyle& style = {}) {
    PathArt path;
    std::vector<PathSegment> segments;
    for (const RealPoint& p : points) segments.push_back(PathSegment{p, p, p, true});
    EXPECT_EQ(path.AssignSegments(segments), kNoError);
    path.SetClosed(true);
    path.SetStyle(style);
    ArtId created;
    EXPECT_EQ(document.Art().NewArt(ArtBody(std::move(path)), PaintOrder::kInsideOnTop, container, &created),
              kNoError);
    return created;
  }

  // An 8-bit grey raster of width by height pixels, one point per pixel, its
  // top-left at the artboard's top-left.
  ArtId AddRaster(int32_t width, int32_t height) {
    RasterArt raster;
    EXPECT_EQ(
        raster.Allocate(RasterFormat{RasterColorSpace::kGrey, 8, false}, PixelRect{0, 0, width, height}),
        kNoError);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x)
        raster.RowData(y)[x] = static_cast<uint8_t>((x * 37 + y * 11) & 0xFF);
    }
    raster.SetMatrix(ArtMatrix{1, 0, 0, 1, 0, kTestArtboardHeight});
    ArtId created;
    EXPECT_EQ(document.Art().NewArt(ArtBody(std::move(raster)), PaintOrder::kInsideOnTop, root, &created),
              kNoError);
    return created;
  }
};

}  // namespace contorneum::host

#endif
