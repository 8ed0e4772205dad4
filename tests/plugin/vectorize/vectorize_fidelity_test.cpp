// End to end: generated pictures are vectorized, the paths the document
// receives are rendered back at the raster's pixel centres, and the result is
// compared with the pixels the paths were made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "vectorize/vectorize_command.h"
#include "vectorize_fixture.h"

namespace contorneum {
namespace {

const Rgb8 kWhite{255, 255, 255};
const Rgb8 kBlack{0, 0, 0};

LabelImage Discs() {
  LabelImage image(96, 80);
  image.Disc(1, 30, 30, 18);
  image.Disc(1, 70, 50, 11.5);
  image.Disc(1, 20, 66, 6);
  return image;
}
LabelImage Rings() {
  LabelImage image(96, 96);
  image.Ring(1, 48, 48, 14, 30);
  image.Disc(1, 48, 48, 6);
  return image;
}
// Block capitals: an E, an L and a T with its counters and notches.
LabelImage Letters() {
  LabelImage image(100, 60);
  image.Block(1, 8, 10, 14, 50);
  image.Block(1, 14, 10, 32, 16);
  image.Block(1, 14, 27, 28, 33);
  image.Block(1, 14, 44, 32, 50);
  image.Block(1, 40, 10, 46, 50);
  image.Block(1, 46, 44, 62, 50);
  image.Block(1, 68, 10, 94, 16);
  image.Block(1, 78, 16, 84, 50);
  return image;
}
LabelImage Stripes() {
  LabelImage image(90, 64);
  for (int32_t x = 4; x + 5 <= 86; x += 11) image.Block(1, x, 4, x + 5, 60);
  return image;
}
// Four flat colours meeting along straight and curved borders.
LabelImage Poster() {
  LabelImage image(96, 80);
  image.Block(1, 0, 40, 96, 80);
  image.Disc(2, 34, 38, 20);
  image.Ring(3, 70, 30, 6, 14);
  image.Block(3, 10, 62, 60, 72);
  return image;
}

struct FidelityCase {
  const char* name;
  LabelImage (*picture)();
  int32_t method;
  std::vector<Rgb8> colours;  // label i is painted in colours[i]
  // Pixels whose centre the curves put in another region, as measured on
  // this picture, with a margin under a twentieth: a change of the fitting
  // that moves 5 percent more of them fails.
  int64_t maxMismatches;
};

void PrintTo(const FidelityCase& c, std::ostream* out) {
  *out << c.name;
}

class VectorizeFidelityTest : public VectorizeTest, public ::testing::WithParamInterface<FidelityCase> {};

// With Trap and Include White every pixel's own region is a path, so the
// render must cover every pixel centre (no gap between adjacent regions),
// and, away from the borders between regions, show the pixel's own label.
TEST_P(VectorizeFidelityTest, RenderedPathsMatchTheClassifiedPixels) {
  const FidelityCase& c = GetParam();
  const LabelImage picture = c.picture();
  const ArtHandle raster = AddRaster(picture, c.colours);
  UseSettings(c.method, 1.5, 0, /*trap=*/1, /*includeWhite=*/1);
  if (c.method == kMethodColors) SetColorList(c.colours);

  VectorizeRequest request{};
  request.target = raster;
  ASSERT_EQ(RunVectorize(request), kNoError);
  ASSERT_EQ(LayerArtCount(), 2) << "the raster and the new group";
  const LabelImage rendered = Render(Shapes(TopArt(), c.colours), picture.width, picture.height);

  int64_t interior = 0, interiorMismatches = 0, mismatches = 0, gaps = 0;
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      const bool same = rendered.at(x, y) == picture.at(x, y);
      if (rendered.at(x, y) == kUnpainted) ++gaps;
      if (!same) ++mismatches;
      if (AwayFromBoundary(picture, x, y)) {
        ++interior;
        if (!same) ++interiorMismatches;
      }
    }
  }
  const double pixels = double(picture.width) * picture.height;
  RecordProperty("mismatched_fraction", std::to_string(double(mismatches) / pixels));
  RecordProperty("interior_mismatched_fraction",
                 std::to_string(double(interiorMismatches) / double(interior)));
  EXPECT_EQ(gaps, 0) << "pixels no path covers";
  EXPECT_EQ(interiorMismatches, 0) << "of " << interior << " pixels away from the borders";
  // Along the borders a curve may pass a pixel centre on the wrong side within
  // the tolerance.
  EXPECT_LE(mismatches, c.maxMismatches) << "of " << pixels << " pixels";
}

