// Fidelity through the real executable and real clients: generated images
// are vectorized by `contorneum vectorize` into SVG and PDF, rendered back at
// the source's pixel grid without antialiasing (the SVG's paths through
// pugixml and cairo, the PDF through poppler's pdftocairo) and compared with
// the classified source. Every SVG must also satisfy xmllint and Inkscape.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "e2e_environment.h"
#include "rendering.h"
#include "test_images.h"

namespace contorneum::e2e {
namespace {

const std::vector<Rgb> kPalette{{200, 30, 30}, {30, 60, 200}, {250, 200, 20}, {20, 140, 60}, kWhite};

struct FidelityCase {
  const char* name;
  std::function<RgbImage()> image;
  const char* inputExtension;  // ".png" or ".ppm": both readers are exercised
  std::vector<std::string> options;
  bool colours;        // classified by nearest palette colour, not by the black threshold
  double maxMismatch;  // fraction of pixels, measured and given a margin
};

// The class a source pixel falls in: the black threshold, or the nearest
// palette colour (the colour images hold palette colours only, so the
// distance measure cannot matter).
Rgb Classify(Rgb p, bool colours) {
  if (!colours) return int{p.r} + p.g + p.b < 382.5 ? kBlack : kWhite;
  Rgb best = kPalette.front();
  int bestDistance = 1 << 30;
  for (const Rgb& c : kPalette) {
    const int dr = int{p.r} - c.r;
    const int dg = int{p.g} - c.g;
    const int db = int{p.b} - c.b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = c;
    }
  }
  return best;
}

// Unpainted pixels read as white: without Include White, white is the paper.
double MismatchFraction(const RgbImage& source, const Rendering& rendering, bool colours) {
  int64_t mismatched = 0;
  for (int32_t y = 0; y < source.height; ++y)
    for (int32_t x = 0; x < source.width; ++x) {
      const Rgb drawn = rendering.Painted(x, y) ? rendering.ColourAt(x, y) : kWhite;
      if (drawn != Classify(source.At(x, y), colours)) ++mismatched;
    }
  return static_cast<double>(mismatched) / (static_cast<double>(source.width) * source.height);
}

// The count, and the first few places for the failure message.
int64_t UnpaintedPixels(const Rendering& rendering, std::string* where) {
  int64_t unpainted = 0;
  for (int32_t y = 0; y < rendering.height; ++y)
    for (int32_t x = 0; x < rendering.width; ++x) {
      if (rendering.Painted(x, y)) continue;
      if (++unpainted <= 8) *where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  return unpainted;
}

// A client with a bare environment: no display (Inkscape runs headless), a
// HOME of the test's own so that nothing of the user's is read or written.
ProcessOptions ClientOptions(std::vector<std::string> environment) {
  ProcessOptions options;
  options.environment = std::move(environment);
  options.environment.push_back("PATH=/usr/bin:/bin");
  return options;
}

std::vector<std::string> WithPalette(std::vector<std::string> more) {
  std::vector<std::string> options{"--method", "colors", "--palette", "palette.txt"};
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

// Bounds are the larger of the SVG's and the PDF's mismatch as measured, with
// a margin under a twentieth of it: boundary pixels that the fitted curves
// (tolerance 1.5 px) put on the other side of a pixel centre, and the dust the
// default --ignore-dust drops. A change of the fitting that moves boundaries
// across 5 percent more pixel centres fails.
std::vector<FidelityCase> FidelityCases() {
  return {
      {"text", [] { return TextLikeImage(240, 90); }, ".png", {}, false, 0.0096},
      {"discs", [] { return DiscsImage(160, 120); }, ".ppm", {}, false, 0.0030},
      {"rings", [] { return RingsImage(160, 120); }, ".png", {}, false, 0.0178},
      {"rings_overlap", [] { return RingsImage(160, 120); }, ".ppm", {"--nested", "overlap"}, false, 0.0178},
      {"stripes", [] { return StripesImage(160, 120); }, ".png", {}, false, 0.00027},
      {"blob_noise", [] { return BlobNoiseImage(160, 120, 11); }, ".ppm", {}, false, 0.0185},
      {"flat_colours", [] { return FlatColourImage(160, 120, kPalette); }, ".png", WithPalette({}), true,
       0.0062},
      {"flat_colours_overlap", [] { return FlatColourImage(160, 120, kPalette); }, ".ppm",
       WithPalette({"--nested", "overlap"}), true, 0.0062},
      {"palette_noise", [] { return PaletteNoiseImage(96, 64, kPalette, 4, 5); }, ".png",
       WithPalette({"--include-white", "--ignore-dust", "0"}), true, 0},
  };
}

// Trap with Include White: every pixel belongs to exactly one region, so the
// regions' paths must tile the page.
std::vector<FidelityCase> TilingCases() {
  return {
      {"text", [] { return TextLikeImage(240, 90); }, ".png", {"--include-white"}, false, 0},
      {"stripes", [] { return StripesImage(160, 120); }, ".png", {"--include-white"}, false, 0},
      {"hatching", [] { return HatchingImage(160, 120); }, ".png", {"--include-white"}, false, 0},
      {"hatching_no_dust",
       [] { return HatchingImage(160, 120); },
       ".ppm",
       {"--include-white", "--ignore-dust", "0"},
       false,
       0},
      {"blob_noise", [] { return BlobNoiseImage(160, 120, 11); }, ".ppm", {"--include-white"}, false, 0},
      {"flat_colours", [] { return FlatColourImage(160, 120, kPalette); }, ".png",
       WithPalette({"--include-white"}), true, 0},
      {"palette_noise", [] { return PaletteNoiseImage(96, 64, kPalette, 4, 5); }, ".png",
       WithPalette({"--include-white", "--ignore-dust", "0"}), true, 0},
  };
}

class EndToEndFidelityTest : public ::testing::Test {
 protected:
  EndToEndFidelityTest() : folder_(testing::UnitTest::GetInstance()->current_test_info()->name()) {
    std::filesystem::create_directories(Work());
    std::filesystem::create_directories(folder_.Path() / "home");
    WritePaletteFile(kPalette, Work() / "palette.txt");
  }

  std::filesystem::path Work() const { return folder_.Path() / "work"; }

  // Writes the case's source image and vectorizes it to NAME.EXTENSION.
  void Vectorize(const FidelityCase& c, const RgbImage& source, const std::vector<std::string>& extensions) {
    const std::string input = std::string(c.name) + c.inputExtension;
    if (std::string(c.inputExtension) == ".png") {
      WritePng(source, Work() / input);
    } else {
      WritePpm(source, Work() / input);
    }
    for (const std::string& extension : extensions) {
      std::vector<std::string> arguments{input, "-o", c.name + extension};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      const ProcessRun run = RunVectorize(arguments, Work(), folder_.Path() / "config");
      ASSERT_EQ(run.exitCode, 0) << run.err;
    }
  }

  ScratchFolder folder_;
};

TEST_F(EndToEndFidelityTest, VectorizedOutputRendersBackToTheClassifiedImage) {
  const std::string xmllint = ClientProgram(CONTORNEUM_XMLLINT);
  const std::string inkscape = ClientProgram(CONTORNEUM_INKSCAPE);
  const std::string pdftocairo = ClientProgram(CONTORNEUM_PDFTOCAIRO);
  ASSERT_FALSE(xmllint.empty()) << "xmllint is missing: run scripts/install-dependencies";
  ASSERT_FALSE(inkscape.empty()) << "inkscape is missing: run scripts/install-dependencies";
  ASSERT_FALSE(pdftocairo.empty()) << "pdftocairo is missing: run scripts/install-dependencies";

  std::printf("%-22s %9s %9s %9s %6s\n", "case", "bound", "svg", "pdf", "paths");
  for (const FidelityCase& c : FidelityCases()) {
    SCOPED_TRACE(c.name);
    const RgbImage source = c.image();
    const std::filesystem::path svg = Work() / (std::string(c.name) + ".svg");
    const std::filesystem::path pdf = Work() / (std::string(c.name) + ".pdf");
    ASSERT_NO_FATAL_FAILURE(Vectorize(c, source, {".svg", ".pdf"}));

    // The SVG's own paths, at one pixel per unit.
    std::string error;
    const std::optional<SvgRendering> rendered = RenderSvgPaths(svg, error);
    ASSERT_TRUE(rendered) << error;
    ASSERT_EQ(rendered->pixels.width, source.width);
    ASSERT_EQ(rendered->pixels.height, source.height);
    const double svgMismatch = MismatchFraction(source, rendered->pixels, c.colours);

    // The PDF as a viewer draws it: at 72 dpi one point is one pixel.
    const std::string pdfPngBase = (Work() / (std::string(c.name) + "-pdf")).string();
    const ProcessRun poppler = RunProcess(
        {pdftocairo, "-png", "-r", "72", "-antialias", "none", "-singlefile", pdf.string(), pdfPngBase},
        ClientOptions({}));
    ASSERT_EQ(poppler.exitCode, 0) << poppler.err;
    const std::optional<Rendering> pdfPixels = ReadPngRendering(pdfPngBase + ".png");
    ASSERT_TRUE(pdfPixels);
    ASSERT_EQ(pdfPixels->width, source.width);
    ASSERT_EQ(pdfPixels->height, source.height);
    const double pdfMismatch = MismatchFraction(source, *pdfPixels, c.colours);

    std::printf("%-22s %8.3f%% %8.3f%% %8.3f%% %6d\n", c.name, 100 * c.maxMismatch, 100 * svgMismatch,
                100 * pdfMismatch, rendered->paths);
    RecordProperty(std::string(c.name) + "_svg_mismatch", std::to_string(svgMismatch));
    RecordProperty(std::string(c.name) + "_pdf_mismatch", std::to_string(pdfMismatch));
    EXPECT_LE(svgMismatch, c.maxMismatch);
    EXPECT_LE(pdfMismatch, c.maxMismatch);

    // Independent clients: libxml2's parser, and Inkscape exporting the page
    // as a user's script would.
    const ProcessRun lint = RunProcess({xmllint, "--noout", svg.string()}, ClientOptions({}));
    EXPECT_EQ(lint.exitCode, 0) << lint.err;
    const std::filesystem::path exported = Work() / (std::string(c.name) + "-inkscape.png");
    const ProcessRun inkscapeRun =
        RunProcess({inkscape, "--export-type=png", "--export-filename=" + exported.string(), svg.string()},
                   ClientOptions({"HOME=" + (folder_.Path() / "home").string()}));
    EXPECT_FALSE(inkscapeRun.timedOut);
    EXPECT_EQ(inkscapeRun.exitCode, 0) << inkscapeRun.err;
    const std::optional<Rendering> inkscapePixels = ReadPngRendering(exported);
    ASSERT_TRUE(inkscapePixels) << "Inkscape exported no PNG: " << inkscapeRun.err;
    EXPECT_EQ(std::to_string(inkscapePixels->width), rendered->svgWidth);
    EXPECT_EQ(std::to_string(inkscapePixels->height), rendered->svgHeight);
  }
}

// Trap with Include White tiles the page: no gap at the image's edges and
// corners, and none where dust was dropped.
TEST_F(EndToEndFidelityTest, TrapWithWhiteLeavesNoPixelUnpainted) {
  std::printf("%-22s %9s %9s %6s\n", "case", "unpainted", "mismatch", "paths");
  for (const FidelityCase& c : TilingCases()) {
    SCOPED_TRACE(c.name);
    const RgbImage source = c.image();
    ASSERT_NO_FATAL_FAILURE(Vectorize(c, source, {".svg"}));
    std::string error;
    const std::optional<SvgRendering> rendered =
        RenderSvgPaths(Work() / (std::string(c.name) + ".svg"), error);
    ASSERT_TRUE(rendered) << error;
    std::string where;
    const int64_t unpainted = UnpaintedPixels(rendered->pixels, &where);
    const double mismatch = MismatchFraction(source, rendered->pixels, c.colours);
    std::printf("%-22s %9lld %8.3f%% %6d\n", c.name, static_cast<long long>(unpainted), 100 * mismatch,
                rendered->paths);
    RecordProperty(std::string(c.name) + "_unpainted_pixels", std::to_string(unpainted));
    EXPECT_EQ(unpainted, 0) << "pixels between adjacent regions that no path covers, at" << where;
  }
}

}  // namespace
}  // namespace contorneum::e2e
