// "AI Art Suite" 4 (type, bounds, user attributes), "AI Real Math Suite" 1,
// "AI Color Conversion Suite" 5, "AI Custom Color Suite" 4 and the colour
// picker of "AI User Suite" 4.
#include <cmath>
#include <cstring>
#include <vector>

#include "contorneum/suites.h"
#include "suite_test_fixture.h"
#include "suites/art_handle.h"

namespace contorneum::host {
namespace {

// Drives the host's art, matrix, colour and colour-picker suites through the interfaces that
// Acquire returns, and compares the answers with values worked out by hand. ArtSuiteTest makes one
// layer before its test and keeps that layer's group as the parent for new art; the other tests
// need no document and use the plain fixture. State is planted or read back through host_ and
// controls_, while the call under test goes through the suite. Later lines depend on the steps
// guarded by ASSERT, so a failure there ends the test.
class ArtSuiteTest : public SuiteTest {
 protected:
  ArtSuiteTest() : art_(Acquire<ArtSuite>(kArtSuiteName, kArtSuiteVersion)) {
    LayerId layer;
    // EXPECT is used because the fatal ASSERT macros return from the enclosing function and cannot
    // stand in a constructor.
    EXPECT_EQ(host_.document().NewLayer("Layer 1", 0, &layer), kNoError);
    root_ = host_.document().FindLayer(layer)->group;
  }
  const ArtSuite& art_;
  ArtId root_;
};

TEST_F(ArtSuiteTest, TypeBoundsAndAttributes) {
  RasterArt body;
  ASSERT_EQ(body.Allocate({RasterColorSpace::kGrey, 8, false}, PixelRect{0, 0, 4, 2}), kNoError);
  // Moves the raster up by 2. The four by two pixels hang down from the origin, so they would
  // cover v from 0 to -2; after the move they cover 2 to 0, which is the rectangle expected below.
  body.SetMatrix(ArtMatrix{1, 0, 0, 1, 0, 2});
  ArtId raster;
  ASSERT_EQ(host_.document().Art().NewArt(ArtBody(std::move(body)), PaintOrder::kInsideOnTop, root_, &raster),
            kNoError);
  const ArtHandle handle = ToArtHandle(raster);

  int16_t type = 0;
  ASSERT_EQ(art_.GetArtType(handle, &type), kNoError);
  EXPECT_EQ(type, kArtTypeRaster);
  RealRect bounds{};
  ASSERT_EQ(art_.GetArtBounds(handle, &bounds), kNoError);
  EXPECT_TRUE(SameRect(bounds, RealRect{0, 2, 4, 0}));

  // The second argument is the mask of attributes to touch and the third holds their new values,
  // so this sets selected and clears hidden in one call.
  ASSERT_EQ(art_.SetArtUserAttributes(handle, ::kArtSelected | ::kArtHidden, ::kArtSelected), kNoError);
  int32_t attributes = -1;
  // The mask also asks for locked, which was not set, so only the selected bit may come back.
  // Starting from -1 makes an unwritten result fail.
  ASSERT_EQ(art_.GetArtUserAttributes(handle, ::kArtSelected | ::kArtLocked, &attributes), kNoError);
  EXPECT_EQ(attributes, ::kArtSelected);
  ASSERT_EQ(art_.SetArtUserAttributes(handle, ::kArtSelected, 0), kNoError);
  // -1 has every bit set and so asks for all attributes; zero means that the clear worked and that
  // nothing else was switched on along the way.
  ASSERT_EQ(art_.GetArtUserAttributes(handle, -1, &attributes), kNoError);
  EXPECT_EQ(attributes, 0);

  // Stale and null handles are refused, never followed.
  ASSERT_EQ(host_.document().Art().Dispose(raster), kNoError);
  // The first handle was valid until the Dispose just above, so the loop tries a stale handle and
  // a null one on all four calls.
  for (const ArtHandle bad : {handle, ArtHandle{nullptr}}) {
    EXPECT_EQ(art_.GetArtType(bad, &type), kBadParameterError);
    EXPECT_EQ(art_.GetArtBounds(bad, &bounds), kBadParameterError);
    EXPECT_EQ(art_.GetArtUserAttributes(bad, 1, &attributes), kBadParameterError);
    EXPECT_EQ(art_.SetArtUserAttributes(bad, 1, 1), kBadParameterError);
  }
}

TEST_F(SuiteTest, RealMathInvertsAndTransforms) {
  const RealMathSuite& math = Acquire<RealMathSuite>(kRealMathSuiteName, kRealMathSuiteVersion);
  const RealMatrix matrix{2, 0, 0, -4, 10, 20};
  RealMatrix inverse{};
  // The inverse is judged by a round trip, not by its elements: (3, 5) goes to (3 * 2 + 10, 5 * -4
  // + 20) = (16, 0) and must come back.
  ASSERT_EQ(math.InvertMatrix(&matrix, &inverse), kNoError);
  RealPoint point{3, 5};
  RealPoint there{};
  math.TransformPoint(&matrix, &point, &there);
  EXPECT_FLOAT_EQ(there.h, 16);
  EXPECT_FLOAT_EQ(there.v, 0);
  RealPoint back{};
  math.TransformPoint(&inverse, &there, &back);
  EXPECT_FLOAT_EQ(back.h, 3);
  EXPECT_FLOAT_EQ(back.v, 5);

  const RealMatrix untouched{7, 7, 7, 7, 7, 7};
  // The first matrix has determinant 1 * 4 - 2 * 2 = 0 and the second is all zero. The third has
  // determinant 1 but an infinite offset, so a test of the determinant alone would let it through.
  for (const RealMatrix singular :
       {RealMatrix{1, 2, 2, 4, 0, 0}, RealMatrix{0, 0, 0, 0, 0, 0}, RealMatrix{1, 0, 0, 1, INFINITY, 0}}) {
    RealMatrix result = untouched;
    EXPECT_EQ(math.InvertMatrix(&singular, &result), kBadParameterError);
    // Comparing the bytes with the sevens shows that a refused call wrote no part of the result.
    EXPECT_EQ(std::memcmp(&result, &untouched, sizeof result), 0);
  }
}

TEST_F(SuiteTest, CmykBytesConvertToArgbAndBack) {
  const ColorConversionSuite& convert =
      Acquire<ColorConversionSuite>(kColorConversionSuiteName, kColorConversionSuiteVersion);
  // red = 255 (1 - c)(1 - k), rounded; alpha 255.
  const struct {
    // The last row traces as follows: c = 128 and k = 128 give 255 * (127/255) * (127/255) = 63.2,
    // so 63; m = 64 gives 127 * 191/255 = 95.1, so 95; y = 0 leaves 127.
    uint8_t cmyk[4];
    uint8_t argb[4];
  } cases[] = {
      {{0, 0, 0, 0}, {255, 255, 255, 255}},   {{255, 255, 255, 0}, {255, 0, 0, 0}},
      {{0, 0, 0, 255}, {255, 0, 0, 0}},       {{255, 0, 0, 0}, {255, 0, 255, 255}},
      {{0, 0, 0, 128}, {255, 127, 127, 127}}, {{128, 64, 0, 128}, {255, 63, 95, 127}},
  };
  for (const auto& c : cases) {
    uint8_t pixel[4];
    // The conversion overwrites its input, so each case works on a copy of the constant table.
    std::memcpy(pixel, c.cmyk, 4);
    ASSERT_EQ(convert.ConvertCmykToArgb(pixel, 1), kNoError);
    EXPECT_EQ(std::memcmp(pixel, c.argb, 4), 0)
        << int{pixel[0]} << " " << int{pixel[1]} << " " << int{pixel[2]} << " " << int{pixel[3]};
  }
  // Colours go to CMYK and come back within one level.
  std::vector<uint8_t> pixels;
  // The steps 15, 17 and 51 all divide 255, so every channel reaches both ends of its range. That
  // makes 18 * 16 * 6 = 1728 colours.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 51)
        pixels.insert(pixels.end(), {255, uint8_t(r), uint8_t(g), uint8_t(b)});
  std::vector<uint8_t> converted = pixels;
  // The suite counts pixels of four bytes, not bytes.
  const int32_t count = static_cast<int32_t>(pixels.size() / 4);
  ASSERT_EQ(convert.ConvertArgbToCmyk(converted.data(), count), kNoError);
  ASSERT_EQ(convert.ConvertCmykToArgb(converted.data(), count), kNoError);
  // Alpha is compared along with the colours, and ASSERT stops at the first byte that is off
  // instead of reporting thousands.
  for (size_t i = 0; i < pixels.size(); ++i) ASSERT_NEAR(converted[i], pixels[i], 1) << i;

  float rgb[3] = {};
  // The float form follows the same formula without rounding: red is 0.5 * 0.5 = 0.25, green 1 *
  // 0.5 = 0.5, and full yellow leaves no blue.
  const float cmyk[4] = {0.5f, 0, 1, 0.5f};
  ASSERT_EQ(convert.ConvertCmykToRgb(cmyk, rgb), kNoError);
  EXPECT_FLOAT_EQ(rgb[0], 0.25f);
  EXPECT_FLOAT_EQ(rgb[1], 0.5f);
  EXPECT_FLOAT_EQ(rgb[2], 0);
  EXPECT_EQ(convert.ConvertCmykToArgb(nullptr, 1), kBadParameterError);
  // With a count of zero the pointer is not needed, so null is accepted here although it is
  // refused one line above.
  EXPECT_EQ(convert.ConvertCmykToArgb(nullptr, 0), kNoError);
}

TEST_F(SuiteTest, CustomColorsAreTheHostsSwatches) {
  const CustomColorSuite& custom = Acquire<CustomColorSuite>(kCustomColorSuiteName, kCustomColorSuiteVersion);
  HostColor orange{};
  orange.kind = kColorKindRgb;
  orange.c.rgb = {1, 0.5f, 0};
  const CustomColorRef ref = host_.AddSwatch("Orange", orange);

  HostColor definition{};
  char name[32];
  ASSERT_EQ(custom.GetCustomColor(ref, &definition, name, sizeof name), kNoError);
  EXPECT_EQ(definition.kind, kColorKindRgb);
  EXPECT_EQ(definition.c.rgb.green, 0.5f);
  EXPECT_STREQ(name, "Orange");
  char cut[4];
  // The definition may be null when only the name is wanted. Four bytes hold three letters and the
  // ending zero, so the name is cut and the call still succeeds.
  ASSERT_EQ(custom.GetCustomColor(ref, nullptr, cut, sizeof cut), kNoError);
  EXPECT_STREQ(cut, "Ora");

  // The address of a local variable is not a swatch reference, so it must be refused rather than
  // read as one.
  EXPECT_EQ(custom.GetCustomColor(reinterpret_cast<CustomColorRef>(&definition), &definition, name, 32),
            kBadParameterError);
  // A capacity of zero has no room even for the ending zero.
  EXPECT_EQ(custom.GetCustomColor(ref, &definition, name, 0), kBadParameterError);
}

TEST_F(SuiteTest, ColourPickerAnswersWhatTheTestSays) {
  const UserSuite& user = Acquire<UserSuite>(kUserSuiteName, kUserSuiteVersion);
  const PixelColor initial{0, 1, 2, 3};
  // The nines and the true below differ from what a cancel should give, so an untouched colour and
  // a written false can be told apart.
  PixelColor chosen{0, 9, 9, 9};
  bool confirmed = true;
  // No answer set: the user cancels and nothing is chosen.
  ASSERT_EQ(user.PickColor(&initial, &chosen, &confirmed), kNoError);
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(chosen.red, 9);
  // The controls keep the initial colour the picker was opened with, which shows that the caller's
  // colour reached it even though the user cancelled.
  ASSERT_TRUE(controls_.colorPickerInitial().has_value());
  EXPECT_EQ(controls_.colorPickerInitial()->blue, 3);

  controls_.SetColorPickerAnswer(PixelColor{0, 65535, 0, 32768});
  ASSERT_EQ(user.PickColor(&initial, &chosen, &confirmed), kNoError);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(chosen.red, 65535);
  EXPECT_EQ(chosen.blue, 32768);
  // Both the cancelled and the confirmed call opened the picker.
  EXPECT_EQ(controls_.colorPickerOpenCount(), 2);
  EXPECT_EQ(user.PickColor(&initial, nullptr, &confirmed), kBadParameterError);
}

}  // namespace
}  // namespace contorneum::host
