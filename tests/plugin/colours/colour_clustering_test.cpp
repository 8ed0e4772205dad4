// Colour clustering end to end: pixel buffers in, 16-bit colours out.
#include "colours/colour_clustering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "colours/colour_conversion.h"
#include "test_images.h"

namespace contorneum {
namespace {

using test::Cluster;
using test::ClusterRun;
using test::DisplayRgb;
using test::MakeImage16;
using test::MakeImage32;
using test::PixelBuffer;

// Whether a 16-bit channel gives back an 8-bit source channel within one unit.
bool ChannelMatches(uint16_t output, int32_t source) {
  // Multiplying by 257 maps 0..255 exactly onto 0..65535, and the tolerance is one 8-bit unit: for
  // a source of 200 anything from 51143 to 51657 passes.
  return std::abs(static_cast<int32_t>(output) - source * 257) <= 257;
}

bool ColourMatches(const Rgb16& output, const DisplayRgb& input) {
  return ChannelMatches(output.red, input.red) && ChannelMatches(output.green, input.green) &&
         ChannelMatches(output.blue, input.blue);
}

std::string Describe(const std::vector<Rgb16>& colours) {
  std::string text;
  for (const Rgb16& c : colours) {
    text += "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ") ";
  }
  return text;
}

// Each input colour is matched by exactly one output colour and vice versa.
void ExpectSameColours(const std::vector<Rgb16>& output, const std::vector<DisplayRgb>& inputs) {
  // Equal sizes plus exactly one match for each input make the pairing one to one. This needs
  // inputs more than two units apart in at least one channel, as otherwise one output could match
  // two of them. A failed ASSERT leaves just this helper; the calling test goes on.
  ASSERT_EQ(output.size(), inputs.size()) << Describe(output);
  for (const DisplayRgb& input : inputs) {
    EXPECT_EQ(
        std::count_if(output.begin(), output.end(), [&](const Rgb16& c) { return ColourMatches(c, input); }),
        1)
        << "input " << int{input.red} << "," << int{input.green} << "," << int{input.blue} << " in "
        << Describe(output);
  }
}

// Far enough apart that an output within the tolerance of one of them cannot also match another.
constexpr DisplayRgb kRust{200, 60, 40};
constexpr DisplayRgb kSky{40, 120, 210};
constexpr DisplayRgb kLeaf{90, 180, 70};

// Three vertical bands of flat colour.
PixelBuffer ThreeBands(int32_t width, int32_t height) {
  // With a width of 90 the bands cover columns 0 to 29, 30 to 59 and 60 to 89. If the width is not
  // a multiple of 3, the bands differ slightly in size.
  return MakeImage32(width, height, [width](int32_t x, int32_t) {
    if (x < width / 3) return kRust;
    return x < 2 * width / 3 ? kSky : kLeaf;
  });
}

TEST(ExtractionColourCount, TheCallersCountRule) {
  struct Case {
    int32_t wanted;
    int32_t count;
  };
  // A wanted count of 1 is raised to 2, while zero, negative counts and counts above 50 all become
  // 50. ClusterPixelColours treats zero and negative counts differently, as the next test shows:
  // there they become 2.
  for (const Case& c : {Case{0, 50}, Case{1, 2}, Case{2, 2}, Case{8, 8}, Case{50, 50}, Case{51, 50},
                        Case{60, 50}, Case{-1, 50}, Case{INT32_MIN, 50}}) {
    EXPECT_EQ(ExtractionColourCount(c.wanted), c.count) << c.wanted;
  }
}

TEST(ClusterPixelColours, CountsOutsideTwoToFiftyAreClampedHere) {
  std::mt19937 generator(11);
  std::uniform_int_distribution<int32_t> channel(0, 255);
  // The image is built once, so the run with the outside count and the run with its clamped count
  // see the same pixels.
  const PixelBuffer noise = MakeImage32(96, 96, [&](int32_t, int32_t) {
    return DisplayRgb{static_cast<uint8_t>(channel(generator)), static_cast<uint8_t>(channel(generator)),
                      static_cast<uint8_t>(channel(generator))};
  });
  struct Case {
    int32_t wanted;
    int32_t sameAs;
  };
  // Each count is compared with a run at the limit it should be clamped to. Equal colours in equal
  // order show that the clamped value was used throughout and not just as a cap on the size of the
  // result.
  for (const Case& c : {Case{60, 50}, Case{1, 2}, Case{0, 2}, Case{-5, 2}}) {
    const ClusterRun run = Cluster(noise, c.wanted);
    const ClusterRun reference = Cluster(noise, c.sameAs);
    EXPECT_EQ(run.error, reference.error) << c.wanted;
    EXPECT_EQ(run.colours, reference.colours) << c.wanted;
    EXPECT_LE(run.colours.size(), static_cast<size_t>(c.sameAs)) << c.wanted;
  }
}

TEST(ClusterPixelColours, RejectsBuffersItCannotRead) {
  const PixelBuffer image = ThreeBands(30, 30);
  // Starts with an entry so that the first refused call has to clear the list. The vector is
  // shared by all rows, so the later ones begin with it already empty.
  std::vector<Rgb16> colours{Rgb16{1, 2, 3}};
  struct Case {
    const char* what;
    const void* pixels;
    int32_t bytesPerRow, width, height, depth;
  };
  // Every row spoils one argument of an otherwise readable image. The short row is a single byte
  // under the 30 * 4 = 120 bytes that 30 pixels of 32 bits need.
  const Case cases[] = {
      {"depth 8", image.bytes.data(), image.bytesPerRow, 30, 30, 8},
      {"depth 24", image.bytes.data(), image.bytesPerRow, 30, 30, 24},
      {"rows shorter than the width", image.bytes.data(), 30 * 4 - 1, 30, 30, 32},
      {"no pixels", nullptr, image.bytesPerRow, 30, 30, 32},
      {"negative width", image.bytes.data(), image.bytesPerRow, -30, 30, 32},
      {"negative height", image.bytes.data(), image.bytesPerRow, 30, -1, 32},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClusterPixelColours(c.pixels, c.bytesPerRow, c.width, c.height, c.depth, 8, {}, &colours),
              kVectorizeError)
        << c.what;
    EXPECT_TRUE(colours.empty()) << c.what;
  }
}

