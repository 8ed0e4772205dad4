// Reading then writing SVG changes nothing that no tool changed: foreign
// markup verbatim, the same elements and attributes in the same order; a
// compressed file round-trips; and real drawings from Debian's packages
// render the same with rsvg-convert after the round trip, unchanged or with
// every path's geometry rewritten by the writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/document_output.h"
#include "formats/png_reader.h"
#include "formats/raster_file.h"
#include "formats/svgz_file.h"
#include "formats/vector_document.h"
#include "svg_test_support.h"

namespace contorneum::host {
namespace {

namespace fs = std::filesystem;

// The shared input of the first three tests, and several of them count on its layout. The path p1
// and the circle must be the only shapes read as paths, in that order; the rects inside the
// clipPath and the mask do not count. The circle must come last in the group and start at x = 90 +
// 15 = 105, because the edit test checks both.
constexpr const char* kForeign = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<!-- Drawn by hand -->
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:x="urn:example:x" width="120" height="80" viewBox="0 0 120 80">
  <metadata><x:info x:who="me">kept <x:b>as is</x:b></x:info></metadata>
  <defs>
    <linearGradient id="g1" x1="0" x2="1"><stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f"/></linearGradient>
    <clipPath id="c1"><rect width="60" height="40"/></clipPath>
    <mask id="m1"><rect width="120" height="80" fill="white"/></mask>
  </defs>
  <g id="art" clip-path="url(#c1)" class="a b" x:extra="1">
    <path id="p1" d="M 10,10 C 20,0 30,0 40,10 z" style="fill:url(#g1);stroke:#000" data-note="keep"/>
    <use xlink:href="#p1" x="5" y="5"/>
    <text x="10" y="70" xml:space="preserve"><tspan>two</tspan> <tspan font-weight="bold">words</tspan></text>
    <image width="2" height="2" xlink:href="data:image/png;base64,AAAA"/>
    <x:unknown x:a="b"><x:child/></x:unknown>
    <!-- a comment among art -->
    <circle cx="90" cy="40" r="15" mask="url(#m1)" fill="green"/>
  </g>
</svg>
)svg";

TEST(SvgRoundTripTest, ForeignMarkupAndAttributesComeBackVerbatimAndInOrder) {
  StatusOr<Document> document = ReadSvgText(kForeign);
  ASSERT_TRUE(document.ok()) << document.message();
  // The tools see the path and the circle; the rest is other art.
  EXPECT_EQ(AllPaths(document.value()).size(), 2u);
  const std::string written = WriteSvgText(document.value());
  // CanonicalText drops text made only of white space unless a sibling text holds something else.
  // It therefore cannot see the single space between the two tspans, and the exact search below
  // covers that.
  EXPECT_EQ(CanonicalText(written), CanonicalText(kForeign));
  // Mixed content keeps its white space exactly.
  EXPECT_NE(written.find(R"svg(<tspan>two</tspan> <tspan font-weight="bold">words</tspan>)svg"),
            std::string::npos);
  EXPECT_NE(written.find("<!-- Drawn by hand -->"), std::string::npos);
}

// Editing one anchor of the circle forces the writer to give up the circle element. The test
// checks that the new path element keeps the old place and the attributes that do not describe
// geometry.
TEST(SvgRoundTripTest, AnEditedShapeBecomesAPathWithItsOtherAttributes) {
  StatusOr<Document> document = ReadSvgText(kForeign);
  ASSERT_TRUE(document.ok()) << document.message();
  // AllPaths lists in paint order: index 0 is p1, index 1 the circle.
  const ArtId circle = AllPaths(document.value())[1];
  PathArt* path = document->Art().EditPath(circle);
  PathSegment first = path->Segments()[0];
  // Only the anchor moves, its handles stay. The circle's first anchor at 105,40 becomes 106,40,
  // which is the "M106 40C" expected below.
  first.p.h += 1;
  ASSERT_EQ(path->SetSegments(0, 1, &first), kNoError);
  PathStyle style = path->Style();
  style.fill.color = Color::Rgb(1, 0, 0);
  path->SetStyle(style);
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(WriteSvgText(document.value()).c_str()));
  const pugi::xml_node art = xml.select_node("//g[@id='art']").node();
  std::vector<std::string> names;
  for (pugi::xml_node child : art.children()) {
    if (child.type() == pugi::node_element) names.push_back(child.name());
  }
  // The list shows that no sibling moved or vanished: only the last name has changed, from circle
  // to path. pugixml does not resolve namespaces, so x:unknown compares as plain text.
  EXPECT_EQ(names, (std::vector<std::string>{"path", "use", "text", "image", "x:unknown", "path"}));
  // The edited element is the last one of the group; a text node after it, if there is one, is
  // stepped over.
  const pugi::xml_node edited =
      art.last_child().type() == pugi::node_element ? art.last_child() : art.last_child().previous_sibling();
  EXPECT_STREQ(edited.attribute("mask").value(), "url(#m1)");
  EXPECT_STREQ(edited.attribute("fill").value(), "#ff0000");
  // pugixml returns an empty handle for a missing attribute, so this checks that r is gone and not
  // merely blank.
  EXPECT_TRUE(edited.attribute("r").empty());
  EXPECT_TRUE(std::string_view(edited.attribute("d").value()).starts_with("M106 40C"));
}

