// Output that common readers take, however large: the Black & White output
// of a 4-megapixel noise image (some 200,000 subpaths in one compound path,
// 29 MB of path data) passes xmllint without its huge option and renders in
// rsvg-convert, and paints exactly what the same subpaths paint as one path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <pugixml.hpp>
#include <random>
#include <string>

#include "e2e_environment.h"
#include "rendering.h"

namespace contorneum::e2e {
namespace {

constexpr int32_t kSide = 2000;

ProcessOptions ClientOptions() {
  ProcessOptions options;
  options.environment = {"PATH=/usr/bin:/bin"};
  options.timeout = std::chrono::milliseconds(300000);
  return options;
}

// Random bits, as a raw PBM.
void WriteNoise(const std::filesystem::path& path) {
  std::ofstream file(path, std::ios::binary);
  file << "P4\n" << kSide << ' ' << kSide << '\n';
  std::mt19937 random(7);
  for (int64_t i = 0; i < int64_t{kSide} * kSide / 8; ++i) file.put(static_cast<char>(random() & 0xFF));
}

TEST(LargeOutputTest, AHugeCompoundPathIsWrittenAsPathsThatReadersTakeAndPaintsTheSame) {
  const std::string xmllint = ClientProgram(CONTORNEUM_XMLLINT);
  const std::string rsvg = ClientProgram(CONTORNEUM_RSVG_CONVERT);
  ASSERT_FALSE(xmllint.empty()) << "xmllint is missing: run scripts/install-dependencies";
  ASSERT_FALSE(rsvg.empty()) << "rsvg-convert is missing: run scripts/install-dependencies";
  ScratchFolder folder("large-output");
  const std::filesystem::path work = folder.Path();
  WriteNoise(work / "noise.pbm");
  ProcessOptions options;
  options.timeout = std::chrono::milliseconds(900000);
  const ProcessRun run = RunVectorize({"noise.pbm", "-o", "noise.svg"}, work, work / "config", options);
  ASSERT_EQ(run.exitCode, 0) << run.err;

  // Every attribute well below the 10 MB that readers refuse; one fill.
  pugi::xml_document document;
  ASSERT_TRUE(document.load_file((work / "noise.svg").c_str()));
  size_t longest = 0;
  int32_t paths = 0;
  std::string fill;
  std::string merged;
  for (const pugi::xpath_node& found : document.select_nodes("//*")) {
    const pugi::xml_node element = found.node();
    for (const pugi::xml_attribute attribute : element.attributes())
      longest = std::max(longest, std::string_view(attribute.value()).size());
    if (std::string_view(element.name()) != "path") continue;
    ++paths;
    if (fill.empty()) fill = element.attribute("fill").value();
    EXPECT_EQ(fill, element.attribute("fill").value());
    EXPECT_FALSE(element.attribute("fill-rule"));
    merged += element.attribute("d").value();
  }
  EXPECT_LT(longest, size_t{1} << 20);
  EXPECT_GT(paths, 100);
  EXPECT_GT(merged.size(), size_t{20} << 20) << "the noise no longer makes a huge compound path";

  const ProcessRun lint = RunProcess({xmllint, "--noout", (work / "noise.svg").string()}, ClientOptions());
  EXPECT_EQ(lint.exitCode, 0) << lint.err.substr(0, 2000);
  const ProcessRun drawn =
      RunProcess({rsvg, (work / "noise.svg").string(), "-o", (work / "rsvg.png").string()}, ClientOptions());
  ASSERT_EQ(drawn.exitCode, 0) << drawn.err.substr(0, 2000);

  // The same subpaths as one path, as they were written before, paint the
  // same: antialiased (without, cairo paints the one huge path unlike its
  // pieces), each pixel's coverage alike but where two regions share its
  // edges (drawn apart, their coverages blend instead of adding up: at most
  // a third off where four meet). A hole parted from its outline, or an
  // outline lost, is a pixel painted in one and not at all in the other
  // (5678 pixels when every subpath stands alone); a handful may differ
  // where the fitted outlines of touching regions cross (4 here).
  {
    std::ofstream whole(work / "whole.svg");
    whole << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kSide << "\" height=\"" << kSide
          << "\" viewBox=\"0 0 " << kSide << " " << kSide << "\"><path d=\"" << merged << "\" fill=\"" << fill
          << "\"/></svg>\n";
  }
  std::string error;
  const std::optional<SvgRendering> split = RenderSvgPaths(work / "noise.svg", error, true);
  ASSERT_TRUE(split) << error;
  const std::optional<SvgRendering> whole = RenderSvgPaths(work / "whole.svg", error, true);
  ASSERT_TRUE(whole) << error;
  ASSERT_EQ(split->pixels.width, kSide);
  ASSERT_EQ(split->pixels.height, kSide);
  const auto alpha = [](const Rendering& pixels, int32_t x, int32_t y) {
    return static_cast<int32_t>(pixels.argb[static_cast<size_t>(y) * kSide + x] >> 24);
  };
  int64_t unlike = 0;
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x)
      unlike += std::abs(alpha(split->pixels, x, y) - alpha(whole->pixels, x, y)) > 100;
  }
  EXPECT_LT(unlike, 40);

  const auto disagreement = [&](const Rendering& a, const Rendering& b) {
    int64_t differing = 0;
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) differing += (alpha(a, x, y) >= 128) != (alpha(b, x, y) >= 128);
    }
    return static_cast<double>(differing) / (double{kSide} * kSide);
  };
  // librsvg paints what cairo does.
  const std::optional<Rendering> theirs = ReadPngRendering(work / "rsvg.png");
  ASSERT_TRUE(theirs);
  ASSERT_EQ(theirs->width, kSide);
  ASSERT_EQ(theirs->height, kSide);
  EXPECT_LT(disagreement(*theirs, split->pixels), 0.002);
}

}  // namespace
}  // namespace contorneum::e2e