TEST(ClusterPixelColours, LargeFlatAreasGiveExactlyTheirColours) {
  struct Case {
    const char* what;
    PixelBuffer image;
    std::vector<DisplayRgb> expected;
    // Starts at the number of colours in the image and goes well beyond it: asking for more must
    // not split a flat colour or invent another one.
    std::vector<int32_t> wantedCounts;
  };
  const Case cases[] = {
      {"two halves",
       MakeImage32(64, 48, [](int32_t x, int32_t) { return x < 32 ? kRust : kSky; }),
       {kRust, kSky},
       {2, 8, 30, 50}},
      {"three bands", ThreeBands(90, 60), {kRust, kSky, kLeaf}, {3, 8, 30, 50}},
      {"a disc on a ground",
       MakeImage32(80, 80,
                   [](int32_t x, int32_t y) {
                     // Squared distance from the centre (40, 40) against 400, a radius of 20, so
                     // the disc stays clear of the image edges.
                     return (x - 40) * (x - 40) + (y - 40) * (y - 40) < 400 ? kLeaf : kSky;
                   }),
       {kLeaf, kSky},
       {2, 20, 40}},
  };
  for (const Case& c : cases) {
    for (const int32_t wanted : c.wantedCounts) {
      // The comparison is made in a helper, so a failure would otherwise give the helper's line
      // without saying which image and count were used.
      SCOPED_TRACE(std::string(c.what) + ", n = " + std::to_string(wanted));
      const ClusterRun run = Cluster(c.image, wanted);
      ASSERT_EQ(run.error, kNoError);
      ExpectSameColours(run.colours, c.expected);
    }
  }
}

