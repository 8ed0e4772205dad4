// The vectorized output, byte for byte: the bundled example, the bench
// images (drawn here small) and the fidelity fixtures go through
// `contorneum vectorize` in each method, and the SHA-256 of every SVG is
// compared with the committed list output_hashes.txt. A change meant to
// keep the output (a restructuring, a speed-up) must pass unchanged; a change
// meant to alter it regenerates the list with scripts/update-output-hashes
// and says so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/sha256.h"
#include "e2e_environment.h"
#include "test_images.h"

namespace contorneum::e2e {
namespace {

// The digest that names an input in a batch run's records, over a string.
std::string Sha256(const std::string& data) {
  // The length comes from size(), so a zero byte inside the data is hashed like any other instead
  // of ending it.
  return host::Sha256Hex({reinterpret_cast<const uint8_t*>(data.data()), data.size()});
}

TEST(Sha256Test, MatchesTheStandardsExamples) {
  EXPECT_EQ(Sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // These 56 bytes no longer fit one 64-byte block once the padding byte and the 8-byte length are
  // added (65), so this case takes the hash through a second block, which "abc" does not.
  EXPECT_EQ(Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// --- the tracing bench's images (bench/tracing_bench.cpp), drawn the same way
// into an RGB image: 1 is black, 0 white; the flat picture's 12 values are
// palette colours.

using Painter = std::function<void(int32_t x, int32_t y, uint32_t value)>;

// Compares squared distances, so no root or rounding is involved, and both radii are inclusive: r
// = 5 spans 11 pixels. With inner = 3 the offset (3, 0) is painted (9 >= 9) and (2, 2) is not (8 <
// 9); inner = 0 fills the whole disc. Coordinates may lie outside the image, since clipping is the
// painter's work.
void FillDisc(const Painter& paint, int32_t cx, int32_t cy, int32_t r, int32_t inner, uint32_t value) {
  for (int32_t y = cy - r; y <= cy + r; ++y) {
    for (int32_t x = cx - r; x <= cx + r; ++x) {
      const int32_t d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d <= r * r && d >= inner * inner) paint(x, y, value);
    }
  }
}

// The far edges are exclusive, unlike FillDisc's: w = 2 paints exactly columns x0 and x0 + 1.
void FillBox(const Painter& paint, int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t value) {
  for (int32_t y = y0; y < y0 + h; ++y) {
    for (int32_t x = x0; x < x0 + w; ++x) paint(x, y, value);
  }
}

// Index 0 is the white background and 1 to 12 are the shape colours. The order matters: moving an
// entry recolours TracingFlat's picture and so changes its hashes.
const std::vector<Rgb> kFlatColours{{255, 255, 255}, {230, 25, 75},  {60, 180, 75},  {255, 225, 25},
                                    {0, 130, 200},   {245, 130, 48}, {145, 30, 180}, {70, 240, 240},
                                    {240, 50, 230},  {210, 245, 60}, {0, 128, 128},  {170, 110, 40},
                                    {0, 0, 128}};

// The painter holds a reference to the image, so it must not outlive it. Both painters drop
// coordinates outside the image, because shapes may hang over its edges: a box at x = 250 that is
// 30 wide keeps only 6 columns in a 256-pixel image.
Painter PainterOf(RgbImage& image) {
  return [&image](int32_t x, int32_t y, uint32_t value) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    image.Set(x, y, kFlatColours[value % kFlatColours.size()]);
  };
}

Painter BlackPainterOf(RgbImage& image) {
  return [&image](int32_t x, int32_t y, uint32_t value) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    image.Set(x, y, value != 0 ? kBlack : kWhite);
  };
}

// Lays out cells of 12 by 20 pixels from an offset of 4; a side of 256 gives 12 lines of 21 cells.
// The seed is fixed and the draws are reduced with plain modulo, so the picture is the same on
// every run.
RgbImage TracingText(int32_t side) {
  RgbImage image(side, side, kWhite);
  const Painter paint = BlackPainterOf(image);
  std::mt19937 random(2024);
  for (int32_t line = 4; line + 20 <= side; line += 20) {
    for (int32_t x = 4; x + 12 <= side; x += 12) {
      // A blank cell uses up one draw and a filled one two. Adding, removing or reordering a draw
      // would shift every later glyph and change the hashes.
      if (random() % 6 == 0) continue;
      switch (random() % 5) {
        case 0:
          FillBox(paint, x + 4, line, 2, 14, 1);
          FillBox(paint, x + 1, line + 6, 8, 2, 1);
          break;
        case 1:
          FillDisc(paint, x + 5, line + 9, 5, 3, 1);
          break;
        case 2:
          FillDisc(paint, x + 4, line + 9, 4, 2, 1);
          FillBox(paint, x + 7, line, 2, 14, 1);
          break;
        case 3:
          FillBox(paint, x + 4, line + 4, 2, 10, 1);
          FillBox(paint, x + 4, line, 2, 2, 1);
          break;
        default:
          // A slanting stroke made of one-row boxes: the integer division moves it right by 0 at k
          // = 0, 4 at k = 7 and 7 at k = 13.
          for (int32_t k = 0; k < 14; ++k) FillBox(paint, x + 1 + k * 8 / 14, line + k, 2, 1, 1);
          break;
      }
    }
  }
  return image;
}

RgbImage TracingFlat(int32_t side) {
  RgbImage image(side, side, kWhite);
  const Painter paint = PainterOf(image);
  std::mt19937 random(2024);
  // One shape per 1600 pixels, rounded down: a side of 256 gives 40. The product is widened to 64
  // bits first so that a large side cannot overflow it.
  const int64_t shapes = int64_t{side} * side / 1600;
  for (int64_t i = 0; i < shapes; ++i) {
    // Each draw has a statement of its own, which fixes their order; as arguments of one call they
    // could be evaluated in any order.
    const auto x = static_cast<int32_t>(random() % side);
    const auto y = static_cast<int32_t>(random() % side);
    // Sizes run from 6 to 35, and the value from 1 to 12, so no shape is drawn in the background's
    // white. Later shapes cover earlier ones.
    const auto size = static_cast<int32_t>(6 + random() % 30);
    const uint32_t value = 1 + random() % 12;
    if (random() % 2 == 0) {
      FillDisc(paint, x, y, size / 2, 0, value);
    } else {
      FillBox(paint, x, y, size, size * 2 / 3, value);
    }
  }
  return image;
}

// One draw per pixel, row by row, of which only the lowest bit is used; swapping the loops would
// transpose the picture.
RgbImage TracingNoise(int32_t side) {
  RgbImage image(side, side, kWhite);
  std::mt19937 random(2024);
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) image.Set(x, y, (random() & 1u) != 0 ? kBlack : kWhite);
  return image;
}

// --- the fitting bench's images (bench/fitting_bench.cpp).

struct Shape {
  // Centre, half extents and rotation in radians. For a ring, a is the outer radius, b the width
  // of the band, and turn has no effect.
  double cx, cy, a, b, turn;
  int kind;  // 0 ellipse, 1 rectangle, 2 ring, 3 stroke
};

// Turns the point back into the shape's own axes, then tests it there with the outline included. A
// stroke with a = 1.5 and b = 10 stands upright at turn 0; a quarter turn makes u the vertical
// offset, so it lies flat.
bool InsideShape(const Shape& s, double x, double y) {
  const double c = std::cos(s.turn), n = std::sin(s.turn);
  const double u = (x - s.cx) * c + (y - s.cy) * n;
  const double v = -(x - s.cx) * n + (y - s.cy) * c;
  switch (s.kind) {
    case 0:
      return (u / s.a) * (u / s.a) + (v / s.b) * (v / s.b) <= 1;
    // With a = 7 and b = 3 the band covers distances from 4 to 7.
    case 2: {
      const double d = std::hypot(u, v);
      return d <= s.a && d >= s.a - s.b;
    }
    // Rectangles and strokes share this test; they differ only in the proportions they are given.
    default:
      return std::fabs(u) <= s.a && std::fabs(v) <= s.b;
  }
}

RgbImage PaintShapes(int32_t side, const std::vector<Shape>& shapes) {
  RgbImage image(side, side, kWhite);
  for (const Shape& s : shapes) {
    const double reach = std::max(s.a, s.b) + 1;
    // The range is clamped to the image, with x1 and y1 exclusive, so Set never gets a coordinate
    // outside it.
    const int x0 = std::max(0, static_cast<int>(s.cx - reach)),
              x1 = std::min(side, static_cast<int>(s.cx + reach) + 1);
    const int y0 = std::max(0, static_cast<int>(s.cy - reach)),
              y1 = std::min(side, static_cast<int>(s.cy + reach) + 1);
    // A pixel is tested at its centre and is either painted black or left alone, so overlapping
    // shapes merge and their order does not affect the picture.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (InsideShape(s, x + 0.5, y + 0.5)) image.Set(x, y, kBlack);
  }
  return image;
}

RgbImage FittingText(int32_t side) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Shape> shapes;
  for (int line = 0; line + 28 <= side; line += 34) {
    for (int cell = 0; cell + 18 <= side; cell += 20) {
      if (unit(random) < 0.15) continue;
      const double x = cell + 9, y = line + 14;
      // Two to four strokes, as the draw lies in [0, 1) and the cast rounds down.
      const int strokes = 2 + static_cast<int>(3 * unit(random));
      for (int k = 0; k < strokes; ++k) {
        if (unit(random) < 0.35) {
          // A braced list is evaluated left to right: the bench's order.
          const double cx = x + 4 * (unit(random) - 0.5);
          const double cy = y + 6 * (unit(random) - 0.5);
          // An outer radius of 6 to 8 with a band of 3 leaves a hole of radius 3 to 5.
          const double a = 6 + 2 * unit(random);
          shapes.push_back({cx, cy, a, 3, 0, 2});
        } else {
          // Half a turn covers every direction, since a stroke looks the same from either end.
          const double turn = 3.14159 * unit(random);
          const double cx = x + 6 * (unit(random) - 0.5);
          const double cy = y + 8 * (unit(random) - 0.5);
          const double b = 6 + 6 * unit(random);
          shapes.push_back({cx, cy, 1.5, b, turn, 3});
        }
      }
    }
  }
  return PaintShapes(side, shapes);
}

