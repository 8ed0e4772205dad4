// The colour conversions of colour extraction. Pixels are linearised with a
// 2.2 gamma table, weighted into XYZ with integer weights and turned into
// integer L*a*b* features; cluster centres (float L*a*b*) come back as 8-bit
// RGB in the same linearised space, and a 1/2.2 gamma turns those into the
// 16-bit display channels of the colour list. Every cut to an integer and every
// single-precision rounding is deliberate: the extracted colours depend on them.
#pragma once

#include <array>
#include <cstdint>

namespace contorneum {

// The white point of the L*a*b* space, as single-precision values.
inline constexpr float kWhitePointX = 0.9496307373046875f;
inline constexpr float kWhitePointY = 1.0f;
inline constexpr float kWhitePointZ = 1.4058685302734375f;

// An integer L*a*b* feature of one colour.
struct LabFeature {
  int32_t l;
  int32_t a;
  int32_t b;
};

// A cluster centre in L*a*b*.
struct LabCentre {
  float l;
  float a;
  float b;
};

// An 8-bit RGB colour, channels 0 to 255.
struct Rgb8 {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// Linearisation of 8-bit channels: entry i is trunc(255 (i/255)^2.2).
std::array<uint8_t, 256> BuildLinearisationTable8();
// Linearisation of 5-bit channels (16-bit pixels): trunc(255 (i/31)^2.2).
std::array<uint8_t, 32> BuildLinearisationTable5();

// Linearised 8-bit RGB to an integer L*a*b* feature. Holds the 256-entry table
// of the L*a*b* companding function, built once by the constructor; Convert
// allocates nothing.
class LabFeatureConverter {
 public:
  LabFeatureConverter();
  LabFeature Convert(uint8_t red, uint8_t green, uint8_t blue) const;

 private:
  std::array<double, 256> companded_;
};

// L*a*b* to 8-bit linearised RGB, each channel clamped to 0..255; L below 0.1
// is black.
Rgb8 LabToRgb8(LabCentre lab);

// One 8-bit channel to the 16-bit channel of the colour list, through the 1/2.2
// gamma that undoes the linearisation.
uint16_t Rgb8ChannelToOutput16(uint8_t channel);

}  // namespace contorneum
