// The SVG reader: path data grammar, shapes, arcs against the true ellipse,
// transforms, layers, node types, errors; and the writer's round trip of what
// it read (svg_round_trip_test.cpp has foreign content, svgz and real files).
#include "formats/svg_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "formats/svg_path_data.h"
#include "svg_test_support.h"

namespace contorneum::host {
namespace {

std::string Wrap(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">" + body + "</svg>";
}

// Each subpath's anchors, on the page.
std::vector<std::vector<PagePt>> Anchors(const Document& document) {
  std::vector<std::vector<PagePt>> subpaths;
  for (ArtId art : AllPaths(document)) {
    std::vector<PagePt> anchors;
    for (const PathSegment& s : document.Art().Path(art)->Segments())
      anchors.push_back(ToPagePt(document, s.p));
    subpaths.push_back(anchors);
  }
  return subpaths;
}

struct GeometryCase {
  const char* markup;  // inside the <svg>
  std::vector<std::vector<PagePt>> anchors;
  std::vector<bool> closed;
};

void ExpectGeometry(const GeometryCase& c) {
  SCOPED_TRACE(c.markup);
  StatusOr<Document> document = ReadSvgText(Wrap(c.markup));
  ASSERT_TRUE(document.ok()) << document.message();
  const auto anchors = Anchors(document.value());
  ASSERT_EQ(anchors.size(), c.anchors.size());
  const std::vector<ArtId> paths = AllPaths(document.value());
  for (size_t i = 0; i < anchors.size(); ++i) {
    ASSERT_EQ(anchors[i].size(), c.anchors[i].size()) << "subpath " << i;
    for (size_t j = 0; j < anchors[i].size(); ++j) {
      EXPECT_NEAR(anchors[i][j].x, c.anchors[i][j].x, 1e-4) << "subpath " << i << " anchor " << j;
      EXPECT_NEAR(anchors[i][j].y, c.anchors[i][j].y, 1e-4) << "subpath " << i << " anchor " << j;
    }
    if (i < c.closed.size()) {
      EXPECT_EQ(document->Art().Path(paths[i])->Closed(), c.closed[i]) << "subpath " << i;
    }
  }
}

TEST(SvgReaderTest, PathDataGrammar) {
  const GeometryCase cases[] = {
      {"<path d='M10 20L30 40'/>", {{{10, 20}, {30, 40}}}, {false}},
      {"<path d='m10 20l5 5 5 5'/>", {{{10, 20}, {15, 25}, {20, 30}}}, {false}},
      {"<path d='M10 20 30 40 50 60'/>", {{{10, 20}, {30, 40}, {50, 60}}}, {false}},
      {"<path d='m10 20 5 5'/>", {{{10, 20}, {15, 25}}}, {false}},
      {"<path d='M0 0H10V10h-5v-5'/>", {{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 5}}}, {false}},
      {"<path d='M.5.5L-1-2'/>", {{{0.5, 0.5}, {-1, -2}}}, {false}},
      {"<path d='M1e1 2E-1L1e+1,3'/>", {{{10, 0.2}, {10, 3}}}, {false}},
      {"<path d='M 1e-3,0 l.5.5'/>", {{{0.001, 0}, {0.501, 0.5}}}, {false}},
      {"<path d='M0 0C0 10 10 10 10 0S20 -10 20 0'/>", {{{0, 0}, {10, 0}, {20, 0}}}, {false}},
      {"<path d='M0 0Q5 10 10 0T20 0'/>", {{{0, 0}, {10, 0}, {20, 0}}}, {false}},
      {"<path d='M0 0L10 0L10 10Z'/>", {{{0, 0}, {10, 0}, {10, 10}}}, {true}},
      {"<path d='M0 0L10 0L10 10L0 0Z'/>", {{{0, 0}, {10, 0}, {10, 10}}}, {true}},
      {"<path d='M0 0C5 0 10 5 10 10C5 10 0 5 0 0z'/>", {{{0, 0}, {10, 10}}}, {true}},
      {"<path d='M0 0L10 0ZL0 10'/>", {{{0, 0}, {10, 0}}, {{0, 0}, {0, 10}}}, {true, false}},
      {"<path d='M0 0L10 0M20 20L30 30'/>", {{{0, 0}, {10, 0}}, {{20, 20}, {30, 30}}}, {false, false}},
      {"<path d='m10 10 10 0 0 10zm20 0 5 5z'/>",
       {{{10, 10}, {20, 10}, {20, 20}}, {{30, 10}, {35, 15}}},
       {true, true}},
      // Arcs: sweep 1 turns clockwise on the page, through the top here.
      {"<path d='M0,0 a10,10 0 0,1 20,0'/>", {{{0, 0}, {10, -10}, {20, 0}}}, {false}},
      {"<path d='M0 0a10 10 0 0020 0'/>", {{{0, 0}, {10, 10}, {20, 0}}}, {false}},
      {"<path d='M0 0A0 5 0 0 1 10 0'/>", {{{0, 0}, {10, 0}}}, {false}},
      {"<path d='M0 0A5 5 0 0 1 0 0L5 5'/>", {{{0, 0}, {5, 5}}}, {false}},
      {"<path d='M0 0A1 1 0 0 1 20 0'/>", {{{0, 0}, {10, -10}, {20, 0}}}, {false}},
      {"<path d='M0 0A10 10 0 1 1 0 20'/>", {{{0, 0}, {10, 10}, {0, 20}}}, {false}},
  };
  for (const GeometryCase& c : cases) ExpectGeometry(c);
}

TEST(SvgReaderTest, QuadraticsAndReflectionsBecomeTheEqualCubics) {
  StatusOr<Document> document =
      ReadSvgText(Wrap("<path d='M0 0Q6 12 12 0T24 0'/><path d='M0 0C0 10 10 10 10 0S20 -10 20 0'/>"));
  ASSERT_TRUE(document.ok()) << document.message();
  const std::vector<ArtId> paths = AllPaths(document.value());
  ASSERT_EQ(paths.size(), 2u);
  const auto q = document->Art().Path(paths[0])->Segments();
  // Two thirds of the way to the control point (6, 12), then to its
  // reflection (18, -12).
  EXPECT_NEAR(ToPagePt(document.value(), q[0].out).x, 4, 1e-4);
  EXPECT_NEAR(ToPagePt(document.value(), q[0].out).y, 8, 1e-4);
  EXPECT_NEAR(ToPagePt(document.value(), q[1].in).x, 8, 1e-4);
  EXPECT_NEAR(ToPagePt(document.value(), q[1].in).y, 8, 1e-4);
  EXPECT_NEAR(ToPagePt(document.value(), q[1].out).x, 16, 1e-4);
  EXPECT_NEAR(ToPagePt(document.value(), q[1].out).y, -8, 1e-4);
  const auto c = document->Art().Path(paths[1])->Segments();
  EXPECT_NEAR(ToPagePt(document.value(), c[1].out).x, 10, 1e-4);
  EXPECT_NEAR(ToPagePt(document.value(), c[1].out).y, -10, 1e-4);
}

TEST(SvgReaderTest, BasicShapes) {
  const GeometryCase cases[] = {
      {"<rect x='10' y='20' width='30' height='40'/>", {{{10, 20}, {40, 20}, {40, 60}, {10, 60}}}, {true}},
      {"<rect width='40' height='20' rx='5'/>",
       {{{5, 0}, {35, 0}, {40, 5}, {40, 15}, {35, 20}, {5, 20}, {0, 15}, {0, 5}}},
       {true}},
      {"<rect width='10' height='10' rx='20'/>", {{{5, 0}, {10, 5}, {5, 10}, {0, 5}}}, {true}},
      {"<rect width='40' height='20' ry='5' rx='2'/>",
       {{{2, 0}, {38, 0}, {40, 5}, {40, 15}, {38, 20}, {2, 20}, {0, 15}, {0, 5}}},
       {true}},
      {"<circle cx='50' cy='50' r='10'/>", {{{60, 50}, {50, 60}, {40, 50}, {50, 40}}}, {true}},
      {"<ellipse cx='50' cy='50' rx='20' ry='10'/>", {{{70, 50}, {50, 60}, {30, 50}, {50, 40}}}, {true}},
      {"<line x1='1' y1='2' x2='3' y2='4'/>", {{{1, 2}, {3, 4}}}, {false}},
      {"<polyline points='0,0 10,0 10,10'/>", {{{0, 0}, {10, 0}, {10, 10}}}, {false}},
      {"<polygon points='0 0 10 0 10 10'/>", {{{0, 0}, {10, 0}, {10, 10}}}, {true}},
      {"<polyline points='0 0 10 0 10'/>", {{{0, 0}, {10, 0}}}, {false}},
      {"<rect x='1in' width='10mm' height='50%'/>",
       {{{96, 0}, {96 + 37.795276, 0}, {96 + 37.795276, 50}, {96, 50}}},
       {true}},
      // Shapes that draw nothing stay as they are, other art.
      {"<rect width='0' height='10'/>", {}, {}},
      {"<circle r='-1'/>", {}, {}},
      {"<polygon points='5 5'/>", {}, {}},
  };
  for (const GeometryCase& c : cases) ExpectGeometry(c);
}

TEST(SvgReaderTest, MalformedPathDataIsKeptAsOtherArt) {
  for (const char* d : {"L10 10", "M10", "M0 0 Z 5 5", "M0 0 X", "M0 0 A 1 1 0 2 0 5 5", "M1e999 0"}) {
    SCOPED_TRACE(d);
    StatusOr<Document> document = ReadSvgText(Wrap(std::string("<path d='") + d + "'/>"));
    ASSERT_TRUE(document.ok()) << document.message();
    EXPECT_EQ(CountKind(document.value(), ArtKind::kPath), 0u);
    EXPECT_EQ(CountKind(document.value(), ArtKind::kOther), 1u);
  }
}

// Samples every cubic of an arc against the ellipse it stands for, on the page.
TEST(SvgReaderTest, ArcsStayWithinAHundredthOfAPixelOfTheEllipse) {
  struct ArcCase {
    double cx, cy, rx, ry, rotation, from, to;  // angles in degrees, on the unrotated ellipse
    double scale;                               // a scale() around the path
  };
  const ArcCase cases[] = {
      {50, 50, 20, 10, 0, 0, 90, 1},     {50, 50, 20, 10, 30, 10, 300, 1},
      {0, 0, 400, 150, -45, 0, -200, 1}, {10, 10, 5000, 3000, 10, 5, 185, 1},
      {0, 0, 100, 100, 0, 0, 359, 10},   {3, 4, 1, 2, 60, -30, 30, 50},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "rx " << c.rx << " ry " << c.ry << " from " << c.from << " to "
                                    << c.to);
    const double phi = c.rotation * std::numbers::pi / 180;
    const auto at = [&](double degrees) {
      const double t = degrees * std::numbers::pi / 180;
      const double ex = c.rx * std::cos(t), ey = c.ry * std::sin(t);
      return PagePt{c.cx + std::cos(phi) * ex - std::sin(phi) * ey,
                    c.cy + std::sin(phi) * ex + std::cos(phi) * ey};
    };
    const PagePt a = at(c.from), b = at(c.to);
    const bool large = std::fabs(c.to - c.from) > 180;
    const bool sweep = c.to > c.from;
    char d[512];
    std::snprintf(d, sizeof d, "M%.17g %.17gA%.17g %.17g %.17g %d %d %.17g %.17g", a.x, a.y, c.rx, c.ry,
                  c.rotation, large, sweep, b.x, b.y);
    const std::string markup =
        "<g transform='scale(" + std::to_string(c.scale) + ")'><path d='" + d + "'/></g>";
    StatusOr<Document> document = ReadSvgDocument(
        std::span(reinterpret_cast<const uint8_t*>(Wrap(markup).data()), Wrap(markup).size()), "arc.svg");
    ASSERT_TRUE(document.ok()) << document.message();
    const std::vector<ArtId> paths = AllPaths(document.value());
    ASSERT_EQ(paths.size(), 1u);
    const auto segments = document->Art().Path(paths[0])->Segments();
    ASSERT_GE(segments.size(), 2u);
    EXPECT_GE(segments.size(), 1 + static_cast<size_t>(std::ceil(std::fabs(c.to - c.from) / 90 - 1e-9)));
    double worst = 0;
    for (size_t j = 0; j + 1 < segments.size(); ++j) {
      const PagePt p0 = ToPagePt(document.value(), segments[j].p),
                   p1 = ToPagePt(document.value(), segments[j].out);
      const PagePt p2 = ToPagePt(document.value(), segments[j + 1].in),
                   p3 = ToPagePt(document.value(), segments[j + 1].p);
      for (int k = 0; k <= 32; ++k) {
        const double t = k / 32.0, u = 1 - t;
        const double x =
            (u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x) / c.scale;
        const double y =
            (u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y) / c.scale;
        // Into the ellipse's frame, where it is the unit circle.
        const double dx = x - c.cx, dy = y - c.cy;
        const double ex = (std::cos(phi) * dx + std::sin(phi) * dy) / c.rx;
        const double ey = (-std::sin(phi) * dx + std::cos(phi) * dy) / c.ry;
        // On the page, the distance is at most the largest radius times the
        // radial error in that frame.
        worst = std::max(worst, std::fabs(std::hypot(ex, ey) - 1) * std::max(c.rx, c.ry) * c.scale);
        // And the sample lies on the asked-for part of the ellipse.
        double angle = std::atan2(ey, ex) * 180 / std::numbers::pi;
        const double low = std::min(c.from, c.to), high = std::max(c.from, c.to);
        while (angle < low - 1e-3) angle += 360;
        while (angle > high + 1e-3) angle -= 360;
        EXPECT_TRUE(angle >= low - 1e-3 && angle <= high + 1e-3) << "a sample at " << angle << " degrees";
      }
    }
    EXPECT_LE(worst, kSvgArcTolerancePx);
  }
}

