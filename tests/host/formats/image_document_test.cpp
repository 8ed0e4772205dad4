// An image file opened as a document: one layer, one selected raster art,
// pixel (0, 0) at the artboard's top-left corner, one point per pixel unless
// the file states a resolution.
#include "formats/image_document.h"

#include <gtest/gtest.h>

#include "formats/image_encoders.h"
#include "formats/raster_file.h"

namespace contorneum::host {
namespace {

using testing::BytesOf;

// Returns a value, so it has to use EXPECT: ASSERT works in functions returning void alone.
RasterImage Decoded(const testing::Bytes& file) {
  StatusOr<RasterImage> image = DecodeRasterImage(file, "test", {});
  EXPECT_TRUE(image.ok()) << image.message();
  return std::move(image.value());
}

// The single raster art of the document's single layer.
ArtId OnlyArt(const Document& document) {
  // The counts are checked before the first child is taken, so a second layer or art does not go
  // unnoticed.
  EXPECT_EQ(document.LayerCount(), 1);
  const ArtId root = document.LayerAt(0)->group;
  EXPECT_EQ(document.Art().ChildCount(root), 1);
  return document.Art().FirstChild(root);
}

TEST(ImageDocument, PlacesPixelZeroAtTheTopLeftOfTheArtboard) {
  // 3 x 2 pixels; the top-left one black.
  StatusOr<Document> document = MakeImageDocument(Decoded(BytesOf("P1 3 2 1 0 0 0 0 0")));
  // In the plain PBM text the numbers after P1 are width and height, then one digit per pixel row
  // by row, where 1 is black.
  ASSERT_TRUE(document.ok()) << document.message();
  EXPECT_EQ(document->ArtboardWidth(), 3);
  EXPECT_EQ(document->ArtboardHeight(), 2);
  EXPECT_EQ(document->LayerAt(0)->name, kImageLayerName);
  const ArtId art = OnlyArt(document.value());
  EXPECT_EQ(document->Art().Kind(art), ArtKind::kRaster);
  EXPECT_EQ(document->Art().Attributes(art, kArtSelected), kArtSelected);
  const RasterArt& raster = *document->Art().Raster(art);
  // The row's first pixel is looked for in the top bit of its first byte.
  EXPECT_EQ(raster.RowData(0)[0] & 0x80, 0x80);  // black stays black
  // With a height of 2 and one point per pixel, v = 2 - row: row 0 lies at v 2, the top, and row 2
  // at v 0. The last entry is the centre.
  const struct {
    float x, row, h, v;
  } corners[] = {{0, 0, 0, 2}, {3, 0, 3, 2}, {0, 2, 0, 0}, {3, 2, 3, 0}, {1.5f, 1, 1.5f, 1}};
  for (const auto& c : corners) {
    const RealPoint point = raster.PixelToDocument(c.x, c.row);
    EXPECT_FLOAT_EQ(point.h, c.h) << c.x << ", " << c.row;
    EXPECT_FLOAT_EQ(point.v, c.v) << c.x << ", " << c.row;
  }
  const std::optional<RealRect> bounds = document->Art().Bounds(art);
  ASSERT_TRUE(bounds.has_value());
  // The image covers the artboard exactly, with no margin or offset.
  EXPECT_TRUE(SameRect(*bounds, document->ArtboardBounds()));
}

TEST(ImageDocument, StatedResolutionScalesPixelsToPoints) {
  testing::JpegSpec spec;
  spec.width = 16;
  spec.height = 8;
  spec.components = 1;
  spec.pixels.assign(16 * 8, 128);
  // A point is 1/72 inch, so at 144 dots per inch a pixel is 72 / 144 = 0.5 points and 16 x 8
  // pixels become 8 x 4 points.
  spec.dotsPerInch = 144;
  StatusOr<Document> document = MakeImageDocument(Decoded(testing::MakeJpeg(spec)));
  ASSERT_TRUE(document.ok()) << document.message();
  EXPECT_FLOAT_EQ(document->ArtboardWidth(), 8);
  EXPECT_FLOAT_EQ(document->ArtboardHeight(), 4);
  const RasterArt& raster = *document->Art().Raster(OnlyArt(document.value()));
  // Pixel position (16, 8) is the outer corner of the last pixel, which lands at the artboard's
  // bottom right, (8, 0).
  const RealPoint bottomRight = raster.PixelToDocument(16, 8);
  EXPECT_FLOAT_EQ(bottomRight.h, 8);
  EXPECT_FLOAT_EQ(bottomRight.v, 0);
}

TEST(ImageDocument, AFileThatIsNoImageIsAMessage) {
  // The name ends in .png although the content is text, so the refusal has to come from the bytes
  // and not from the extension.
  const std::string path = ::testing::TempDir() + "/not-an-image.png";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("plain text", file);
  // Closing flushes the text to disk before the file is read back.
  std::fclose(file);
  StatusOr<Document> document = ReadImageDocument(path, {});
  ASSERT_FALSE(document.ok());
  // The message starts with the path, so the user can tell which file was refused.
  EXPECT_EQ(document.message(), path + ": not a PNG, JPEG, PNM or BMP image");
  std::remove(path.c_str());
}

}  // namespace
}  // namespace contorneum::host