// The .svgz ending picks the format when writing, while the bytes themselves are checked for gzip
// before the file is read back and compared with the source text.
TEST(SvgRoundTripTest, CompressedFilesRoundTripAndAreToldByTheirContent) {
  StatusOr<Document> document = ReadSvgText(kForeign);
  ASSERT_TRUE(document.ok()) << document.message();
  const fs::path target = fs::path(testing::TempDir()) / "round trip.svgz";
  ASSERT_EQ(OutputFormatOfPath(target), OutputFormat::kSvgz);
  StatusOr<uint64_t> written = WriteDocumentFile(document.value(), {}, OutputFormat::kSvgz, target);
  ASSERT_TRUE(written.ok()) << written.message();
  StatusOr<std::vector<uint8_t>> bytes = ReadInputBytes(target.string());
  ASSERT_TRUE(bytes.ok());
  ASSERT_TRUE(IsGzip(bytes.value()));
  StatusOr<Document> back = ReadVectorDocument(target.string());
  ASSERT_TRUE(back.ok()) << back.message();
  EXPECT_EQ(CanonicalText(WriteSvgText(back.value())), CanonicalText(kForeign));

  // A damaged or cut file says so.
  std::vector<uint8_t> cut(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(bytes->size() / 2));
  // The first half still begins with the gzip header, so the data is taken as compressed and the
  // error speaks of the early end. The name passed in only labels the message; no such file
  // exists.
  StatusOr<Document> truncated = DecodeVectorDocument(cut, "cut.svgz");
  ASSERT_FALSE(truncated.ok());
  EXPECT_NE(truncated.message().find("cut.svgz: the compressed data ends too early"), std::string::npos)
      << truncated.message();
  std::vector<uint8_t> damaged = bytes.value();
  // Gzip has a fixed header of ten bytes and a trailer of eight with the checksum and length. Both
  // are left alone, so the file still looks like gzip and the failure must come from the damaged
  // data between them.
  for (size_t i = 12; i < damaged.size() - 8; i += 7) damaged[i] ^= 0x5a;
  EXPECT_FALSE(DecodeVectorDocument(damaged, "bad.svgz").ok());
  fs::remove(target);
}

// The first writing is compared with the second, not with the seed's own text: one pass through
// reader and writer must reach a form that another pass leaves alone.
TEST(SvgRoundTripTest, EveryFuzzSeedReadsAndWritesBackTheSame) {
  int32_t read = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(CONTORNEUM_FUZZ_CORPUS) / "fuzz_svg_reader")) {
    SCOPED_TRACE(entry.path().string());
    StatusOr<Document> document = ReadVectorDocument(entry.path().string());
    ASSERT_TRUE(document.ok()) << document.message();
    StatusOr<Document> again = ReadSvgText(WriteSvgText(document.value()));
    ASSERT_TRUE(again.ok()) << again.message();
    EXPECT_EQ(CanonicalText(WriteSvgText(again.value())), CanonicalText(WriteSvgText(document.value())));
    ++read;
  }
  // Without this floor an empty seed folder would pass without testing anything.
  EXPECT_GE(read, 5);
}