INSTANTIATE_TEST_SUITE_P(
    GeneratedPictures, VectorizeFidelityTest,
    ::testing::Values(FidelityCase{"BlackWhiteDiscs", Discs, kMethodBlackAndWhite, {kWhite, kBlack}, 10},
                      FidelityCase{"BlackWhiteRings", Rings, kMethodBlackAndWhite, {kWhite, kBlack}, 37},
                      FidelityCase{"BlackWhiteLetters", Letters, kMethodBlackAndWhite, {kWhite, kBlack}, 0},
                      FidelityCase{"BlackWhiteStripes", Stripes, kMethodBlackAndWhite, {kWhite, kBlack}, 0},
                      FidelityCase{"ColorsRings", Rings, kMethodColors, {{250, 240, 200}, {20, 60, 160}}, 37},
                      FidelityCase{"ColorsPoster",
                                   Poster,
                                   kMethodColors,
                                   {{240, 230, 210}, {30, 110, 60}, {200, 40, 40}, {40, 40, 120}},
                                   34}),
    [](const ::testing::TestParamInfo<FidelityCase>& info) { return std::string(info.param.name); });

// A line one pixel wide at a shallow angle is, after thresholding, runs of
// pixels that touch only at corners, each below Ignore Dust: together they are
// a line far longer, and its paths must reach from one end to the other. In
// Colors runs every pixel of such a line is also one pixel thin, which the
// thin-pixel cleanup recoloured away at every angle, a level line too.
TEST_F(VectorizeTest, ThinDiagonalLinesAreNotDroppedAsDust) {
  struct Case {
    double degrees;
    int32_t trap;
    int32_t method;
  };
  const Case cases[] = {
      {8, 1, kMethodBlackAndWhite},  {8, 0, kMethodBlackAndWhite}, {30, 1, kMethodBlackAndWhite},
      {30, 0, kMethodBlackAndWhite}, {0, 1, kMethodColors},        {8, 1, kMethodColors},
      {8, 0, kMethodColors},         {30, 1, kMethodColors},       {30, 0, kMethodColors}};
  for (const Case c : cases) {
    SCOPED_TRACE(std::to_string(c.degrees) + " degrees, trap " + std::to_string(c.trap) + ", method " +
                 std::to_string(c.method));
    LabelImage picture(120, 80);
    const double slope = std::tan(c.degrees * 3.14159265358979 / 180.0);
    int32_t lastX = 10;
    for (int32_t x = 10; x < 110; ++x) {
      const auto y = static_cast<int32_t>(std::lround(10 + (x - 10) * slope));
      if (y >= 70) break;
      picture.at(x, y) = 1;
      lastX = x;
    }
    const ArtHandle raster = AddRaster(picture, {kWhite, kBlack});
    UseSettings(c.method, 1.5, /*ignoreDust=*/8, c.trap, /*includeWhite=*/0);
    VectorizeRequest request{};
    request.target = raster;
    ASSERT_EQ(RunVectorize(request), kNoError);
    // Columns of the line that some black path reaches.
    std::vector<bool> reached(static_cast<size_t>(picture.width), false);
    for (const RenderedShape& shape : Shapes(TopArt(), {kWhite, kBlack})) {
      if (shape.label != 1) continue;
      for (const auto& ring : shape.rings) {
        double low = 1e300, high = -1e300;
        for (const auto& point : ring) low = std::min(low, point[0]), high = std::max(high, point[0]);
        for (int32_t x = std::max(0, static_cast<int32_t>(low)); x < std::min<double>(high, picture.width);
             ++x)
          reached[static_cast<size_t>(x)] = true;
      }
    }
    const auto covered = std::count(reached.begin() + 10, reached.begin() + lastX + 1, true);
    EXPECT_GE(covered, (lastX - 10 + 1) * 9 / 10) << covered << " of " << lastX - 10 + 1 << " columns";
  }
}

}  // namespace
}  // namespace contorneum