RgbImage FittingFlat(int32_t side) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Shape> shapes;
  const int count = side * side / 2500;
  for (int i = 0; i < count; ++i) {
    // Multiplying two draws favours small shapes while still allowing nearly 60: draws of 0.5 and
    // 0.5 give 18.
    const double size = 4 + 56 * unit(random) * unit(random);
    const double cx = side * unit(random);
    const double cy = side * unit(random);
    const double b = size * (0.3 + 0.7 * unit(random));
    const double turn = 3.14159 * unit(random);
    // Yields 0, 1 or 2, so strokes do not occur here.
    const int kind = static_cast<int>(3 * unit(random));
    shapes.push_back({cx, cy, size, b, turn, kind});
  }
  return PaintShapes(side, shapes);
}

// The fidelity fixtures (tests/e2e/fidelity_test.cpp), with its palette.
const std::vector<Rgb> kFidelityPalette{{200, 30, 30}, {30, 60, 200}, {250, 200, 20}, {20, 140, 60}, kWhite};

struct SourceImage {
  // The extension also selects the writer: PPM for ".ppm", PNG for the rest.
  std::string name;  // the input file's name, extension included
  std::function<RgbImage()> image;
};

// One run: an input in the work folder and the options beyond it.
struct HashCase {
  // Key in the hash list and stem of the SVG's name. It must be unique, or a later case replaces
  // an earlier one's hash, and free of spaces, because ReadHashList splits on them.
  std::string name;
  std::string input;
  std::vector<std::string> options;
};