// ---- Real files -----------------------------------------------------------

std::vector<fs::path> SvgFilesUnder(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  // A missing folder gives an empty list and no failure, so the caller can skip when the packages
  // are not installed.
  if (!fs::is_directory(folder, error)) return files;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // is_regular_file follows links, so links need their own check; otherwise one drawing could
    // enter the sample under several names. When file_size fails it returns the largest value,
    // which the size limit then rejects.
    if (it->is_regular_file(error) && it->path().extension() == ".svg" &&
        !fs::is_symlink(it->path(), error) && it->file_size(error) < 100'000)
      files.push_back(it->path());
  }
  // Directory order is unspecified. Sample picks by index, so without the sort the sample could
  // change between machines.
  std::sort(files.begin(), files.end());
  return files;
}

// count files spread evenly over the sorted list: the same sample every run.
std::vector<fs::path> Sample(const std::vector<fs::path>& files, size_t count) {
  std::vector<fs::path> sample;
  // For 100 files and a count of 30 the indices are 0, 3, 6, 10 and so on up to 96. As i stays
  // below count, the division never reaches files.size().
  for (size_t i = 0; i < count && i < files.size(); ++i) sample.push_back(files[i * files.size() / count]);
  return sample;
}

std::optional<RasterArt> Render(const fs::path& svg, const fs::path& png) {
  const std::string command = "rsvg-convert -o '" + png.string() + "' '" + svg.string() + "' 2>/dev/null";
  // No picture is not yet a failure here. The caller skips a source file that does not render, but
  // fails the test when a file written by the writer does not.
  if (std::system(command.c_str()) != 0) return std::nullopt;
  StatusOr<RasterImage> image = ReadRasterFile(png.string(), RasterReadOptions{int64_t{1} << 24});
  if (!image.ok()) return std::nullopt;
  return std::move(image->raster);
}

// The mean absolute difference of all channels, 0 to 255; infinity when the
// pictures differ in size or format.
double MeanDifference(const RasterArt& a, const RasterArt& b) {
  // Infinity exceeds both bounds below, so a change of size or format fails the comparison without
  // a separate check.
  if (a.Width() != b.Width() || a.Height() != b.Height() || !(a.Format() == b.Format())) return INFINITY;
  // One byte per channel: a row 10 pixels wide with 4 channels compares 40 bytes. Rows are fetched
  // one by one through RowData, so nothing here depends on the distance between them.
  const int32_t rowBytes = a.Width() * a.Format().ChannelCount();
  double sum = 0;
  for (int32_t row = 0; row < a.Height(); ++row) {
    const uint8_t* p = a.RowData(row);
    const uint8_t* q = b.RowData(row);
    for (int32_t i = 0; i < rowBytes; ++i) sum += std::abs(int{p[i]} - int{q[i]});
  }
  // A 10 by 10 picture with 4 channels and a single sample off by 40 gives 40 / 400 = 0.1. The
  // lower limit of 1 makes an empty picture give 0 instead of dividing by zero.
  return sum / std::max<double>(1, static_cast<double>(rowBytes) * a.Height());
}

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// Measured on 40 files (30 from openclipart-svg, 10 of Adwaita's icons): an
// unchanged round trip renders identically (0); with every path rewritten
// at 3 decimals the worst file differs by 0.24 of 255 on average (anti-
// aliased edges moved by the rounding).
constexpr double kUnchangedBound = 0.01;
// About twice the worst value measured, which leaves room for other drawings in the sample.
constexpr double kRewrittenBound = 0.5;

