// The raster readers: every kind of input each format has, decoded to the
// raster format and pixels the host promises, and every kind of bad input
// refused with a message that names the file and the reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/image_encoders.h"
#include "formats/raster_file.h"

namespace contorneum::host {
namespace {

using namespace std::literals;
using testing::BmpSpec;
using testing::Bytes;
using testing::BytesOf;
using testing::JpegSpec;
using testing::MakeBmp;
using testing::MakeJpeg;
using testing::MakePng;
using testing::PngSpec;

constexpr RasterFormat kOneBit{RasterColorSpace::kGrey, 1, false};
constexpr RasterFormat kGrey{RasterColorSpace::kGrey, 8, false};
constexpr RasterFormat kRgb{RasterColorSpace::kRgb, 8, false};
constexpr RasterFormat kCmyk{RasterColorSpace::kCmyk, 8, false};

struct DecodeCase {
  std::string name;
  Bytes file;
  RasterFormat format;
  int32_t width;
  int32_t height;
  Bytes pixels;  // every row, BytesPerRow() each
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
  *out << c.name;
}

StatusOr<RasterImage> Decode(const Bytes& file, int64_t maxPixels = kDefaultMaxPixels) {
  return DecodeRasterImage(file, "test.img", RasterReadOptions{maxPixels});
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheFormatAndPixels) {
  const DecodeCase& c = GetParam();
  StatusOr<RasterImage> image = Decode(c.file);
  ASSERT_TRUE(image.ok()) << image.message();
  const RasterArt& raster = image->raster;
  EXPECT_EQ(raster.Format(), c.format);
  EXPECT_EQ(raster.PixelBounds(), (PixelRect{0, 0, c.width, c.height}));
  EXPECT_EQ(Bytes(raster.Pixels().begin(), raster.Pixels().end()), c.pixels);
}

PngSpec Png(uint32_t width, uint32_t height, uint8_t depth, uint8_t type, std::vector<Bytes> rows) {
  PngSpec spec;
  spec.width = width;
  spec.height = height;
  spec.bitDepth = depth;
  spec.colorType = type;
  spec.rows = std::move(rows);
  return spec;
}

PngSpec WithPalette(PngSpec spec, Bytes palette, Bytes transparent = {}) {
  spec.palette = std::move(palette);
  spec.transparent = std::move(transparent);
  return spec;
}

// Over white: 100 at alpha 128 is (100 * 128 + 255 * 127 + 127) / 255 = 177.
INSTANTIATE_TEST_SUITE_P(
    Png, DecodeTest,
    ::testing::Values(
        // PNG's 1 is white; the raster's 1 is black. Padding bits stay zero.
        DecodeCase{"grey1",
                   MakePng(Png(10, 1, 1, 0, {{0b10110000, 0b01000000}})),
                   kOneBit,
                   10,
                   1,
                   {0b01001111, 0b10000000}},
        DecodeCase{"grey2", MakePng(Png(4, 1, 2, 0, {{0b00011011}})), kGrey, 4, 1, {0, 85, 170, 255}},
        DecodeCase{"grey4", MakePng(Png(3, 1, 4, 0, {{0x08, 0xF0}})), kGrey, 3, 1, {0, 136, 255}},
        DecodeCase{"grey8", MakePng(Png(2, 2, 8, 0, {{1, 2}, {3, 4}})), kGrey, 2, 2, {1, 2, 3, 4}},
        DecodeCase{"grey16",
                   MakePng(Png(3, 1, 16, 0, {{0xAB, 0xAB, 0xFF, 0xFF, 0x00, 0x7F}})),
                   kGrey,
                   3,
                   1,
                   {0xAB, 0xFF, 0}},
        DecodeCase{
            "grey alpha", MakePng(Png(3, 1, 8, 4, {{0, 0, 0, 255, 100, 128}})), kGrey, 3, 1, {255, 0, 177}},
        DecodeCase{"grey transparent value",
                   MakePng(WithPalette(Png(2, 1, 8, 0, {{7, 9}}), {}, {0, 7})),
                   kGrey,
                   2,
                   1,
                   {255, 9}},
        DecodeCase{"grey1 transparent value becomes 8 bits",
                   MakePng(WithPalette(Png(2, 1, 1, 0, {{0b01000000}}), {}, {0, 1})),
                   kGrey,
                   2,
                   1,
                   {0, 255}},
        DecodeCase{
            "palette2",
            MakePng(WithPalette(Png(3, 1, 2, 3, {{0b00011000}}), {10, 20, 30, 40, 50, 60, 70, 80, 90})),
            kRgb,
            3,
            1,
            {10, 20, 30, 40, 50, 60, 70, 80, 90}},
        DecodeCase{"palette transparent entry",
                   MakePng(WithPalette(Png(2, 1, 8, 3, {{0, 1}}), {10, 20, 30, 40, 50, 60}, {0})),
                   kRgb,
                   2,
                   1,
                   {255, 255, 255, 40, 50, 60}},
        DecodeCase{"rgb8", MakePng(Png(1, 2, 8, 2, {{1, 2, 3}, {4, 5, 6}})), kRgb, 1, 2, {1, 2, 3, 4, 5, 6}},
        DecodeCase{"rgb16",
                   MakePng(Png(1, 1, 16, 2, {{0x12, 0x12, 0x34, 0x34, 0xFF, 0xFF}})),
                   kRgb,
                   1,
                   1,
                   {0x12, 0x34, 0xFF}},
        DecodeCase{"rgba",
                   MakePng(Png(2, 1, 8, 6, {{100, 0, 50, 128, 1, 2, 3, 255}})),
                   kRgb,
                   2,
                   1,
                   {177, 127, 152, 1, 2, 3}}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

Bytes Repeat(Bytes pixel, int count) {
  Bytes out;
  for (int i = 0; i < count; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Pnm, DecodeTest,
    ::testing::Values(
        DecodeCase{
            "P1", BytesOf("P1\n# a comment\n3 2\n1 0 1\n011\n"), kOneBit, 3, 2, {0b10100000, 0b01100000}},
        DecodeCase{"P2", BytesOf("P2 2 1 15\n0 15\n"), kGrey, 2, 1, {0, 255}},
        DecodeCase{"P3", BytesOf("P3 1 1 255 1 2 3"), kRgb, 1, 1, {1, 2, 3}},
        // The raw bitmap's padding bits are not the raster's.
        DecodeCase{"P4",
                   [] {
                     Bytes b = BytesOf("P4\n10 1\n");
                     b.insert(b.end(), {0b10110011, 0b11111111});
                     return b;
                   }(),
                   kOneBit,
                   10,
                   1,
                   {0b10110011, 0b11000000}},
        DecodeCase{"P5",
                   [] {
                     Bytes b = BytesOf("P5 2 1 255\n");
                     b.insert(b.end(), {7, 200});
                     return b;
                   }(),
                   kGrey,
                   2,
                   1,
                   {7, 200}},
        DecodeCase{"P5 sixteen bits",
                   [] {
                     Bytes b = BytesOf("P5 2 1 65535\n");
                     b.insert(b.end(), {0xFF, 0xFF, 0x80, 0x80});
                     return b;
                   }(),
                   kGrey,
                   2,
                   1,
                   {255, 128}},
        DecodeCase{"P6",
                   [] {
                     Bytes b = BytesOf("P6 1 1 255\n");
                     b.insert(b.end(), {9, 8, 7});
                     return b;
                   }(),
                   kRgb,
                   1,
                   1,
                   {9, 8, 7}}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

BmpSpec Bmp(int32_t width, int32_t height, uint16_t bits, Bytes palette, std::vector<Bytes> rows) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.bitCount = bits;
  spec.palette = std::move(palette);
  spec.rows = std::move(rows);
  return spec;
}

const Bytes kBlackWhite = {0, 0, 0, 0, 255, 255, 255, 0};
const Bytes kWhiteBlack = {255, 255, 255, 0, 0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Bmp, DecodeTest,
    ::testing::Values(
        // Rows are bottom-up: the file's first row is the image's last.
        DecodeCase{"1 bit black first", MakeBmp(Bmp(3, 2, 1, kBlackWhite, {{0b10000000}, {0b01100000}})), kOneBit, 3,
                   2, {0b10000000, 0b01100000}},
        DecodeCase{"1 bit white first", MakeBmp(Bmp(3, 1, 1, kWhiteBlack, {{0b01100000}})), kOneBit, 3, 1,
                   {0b01100000}},
        DecodeCase{"1 bit colours", MakeBmp(Bmp(2, 1, 1, {0, 0, 255, 0, 255, 0, 0, 0}, {{0b01000000}})), kRgb, 2, 1,
                   {255, 0, 0, 0, 0, 255}},
        DecodeCase{"4 bit grey", MakeBmp(Bmp(3, 1, 4, {0, 0, 0, 0, 9, 9, 9, 0}, {{0x10, 0x20}})), kGrey, 3, 1,
                   {9, 0, 0}},
        DecodeCase{"8 bit", MakeBmp(Bmp(2, 1, 8, {1, 2, 3, 0, 4, 5, 6, 0}, {{1, 0}})), kRgb, 2, 1,
                   {6, 5, 4, 3, 2, 1}},
        DecodeCase{"24 bit bottom up", MakeBmp(Bmp(1, 2, 24, {}, {{1, 2, 3}, {4, 5, 6}})), kRgb, 1, 2,
                   {6, 5, 4, 3, 2, 1}},
        DecodeCase{"24 bit top down", MakeBmp(Bmp(1, -2, 24, {}, {{1, 2, 3}, {4, 5, 6}})), kRgb, 1, 2,
                   {3, 2, 1, 6, 5, 4}},
        DecodeCase{"32 bit ignores the fourth byte", MakeBmp(Bmp(1, 1, 32, {}, {{1, 2, 3, 0}})), kRgb, 1, 1,
                   {3, 2, 1}},
        DecodeCase{"32 bit with alpha mask",
                   [] {
                     BmpSpec spec = Bmp(2, 1, 32, {}, {{50, 0, 100, 128, 3, 2, 1, 255}});
                     spec.headerSize = 108;
                     spec.compression = 3;
                     spec.masks[0] = 0x00FF0000;
                     spec.masks[1] = 0x0000FF00;
                     spec.masks[2] = 0x000000FF;
                     spec.masks[3] = 0xFF000000;
                     return MakeBmp(spec);
                   }(),
                   kRgb, 2, 1, {177, 127, 152, 1, 2, 3}},
        // A middle level rounds to nearest: 5-bit 16 is 16 * 255 / 31 = 131.6.
        DecodeCase{"16 bit 555", MakeBmp(Bmp(2, 1, 16, {}, {{0x1F, 0x7C, 0x10, 0x42}})), kRgb, 2, 1,
                   {255, 0, 255, 132, 132, 132}},
        DecodeCase{"OS/2 header",
                   [] {
                     BmpSpec spec = Bmp(2, 1, 1, {0, 0, 0, 255, 255, 255}, {{0b01000000}});
                     spec.headerSize = 12;
                     return MakeBmp(spec);
                   }(),
                   kOneBit, 2, 1, {0b10000000}}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// JPEG is lossy: flat colours at quality 100 come back within a few levels.
struct JpegCase {
  std::string name;
  JpegSpec spec;
  RasterFormat format;
  Bytes pixel;  // what every pixel reads as
};

void PrintTo(const JpegCase& c, std::ostream* out) {
  *out << c.name;
}

JpegSpec Flat(int components, Bytes pixel, bool app14 = false) {
  JpegSpec spec;
  spec.components = components;
  spec.pixels = Repeat(pixel, spec.width * spec.height);
  spec.app14Marker = app14;
  return spec;
}

class JpegDecodeTest : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegDecodeTest, GivesTheFormatAndPixels) {
  const JpegCase& c = GetParam();
  StatusOr<RasterImage> image = Decode(MakeJpeg(c.spec));
  ASSERT_TRUE(image.ok()) << image.message();
  EXPECT_EQ(image->raster.Format(), c.format);
  EXPECT_EQ(image->raster.PixelBounds(), (PixelRect{0, 0, c.spec.width, c.spec.height}));
  const auto pixels = image->raster.Pixels();
  for (size_t i = 0; i < pixels.size(); ++i) ASSERT_NEAR(pixels[i], c.pixel[i % c.pixel.size()], 3) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Jpeg, JpegDecodeTest,
    ::testing::Values(JpegCase{"grey", Flat(1, {90}), kGrey, {90}},
                      JpegCase{"rgb", Flat(3, {200, 40, 90}), kRgb, {200, 40, 90}},
                      // Without an APP14 marker, 255 is full ink as written.
                      JpegCase{"cmyk", Flat(4, {10, 200, 0, 60}), kCmyk, {10, 200, 0, 60}},
                      // With one, the file holds inverted ink: 245 is 10 % of full ink.
                      JpegCase{"app14 cmyk", Flat(4, {245, 55, 255, 195}, true), kCmyk, {10, 200, 0, 60}}),
    [](const auto& info) {
      return info.param.name == "app14 cmyk" ? std::string("app14_cmyk") : info.param.name;
    });

TEST(RasterResolution, ComesFromTheFile) {
  PngSpec png = Png(1, 1, 8, 0, {{0}});
  png.pixelsPerMetre = 5906;  // 150.01 dpi
  JpegSpec jpeg = Flat(1, {0});
  jpeg.dotsPerInch = 300;
  BmpSpec bmp = Bmp(1, 1, 24, {}, {{0, 0, 0}});
  bmp.pixelsPerMetre = 3780;  // 96.01 dpi
  const struct {
    Bytes file;
    double dpi;
  } cases[] = {{MakePng(png), 150.01}, {MakeJpeg(jpeg), 300}, {MakeBmp(bmp), 96.01}};
  for (const auto& c : cases) {
    StatusOr<RasterImage> image = Decode(c.file);
    ASSERT_TRUE(image.ok()) << image.message();
    ASSERT_TRUE(image->resolution.has_value());
    EXPECT_NEAR(image->resolution->x, c.dpi, 0.01);
    EXPECT_NEAR(image->resolution->y, c.dpi, 0.01);
  }
  StatusOr<RasterImage> pnm = Decode(BytesOf("P2 1 1 255 0"));
  ASSERT_TRUE(pnm.ok());
  EXPECT_FALSE(pnm->resolution.has_value());
}

struct RefusalCase {
  std::string name;
  Bytes file;
  std::string message;  // the whole message after "test.img: ", or a part of it
  int64_t maxPixels = kDefaultMaxPixels;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, NamesTheFileAndTheReason) {
  const RefusalCase& c = GetParam();
  StatusOr<RasterImage> image = Decode(c.file, c.maxPixels);
  ASSERT_FALSE(image.ok());
  EXPECT_EQ(image.message().rfind("test.img: ", 0), 0u) << image.message();
  EXPECT_NE(image.message().find(c.message), std::string::npos) << image.message();
}

Bytes Cut(Bytes file, size_t keep) {
  file.resize(keep);
  return file;
}

Bytes BigPngHeader() {
  // A 100000 x 100000 header followed by a token of image data: refused
  // before anything of its size is allocated.
  Bytes file = MakePng(Png(1, 1, 8, 0, {{0}}));
  file[16] = 0x00;
  file[17] = 0x01;
  file[18] = 0x86;
  file[19] = 0xA0;
  file[20] = 0x00;
  file[21] = 0x01;
  file[22] = 0x86;
  file[23] = 0xA0;
  const uLong crc = crc32(0, file.data() + 12, 17);
  for (int i = 0; i < 4; ++i) file[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return file;
}

const Bytes kRgbPng = MakePng(Png(4, 4, 8, 2, std::vector<Bytes>(4, Bytes(12, 77))));
const Bytes kRgbJpeg = MakeJpeg(Flat(3, {1, 2, 3}));

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::
        Values(
            RefusalCase{"empty", {}, "the file is empty"},
            RefusalCase{"garbage", BytesOf("hello, world"), "not a PNG, JPEG, PNM or BMP image"},
            RefusalCase{"gif", BytesOf("GIF89a...."), "GIF images are not supported"},
            RefusalCase{"png truncated", Cut(kRgbPng, kRgbPng.size() - 30), "damaged PNG data"},
            RefusalCase{"png signature only", Cut(kRgbPng, 8), "damaged PNG data"},
            RefusalCase{"png bad header crc",
                        [] {
                          Bytes b = kRgbPng;
                          b[20] ^= 1;
                          return b;
                        }(),
                        "damaged PNG data"},
            RefusalCase{"png over the limit", BigPngHeader(),
                        "100000 x 100000 pixels, over the limit of 268435456"},
            RefusalCase{"png over a lowered limit", kRgbPng, "over the limit of 15 pixels", 15},
            RefusalCase{"jpeg truncated", Cut(kRgbJpeg, kRgbJpeg.size() / 2), "the file ends too early"},
            RefusalCase{"jpeg header only", Cut(kRgbJpeg, 20), "damaged JPEG data"},
            RefusalCase{"jpeg over a lowered limit", kRgbJpeg, "over the limit of 63 pixels", 63},
            RefusalCase{"pnm over the limit", BytesOf("P5 100000 100000 255\n"), "over the limit"},
            RefusalCase{"pnm truncated", BytesOf("P6 2 2 255\nabcdefghi"),
                        "the file ends before the image does"},
            RefusalCase{"pnm plain truncated", BytesOf("P2 2 2 255 1 2 3"),
                        "the file ends before the image does"},
            RefusalCase{"pnm sample above maxval", BytesOf("P2 2 1 15 1 16"),
                        "a sample is above the maximum value"},
            RefusalCase{"pnm no size", BytesOf("P5 x"), "no width and height"},
            RefusalCase{"pnm zero width", BytesOf("P5 0 4 255\n"), "the image has no pixels"},
            RefusalCase{"pbm bad bit", BytesOf("P1 2 1 0 2"), "a bit is not 0 or 1"},
            RefusalCase{"bmp truncated",
                        Cut(MakeBmp(Bmp(4, 4, 24, {}, std::vector<Bytes>(4, Bytes(12, 1)))), 60),
                        "the file ends before the image does"},
            RefusalCase{
                "bmp run length",
                [] {
                  BmpSpec spec = Bmp(1, 1, 8, kBlackWhite, {{0}});
                  spec.compression = 1;
                  return MakeBmp(spec);
                }(),
                "run-length compressed BMP is not supported"},
            RefusalCase{"bmp 2 bits", MakeBmp(Bmp(1, 1, 2, kBlackWhite, {{0}})),
                        "BMP with 2 bits per pixel is not supported"},
            RefusalCase{"bmp over the limit", MakeBmp(Bmp(70000, 70000, 24, {}, {})), "over the limit"},
            RefusalCase{"bmp header cut",
                        BytesOf("BM\x10\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00"sv),
                        "the file ends before the image does"}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(RasterSeeds, EveryFuzzSeedDecodes) {
  int decoded = 0;
  for (const char* reader : {"fuzz_png_reader", "fuzz_jpeg_reader", "fuzz_pnm_reader", "fuzz_bmp_reader"}) {
    const std::filesystem::path folder = std::filesystem::path(CONTORNEUM_FUZZ_CORPUS) / reader;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      StatusOr<RasterImage> image = ReadRasterFile(entry.path().string(), {});
      EXPECT_TRUE(image.ok()) << image.message();
      ++decoded;
    }
  }
  EXPECT_GE(decoded, 30);
}

TEST(RasterSeeds, InterlacedPngGivesTheSameRowsAsAPlainOne) {
  // The seed's 8 x 8 grey pixel (x, y) is x * 32 + y, written in Adam7 passes.
  StatusOr<RasterImage> image =
      ReadRasterFile(std::string(CONTORNEUM_FUZZ_CORPUS) + "/fuzz_png_reader/interlaced.png", {});
  ASSERT_TRUE(image.ok()) << image.message();
  ASSERT_EQ(image->raster.Format(), kGrey);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x)
      EXPECT_EQ(image->raster.RowData(y)[x], (x * 32 + y) & 0xFF) << x << ", " << y;
  }
}

TEST(RasterFormatDetection, GoesByContentNotName) {
  EXPECT_EQ(DetectRasterFormat(kRgbPng), RasterFileFormat::kPng);
  EXPECT_EQ(DetectRasterFormat(kRgbJpeg), RasterFileFormat::kJpeg);
  EXPECT_EQ(DetectRasterFormat(BytesOf("P4\n1 1\n")), RasterFileFormat::kPnm);
  EXPECT_EQ(DetectRasterFormat(BytesOf("BM....")), RasterFileFormat::kBmp);
  EXPECT_EQ(DetectRasterFormat(BytesOf("P7\n")), std::nullopt);
}

TEST(RasterFile, ReadsAFileWhateverItsName) {
  const std::string path = ::testing::TempDir() + "/image-that-is-a-png.jpg";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(kRgbPng.data(), 1, kRgbPng.size(), file);
  std::fclose(file);
  StatusOr<RasterImage> image = ReadRasterFile(path, {});
  ASSERT_TRUE(image.ok()) << image.message();
  EXPECT_EQ(image->raster.Format(), kRgb);
  std::remove(path.c_str());

  StatusOr<RasterImage> missing = ReadRasterFile(path, {});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message().rfind(path + ": cannot open the file", 0), 0u) << missing.message();
}

TEST(MaxPixels, OptionOverEnvironmentOverDefault) {
  ::unsetenv(kMaxPixelsVariable);
  EXPECT_EQ(ResolveMaxPixels(nullptr).value(), kDefaultMaxPixels);
  ::setenv(kMaxPixelsVariable, "1000", 1);
  EXPECT_EQ(ResolveMaxPixels(nullptr).value(), 1000);
  const std::string option = "500000000";
  EXPECT_EQ(ResolveMaxPixels(&option).value(), 500000000);
  ::setenv(kMaxPixelsVariable, "lots", 1);
  StatusOr<int64_t> bad = ResolveMaxPixels(nullptr);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.message(),
            "CONTORNEUM_MAX_PIXELS: the pixel limit must be a positive whole number, not \"lots\"");
  ::unsetenv(kMaxPixelsVariable);
  for (const std::string text : {"0", "-5", "12x", ""}) EXPECT_FALSE(ParseMaxPixels(text).ok()) << text;
}

}  // namespace
}  // namespace contorneum::host
