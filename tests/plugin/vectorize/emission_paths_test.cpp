// Path emission: what the document receives for each nested-areas and white
// setting, the joins of closed and junction-bounded contours, and the refusal
// of a path that would pass the interface's 32767 anchors.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

#include "curves/fit_primitive.h"
#include "graph/contour_graph.h"
#include "raster/handle_array.h"
#include "vectorize/path_emission.h"
#include "vectorize/vectorize_command.h"
#include "vectorize_fixture.h"

namespace contorneum {
namespace {

const Rgb8 kWhite{255, 255, 255};
const Rgb8 kBlack{0, 0, 0};

LabelImage Ring() {
  LabelImage image(72, 72);
  image.Ring(1, 36, 36, 12, 26);
  return image;
}

// One art of the output: its kind, number of paths and label.
struct Item {
  host::ArtKind kind;
  size_t paths;
  int32_t label;
  friend bool operator==(const Item&, const Item&) = default;
};

void PrintTo(const Item& item, std::ostream* out) {
  *out << "{kind " << int(item.kind) << ", " << item.paths << " paths, label " << item.label << "}";
}

class EmissionTest : public VectorizeTest {
 protected:
  ErrorCode Vectorize(const LabelImage& picture, const std::vector<Rgb8>& colours) {
    VectorizeRequest request{};
    request.target = AddRaster(picture, colours);
    return RunVectorize(request);
  }
  // The output's art, bottom first.
  std::vector<Item> Output(const std::vector<Rgb8>& colours) {
    std::vector<Item> items;
    for (host::ArtId art : Children(TopArt())) {
      const std::vector<const host::PathArt*> paths = PathsOf(art);
      items.push_back(Item{Tree().Kind(art), paths.size(), LabelOf(paths.front()->Style(), colours)});
    }
    return items;
  }
};

// Trap gathers each value's paths into one compound path, so the ring's hole
// is cut out of it; Overlap stacks single paths, the smaller on top.
TEST_F(EmissionTest, NestedAreasAndIncludeWhiteShapeTheOutput) {
  using K = host::ArtKind;
  struct Case {
    const char* name;
    int32_t trap, includeWhite;
    std::vector<Item> expected;
  };
  const Case cases[] = {
      {"Trap", 1, 0, {{K::kCompoundPath, 2, 1}}},
      {"Trap, Include White", 1, 1, {{K::kCompoundPath, 3, 0}, {K::kCompoundPath, 2, 1}}},
      {"Overlap, Include White", 0, 1, {{K::kPath, 1, 0}, {K::kPath, 1, 1}, {K::kPath, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host().document() = host::Document();
    UseSettings(kMethodBlackAndWhite, 1.5, 0, c.trap, c.includeWhite);
    ASSERT_EQ(Vectorize(Ring(), {kWhite, kBlack}), kNoError);
    EXPECT_EQ(Output({kWhite, kBlack}), c.expected);
    EXPECT_NE(Tree().Attributes(TopArt(), host::kArtSelected), 0u) << "the group is selected";
    for (host::ArtId art : Children(TopArt())) {
      for (const host::PathArt* path : PathsOf(art)) {
        EXPECT_TRUE(path->Closed());
        EXPECT_FALSE(path->Style().stroke.on);
        EXPECT_TRUE(path->Style().fill.on);
      }
    }
    // Either way the document shows the ring and its hole.
    const LabelImage rendered = Render(Shapes(TopArt(), {kWhite, kBlack}), 72, 72);
    EXPECT_EQ(rendered.at(36, 36), c.includeWhite != 0 ? 0 : kUnpainted) << "the hole";
    EXPECT_EQ(rendered.at(36, 17), 1) << "the ring";
  }
}

// The white value: the palette entry nearest to white, when each channel is
// at least 95 percent of full scale; "Include White" leaves nothing out.
TEST_F(EmissionTest, WhiteValueIsTheNearWhiteEntryOrNone) {
  struct Case {
    const char* name;
    std::vector<Rgb8> palette;
    int32_t includeWhite;
    uint32_t expected;
  };
  const Case cases[] = {
      {"pure white", {{10, 20, 30}, kWhite, {200, 0, 0}}, 0, 1},
      {"95 percent is white", {{243, 243, 243}, {10, 10, 10}}, 0, 0},
      {"just below is not", {{242, 250, 250}, {10, 10, 10}}, 0, kNoWhiteValue},
      {"a light colour is not", {{250, 250, 200}, {10, 10, 10}}, 0, kNoWhiteValue},
      {"Include White", {kWhite, kBlack}, 1, kNoWhiteValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetColorList(c.palette);
    OffscreenImage work;
    ImagePalette palette;
    ASSERT_EQ(MakeImagePalette(gColorList, false, &palette), kNoError);
    ASSERT_EQ(work.Create(PixelRect{0, 0, 2, 2}, kRasterColorSpaceGrey, 0, &palette), kNoError);
    EXPECT_EQ(WhiteValue(work, c.includeWhite), c.expected);
  }
}

// "Colors" with no near-white entry emits every region: nothing is left
// unpainted even with Include White off.
TEST_F(EmissionTest, ColorsWithoutWhiteEmitsEveryRegion) {
  const std::vector<Rgb8> colours = {{250, 250, 200}, {40, 90, 30}};
  UseSettings(kMethodColors, 1.5, 0, 1, 0);
  SetColorList(colours);
  ASSERT_EQ(Vectorize(Ring(), colours), kNoError);
  const LabelImage rendered = Render(Shapes(TopArt(), colours), 72, 72);
  for (int32_t label : rendered.labels) EXPECT_NE(label, kUnpainted);
}

// A disc touches nothing: its one closed contour closes smoothly. A region
// bounded by several contours has a corner where each pair meets.
TEST_F(EmissionTest, LoneContoursCloseSmoothlyAndJunctionsAreCorners) {
  LabelImage picture(80, 48);
  picture.Disc(1, 20, 24, 14);
  picture.Block(2, 44, 8, 60, 40);  // two colours side by side: each bounded by
  picture.Block(3, 60, 8, 76, 40);  // the outside's contour and the shared border
  const std::vector<Rgb8> colours = {kWhite, {200, 30, 30}, {30, 30, 200}, {30, 160, 30}};
  UseSettings(kMethodColors, 1.5, 0, 1, 0);
  SetColorList(colours);
  ASSERT_EQ(Vectorize(picture, colours), kNoError);
  int32_t checked = 0;
  for (host::ArtId art : Children(TopArt())) {
    for (const host::PathArt* path : PathsOf(art)) {
      const auto segments = path->Segments();
      ASSERT_FALSE(segments.empty());
      const int32_t label = LabelOf(path->Style(), colours);
      if (label == 1) {
        for (const auto& segment : segments) EXPECT_FALSE(segment.corner) << "the disc is smooth all round";
        ++checked;
      } else {
        // Anchor 0 of a junction-bounded region is where two of its contours meet.
        EXPECT_TRUE(segments[0].corner) << "label " << label;
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 3);
}

// A graph built by hand: one contour with the given primitives, from junction
// (0, 0) to itself or to (1, 0), and one region of value 1 around it.
class SyntheticEmissionTest : public VectorizeTest {
 protected:
  void SetUp() override {
    VectorizeTest::SetUp();
    ASSERT_EQ(graph_.Create(), kNoError);
    ASSERT_EQ(work_.Create(PixelRect{0, 0, 4, 4}, kRasterColorSpaceGrey, 1, 0), kNoError);
    work_.matrix = RealMatrix{1, 0, 0, 1, 0, 0};
    host::LayerId layer;
    ASSERT_EQ(host().document().NewLayer("Layer 1", 0, &layer), kNoError);
  }
  void TearDown() override {
    graph_.Release();
    work_.Reset();
    VectorizeTest::TearDown();
  }

  MemHandle AddContour(const std::vector<FitPrimitive>& pieces, bool closed) {
    // Junctions of their own, far apart, so that no contour meets another.
    const int32_t y = 1000 * nextJunctionRow_++;
    MemHandle start = 0, end = 0;
    EXPECT_EQ(graph_.FindOrCreateJunction(0, y, &start), kNoError);
    EXPECT_EQ(graph_.FindOrCreateJunction(closed ? 0 : 1, y, &end), kNoError);
    Contour record{};
    record.leftValue = 0;
    record.rightValue = 1;
    record.startJunction = start;
    record.endJunction = end;
    EXPECT_EQ(NewZeroedHandle(0, &record.runs), kNoError);
    MemHandle contour = 0;
    EXPECT_EQ(graph_.NewContour(record, &contour), kNoError);
    EXPECT_EQ(NewHandleFromData(pieces.data(), pieces.size() * sizeof(FitPrimitive), &record.primitives),
              kNoError);
    EXPECT_EQ(WriteContour(contour, record), kNoError);
    return contour;
  }
  void AddRegion(const std::vector<MemHandle>& contours) {
    const Region header{1, 100};
    MemHandle region = 0;
    ASSERT_EQ(NewHandleFromData(&header, sizeof header, &region), kNoError);
    for (MemHandle contour : contours) ASSERT_EQ(AppendValue(region, contour), kNoError);
    ASSERT_EQ(AppendValue(graph_.RegionList(), region), kNoError);
  }
  ErrorCode Emit(ArtHandle* group) {
    ProgressMeter meter;
    return EmitPaths(&graph_, work_, 0, EmissionSettings{kMethodBlackAndWhite, 1, 0, 0}, &meter, group);
  }

  static FitPrimitive Line(RealPoint from, RealPoint to, bool smoothEnd = false) {
    FitPrimitive piece{};
    piece.flags = smoothEnd ? kSmoothJoin : 0;
    piece.p0 = piece.p1 = from;
    piece.p2 = piece.p3 = to;
    return piece;
  }

  ContourGraph graph_;
  OffscreenImage work_;
  int32_t nextJunctionRow_ = 0;
};

// The anchors an append writes: forwards and reversed, open (between two
// junctions: the end anchors are corners) and lone (closing on anchor 0 with
// the last record's join). Pixel rows grow down, the document's v up.
TEST_F(SyntheticEmissionTest, AppendWritesAnchorsInWalkOrderWithTheirJoins) {
  struct Case {
    const char* name;
    bool closed, reversed;
    std::vector<FitPrimitive> pieces;
    std::vector<std::array<float, 2>> anchors;  // document space
    std::vector<bool> corners;
  };
  const Case cases[] = {
      {"open, forwards",
       false,
       false,
       {Line({0, 0}, {1, 0}, true), Line({1, 0}, {1, 1})},
       {{0, 0}, {1, 0}, {1, -1}},
       {true, false, true}},
      {"open, reversed",
       false,
       true,
       {Line({0, 0}, {1, 0}, true), Line({1, 0}, {1, 1})},
       {{1, -1}, {1, 0}, {0, 0}},
       {true, false, true}},
      {"lone, smooth close",
       true,
       false,
       {Line({0, 0}, {2, 0}), Line({2, 0}, {2, 2}, true), Line({2, 2}, {0, 0}, true)},
       {{0, 0}, {2, 0}, {2, -2}},
       {false, true, false}},
      {"lone, reversed",
       true,
       true,
       {Line({0, 0}, {2, 0}), Line({2, 0}, {2, 2}, true), Line({2, 2}, {0, 0}, true)},
       {{0, 0}, {2, -2}, {2, 0}},
       {false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MemHandle contour = AddContour(c.pieces, c.closed);
    host::ArtId pathId;
    ASSERT_EQ(host().document().Art().NewArt(host::ArtKind::kPath, host::PaintOrder::kInsideOnTop,
                                             LayerGroup(), &pathId),
              kNoError);
    ASSERT_EQ(AppendContour(contour, host::ToArtHandle(pathId), work_.matrix, c.reversed, false), kNoError);
    const auto segments = Tree().Path(pathId)->Segments();
    ASSERT_EQ(segments.size(), c.anchors.size());
    for (size_t i = 0; i < segments.size(); ++i) {
      EXPECT_EQ(segments[i].p.h, c.anchors[i][0]) << i;
      EXPECT_EQ(segments[i].p.v, c.anchors[i][1]) << i;
      EXPECT_EQ(segments[i].corner, c.corners[i]) << i;
    }
  }
}

// One contour of 40000 pieces would pass the signed 16-bit count: the stage
// fails with "SEGM" instead of wrapping, and leaves nothing behind.
TEST_F(SyntheticEmissionTest, PathOverTheSegmentLimitIsRefusedAndRemoved) {
  std::vector<FitPrimitive> pieces;
  for (int32_t i = 0; i < 40000; ++i) {
    pieces.push_back(Line({float(i % 2), float(i)}, {float((i + 1) % 2), float(i + 1)}));
  }
  pieces.push_back(Line({0, 40000}, {0, 0}));
  AddRegion({AddContour(pieces, true)});
  const host::Document before = host().document();
  ArtHandle group = nullptr;
  EXPECT_EQ(Emit(&group), kTooManySegmentsError);
  EXPECT_EQ(group, nullptr);
  EXPECT_TRUE(host().document().SameContent(before));
}

}  // namespace
}  // namespace contorneum