TEST(ClusterPixelColours, AskingForFewerColoursThanFoundKeepsTheFirst) {
  const PixelBuffer image = ThreeBands(90, 60);
  const ClusterRun all = Cluster(image, 3);
  const ClusterRun two = Cluster(image, 2);
  ASSERT_EQ(all.error, kNoError);
  ASSERT_EQ(two.error, kNoError);
  ASSERT_EQ(all.colours.size(), 3u);
  // Compared exactly and in order: the smaller count must give the same clusters in the same
  // sequence and just stop earlier. A method that shared the pixels out anew for each count would
  // fail here.
  EXPECT_EQ(two.colours, std::vector<Rgb16>(all.colours.begin(), all.colours.begin() + 2));
}

TEST(ClusterPixelColours, TooFewColours) {
  struct Case {
    const char* what;
    PixelBuffer image;
  };
  // An empty image counts as having too few colours, unlike the negative sizes above, which are
  // refused with kVectorizeError. The 16-bit row gives its channels as 5-bit values, 0 to 31.
  const Case cases[] = {
      {"one colour", MakeImage32(64, 64, [](int32_t, int32_t) { return kSky; })},
      {"one colour in 16 bits", MakeImage16(64, 64,
                                            [](int32_t, int32_t) {
                                              return DisplayRgb{3, 20, 30};
                                            })},
      {"an empty image", MakeImage32(0, 0, [](int32_t, int32_t) { return kSky; })},
  };
  for (const Case& c : cases) {
    // A single colour is an error at each of these counts, and the one colour that was there is
    // not handed out either.
    for (const int32_t wanted : {2, 20, 50}) {
      const ClusterRun run = Cluster(c.image, wanted);
      EXPECT_EQ(run.error, kTooFewColorsError) << c.what << ", n = " << wanted;
      EXPECT_TRUE(run.colours.empty()) << c.what;
    }
  }
}

TEST(ClusterPixelColours, SixteenBitPixels) {
  // 5-bit channels come back as themselves, widened to 16 bits.
  const DisplayRgb first{25, 7, 5};
  const DisplayRgb second{5, 15, 26};
  const PixelBuffer image = MakeImage16(64, 48, [&](int32_t x, int32_t) { return x < 32 ? first : second; });
  const ClusterRun run = Cluster(image, 8);
  ASSERT_EQ(run.error, kNoError);
  ASSERT_EQ(run.colours.size(), 2u) << Describe(run.colours);
  // Adding 15, half of 31 rounded down, rounds the division to the nearest value: 25 gives 1638390
  // / 31 = 52851, where plain truncation would give 52850. The ends are exact, 0 to 0 and 31 to
  // 65535.
  auto widen = [](uint8_t five) { return static_cast<uint16_t>((five * 65535 + 15) / 31); };
  for (const DisplayRgb& input : {first, second}) {
    const Rgb16 expected{widen(input.red), widen(input.green), widen(input.blue)};
    // Equality without tolerance, stricter than ColourMatches: a flat 5-bit colour must come
    // through the conversion there and back unchanged.
    EXPECT_EQ(std::count(run.colours.begin(), run.colours.end(), expected), 1) << Describe(run.colours);
  }
}

