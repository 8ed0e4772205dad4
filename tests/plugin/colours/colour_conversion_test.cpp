// The colour conversions against values worked out by hand from the formulas
// (an independent script following the same single/double precision steps).
#include "colours/colour_conversion.h"

#include <gtest/gtest.h>

namespace contorneum {
namespace {

// Pins the colour conversions to fixed expected numbers, stage by stage. Two tests check the
// lookup tables that linearise 8-bit and 5-bit channels, the next two check the step from linear
// RGB to an integer Lab feature and the step from a Lab centre back to linear RGB, and the last
// checks the gamma that turns a linear channel into a 16-bit output value. The round trip joins
// the two Lab steps, so a change to one constant can fail several tests.
TEST(LinearisationTable, EightBitEntries) {
  const std::array<uint8_t, 256> table = BuildLinearisationTable8();
  struct Case {
    int32_t index;
    uint8_t expected;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{10, 0}, Case{64, 12}, Case{128, 55}, Case{200, 149},
                        Case{254, 252}, Case{255, 255}}) {
    EXPECT_EQ(table[c.index], c.expected) << "entry " << c.index;
  }
  // Equal neighbours are allowed because the dark end is flat: entries 0, 1 and 10 are all 0.
  for (int32_t i = 1; i < 256; ++i) EXPECT_LE(table[i - 1], table[i]) << "monotonic at " << i;
}

TEST(LinearisationTable, FiveBitEntries) {
  const std::array<uint8_t, 32> expected = {0,   0,   0,   1,   2,   4,   6,   9,   12,  16, 21,
                                            26,  31,  37,  44,  51,  59,  68,  77,  86,  97, 108,
                                            119, 132, 145, 158, 173, 188, 203, 220, 237, 255};
  EXPECT_EQ(BuildLinearisationTable5(), expected);
}

TEST(LabFeatureConverter, Features) {
  struct Case {
    uint8_t red, green, blue;
    LabFeature expected;
  };
  const Case cases[] = {
      {255, 255, 255, {100, 0, 32}},  // the X sum of white overshoots its full scale and is clamped
      {0, 0, 0, {0, 0, 0}},           // a = b = 0 rounds down to 0, not to -1
      {255, 0, 0, {55, 78, 82}},     {0, 255, 0, {86, -76, 95}},  {0, 0, 255, {35, 60, -71}},
      {55, 55, 55, {54, 2, 20}},     {128, 64, 32, {61, 17, 45}}, {10, 200, 90, {81, -53, 43}},
  };
  const LabFeatureConverter converter;
  for (const Case& c : cases) {
    const LabFeature feature = converter.Convert(c.red, c.green, c.blue);
    // The braces widen each channel to int, since a uint8_t would be streamed as a character.
    EXPECT_EQ(feature.l, c.expected.l) << int{c.red} << "," << int{c.green} << "," << int{c.blue};
    EXPECT_EQ(feature.a, c.expected.a) << int{c.red} << "," << int{c.green} << "," << int{c.blue};
    EXPECT_EQ(feature.b, c.expected.b) << int{c.red} << "," << int{c.green} << "," << int{c.blue};
  }
}

TEST(LabToRgb8, ConvertsAndClamps) {
  struct Case {
    const char* what;
    LabCentre lab;
    Rgb8 expected;
  };
  // A neutral Lab value does not give equal channels here: L 50 with a = b = 0 yields 29, 47, 85.
  // The same tint shows in the feature of white above, whose b is 32.
  const Case cases[] = {
      {"below the black lightness", {0.05f, 10.0f, 10.0f}, {0, 0, 0}},
      {"at the black lightness", {0.1f, 0.0f, 0.0f}, {0, 0, 0}},
      {"mid grey of this white point", {50.0f, 0.0f, 0.0f}, {29, 47, 85}},
      {"red", {53.5f, 80.0f, 67.0f}, {248, 0, 5}},
      {"clamped high and low", {100.0f, 100.0f, -100.0f}, {255, 74, 255}},
      {"clamped low", {20.0f, -80.0f, 90.0f}, {0, 15, 0}},
      {"white of this white point", {100.0f, 0.0f, 0.0f}, {160, 255, 255}},
  };
  for (const Case& c : cases) {
    const Rgb8 rgb = LabToRgb8(c.lab);
    EXPECT_EQ(rgb.red, c.expected.red) << c.what;
    EXPECT_EQ(rgb.green, c.expected.green) << c.what;
    EXPECT_EQ(rgb.blue, c.expected.blue) << c.what;
  }
}

TEST(LabToRgb8, RoundTripOfLinearisedColoursStaysClose) {
  const LabFeatureConverter converter;
  // These are linear values, as the tables produce them: 149 is the 8-bit table's entry for 200,
  // and 55 its entry for 128.
  for (const Rgb8 colour : {Rgb8{149, 10, 4}, Rgb8{4, 48, 166}, Rgb8{203, 203, 203}, Rgb8{55, 55, 55}}) {
    const LabFeature f = converter.Convert(colour.red, colour.green, colour.blue);
    const Rgb8 back =
        LabToRgb8(LabCentre{static_cast<float>(f.l), static_cast<float>(f.a), static_cast<float>(f.b)});
    // The integer feature loses up to half a unit in each of L, a and b.
    EXPECT_NEAR(back.red, colour.red, 4);
    EXPECT_NEAR(back.green, colour.green, 4);
    EXPECT_NEAR(back.blue, colour.blue, 4);
  }
}

TEST(Rgb8ChannelToOutput16, GammaValues) {
  struct Case {
    uint8_t channel;
    uint16_t expected;
  };
  // The curve is steep near black and flat near white: going from 0 to 1 adds 5279, going from 254
  // to 255 only 117. It roughly undoes the table: 128 linearises to 55, and 55 comes back as
  // 32633, which is about 127 on the 8-bit scale.
  for (const Case& c : {Case{0, 0}, Case{1, 5279}, Case{10, 15036}, Case{55, 32633}, Case{128, 47908},
                        Case{200, 58683}, Case{254, 65418}, Case{255, 65535}}) {
    EXPECT_EQ(Rgb8ChannelToOutput16(c.channel), c.expected) << int{c.channel};
  }
}

}  // namespace
}  // namespace contorneum