TEST(SvgReaderTest, NestedTransformsGiveDocumentCoordinatesAndComeBackUnderTheSameAttributes) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 400 200'>"
      "<g transform='translate(100,20)'><g transform='rotate(90)'>"
      "<path id='p' transform='matrix(1 0 0 2 5 0)' d='M0 0L10 0'/></g></g></svg>";
  StatusOr<Document> document = ReadSvgText(svg);
  ASSERT_TRUE(document.ok()) << document.message();
  EXPECT_EQ(document->ArtboardWidth(), 200);
  EXPECT_EQ(document->ArtboardHeight(), 100);
  const std::vector<ArtId> paths = AllPaths(document.value());
  ASSERT_EQ(paths.size(), 1u);
  // (0, 0): matrix (5, 0), rotate (0, 5), translate (100, 25), viewBox
  // (50, 12.5), v up 87.5.
  const auto segments = document->Art().Path(paths[0])->Segments();
  EXPECT_NEAR(segments[0].p.h, 50, 1e-4);
  EXPECT_NEAR(segments[0].p.v, 87.5, 1e-4);
  EXPECT_NEAR(segments[1].p.h, 50, 1e-4);
  EXPECT_NEAR(segments[1].p.v, 82.5, 1e-4);

  // Unchanged, it writes back as it was read.
  EXPECT_EQ(CanonicalText(WriteSvgText(document.value())), CanonicalText(svg));

  // A tool moves the second anchor to (60, 82.5): the writer takes it back
  // through the inverse of every transform around it.
  PathSegment moved = segments[1];
  moved.p = moved.in = moved.out = RealPoint{60, 82.5f};
  ASSERT_EQ(document->Art().EditPath(paths[0])->SetSegments(1, 1, &moved), kNoError);
  pugi::xml_document written;
  ASSERT_TRUE(written.load_string(WriteSvgText(document.value()).c_str()));
  const pugi::xml_node path = written.select_node("//path[@id='p']").node();
  EXPECT_STREQ(path.attribute("d").value(), "M0 0L10 -10");
  EXPECT_STREQ(path.attribute("transform").value(), "matrix(1 0 0 2 5 0)");
  EXPECT_STREQ(written.select_node("/svg/g").node().attribute("transform").value(), "translate(100,20)");
  EXPECT_STREQ(written.select_node("/svg/g/g").node().attribute("transform").value(), "rotate(90)");
  EXPECT_STREQ(written.child("svg").attribute("viewBox").value(), "0 0 400 200");
}