// Flat images of 2, 4 and 8 colours in vertical bands give back exactly their
// colours, near-black and near-white included, for every count that asks for
// at least as many colours as there are.
TEST(ClusterPixelColours, FlatImagesGiveBackTheirExactColours) {
  struct Case {
    const char* what;
    std::vector<DisplayRgb> flats;
  };
  const Case cases[] = {
      {"a blue on white", {{30, 60, 190}, {255, 255, 255}}},
      {"near-black and near-white", {{6, 8, 10}, {250, 251, 249}}},
      {"black and white", {{0, 0, 0}, {255, 255, 255}}},
      {"four flats", {{0x2a, 0x5c, 0xaa}, {0xc8, 0x30, 0x2a}, {0xf0, 0xc0, 0x40}, {0x30, 0x90, 0x50}}},
      {"four with near-black and near-white", {{12, 10, 14}, {244, 246, 250}, {255, 0, 0}, {0, 0, 255}}},
      {"eight saturated and greys",
       {{255, 0, 0},
        {0, 255, 0},
        {0, 0, 255},
        {255, 255, 0},
        {0, 255, 255},
        {255, 0, 255},
        {20, 20, 20},
        {235, 235, 235}}},
  };
  for (const Case& c : cases) {
    const auto bands = static_cast<int32_t>(c.flats.size());
    // Each band is 24 pixels wide and 60 high, so every colour has 1440 pixels and one connected
    // region, however many bands there are.
    const PixelBuffer image =
        MakeImage32(24 * bands, 60, [&](int32_t x, int32_t) { return c.flats[static_cast<size_t>(x / 24)]; });
    for (const int32_t wanted : {bands, 8, 20, 50}) {
      if (wanted < bands) continue;
      SCOPED_TRACE(std::string(c.what) + ", n = " + std::to_string(wanted));
      const ClusterRun run = Cluster(image, wanted);
      ASSERT_EQ(run.error, kNoError);
      ExpectSameColours(run.colours, c.flats);
    }
  }
}

// Images that plainly hold two or more colours are never refused: small
// images, where a fixed minimum cluster size would exceed every colour's
// share, and fine detail, where no colour has a large connected region.
TEST(ClusterPixelColours, SmallImagesAndFineDetailAreNotRefused) {
  constexpr DisplayRgb kRed{255, 0, 0};
  constexpr DisplayRgb kBlue{0, 0, 255};
  const std::vector<DisplayRgb> four = {
      {0x2a, 0x5c, 0xaa}, {0xc8, 0x30, 0x2a}, {0xf0, 0xc0, 0x40}, {20, 20, 20}};
  // A fixed seed makes the noise image the same in each run. The lambda holds the generator by
  // reference, and the image is built once, so all counts below work on the same pixels.
  std::mt19937 noise(7);
  std::uniform_int_distribution<int32_t> channel(0, 255);
  struct Case {
    const char* what;
    PixelBuffer image;
    std::vector<DisplayRgb> exact;  // the colours expected, when they are known
  };
  // The quadrant index x / 6 + 2 * (y / 6) runs from 0 to 3, leaving 36 pixels a colour. The 5 x 5
  // image has just 10 and 15. In the first checkerboard a pixel touches its own colour at the
  // corners alone, so no side-connected region is larger than one pixel.
  const Case cases[] = {
      {"four bands, 60 x 30",
       MakeImage32(60, 30, [&](int32_t x, int32_t) { return four[static_cast<size_t>(x / 15)]; }), four},
      {"four quadrants, 12 x 12",
       MakeImage32(12, 12,
                   [&](int32_t x, int32_t y) { return four[static_cast<size_t>(x / 6 + 2 * (y / 6))]; }),
       four},
      {"two colours, 5 x 5",
       MakeImage32(5, 5, [](int32_t x, int32_t) { return x < 2 ? kRust : kSky; }),
       {kRust, kSky}},
      {"checkerboard of single pixels",
       MakeImage32(60, 40, [&](int32_t x, int32_t y) { return (x + y) % 2 == 0 ? kRed : kBlue; }),
       {kRed, kBlue}},
      {"checkerboard of 2 x 2 squares",
       MakeImage32(60, 40, [&](int32_t x, int32_t y) { return (x / 2 + y / 2) % 2 == 0 ? kRed : kBlue; }),
       {kRed, kBlue}},
      {"rgb noise",
       MakeImage32(60, 30,
                   [&](int32_t, int32_t) {
                     return DisplayRgb{static_cast<uint8_t>(channel(noise)),
                                       static_cast<uint8_t>(channel(noise)),
                                       static_cast<uint8_t>(channel(noise))};
                   }),
       {}},
  };
  for (const Case& c : cases) {
    for (const int32_t wanted : {2, 4, 8, 9, 20, 31, 50}) {
      SCOPED_TRACE(std::string(c.what) + ", n = " + std::to_string(wanted));
      const ClusterRun run = Cluster(c.image, wanted);
      ASSERT_EQ(run.error, kNoError);
      // Three outcomes: for noise the number of colours must lie between 2 and the wanted count;
      // when at least as many are wanted as exist, they must come back exactly; when fewer are
      // wanted, the limit must be reached. The four bands with a count of 2 therefore give two
      // colours, not an error.
      if (c.exact.empty()) {
        EXPECT_GE(run.colours.size(), 2u) << Describe(run.colours);
        EXPECT_LE(run.colours.size(), static_cast<size_t>(wanted));
      } else if (static_cast<size_t>(wanted) >= c.exact.size()) {
        ExpectSameColours(run.colours, c.exact);
      } else {
        EXPECT_EQ(run.colours.size(), static_cast<size_t>(wanted)) << Describe(run.colours);
      }
    }
  }
}

