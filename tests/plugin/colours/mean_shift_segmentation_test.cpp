// The pieces of the segmentation that are fixed by rule: the generator, the
// distinct-colour table, the mode table, and the merge of small regions.
#include "colours/mean_shift_segmentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

#include "colours/cluster_cleanup.h"
#include "colours/distinct_colours.h"
#include "colours/extraction_random.h"

namespace contorneum {
namespace {

LinearisedPlanes PlanesOf(int32_t width, int32_t height, const std::vector<Rgb8>& pixels) {
  LinearisedPlanes planes;
  planes.width = width;
  planes.height = height;
  for (const Rgb8& pixel : pixels) {
    planes.red.push_back(pixel.red);
    planes.green.push_back(pixel.green);
    planes.blue.push_back(pixel.blue);
  }
  return planes;
}

TEST(ExtractionRandom, FirstOutputsFromTheFixedSeed) {
  ExtractionRandom random;
  for (const int32_t expected : {12860, 20082, 10480, 9096, 3896}) EXPECT_EQ(random.Next(), expected);
  for (int32_t i = 0; i < 100000; ++i) {
    const int32_t value = random.Next();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, ExtractionRandom::kMaxValue);
  }
}

TEST(DistinctColours, MatchesAnOrderedCountOfTheKeys) {
  std::mt19937 generator(7);
  // Few values per channel so that colours repeat and share buckets.
  std::uniform_int_distribution<int32_t> channel(0, 3);
  std::vector<Rgb8> pixels;
  for (int32_t i = 0; i < 31 * 17; ++i) {
    pixels.push_back(Rgb8{static_cast<uint8_t>(channel(generator) * 85),
                          static_cast<uint8_t>(channel(generator)),
                          static_cast<uint8_t>(channel(generator) * 63 + 1)});
  }
  DistinctColours colours;
  ASSERT_EQ(FindDistinctColours(PlanesOf(31, 17, pixels), &colours), kNoError);

  std::map<uint32_t, int32_t> expected;
  for (const Rgb8& pixel : pixels) ++expected[pixel.red * 65536u + pixel.green * 256u + pixel.blue];
  ASSERT_EQ(colours.ColourCount(), static_cast<int32_t>(expected.size()));
  int32_t index = 0;
  for (const auto& [key, count] : expected) {
    EXPECT_EQ(colours.keys[index], key);
    EXPECT_EQ(colours.pixelCounts[index], count);
    ++index;
  }
  const LabFeatureConverter converter;
  for (size_t pixel = 0; pixel < pixels.size(); ++pixel) {
    const uint32_t key = colours.keys[colours.colourOfPixel[pixel]];
    EXPECT_EQ(key, pixels[pixel].red * 65536u + pixels[pixel].green * 256u + pixels[pixel].blue);
    const LabFeature want = converter.Convert(pixels[pixel].red, pixels[pixel].green, pixels[pixel].blue);
    EXPECT_EQ(colours.FeatureOfPixel(static_cast<int32_t>(pixel)).l, want.l);
  }
}

TEST(ModeTable, ColourCountChoosesTheMode) {
  struct Case {
    int32_t wantedCount;
    int32_t mode;
  };
  for (const Case& c : {Case{2, 2}, Case{8, 2}, Case{9, 1}, Case{30, 1}, Case{31, 0}, Case{50, 0}}) {
    EXPECT_EQ(ModeForColourCount(c.wantedCount), c.mode) << c.wantedCount;
  }
  EXPECT_FALSE(ParametersOfMode(0).mergeSmallRegions);
  EXPECT_TRUE(ParametersOfMode(1).mergeSmallRegions);
  EXPECT_EQ(ParametersOfMode(2).smallClusterSize, 0) << "mode 2 drops clusters below the size threshold";
}

TEST(SegmentColours, RefusesAModeOrPlanesThatDoNotFit) {
  Segmentation segmentation;
  LinearisedPlanes planes = PlanesOf(2, 1, {Rgb8{1, 2, 3}, Rgb8{4, 5, 6}});
  EXPECT_EQ(SegmentColours(planes, 3, {}, &segmentation), kBadParameterError);
  EXPECT_EQ(SegmentColours(planes, -1, {}, &segmentation), kBadParameterError);
  planes.blue.pop_back();
  EXPECT_EQ(SegmentColours(planes, 0, {}, &segmentation), kBadParameterError);
}

// Labels are given as text, one character per pixel, row after row.
std::vector<uint8_t> LabelsOf(const char* text) {
  std::vector<uint8_t> labels;
  for (const char* c = text; *c != '\0'; ++c) labels.push_back(static_cast<uint8_t>(*c - '0'));
  return labels;
}

TEST(MergeSmallRegions, MergesIntoTheNearestNeighbourOrLeavesALoneRegion) {
  // Pixel colours: 0 dark, 1 light, 2 mid; the centres sit on them.
  const Rgb8 palette[3] = {{20, 20, 20}, {230, 230, 230}, {120, 120, 120}};
  struct Case {
    const char* what;
    int32_t width;
    const char* colours;  // palette index per pixel
    const char* labels;
    int32_t centreCount;
    const char* expected;
  };
  const Case cases[] = {
      {"a lone region smaller than every size keeps its label", 2, "2222", "0000", 1, "0000"},
      {"a one-pixel image", 1, "1", "0", 1, "0"},
      {"an isolated pixel takes its surroundings' label", 5, "0000000000002000000000000",
       "0000000000001000000000000", 2, "0000000000000000000000000"},
      {"a small region takes the nearer of two neighbour labels", 6, "000111000111022111000111",
       "000111000111022111000111", 3, "000111000111011111000111"},
      {"large regions stay as they are", 4, "0000000011111111", "0000000011111111", 2, "0000000011111111"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> colourIndexes = LabelsOf(c.colours);
    std::vector<Rgb8> pixels;
    for (const uint8_t index : colourIndexes) pixels.push_back(palette[index]);
    const auto pixelCount = static_cast<int32_t>(pixels.size());
    DistinctColours colours;
    ASSERT_EQ(FindDistinctColours(PlanesOf(c.width, pixelCount / c.width, pixels), &colours), kNoError)
        << c.what;
    const LabFeatureConverter converter;
    std::vector<LabCentre> centres;
    for (int32_t i = 0; i < c.centreCount; ++i) {
      const LabFeature f = converter.Convert(palette[i].red, palette[i].green, palette[i].blue);
      centres.push_back(LabCentre{static_cast<float>(f.l), static_cast<float>(f.a), static_cast<float>(f.b)});
    }
    std::vector<uint8_t> labels = LabelsOf(c.labels);
    ASSERT_EQ(MergeSmallRegions(colours, 5.0f, centres, &labels), kNoError) << c.what;
    EXPECT_EQ(labels, LabelsOf(c.expected)) << c.what;
  }
}

TEST(SegmentColours, GrowthTakesAPixelWithMoreSelectedNeighboursThanTheModeAllows) {
  // One row: in index space each pixel's neighbours are the pixels either side
  // (and the two ends touch). Mode 1 grows a cluster into a pixel with more
  // than one selected neighbour; 180 pixels make its size threshold 3. A grey
  // background holds a red pair and a blue pixel, fenced by two lone colours
  // so that the grey cluster's growth does not reach them. The red pair alone
  // is too small for a cluster: red enters the palette only when the growth
  // takes the blue pixel, a colour too rare to grow a cluster of its own.
  const Rgb8 grey{128, 128, 128};
  const Rgb8 red{220, 30, 30};
  const Rgb8 blue{30, 30, 220};
  const Rgb8 green{30, 200, 30};
  const Rgb8 yellow{230, 220, 40};
  struct Case {
    const char* what;
    std::vector<Rgb8> patch;
    int32_t clusters;
  };
  const Case cases[] = {
      {"blue touches one red pixel: it stays out and red is too small", {green, blue, red, red, yellow}, 1},
      {"blue touches both red pixels: it joins and red makes a cluster", {green, red, blue, red, yellow}, 2},
  };
  for (const Case& c : cases) {
    std::vector<Rgb8> pixels(180, grey);
    std::copy(c.patch.begin(), c.patch.end(), pixels.begin() + 80);
    Segmentation segmentation;
    ASSERT_EQ(SegmentColours(PlanesOf(180, 1, pixels), 1, {}, &segmentation), kNoError) << c.what;
    EXPECT_EQ(segmentation.ClusterCount(), c.clusters) << c.what;
  }
}

TEST(SegmentColours, EveryPixelEndsInAClusterInEveryMode) {
  std::mt19937 generator(3);
  for (int32_t round = 0; round < 12; ++round) {
    const int32_t width = 20 + round * 5;
    const int32_t height = 30;
    // Blocks of a few random colours with noise on them.
    std::vector<Rgb8> palette(4);
    for (Rgb8& colour : palette) {
      colour = Rgb8{static_cast<uint8_t>(generator()), static_cast<uint8_t>(generator()),
                    static_cast<uint8_t>(generator())};
    }
    std::vector<Rgb8> pixels;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        Rgb8 colour = palette[(x / 10 + y / 10) % palette.size()];
        colour.red = static_cast<uint8_t>(colour.red ^ (generator() & 7));
        pixels.push_back(colour);
      }
    }
    const LinearisedPlanes planes = PlanesOf(width, height, pixels);
    for (int32_t mode = 0; mode < kModeCount; ++mode) {
      SCOPED_TRACE("round " + std::to_string(round) + ", mode " + std::to_string(mode));
      Segmentation segmentation;
      ASSERT_EQ(SegmentColours(planes, mode, {}, &segmentation), kNoError);
      ASSERT_LE(segmentation.ClusterCount(), kMaxClusters);
      ASSERT_EQ(segmentation.centres.size(), segmentation.colours.size());
      ASSERT_EQ(segmentation.labels.size(), pixels.size());
      if (segmentation.ClusterCount() == 0) continue;
      for (const uint8_t label : segmentation.labels) ASSERT_LT(label, segmentation.ClusterCount());
    }
  }
}

}  // namespace
}  // namespace contorneum