TEST(SvgReaderTest, LayersLockedAndHidden) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape' "
      "xmlns:sodipodi='http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd' width='10' height='10'>"
      "<path d='M0 0L1 1'/>"
      "<g inkscape:groupmode='layer' inkscape:label='Ink' sodipodi:insensitive='true'><path d='M0 0L2 "
      "2'/></g>"
      "<g inkscape:groupmode='layer' id='l2' style='opacity:0.5;display:none'><path d='M0 0L3 3'/></g>"
      "<g inkscape:groupmode='layer' inkscape:label='Off' display='none'>"
      "<g style='display:none' sodipodi:insensitive='true'><path d='M0 0L4 4'/></g></g>"
      "</svg>";
  StatusOr<Document> document = ReadSvgText(svg);
  ASSERT_TRUE(document.ok()) << document.message();
  ASSERT_EQ(document->LayerCount(), 4);
  struct Expected {
    const char* name;
    bool visible, editable;
  };
  const Expected expected[] = {
      {"Layer 1", true, true}, {"Ink", true, false}, {"l2", false, true}, {"Off", false, true}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(document->LayerAt(i)->name, expected[i].name);
    EXPECT_EQ(document->LayerAt(i)->visible, expected[i].visible) << i;
    EXPECT_EQ(document->LayerAt(i)->editable, expected[i].editable) << i;
  }
  const ArtId innerGroup = document->Art().FirstChild(document->LayerAt(3)->group);
  EXPECT_EQ(document->Art().Attributes(innerGroup), uint32_t{kArtHidden | kArtLocked});
  EXPECT_EQ(CanonicalText(WriteSvgText(document.value())), CanonicalText(svg));

  // Flags changed by a user are written on the same elements.
  Document changed = document.value();
  ASSERT_EQ(changed.SetLayerEditable(changed.LayerAt(1)->id, true), kNoError);
  ASSERT_EQ(changed.SetLayerVisible(changed.LayerAt(2)->id, true), kNoError);
  ASSERT_EQ(changed.SetLayerName(changed.LayerAt(3)->id, "Renamed"), kNoError);
  ASSERT_EQ(changed.Art().SetAttributes(innerGroup, kArtHidden, 0), kNoError);
  StatusOr<Document> again = ReadSvgText(WriteSvgText(changed));
  ASSERT_TRUE(again.ok()) << again.message();
  ASSERT_EQ(again->LayerCount(), 4);
  EXPECT_TRUE(again->LayerAt(1)->editable);
  EXPECT_TRUE(again->LayerAt(2)->visible);
  EXPECT_EQ(again->LayerAt(3)->name, "Renamed");
  EXPECT_EQ(again->Art().Attributes(again->Art().FirstChild(again->LayerAt(3)->group)), uint32_t{kArtLocked});
  pugi::xml_document written;
  ASSERT_TRUE(written.load_string(WriteSvgText(changed).c_str()));
  EXPECT_STREQ(written.select_node("//g[@id='l2']").node().attribute("style").value(), "opacity:0.5");
}