const std::vector<std::vector<std::string>> kMethods{
    {"--method", "bw"}, {"--method", "colors"}, {"--method", "mask"}};
// Parallel to kMethods, index by index. These words become part of the case names, so renaming one
// orphans its entries in the committed list.
const std::vector<std::string> kMethodNames{"bw", "colors", "mask"};

// Takes the first list by value and appends to that copy, so the shared palette options stay
// unchanged between cases.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class OutputHashTest : public ::testing::Test {
 protected:
  OutputHashTest() : folder_("output-hashes") {
    std::filesystem::create_directories(Work());
    WritePaletteFile(kFidelityPalette, Work() / "palette.txt");
  }
  std::filesystem::path Work() const { return folder_.Path() / "work"; }
  ScratchFolder folder_;
};

// Lines hold the hash, then the name; lines with fewer than two fields are skipped, and the last
// of two equal names wins. A file that cannot be opened gives an empty map, which the test then
// reports as every case being unlisted.
std::map<std::string, std::string> ReadHashList(const std::filesystem::path& path) {
  std::map<std::string, std::string> hashes;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string hash, name;
    if (fields >> hash >> name) hashes[name] = hash;
  }
  return hashes;
}

// Collects the input images in the work folder, vectorizes each case and hashes its SVG, then
// either rewrites the list or compares with it in both directions.
TEST_F(OutputHashTest, EveryOutputMatchesTheCommittedList) {
  // The comparison bench's scenes, small: the same generator as bench/compare.
  const std::string node = ClientProgram(CONTORNEUM_NODE);
  ASSERT_FALSE(node.empty()) << "node is missing";
  const ProcessRun generated =
      RunProcess({node, CONTORNEUM_MAKE_IMAGES, Work().string(), "--side", "240"}, ProcessOptions{});
  ASSERT_EQ(generated.exitCode, 0) << generated.err;
  std::filesystem::copy_file(CONTORNEUM_EXAMPLE_IMAGE, Work() / "example.png");

  const std::vector<SourceImage> drawn{
      {"tracing-text.png", [] { return TracingText(256); }},
      {"tracing-flat.png", [] { return TracingFlat(256); }},
      {"tracing-noise.png", [] { return TracingNoise(128); }},
      {"fitting-text.png", [] { return FittingText(256); }},
      {"fitting-flat.png", [] { return FittingFlat(256); }},
      {"text.png", [] { return TextLikeImage(240, 90); }},
      {"discs.ppm", [] { return DiscsImage(160, 120); }},
      {"rings.png", [] { return RingsImage(160, 120); }},
      {"stripes.png", [] { return StripesImage(160, 120); }},
      {"hatching.png", [] { return HatchingImage(160, 120); }},
      {"blob_noise.ppm", [] { return BlobNoiseImage(160, 120, 11); }},
      {"flat_colours.png", [] { return FlatColourImage(160, 120, kFidelityPalette); }},
      {"palette_noise.png", [] { return PaletteNoiseImage(96, 64, kFidelityPalette, 4, 5); }},
  };
  for (const SourceImage& source : drawn) {
    if (source.name.ends_with(".ppm")) {
      WritePpm(source.image(), Work() / source.name);
    } else {
      WritePng(source.image(), Work() / source.name);
    }
  }

  // Every image in every method at the default settings.
  std::vector<HashCase> cases;
  // The example was copied above and the "-small" files are expected from the generator script;
  // the drawn images follow. A case's name keeps the input's extension, as in "text.png.bw".
  std::vector<std::string> inputs{"example.png",      "text-small.pbm",  "clipart-small.pbm",
                                  "poster-small.png", "noise-small.pbm", "dithered-small.pbm"};
  for (const SourceImage& source : drawn) inputs.push_back(source.name);
  for (const std::string& input : inputs) {
    for (size_t m = 0; m < kMethods.size(); ++m)
      cases.push_back({input + "." + kMethodNames[m], input, kMethods[m]});
  }
  // The fidelity cases' own settings.
  const std::vector<std::string> palette{"--method", "colors", "--palette", "palette.txt"};
  // These names leave out the image's extension, so "text.white" cannot collide with a name from
  // the loop above.
  const std::vector<HashCase> fidelity{
      {"rings.overlap", "rings.png", {"--nested", "overlap"}},
      {"text.white", "text.png", {"--include-white"}},
      {"stripes.white", "stripes.png", {"--include-white"}},
      {"hatching.white", "hatching.png", {"--include-white"}},
      {"hatching.white.nodust", "hatching.png", {"--include-white", "--ignore-dust", "0"}},
      {"blob_noise.white", "blob_noise.ppm", {"--include-white"}},
      {"flat_colours.palette", "flat_colours.png", palette},
      {"flat_colours.palette.overlap", "flat_colours.png", With(palette, {"--nested", "overlap"})},
      {"flat_colours.palette.white", "flat_colours.png", With(palette, {"--include-white"})},
      {"palette_noise.palette.white.nodust", "palette_noise.png",
       With(palette, {"--include-white", "--ignore-dust", "0"})},
      {"example.tolerance", "example.png", {"--tolerance", "0.5"}},
      {"example.colors.white", "example.png", {"--method", "colors", "--include-white"}},
  };
  cases.insert(cases.end(), fidelity.begin(), fidelity.end());

  // Ordered by name, so a regenerated list does not depend on the order in which cases run.
  std::map<std::string, std::string> actual;
  for (const HashCase& c : cases) {
    const std::string output = c.name + ".svg";
    const ProcessRun run = RunVectorize(With({c.input, "-o", output, "--jobs", "1"}, c.options), Work(),
                                        folder_.Path() / "config");
    // A failed run ends the test here, before the update branch, so a partial list is never
    // written.
    ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
    actual[c.name] = Sha256(ReadWholeFile(Work() / output));
  }

  const std::filesystem::path listPath = CONTORNEUM_OUTPUT_HASHES;
  // Regenerates the list instead of checking it when the variable's value starts with 1. The skip
  // returns from the test, so such a run is reported as skipped, not as passed.
  if (const char* update = std::getenv("CONTORNEUM_UPDATE_OUTPUT_HASHES");
      update != nullptr && *update == '1') {
    std::ofstream out(listPath);
    out << "# SHA-256 of contorneum vectorize's SVG per case of tests/e2e/output_hash_test.cpp.\n"
           "# Regenerate with scripts/update-output-hashes after a change meant to alter the output.\n";
    for (const auto& [name, hash] : actual) out << hash << "  " << name << "\n";
    GTEST_SKIP() << "wrote " << actual.size() << " hashes to " << listPath;
  }
  const std::map<std::string, std::string> expected = ReadHashList(listPath);
  // Failures in both loops are non-fatal, so one run names every case that changed.
  for (const auto& [name, hash] : actual) {
    const auto found = expected.find(name);
    if (found == expected.end()) {
      ADD_FAILURE() << name << ": not in " << listPath << " (run scripts/update-output-hashes)";
    } else {
      EXPECT_EQ(hash, found->second) << name << ": the output changed";
    }
  }
  // The reverse direction: without it, the entry of a removed or renamed case would stay in the
  // list unnoticed.
  for (const auto& [name, hash] : expected) {
    EXPECT_TRUE(actual.contains(name)) << name << ": listed but no longer run";
  }
}

}  // namespace
}  // namespace contorneum::e2e
