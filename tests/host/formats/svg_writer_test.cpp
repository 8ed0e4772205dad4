// SVG output, read back with pugixml: the page, the y-down conversion, the
// path data and node types, compound paths, clipping and the number format.
#include "formats/svg_writer.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>

#include "formats/png_writer.h"
#include "formats/raster_file.h"
#include "formats/raster_rgba.h"
#include "output_test_documents.h"

namespace contorneum::host {
namespace {

// The written document, parsed; fails the test when it is not well-formed.
pugi::xml_document WriteAndParse(const Document& document, const OutputOptions& options = {}) {
  StatusOr<std::string> svg = WriteSvg(document, options);
  // EXPECT is used because the ASSERT macros return without a value, which a function returning a
  // document cannot do.
  EXPECT_TRUE(svg.ok()) << svg.message();
  pugi::xml_document xml;
  // After a failed write the empty string is parsed, which pugixml reports as an error too. The
  // caller still gets a document, and its lookups give empty handles and strings, so the test goes
  // on to report failures instead of crashing.
  const pugi::xml_parse_result parsed = xml.load_string(svg.ok() ? svg.value().c_str() : "");
  EXPECT_TRUE(parsed) << parsed.description();
  return xml;
}

std::vector<pugi::xml_node> All(const pugi::xml_document& xml, const char* query) {
  // The nodes are handles into xml and hold no copy, so the parsed document must outlive the
  // returned list.
  std::vector<pugi::xml_node> nodes;
  for (const pugi::xpath_node& node : xml.select_nodes(query)) nodes.push_back(node.node());
  return nodes;
}

// Sets one property of each kind on layers and art, then looks for the attribute that carries it:
// a locked and a hidden layer, a fill, the selection and a tag.
TEST(SvgWriterTest, PageLayersAndYDownCoordinates) {
  OutputTestDocument test;
  ASSERT_EQ(test.document.SetLayerEditable(test.layer, false), kNoError);
  LayerId hidden;
  // Index 1 places the hidden layer after the existing one, which is why it is expected as
  // layers[1].
  ASSERT_EQ(test.document.NewLayer("Hidden", 1, &hidden), kNoError);
  ASSERT_EQ(test.document.SetLayerVisible(hidden, false), kNoError);
  const ArtId group = test.Add(ArtKind::kGroup, test.root);
  PathStyle red;
  red.fill.color = Color::Rgb(1, 0, 0);
  const ArtId square = test.AddPolygon(group, {{10, 40}, {20, 40}, {20, 30}, {10, 30}}, red);
  ASSERT_EQ(test.document.Art().SetAttributes(square, kArtSelected, kArtSelected), kNoError);
  ASSERT_EQ(test.document.Art().SetTag(square, "ContorneumAlignFlags", "3"), kNoError);

  const pugi::xml_document xml = WriteAndParse(test.document);
  const pugi::xml_node svg = xml.child("svg");
  EXPECT_STREQ(svg.attribute("xmlns").value(), kSvgNamespace);
  EXPECT_STREQ(svg.attribute("width").value(), "100");
  EXPECT_STREQ(svg.attribute("height").value(), "50");
  EXPECT_STREQ(svg.attribute("viewBox").value(), "0 0 100 50");

  const std::vector<pugi::xml_node> layers = All(xml, "/svg/g[@inkscape:groupmode='layer']");
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_STREQ(layers[0].attribute("inkscape:label").value(), "Layer 1");
  EXPECT_STREQ(layers[0].attribute("sodipodi:insensitive").value(), "true");
  EXPECT_STREQ(layers[1].attribute("style").value(), "display:none");
  // The writer converts each coordinate itself instead of wrapping the art in a flipping
  // transform. Images are exempt because they are placed by a matrix of their own.
  EXPECT_TRUE(All(xml, "//*[@transform and not(self::image)]").empty()) << "no flipping transform";

  const pugi::xml_node path = layers[0].child("g").child("path");
  // v = 40 is y = 50 - 40 = 10 on the page.
  EXPECT_STREQ(path.attribute("d").value(), "M10 10L20 10L20 20L10 20Z");
  EXPECT_STREQ(path.attribute("fill").value(), "#ff0000");
  // The default fill rule is left out; the compound path test shows the attribute when the rule is
  // even-odd.
  EXPECT_TRUE(path.attribute("fill-rule").empty());
  // Four corners give five letters: one for each anchor and one more for the closing segment,
  // which returns to the first.
  EXPECT_STREQ(path.attribute("sodipodi:nodetypes").value(), "ccccc");
  EXPECT_STREQ(path.attribute("contorneum:selected").value(), "true");
  EXPECT_STREQ(path.attribute("contorneum:tag-ContorneumAlignFlags").value(), "3");
}

TEST(SvgWriterTest, CurvesAndSmoothAnchorsKeepTheirHandles) {
  OutputTestDocument test;
  PathArt path;
  // Each segment holds the anchor, the incoming handle, the outgoing handle and whether it is a
  // corner. The curve takes the first segment's outgoing handle and the second's incoming one: on
  // a page 50 high, 10,50 becomes 10 0 and 15,45 becomes 15 5. The path is open, so the last
  // outgoing handle 25,35 does not appear in the path data.
  const PathSegment segments[] = {
      {{0, 50}, {0, 50}, {10, 50}, true},
      {{20, 40}, {15, 45}, {25, 35}, false},
  };
  ASSERT_EQ(path.AssignSegments(segments), kNoError);
  ArtId art;
  // The path is moved into the document here, so it must be complete by now and is not used again.
  ASSERT_EQ(test.document.Art().NewArt(ArtBody(std::move(path)), PaintOrder::kInsideOnTop, test.root, &art),
            kNoError);
  const pugi::xml_document xml = WriteAndParse(test.document);
  const pugi::xml_node element = xml.select_node("//path").node();
  EXPECT_STREQ(element.attribute("d").value(), "M0 0C10 0 15 5 20 10");
  // The corner gives c and the smooth anchor s. An open path has no extra letter for a closing
  // segment.
  EXPECT_STREQ(element.attribute("sodipodi:nodetypes").value(), "cs");
}

TEST(SvgWriterTest, CompoundPathIsOneElementWithItsFillRule) {
  OutputTestDocument test;
  const ArtId compound = test.Add(ArtKind::kCompoundPath, test.root);
  PathStyle evenOdd;
  evenOdd.fillRule = FillRule::kEvenOdd;
  test.AddPolygon(compound, {{0, 50}, {40, 50}, {40, 10}, {0, 10}}, evenOdd);
  // Both squares run in the same direction, so the inner one is a hole only under the even-odd
  // rule. Losing the rule in the output would fill it.
  test.AddPolygon(compound, {{10, 40}, {30, 40}, {30, 20}, {10, 20}}, evenOdd);

  const pugi::xml_document xml = WriteAndParse(test.document);
  const std::vector<pugi::xml_node> paths = All(xml, "//path");
  ASSERT_EQ(paths.size(), 1u);
  const std::string d = paths[0].attribute("d").value();
  // Both outlines must share one path data string, since separate elements would paint over each
  // other and leave no hole.
  EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), 2) << d;
  EXPECT_STREQ(paths[0].attribute("fill-rule").value(), "evenodd");
  EXPECT_STREQ(paths[0].attribute("fill").value(), "#000000");
  // Each closed square adds five letters, four anchors and the closing segment, so two squares
  // give ten.
  EXPECT_STREQ(paths[0].attribute("sodipodi:nodetypes").value(), "cccccccccc");
}