// Large areas of three colours with square dots of two further colours; each
// dot colour has enough pixels for a cluster, and its regions are the dots,
// side x side pixels (the growth of the band clusters leaves a colour with
// enough pixels for a cluster of its own alone).
PixelBuffer DottedBands(int32_t dotSide) {
  // Static, so the lambda can use both colours without capturing them.
  static constexpr DisplayRgb kDotA{250, 220, 30};
  static constexpr DisplayRgb kDotB{160, 30, 200};
  return MakeImage32(120, 120, [dotSide](int32_t x, int32_t y) {
    // Dots repeat every 12 pixels. The conditions x >= 6 and y >= 6 remove those of the first row
    // and column of cells for sides up to 6, which leaves 9 x 9 = 81 dots.
    const bool inDot = x % 12 < dotSide && y % 12 < dotSide && x >= 6 && y >= 6;
    // Cells alternate between the two colours, giving 41 dots of one and 40 of the other. Even
    // with a side of 2 that is 164 and 160 pixels, so what tells the sides apart is the size of a
    // region, not the total of the colour.
    if (inDot) return (x / 12 + y / 12) % 2 == 0 ? kDotA : kDotB;
    if (x < 40) return kRust;
    return x < 80 ? kSky : kLeaf;
  });
}

TEST(ClusterPixelColours, ManyColoursDropClustersWithoutATenPixelRegion) {
  // n = 40 is the finest mode: a cluster must own a region of 10 pixels.
  struct Case {
    int32_t dotSide;
    size_t expectedCount;
  };
  // Sides of 2 and 3 give regions of 4 and 9 pixels, both under 10, so the three bands remain
  // alone. Sides of 4 and 6 give 16 and 36 pixels, and both dot colours are kept.
  for (const Case& c : {Case{2, 3}, Case{3, 3}, Case{4, 5}, Case{6, 5}}) {
    const ClusterRun run = Cluster(DottedBands(c.dotSide), 40);
    ASSERT_EQ(run.error, kNoError);
    EXPECT_EQ(run.colours.size(), c.expectedCount)
        << "dots of " << c.dotSide << ": " << Describe(run.colours);
    // Checked at every dot size, since the right number of colours could also come about by losing
    // a band and keeping a dot colour.
    for (const DisplayRgb band : {kRust, kSky, kLeaf}) {
      EXPECT_EQ(std::count_if(run.colours.begin(), run.colours.end(),
                              [&](const Rgb16& colour) { return ColourMatches(colour, band); }),
                1)
          << Describe(run.colours);
    }
  }
}

