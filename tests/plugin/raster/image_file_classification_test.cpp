// From an image file to the work image: the host's readers, its raster suite
// and the plug-in's acquisition and classification agree on what is dark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/image_document.h"
#include "formats/raster_file.h"
#include "raster/raster_acquisition.h"
#include "raster_test_fixture.h"
#include "vectorize/pixel_classification.h"

namespace contorneum {
namespace {

using ImageFileClassificationTest = RasterTest;

// Carries small images through the whole chain: the bytes are decoded, wrapped in a document that
// becomes the host's current one, and the raster art found in its first layer is read back through
// the plug-in and classified into a 1-bit image. Each step needs the result of the one before, so
// the assertions stop a case at the first failure.
TEST_F(ImageFileClassificationTest, DarkPixelsOfEveryFileKindBecomeBlack) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<uint32_t> expected;  // work pixels of "Black & White": 1 black
  };
  // PBM packs pixels from the top bit, so 10100000 gives 1, 0, 1. In the grey files 0, 100 and 127
  // come out black and 200 and 255 white.
  const Case cases[] = {
      {"PBM: 1 is black", std::string("P4 3 1\n") + char(0b10100000), {1, 0, 1}},
      {"PGM: luminance", std::string("P5 3 1 255\n") + char(0) + char(200) + char(100), {1, 0, 1}},
      {"plain PGM", "P2 3 1 255\n0 255 127\n", {1, 0, 1}},
      {"PPM",
       std::string("P6 2 1 255\n") + char(250) + char(250) + char(250) + char(10) + char(20) + char(30),
       {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes(c.file.begin(), c.file.end());
    host::StatusOr<host::RasterImage> image = host::DecodeRasterImage(bytes, "test", {});
    ASSERT_TRUE(image.ok()) << image.message();
    host::StatusOr<host::Document> document = host::MakeImageDocument(std::move(image.value()));
    ASSERT_TRUE(document.ok()) << document.message();
    host().document() = std::move(document.value());
    const host::Layer* layer = host().document().LayerAt(0);
    ASSERT_NE(layer, nullptr);
    const ArtHandle raster = host::ToArtHandle(host().document().Art().FirstChild(layer->group));

    OffscreenImage source;
    ASSERT_EQ(DescribeRaster(raster, &source), kNoError);
    // DescribeRaster has to come first, as it fills in the bounds that are passed here as the area
    // to read.
    ASSERT_EQ(ReadRasterPixels(&source, source.description.bounds), kNoError);
    OffscreenImage work;
    // The work image takes the source's rectangle, so both use the same coordinates. One bit of
    // grey means 0 for white and 1 for black.
    ASSERT_EQ(work.Create(source.Rect(), kRasterColorSpaceGrey, 1, 0), kNoError);
    work.Clear();
    ASSERT_EQ(ClassifyToPalette(source, work), kNoError);
    std::vector<uint32_t> pixels;
    // The images are a single row high, so row 0 holds all their pixels.
    for (int32_t x = 0; x < work.Width(); ++x) pixels.push_back(work.GetPixel(x, 0));
    EXPECT_EQ(pixels, c.expected);
  }
}

}  // namespace
}  // namespace contorneum