// One set of options is changed step by step, so each part of the test builds on the settings
// before it.
TEST(SvgWriterTest, MaskPathsClipTheSourceImageOrStayBarePaths) {
  OutputTestDocument test;
  const ArtId raster = test.AddRaster(4, 3);
  const ArtId group = test.Add(ArtKind::kGroup, test.root);
  const ArtId compound = test.Add(ArtKind::kCompoundPath, group);
  PathStyle clip;
  clip.clip = true;
  test.AddPolygon(compound, {{0, 50}, {2, 50}, {2, 48}, {0, 48}}, clip);

  OutputOptions options;
  options.only = std::vector<ArtId>{group};
  // The raster is not in the list of art to write. It appears in the output only because it is
  // named as the clip target.
  options.clipTarget = raster;
  const pugi::xml_document clipped = WriteAndParse(test.document, options);
  const std::vector<pugi::xml_node> images = All(clipped, "//image");
  ASSERT_EQ(images.size(), 1u) << "the source image is written once, clipped";
  // The clip is on the element around the image. In SVG an element's own transform also applies to
  // its clip path, so on the image itself the matrix would act on the path as well.
  const std::string clipUse = images[0].parent().attribute("clip-path").value();
  ASSERT_FALSE(clipUse.empty());
  // Drops the five characters "url(#" and the closing bracket: "url(#c1)" has 8 characters, so 2
  // are taken from position 5, giving "c1". The check for an empty value must come first, as the
  // subtraction would wrap around.
  const std::string id = clipUse.substr(5, clipUse.size() - 6);  // url(#id)
  EXPECT_EQ(All(clipped, ("/svg/defs/clipPath[@id='" + id + "']/path").c_str()).size(), 1u);
  EXPECT_EQ(std::string(images[0].attribute("xlink:href").value()).rfind("data:image/png;base64,iVBOR", 0),
            0u);
  EXPECT_STREQ(images[0].attribute("transform").value(), "matrix(1 0 0 1 0 0)");
  EXPECT_STREQ(images[0].attribute("width").value(), "4");

  // The clip target is still set, but this option overrides it: the path is written as ordinary
  // art and the image is left out.
  options.pathsOnly = true;
  const pugi::xml_document bare = WriteAndParse(test.document, options);
  EXPECT_TRUE(All(bare, "//clipPath").empty());
  EXPECT_TRUE(All(bare, "//image").empty()) << "only the group was asked for";
  EXPECT_EQ(All(bare, "//path").size(), 1u);

  // An empty list means no art at all. That differs from leaving the list unset, as the other
  // tests do to get the whole document.
  options.only = std::vector<ArtId>{};
  const pugi::xml_document empty = WriteAndParse(test.document, options);
  EXPECT_TRUE(All(empty, "//path | //image").empty()) << "nothing new: a bare artboard";
}