TEST(ClusterPixelColours, CancelKeepsTheClustersFoundSoFar) {
  const PixelBuffer image = ThreeBands(90, 60);
  const int64_t pixelCount = 90 * 60;
  struct Case {
    const char* what;
    int32_t clustersBeforeCancel;
    ErrorCode error;
    size_t colourCount;
  };
  // Stopping is not an error in itself: the clusters found by then are judged like a finished
  // result. One is too few and is not handed out, two are enough.
  const Case cases[] = {
      {"cancel before the first search", 0, kTooFewColorsError, 0},
      {"cancel after the first cluster", 1, kTooFewColorsError, 0},
      {"cancel after the second cluster", 2, kNoError, 2},
      {"never cancel", 99, kNoError, 3},
  };
  for (const Case& c : cases) {
    // The value -1 marks that no call has come yet; the first call sets the starting point and is
    // not taken for a cluster.
    int64_t lastDone = -1;
    int32_t clustersSeen = 0;
    const ClusterProgress progress = [&](int64_t done, int64_t total) {
      EXPECT_EQ(total, pixelCount);
      EXPECT_GE(done, lastDone > 0 ? lastDone : 0) << "progress never goes back";
      // Each increase of done after the first call is taken as one more cluster. Calls that repeat
      // the same value are allowed and do not count.
      if (done > lastDone && lastDone >= 0) ++clustersSeen;
      lastDone = done;
      // Returning true asks the clustering to stop. The counter is updated first, so the very call
      // that reports the wanted cluster also cancels. With 0 the first call already does, before
      // anything is found.
      return clustersSeen >= c.clustersBeforeCancel;
    };
    const ClusterRun run = Cluster(image, 8, progress);
    EXPECT_EQ(run.error, c.error) << c.what;
    ASSERT_EQ(run.colours.size(), c.colourCount) << c.what;
    for (const Rgb16& colour : run.colours) {
      // Which two of the three bands were found before the cancel is left open, but a colour cut
      // short must still be a real one and not a mixture.
      EXPECT_TRUE(ColourMatches(colour, kRust) || ColourMatches(colour, kSky) || ColourMatches(colour, kLeaf))
          << c.what << ": " << Describe(run.colours);
    }
  }
}

TEST(ClusterPixelColours, ACallbackThatThrowsIsReportedNotPropagated) {
  // The return type is spelled out because a lambda that just throws would be deduced as returning
  // void, which does not convert to the bool a progress callback gives.
  const ClusterProgress progress = [](int64_t, int64_t) -> bool { throw std::runtime_error("callback"); };
  const ClusterRun run = Cluster(ThreeBands(30, 30), 8, progress);
  EXPECT_EQ(run.error, kUnexpectedFailureError);
  EXPECT_TRUE(run.colours.empty());
}

