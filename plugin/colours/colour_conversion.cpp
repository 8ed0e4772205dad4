// Colour conversions of colour extraction: gamma tables, RGB to L*a*b*
// features and back, and the 16-bit output channels.
#include "colours/colour_conversion.h"

#include <algorithm>
#include <cmath>

namespace contorneum {
namespace {

constexpr double kLinearisationGamma = 2.2;

// Integer RGB-to-XYZ weights, scaled by 10000 (rows X, Y, Z; columns R, G, B).
constexpr int32_t kXyzWeights[3][3] = {{4268, 3695, 1682}, {2261, 6865, 873}, {116, 951, 7182}};
// A full-scale channel (255) times the weight scale (10000).
constexpr double kWeightedFullScale = 2550000.0;
// kWeightedFullScale times the white point X and Z: exact in double.
constexpr double kWeightedWhiteX = 2421558.380126953;
constexpr double kWeightedWhiteZ = 3584964.7521972656;

// The L*a*b* companding function: cube root above (6/29)^3, a line below it
// that meets the cube root's slope; 16/116 is the line's value at 0.
constexpr double kCompandingThreshold = 0.008856;
constexpr double kCompandingSlope = 7.787;
constexpr double kCompandingOffset = 0.137931034482759;
constexpr float kCompandingOffsetSingle = 0.137931034482759f;
constexpr float kCompandingSlopeSingle = 7.787f;
// 6/29: the inverse function switches from the cube to the line here.
constexpr float kInverseCompandingThreshold = 0.206893034422964f;

// Below this lightness a centre is black.
constexpr float kBlackLightness = 0.1f;

// XYZ to RGB, the inverse of the weights above, in single precision.
constexpr float kRgbFromXyz[3][3] = {{3.2459888458251953f, -1.670142650604248f, -0.5572455525398254f},
                                     {-1.0805410146713257f, 2.0376245975494385f, 0.005430473014712334f},
                                     {0.0908893570303917f, -0.24298253655433655f, 1.400671124458313f}};

// The single-precision value nearest 1/2.2.
constexpr float kOutputGammaExponent = 0.45454547f;

// Quantises a weighted sum, divided by its full scale, to a table index.
int32_t QuantiseToIndex(int32_t weightedSum, double fullScale) {
  const float ratio = static_cast<float>(weightedSum / fullScale);
  const auto index = static_cast<int32_t>(ratio * 255.0f + 0.5f);
  return std::clamp(index, 0, 255);
}

// Rounds half away from zero for positive values, half toward minus infinity
// otherwise (zero included), then cuts toward zero.
int32_t RoundSigned(float value) {
  return static_cast<int32_t>(value > 0.0f ? value + 0.5f : value - 0.5f);
}

float InverseCompanding(float t) {
  if (t > kInverseCompandingThreshold) return t * t * t;
  return (t - kCompandingOffsetSingle) / kCompandingSlopeSingle;
}

// Cuts toward zero and clamps to 0..255; clamping the float first keeps the
// cut defined however far out of range a centre converts.
uint8_t ClampChannel(float scaled) {
  return static_cast<uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
}

}  // namespace

std::array<uint8_t, 256> BuildLinearisationTable8() {
  std::array<uint8_t, 256> table{};
  table[255] = 255;
  for (int32_t i = 1; i <= 254; ++i) {
    table[i] = static_cast<uint8_t>(255.0 * std::pow(i / 255.0, kLinearisationGamma));
  }
  return table;
}

std::array<uint8_t, 32> BuildLinearisationTable5() {
  std::array<uint8_t, 32> table{};
  table[31] = 255;
  for (int32_t i = 1; i <= 30; ++i) {
    table[i] = static_cast<uint8_t>(255.0 * std::pow(i / 31.0, kLinearisationGamma));
  }
  return table;
}

LabFeatureConverter::LabFeatureConverter() {
  for (int32_t q = 0; q < 256; ++q) {
    const double t = q / 255.0;
    companded_[q] = t > kCompandingThreshold ? std::cbrt(t) : kCompandingSlope * t + kCompandingOffset;
  }
}

LabFeature LabFeatureConverter::Convert(uint8_t red, uint8_t green, uint8_t blue) const {
  int32_t sums[3];
  for (int32_t row = 0; row < 3; ++row) {
    sums[row] = kXyzWeights[row][0] * red + kXyzWeights[row][1] * green + kXyzWeights[row][2] * blue;
  }
  const double fx = companded_[QuantiseToIndex(sums[0], kWeightedWhiteX)];
  const double fy = companded_[QuantiseToIndex(sums[1], kWeightedFullScale)];
  const double fz = companded_[QuantiseToIndex(sums[2], kWeightedWhiteZ)];
  LabFeature feature;
  feature.l = static_cast<int32_t>(static_cast<float>(116.0 * fy - 16.0) + 0.5f);
  feature.a = RoundSigned(static_cast<float>(500.0 * (fx - fy)));
  feature.b = RoundSigned(static_cast<float>(200.0 * (fy - fz)));
  return feature;
}

Rgb8 LabToRgb8(LabCentre lab) {
  if (lab.l < kBlackLightness) return Rgb8{0, 0, 0};
  const float fy = (lab.l + 16.0f) / 116.0f;
  const float xyz[3] = {kWhitePointX * InverseCompanding(fy + 0.002f * lab.a),
                        kWhitePointY * InverseCompanding(fy),
                        kWhitePointZ * InverseCompanding(fy - 0.005f * lab.b)};
  uint8_t rgb[3];
  for (int32_t row = 0; row < 3; ++row) {
    const float linear =
        kRgbFromXyz[row][0] * xyz[0] + kRgbFromXyz[row][1] * xyz[1] + kRgbFromXyz[row][2] * xyz[2];
    rgb[row] = ClampChannel(255.0f * linear);
  }
  return Rgb8{rgb[0], rgb[1], rgb[2]};
}

uint16_t Rgb8ChannelToOutput16(uint8_t channel) {
  const auto display =
      static_cast<float>(std::pow(channel / 255.0, static_cast<double>(kOutputGammaExponent)));
  return static_cast<uint16_t>(display * 65535.0f);
}

}  // namespace contorneum