TEST(SvgWriterTest, NumbersHaveTheirPrecisionAndNoNegativeZero) {
  struct Case {
    double value;
    int32_t precision;
    const char* expected;
  };
  // Rounding comes before the sign and the trailing zeros are settled: -0.001 at two places rounds
  // to zero and must lose its minus, and -7.96 at one place becomes -8 without ".0". The zero in
  // 10 belongs to the number and must stay.
  const Case cases[] = {
      {1.5, 2, "1.5"},     {2.0, 2, "2"},    {-0.001, 2, "0"}, {-0.0, 0, "0"},         {0.126, 2, "0.13"},
      {-0.25, 2, "-0.25"}, {12.34, 0, "12"}, {10, 3, "10"},    {1.23456, 4, "1.2346"}, {-7.96, 1, "-8"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSvgNumber(c.value, c.precision), c.expected) << c.value;

  OutputTestDocument test;
  // At one decimal 0.004 becomes 0, and 49.996 becomes 50 - 49.996 = 0.004 and so also 0. The
  // point 1.23456,50 is written as 1.2 0.
  test.AddPolygon(test.root, {{0.004f, 49.996f}, {1.23456f, 50}, {1, 49}});
  OutputOptions options;
  options.precision = 1;
  const pugi::xml_document xml = WriteAndParse(test.document, options);
  EXPECT_STREQ(xml.select_node("//path").node().attribute("d").value(), "M0 0L1.2 0L1 1Z");
  options.precision = kMaxOutputPrecision + 1;
  // Too high a precision is refused, not reduced to the maximum. WriteSvg is called directly
  // because WriteAndParse would count the error as a failure.
  EXPECT_FALSE(WriteSvg(test.document, options).ok());
}

// A decoder separate from the writer's encoder, so that an encoding mistake cannot cancel itself
// out.
std::vector<uint8_t> DecodeBase64(std::string_view text) {
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const size_t value = alphabet.find(c);
    EXPECT_NE(value, std::string_view::npos) << "not Base64: " << c;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    count += 6;
    // Each character adds 6 bits and a byte leaves as soon as 8 are waiting: four characters leave
    // 6, 4, 2 and 0 bits over and give three bytes. Before padding, three characters hold 18 bits,
    // so two bytes come out and the last 2 bits are dropped. Older bits shifted out of the top
    // have already been used.
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return bytes;
}

// The embedded image decodes to the PNG bytes exactly, whatever the length of
// the PNG modulo 3 (where the Base64 padding begins).
TEST(SvgWriterTest, EmbeddedImagesDecodeToTheirPngBytes) {
  std::set<size_t> remainders;
  // The length of a PNG cannot be chosen directly, so widths are tried until all three remainders
  // have turned up.
  for (int32_t width = 1; width <= 9 && remainders.size() < 3; ++width) {
    OutputTestDocument test;
    const ArtId raster = test.AddRaster(width, 2);
    StatusOr<std::vector<uint8_t>> png = EncodePng(*test.document.Art().Raster(raster));
    ASSERT_TRUE(png.ok()) << png.message();
    remainders.insert(png.value().size() % 3);
    const pugi::xml_document svg = WriteAndParse(test.document);
    const std::vector<pugi::xml_node> images = All(svg, "//image");
    ASSERT_EQ(images.size(), 1u);
    const std::string_view href = images[0].attribute("xlink:href").value();
    const std::string_view prefix = "data:image/png;base64,";
    ASSERT_TRUE(href.starts_with(prefix));
    EXPECT_EQ(DecodeBase64(href.substr(prefix.size())), png.value()) << "width " << width;
  }
  // If widths up to 9 miss a remainder, the test fails instead of leaving a padding case
  // unchecked.
  EXPECT_EQ(remainders.size(), 3u) << "every remainder of the PNG's length modulo 3 was tried";
}

// A grey image read from a file and written back, embedded or turned into
// RGBA rows (as PDF and EPS take it), keeps its light and dark: a black pixel
// stays black, whichever way the raster stores its samples.
TEST(SvgWriterTest, GreyImagesKeepTheirLightAndDark) {
  OutputTestDocument source;
  const ArtId ink = source.AddRaster(3, 1);  // samples as ink: 0 is white
  // Copied as the reference for both rasters: three pixels of one byte each.
  const std::vector<uint8_t> inkSamples(source.document.Art().Raster(ink)->RowData(0),
                                        source.document.Art().Raster(ink)->RowData(0) + 3);
  StatusOr<std::vector<uint8_t>> png = EncodePng(*source.document.Art().Raster(ink));
  ASSERT_TRUE(png.ok()) << png.message();
  // Decoded as a file is: luminance, with the flag that says so.
  StatusOr<RasterImage> decoded = DecodeRasterImage(png.value(), "grey.png", RasterReadOptions{});
  ASSERT_TRUE(decoded.ok()) << decoded.message();
  const RasterArt& luminance = decoded.value().raster;
  // Without the flag the samples would be taken as ink, and light and dark would change places.
  ASSERT_NE(luminance.Flags() & kRasterInvertedFlag, 0u);
  StatusOr<std::vector<uint8_t>> again = EncodePng(luminance);
  ASSERT_TRUE(again.ok()) << again.message();
  EXPECT_EQ(again.value(), png.value()) << "a luminance raster writes back the PNG it came from";
  std::vector<uint8_t> rgba(4 * 3);
  for (const RasterArt* raster : {source.document.Art().Raster(ink), &luminance}) {
    RasterRowToRgba(*raster, 0, rgba.data());
    for (int x = 0; x < 3; ++x) {
      // Only the red channel is compared. Ink 0 must give 255, white, and ink 255 must give 0,
      // black, for both ways of storing the samples.
      EXPECT_EQ(rgba[4 * x], 255 - inkSamples[x])
          << "pixel " << x << (raster == &luminance ? " of the file" : "");
    }
  }
}

}  // namespace
}  // namespace contorneum::host