// Random small images of several kinds: the clustering never fails other than
// by finding too few colours, gives 2 to n colours, and gives them again.
TEST(ClusterPixelColours, RandomImagesGiveTwoToNColoursDeterministically) {
  // The fixed seed gives the same 48 images in each run. All rounds draw from this one generator,
  // so adding or removing a draw changes every image after it.
  std::mt19937 generator(20240601);
  auto uniform = [&](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(generator);
  };
  auto randomColour = [&] {
    return DisplayRgb{static_cast<uint8_t>(uniform(0, 255)), static_cast<uint8_t>(uniform(0, 255)),
                      static_cast<uint8_t>(uniform(0, 255))};
  };
  for (int32_t round = 0; round < 48; ++round) {
    const int32_t width = uniform(1, 70);
    const int32_t height = uniform(1, 70);
    // The kind repeats every 4 rounds and the 16-bit format every 5. These have no common factor,
    // so within 20 rounds each kind meets both pixel formats.
    const int32_t kind = round % 4;
    // Between one and six colours, drawn for noise and gradients as well although those do not use
    // them. With a single colour, stripes and rectangles become flat images, which lead to the
    // too-few-colours result allowed below.
    std::vector<DisplayRgb> flats(static_cast<size_t>(uniform(1, 6)));
    for (DisplayRgb& flat : flats) flat = randomColour();
    const DisplayRgb from = randomColour();
    const DisplayRgb to = randomColour();
    const int32_t stripe = uniform(1, 9);
    // Noise pixels come from a generator of their own, seeded with the round, so the image size
    // does not affect what later rounds draw.
    std::mt19937 pixelGenerator(static_cast<uint32_t>(round));
    auto colourAt = [&](int32_t x, int32_t y) -> DisplayRgb {
      switch (kind) {
        case 0: {  // noise
          std::uniform_int_distribution<int32_t> channel(0, 255);
          return DisplayRgb{static_cast<uint8_t>(channel(pixelGenerator)),
                            static_cast<uint8_t>(channel(pixelGenerator)),
                            static_cast<uint8_t>(channel(pixelGenerator))};
        }
        case 1:  // stripes
          // Diagonal stripes: pixels with equal x + y share a colour, and the colour changes every
          // stripe steps of that sum.
          return flats[((x + y) / stripe) % flats.size()];
        case 2: {  // gradient
          auto mix = [&](uint8_t a, uint8_t b) {
            // Computed in int, so a falling channel works as well: from 200 to 100 over a width of
            // 11, x = 5 gives 200 - 500 / 10 = 150. The last column reaches b exactly. The max
            // avoids dividing by zero when the width is 1.
            return static_cast<uint8_t>(a + (b - a) * x / std::max(width - 1, 1));
          };
          return DisplayRgb{mix(from.red, to.red), mix(from.green, to.green),
                            static_cast<uint8_t>(y * 255 / std::max(height - 1, 1))};
        }
        default:  // a few flat rectangles
          // A grid of three columns and two rows: the column, 0 to 2, plus three times the row
          // gives a cell number from 0 to 5. The remainder brings it into the list when there are
          // fewer than six colours, so some cells then share one.
          return flats[(x * 3 / std::max(width, 1) + (y * 2 / std::max(height, 1)) * 3) % flats.size()];
      }
    };
    const bool sixteenBits = round % 5 == 4;
    const PixelBuffer image = sixteenBits
                                  ? MakeImage16(width, height,
                                                [&](int32_t x, int32_t y) {
                                                  const DisplayRgb c = colourAt(x, y);
                                                  // Dropping three bits turns 0..255 into the 0..31
                                                  // that a 5-bit channel holds.
                                                  return DisplayRgb{static_cast<uint8_t>(c.red >> 3),
                                                                    static_cast<uint8_t>(c.green >> 3),
                                                                    static_cast<uint8_t>(c.blue >> 3)};
                                                })
                                  : MakeImage32(width, height, colourAt);
    const int32_t wanted = uniform(2, 50);
    SCOPED_TRACE("round " + std::to_string(round) + ": kind " + std::to_string(kind) + ", " +
                 std::to_string(width) + " x " + std::to_string(height) + ", n = " + std::to_string(wanted));
    const ClusterRun first = Cluster(image, wanted);
    const ClusterRun second = Cluster(image, wanted);
    // Too few colours is a proper answer here, for instance for an image of one pixel. Any other
    // error stops the test at this round.
    ASSERT_TRUE(first.error == kNoError || first.error == kTooFewColorsError) << first.error;
    if (first.error == kNoError) {
      EXPECT_GE(first.colours.size(), 2u);
      EXPECT_LE(first.colours.size(), static_cast<size_t>(wanted));
    } else {
      EXPECT_TRUE(first.colours.empty());
    }
    EXPECT_EQ(second.error, first.error);
    // Compared with the order included. Both runs read the same buffer, so a difference could come
    // from the clustering alone, such as state kept between calls or a random start.
    EXPECT_EQ(second.colours, first.colours);
  }
}

}  // namespace
}  // namespace contorneum