TEST(SvgRoundTripTest, RealDrawingsRenderTheSameAfterTheRoundTrip) {
  if (std::system("rsvg-convert --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert is not installed (Debian package librsvg2-bin)";
  std::vector<fs::path> files = Sample(SvgFilesUnder("/usr/share/openclipart/svg"), 30);
  const std::vector<fs::path> icons = Sample(SvgFilesUnder("/usr/share/icons/Adwaita/scalable"), 10);
  files.insert(files.end(), icons.begin(), icons.end());
  if (files.empty())
    GTEST_SKIP() << "no SVG artwork found (Debian packages openclipart-svg, adwaita-icon-theme)";
  // Each drawing overwrites the same scratch files. Render does not read the PNG when the
  // converter fails, so a picture left by the previous drawing is not mistaken for the current
  // one.
  const fs::path scratch = fs::path(testing::TempDir()) / "svg_real_files";
  fs::create_directories(scratch);
  int32_t compared = 0;
  double worstUnchanged = 0, worstRewritten = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    StatusOr<Document> document = ReadVectorDocument(file.string());
    ASSERT_TRUE(document.ok()) << document.message();
    // An artboard of 1500 by 1000 is exactly at the limit and is still compared.
    if (document->ArtboardWidth() * document->ArtboardHeight() > 1.5e6) continue;  // keeps the test fast
    const std::optional<RasterArt> original = Render(file, scratch / "original.png");
    if (!original) continue;  // rsvg-convert does not draw it either

    ASSERT_TRUE(WriteText(scratch / "unchanged.svg", WriteSvgText(document.value())));
    const std::optional<RasterArt> unchanged = Render(scratch / "unchanged.svg", scratch / "unchanged.png");
    // The source file has just rendered, so a failure here points to what the writer produced.
    ASSERT_TRUE(unchanged.has_value()) << "the written file does not render";
    const double unchangedDifference = MeanDifference(*original, *unchanged);
    EXPECT_LE(unchangedDifference, kUnchangedBound);

    // Every path moved by one float step: the writer rewrites all geometry
    // under the file's transforms, so the reader's geometry is compared with
    // the renderer's own reading of the file.
    Document rewritten = document.value();
    // AllPaths collects the ids before the loop starts, so no path is edited while the document is
    // being walked.
    for (ArtId art : AllPaths(rewritten)) {
      PathArt* path = rewritten.Art().EditPath(art);
      // An empty path has no first segment to move.
      if (path->SegmentCount() == 0) continue;
      PathSegment first = path->Segments()[0];
      // The step is far below what three decimals show, so it marks the path as edited without
      // moving it visibly. The picture can then differ only by how the geometry was read and
      // rounded.
      first.p.h = std::nextafter(first.p.h, INFINITY);
      ASSERT_EQ(path->SetSegments(0, 1, &first), kNoError);
    }
    OutputOptions options;
    options.precision = 3;
    ASSERT_TRUE(WriteText(scratch / "rewritten.svg", WriteSvgText(rewritten, options)));
    const std::optional<RasterArt> again = Render(scratch / "rewritten.svg", scratch / "rewritten.png");
    ASSERT_TRUE(again.has_value()) << "the rewritten file does not render";
    const double rewrittenDifference = MeanDifference(*original, *again);
    EXPECT_LE(rewrittenDifference, kRewrittenBound);
    worstUnchanged = std::max(worstUnchanged, unchangedDifference);
    worstRewritten = std::max(worstRewritten, rewrittenDifference);
    ++compared;
  }
  RecordProperty("worst_unchanged", std::to_string(worstUnchanged));
  RecordProperty("worst_rewritten", std::to_string(worstRewritten));
  std::cout << "compared " << compared << " files; worst mean difference unchanged " << worstUnchanged
            << ", rewritten " << worstRewritten << "\n";
  // Drawings skipped for their size or because they do not render are not counted. A run that
  // loses more than half of the 40 fails instead of passing on a few files.
  EXPECT_GE(compared, 20);
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace contorneum::host
