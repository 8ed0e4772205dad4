/*
 * Tests the document around its art tree: the stack of layers, locks and selection, the artboard,
 * copies and the bodies of art. Every layer has a root group in one shared tree, so a change to a
 * layer shows up in Art(), and art can be traced back to its layer. The tests start from the
 * fixture's document with one layer, except the one on layer order, which builds its own from
 * nothing.
 */
#include "document/document.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "document_fixture.h"

namespace contorneum::host {
namespace {

// Joins the names from index 0 upwards, so with one-letter names the whole stack reads as a short
// string, bottom layer first.
std::string LayerNames(const Document& document) {
  std::string names;
  for (int32_t i = 0; i < document.LayerCount(); ++i) names += document.LayerAt(i)->name;
  return names;
}

TEST(DocumentLayersTest, LayersStackBottomToTop) {
  Document document;
  LayerId a, b, c;
  ASSERT_EQ(document.NewLayer("a", 0, &a), kNoError);
  ASSERT_EQ(document.NewLayer("c", 1, &c), kNoError);
  // Index 1 is already taken by c, which moves up to 2 to make room.
  ASSERT_EQ(document.NewLayer("b", 1, &b), kNoError);
  EXPECT_EQ(LayerNames(document), "abc");
  EXPECT_EQ(document.CurrentLayer(), a);  // the first layer made

  struct Case {
    LayerId layer;
    int32_t index;
    const char* names;
  };
  // The moves follow on from each other. The index is the layer's place once the move is done: a
  // to 2 turns abc into bca, with a on top.
  const Case moves[] = {{a, 2, "bca"}, {a, 0, "abc"}, {c, 1, "acb"}, {c, 2, "abc"}};
  for (const Case& move : moves) {
    ASSERT_EQ(document.MoveLayer(move.layer, move.index), kNoError);
    EXPECT_EQ(LayerNames(document), move.names);
  }
  // Three layers have the places 0 to 2, so moving to 3 is refused. A new layer may also go on top
  // of them all, at an index equal to the count, so there the first bad index is 4.
  EXPECT_EQ(document.MoveLayer(a, 3), kBadParameterError);
  EXPECT_EQ(document.NewLayer("d", 4, &c), kBadParameterError);
  EXPECT_EQ(document.LayerIndex(b), 1);
}

TEST_F(DocumentTest, DeletingALayerDisposesOfItsArt) {
  LayerId other;
  ASSERT_EQ(document_.NewLayer("Layer 2", 1, &other), kNoError);
  // Both layers get art, so the test can tell disposing of one layer's art from clearing the tree.
  const ArtId otherRoot = document_.FindLayer(other)->group;
  const ArtId group = Make(ArtKind::kGroup, PaintOrder::kInsideOnTop, root_, "g");
  const ArtId path = Make(ArtKind::kPath, PaintOrder::kInsideOnTop, group, "p");
  const ArtId elsewhere = Make(ArtKind::kPath, PaintOrder::kInsideOnTop, otherRoot, "e");
  EXPECT_EQ(document_.LayerOfArt(path), layer_);
  EXPECT_EQ(document_.LayerOfArt(elsewhere), other);

  ASSERT_EQ(document_.DeleteLayer(layer_), kNoError);
  EXPECT_FALSE(Art().IsValid(root_));
  EXPECT_FALSE(Art().IsValid(group));
  EXPECT_FALSE(Art().IsValid(path));
  EXPECT_TRUE(Art().IsValid(elsewhere));
  // The deleted layer was the current one, so the remaining layer has to take over.
  EXPECT_EQ(document_.CurrentLayer(), other);
  EXPECT_TRUE(document_.LayerOfArt(path).IsNull());
  EXPECT_EQ(document_.DeleteLayer(layer_), kBadParameterError);
  // What is left is the other layer's root group and the path in it; root groups count as art.
  EXPECT_EQ(Art().ArtCount(), 2u);
}

TEST_F(DocumentTest, SelectionAndLocksAreSeenThroughLayersAndGroups) {
  const ArtId group = Make(ArtKind::kGroup, PaintOrder::kInsideOnTop, root_, "g");
  const ArtId path = Make(ArtKind::kPath, PaintOrder::kInsideOnTop, group, "p");
  EXPECT_FALSE(document_.LayerHoldsSelectedArt(layer_));
  // The selected path sits inside a group, so the layer has to be searched to its full depth and
  // not just among the root's children.
  ASSERT_EQ(Art().SetAttributes(path, kArtSelected, kArtSelected), kNoError);
  EXPECT_TRUE(document_.LayerHoldsSelectedArt(layer_));

  EXPECT_TRUE(document_.IsArtEditable(path));
  ASSERT_EQ(Art().SetAttributes(group, kArtLocked, kArtLocked), kNoError);
  // The path has no lock of its own. Whether it can be edited depends on every group above it and
  // on the layer.
  EXPECT_FALSE(document_.IsArtEditable(path));
  // The group is unlocked first, so the next refusal can come only from the layer.
  ASSERT_EQ(Art().SetAttributes(group, kArtLocked, 0), kNoError);
  ASSERT_EQ(document_.SetLayerEditable(layer_, false), kNoError);
  EXPECT_FALSE(document_.IsArtEditable(path));
  EXPECT_FALSE(document_.IsArtEditable(ArtId{}));
}

TEST_F(DocumentTest, WalkVisitsLayersBottomToTop) {
  LayerId top;
  ASSERT_EQ(document_.NewLayer("Layer 2", 1, &top), kNoError);
  const ArtId upper = Make(ArtKind::kPath, PaintOrder::kInsideOnTop, document_.FindLayer(top)->group, "u");
  // Made after the upper path, so the expected order can come only from the stacking of the layers
  // and not from the order of creation.
  const ArtId lower = Make(ArtKind::kPath, PaintOrder::kInsideOnTop, root_, "l");
  std::vector<ArtId> visited;
  EXPECT_TRUE(document_.Walk([&](ArtId art) {
    // The walk also visits each layer's root group; these are left out to keep the list to the two
    // paths.
    if (!Art().IsLayerRoot(art)) visited.push_back(art);
    return WalkStep::kContinue;
  }));
  EXPECT_EQ(visited, (std::vector<ArtId>{lower, upper}));
}

TEST_F(DocumentTest, ArtboardIsTheOriginRectangleOfDocumentSpace) {
  ASSERT_EQ(document_.SetArtboardSize(200, 100), kNoError);
  // The fields run left, top, right, bottom. A 200 by 100 artboard has its top at 100 and its
  // bottom at 0, so y grows upwards.
  EXPECT_TRUE(SameRect(document_.ArtboardBounds(), RealRect{0, 100, 200, 0}));
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // NaN gets a row of its own because every ordered comparison with it is false, so a test for
  // zero or less would let it through.
  const float refused[][2] = {{0, 10}, {10, -1}, {kNan, 10}, {10, kInfinity}};
  for (const auto& size : refused) {
    EXPECT_EQ(document_.SetArtboardSize(size[0], size[1]), kBadParameterError) << size[0] << " x " << size[1];
  }
  // A refused size leaves the earlier one in place.
  EXPECT_EQ(document_.ArtboardWidth(), 200);
}

// A copy is independent: edits on one side never show on the other, while
// ids name the same art in both.
TEST_F(DocumentTest, CopiesAreIndependent) {
  const ArtId path = Make(ArtKind::kPath, PaintOrder::kInsideOnTop, root_, "p");
  const PathSegment anchor{{1, 2}, {1, 2}, {1, 2}, true};
  ASSERT_EQ(Art().EditPath(path)->InsertSegments(0, {&anchor, 1}), kNoError);
  ASSERT_EQ(Art().SetTag(path, "name", "original"), kNoError);

  // Everything below changes only the copy, once in each kind of data: a path's points, a tag, a
  // layer's name and the tree itself. The ids come from the original and are used on the copy as
  // they are.
  Document copy = document_;
  EXPECT_TRUE(copy.SameContent(document_));
  ASSERT_EQ(copy.Art().EditPath(path)->SetSegmentCount(0), kNoError);
  ASSERT_EQ(copy.Art().SetTag(path, "name", "copy"), kNoError);
  ASSERT_EQ(copy.SetLayerName(layer_, "Copy"), kNoError);
  ArtId added;
  ASSERT_EQ(copy.Art().NewArt(ArtKind::kGroup, PaintOrder::kInsideOnTop, root_, &added), kNoError);

  EXPECT_EQ(Art().Path(path)->SegmentCount(), 1);
  EXPECT_EQ(*Art().Tag(path, "name"), "original");
  EXPECT_EQ(document_.FindLayer(layer_)->name, "Layer 1");
  // The new group exists only in the copy, so its id names nothing in the original.
  EXPECT_FALSE(Art().IsValid(added));
  EXPECT_EQ(copy.Art().Path(path)->SegmentCount(), 0);
  EXPECT_FALSE(copy.SameContent(document_));
}

TEST_F(DocumentTest, BodiesKeepWhatTheyWereMadeWith) {
  RasterArt raster;
  ASSERT_EQ(raster.Allocate({RasterColorSpace::kGrey, 1, false}, {0, 0, 9, 2}), kNoError);
  // Marks something in the second row, so the later comparison covers pixel data and not just the
  // format and size.
  raster.RowData(1)[0] = 0x80;
  OtherArt text{"svg", "<text x=\"1\">Hi</text>", RealRect{0, 10, 20, 0}};
  ArtId rasterArt, textArt;
  ASSERT_EQ(Art().NewArt(raster, PaintOrder::kInsideOnTop, root_, &rasterArt), kNoError);
  ASSERT_EQ(Art().NewArt(text, PaintOrder::kInsideOnTop, root_, &textArt), kNoError);
  EXPECT_EQ(Art().Kind(rasterArt), ArtKind::kRaster);
  EXPECT_EQ(Art().Kind(textArt), ArtKind::kOther);
  EXPECT_EQ(*Art().Raster(rasterArt), raster);
  EXPECT_EQ(Art().Other(textArt)->data, text.data);
  // Asking for a body of another kind gives a null pointer, both for reading and for editing,
  // though the id itself is valid.
  EXPECT_EQ(Art().Path(rasterArt), nullptr);  // wrong kind
  EXPECT_EQ(Art().EditOther(rasterArt), nullptr);
  const auto bounds = Art().Bounds(root_);
  ASSERT_TRUE(bounds.has_value());
  // The text spans 0 to 20 across and 0 to 10 up. The raster, 9 wide and 2 high, hangs down from
  // the origin and adds only the bottom at -2.
  EXPECT_TRUE(SameRect(*bounds, RealRect{0, 10, 20, -2}));
}

}  // namespace
}  // namespace contorneum::host