TEST(SvgReaderTest, CornersFromNodeTypesElseFromTheHandles) {
  struct Case {
    const char* path;
    std::vector<bool> corners;
  };
  const Case cases[] = {
      // Collinear handles: smooth; a kink or a retracted handle: corner.
      {"<path d='M0 0C0 10 10 10 10 0C10 -10 20 -10 20 0'/>", {true, false, true}},
      {"<path d='M0 0C0 10 10 10 10 0C12 -10 20 -10 20 0'/>", {true, true, true}},
      // Handles a thousandth of a radian off a line are smooth; a hundredth is a kink.
      {"<path d='M0 0C0 10 10 10 10 0C10.01 -10 20 -10 20 0'/>", {true, false, true}},
      {"<path d='M0 0C0 10 10 10 10 0C10.1 -10 20 -10 20 0'/>", {true, true, true}},
      {"<path d='M0 0C0 10 10 10 10 0L20 0'/>", {true, true, true}},
      {"<path d='M0 0C0 10 10 10 10 0C10 -10 20 -10 20 0' sodipodi:nodetypes='ccs'/>", {true, true, false}},
      {"<path d='M0 0C0 10 10 10 10 0C10 -10 20 -10 20 0' sodipodi:nodetypes='zac'/>", {false, false, true}},
      // Closed: one letter more than the anchors, the first anchor's letter repeated.
      {"<path d='M0 0L10 0L10 10Z' sodipodi:nodetypes='sccs'/>", {false, true, true}},
      // A count that does not fit is no node types at all.
      {"<path d='M0 0C0 10 10 10 10 0C10 -10 20 -10 20 0' sodipodi:nodetypes='cc'/>", {true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    StatusOr<Document> document = ReadSvgText(
        "<svg xmlns='http://www.w3.org/2000/svg' "
        "xmlns:sodipodi='http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd' "
        "width='50' height='50'>" +
        std::string(c.path) + "</svg>");
    ASSERT_TRUE(document.ok()) << document.message();
    const std::vector<ArtId> paths = AllPaths(document.value());
    ASSERT_EQ(paths.size(), 1u);
    std::vector<bool> corners;
    for (const PathSegment& s : document->Art().Path(paths[0])->Segments()) corners.push_back(s.corner);
    EXPECT_EQ(corners, c.corners);
  }
}

TEST(SvgReaderTest, OurOwnAttributesComeBack) {
  Document document;
  ASSERT_EQ(document.SetArtboardSize(100, 50), kNoError);
  LayerId layer;
  ASSERT_EQ(document.NewLayer("Layer 1", 0, &layer), kNoError);
  PathArt path;
  const PathSegment segments[] = {{{0, 50}, {0, 50}, {10, 50}, true},
                                  {{20, 40}, {15, 45}, {25, 35}, false},
                                  {{30, 10}, {30, 10}, {30, 10}, true}};
  ASSERT_EQ(path.AssignSegments(segments), kNoError);
  ASSERT_EQ(path.SetSelectState(1, SegmentSelectState::kInHandle), kNoError);
  ASSERT_EQ(path.SetSelectState(2, SegmentSelectState::kInAndOutHandles), kNoError);
  ArtId art;
  ASSERT_EQ(document.Art().NewArt(ArtBody(std::move(path)), PaintOrder::kInsideOnTop,
                                  document.FindLayer(layer)->group, &art),
            kNoError);
  ASSERT_EQ(document.Art().SetAttributes(art, kAllArtAttributes, kArtSelected | kArtLocked), kNoError);
  ASSERT_EQ(document.Art().SetTag(art, "Contorneum Align/Flags", "3 1"), kNoError);

  StatusOr<Document> read = ReadSvgText(WriteSvgText(document));
  ASSERT_TRUE(read.ok()) << read.message();
  const std::vector<ArtId> paths = AllPaths(read.value());
  ASSERT_EQ(paths.size(), 1u);
  const PathArt& back = *read->Art().Path(paths[0]);
  ASSERT_EQ(back.SegmentCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(back.Segments()[i] == segments[i]) << i;
    EXPECT_EQ(back.SelectState(i), document.Art().Path(art)->SelectState(i)) << i;
  }
  EXPECT_EQ(read->Art().Attributes(paths[0]), uint32_t{kArtSelected | kArtLocked});
  ASSERT_NE(read->Art().Tag(paths[0], "Contorneum Align/Flags"), nullptr);
  EXPECT_EQ(*read->Art().Tag(paths[0], "Contorneum Align/Flags"), "3 1");
}

TEST(SvgReaderTest, FailuresSayWhatIsWrong) {
  struct Case {
    std::string text;
    const char* message;
  };
  std::string deep = Wrap(std::string(300 * 3, ' '));
  deep.clear();
  for (int i = 0; i < 300; ++i) deep += "<g>";
  for (int i = 0; i < 300; ++i) deep += "</g>";
  std::string many = "M0 0";
  for (int i = 0; i < 33000; ++i) many += "L1 1";
  const Case cases[] = {
      {"<svg><g></svg>", "test.svg: not well-formed XML"},
      {"hello", "test.svg: not well-formed XML"},
      {"", "test.svg: not well-formed XML"},
      {"<?xml version='1.0'?><!-- nothing -->", "test.svg: not well-formed XML"},
      {"<html xmlns='http://www.w3.org/1999/xhtml'/>",
       "test.svg: not an SVG document (its root element is <html>)"},
      {Wrap(deep), "nested more than 256 deep"},
      {Wrap("<path id='big' d='" + many + "'/>"),
       "<path id=\"big\"> has a subpath of more than 32767 anchors"},
      {"<svg xmlns='http://www.w3.org/2000/svg' width='0' height='10'/>", "the artboard has no area"},
      {"<svg xmlns='http://www.w3.org/2000/svg' width='ten' height='10'/>", "is not a length"},
  };
  for (const Case& c : cases) {
    StatusOr<Document> document = ReadSvgText(c.text);
    ASSERT_FALSE(document.ok()) << c.message;
    EXPECT_NE(document.message().find(c.message), std::string::npos) << document.message();
  }
}

// The limits of FailuresSayWhatIsWrong are the most that is read, not the
// first that is refused.
TEST(SvgReaderTest, ANestingAndASubpathAtTheLimitsAreRead) {
  std::string deep;
  for (int i = 0; i < kMaxSvgNesting; ++i) deep += "<g>";
  for (int i = 0; i < kMaxSvgNesting; ++i) deep += "</g>";
  StatusOr<Document> nested = ReadSvgText(Wrap(deep));
  EXPECT_TRUE(nested.ok()) << nested.message();

  std::string many = "M0 0";
  for (int i = 1; i < kMaxPathSegments; ++i) many += "L1 1";
  StatusOr<Document> longest = ReadSvgText(Wrap("<path d='" + many + "'/>"));
  ASSERT_TRUE(longest.ok()) << longest.message();
  const std::vector<ArtId> paths = AllPaths(longest.value());
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(longest->Art().Path(paths[0])->SegmentCount(), kMaxPathSegments);
}

TEST(SvgReaderTest, EntitiesAreNeverExpandedNorFetched) {
  const std::string svg =
      "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/passwd'><!ENTITY y 'Y'>]>"
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><text>&x;&y;</text></svg>";
  StatusOr<Document> document = ReadSvgText(svg);
  ASSERT_TRUE(document.ok()) << document.message();
  const std::string written = WriteSvgText(document.value());
  EXPECT_EQ(written.find("root:"), std::string::npos);
  EXPECT_EQ(written.find("<!ENTITY"), std::string::npos);
}

}  // namespace
}  // namespace contorneum::host
