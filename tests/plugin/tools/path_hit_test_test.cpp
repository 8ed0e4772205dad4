// HitTestDocument for paths: a click asks the host's hit test and maps its
// parts, a marquee finds the first anchor, handle or curve inside it; what is
// recorded of the hit (layer, containers, positions, flags); what is never
// hit (paths out of the click's reach, locked and hidden art, raster art
// while a correction tool's page is shown).
#include "tools/path_hit_test.h"

#include <gtest/gtest.h>

#include "frame/host_suites.h"
#include "selection_fixture.h"
#include "tools/raster_hit_test.h"

namespace contorneum {
namespace {

constexpr float kClickSlop = 1.5f;  // screen pixels either side of the cursor

// PathHitTest starts with a correction tool's page shown because HitTestDocument reads
// currentTool: the raster test below gets different answers for the same click on different pages.
// Tests that call NextCase assign currentTool again after it.
class PathHitTest : public SelectionDocumentTest {
 protected:
  void SetUp() override {
    SelectionDocumentTest::SetUp();
    gGlobals->currentTool = kAlignPointsTool;
  }

  // Turns a cursor position into the square that a click covers. v grows upward, so top is v +
  // slop and bottom is v - slop; swapping them would give an inverted rectangle. The slop is fixed
  // on screen, so it shrinks in document points as the view is enlarged. The last member of the
  // request is the marquee flag, 0 here and 1 in Marquee.
  static HitRequest Click(RealPoint at, float zoom = 1, uint16_t modifiers = 0) {
    const float slop = kClickSlop / zoom;
    return HitRequest{CorrectionToolArtFilter, RealRect{at.h - slop, at.v + slop, at.h + slop, at.v - slop},
                      modifiers, 0};
  }

  static HitRequest Marquee(RealRect rect, uint16_t modifiers = 0) {
    return HitRequest{CorrectionToolArtFilter, rect, modifiers, 1};
  }

  // A path along the axis with a smooth middle anchor whose handles stick
  // out along it: (0, 0), (50, 0) with handles (40, 0) and (60, 0), (100, 0).
  ArtHandle AxisPath(ArtHandle container, bool closed = false, uint32_t attributes = 0) {
    // The braces give the anchor's point, its in handle and its out handle; the closing false
    // leaves the anchor smooth, which is why the tests expect smoothAnchor to be 1 for segment 1
    // and 0 for the two Straight ends.
    return AddPath(container,
                   {Straight(0, 0), TestAnchor{{50, 0}, {40, 0}, {60, 0}, false}, Straight(100, 0)}, closed,
                   attributes);
  }
};

// Checks MakeHitRequest itself, whereas the other tests build requests with Click, which repeats
// the same division. The two have to change together. The half sides are 1.5 / 4 = 0.375, 1.5 / 1
// = 1.5 and 1.5 / 0.25 = 6.
TEST_F(PathHitTest, AClickRectangleIsOneAndAHalfScreenPixelsAtTheViewsZoom) {
  struct Case {
    float zoom;
    float halfSide;  // document points
  };
  const Case cases[] = {{4, 0.375f}, {1, 1.5f}, {0.25f, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    ToolMessage message{};
    message.cursor = RealPoint{100, 200};
    message.modifiers = kModifierShift;
    const HitRequest request =
        MakeHitRequest(kAlignPointsTool, message, false, RealPoint{0, 0}, RealPoint{0, 0}, c.zoom);
    EXPECT_FLOAT_EQ(request.rect.left, 100 - c.halfSide);
    EXPECT_FLOAT_EQ(request.rect.right, 100 + c.halfSide);
    EXPECT_FLOAT_EQ(request.rect.top, 200 + c.halfSide);
    EXPECT_FLOAT_EQ(request.rect.bottom, 200 - c.halfSide);
    EXPECT_EQ(request.marquee, 0);
    EXPECT_EQ(request.modifiers, kModifierShift);
    EXPECT_EQ(request.artFilter, CorrectionToolArtFilter);
  }
}

// Answers every hit test with a hit on anchor 0, however far the point.
struct AlwaysHit {
  // Static because the suite table holds a plain function pointer and can carry no object. It
  // keeps its value between cases, so each case sets it to 0 first.
  static inline int32_t calls = 0;
  static ErrorCode HitTestPath(ArtHandle, const RealPoint* point, float, PathHitResult* result) {
    ++calls;
    *result = PathHitResult{true, kPathHitAnchor, 0, *point};
    return kNoError;
  }
};

// The path is 1 point from the cursor, so the zoom decides: at 4 the reach is 0.375 and falls
// short, at 1 it is 1.5 and at 0.25 it is 6. As AlwaysHit accepts any distance, a miss can only
// come from the plug-in's own check of the bounds.
TEST_F(PathHitTest, APathBeyondTheClicksReachIsNeverTestedWhateverTheHostsTolerance) {
  // The path's bounds lie 1 point above the cursor.
  AddPath(FirstLayerGroup(), {Straight(0, 11), Straight(20, 11)});
  const RealPoint cursor{10, 10};
  struct Case {
    float zoom;
    bool tested;
  };
  const Case cases[] = {{4, false}, {1, true}, {0.25f, true}};
  HitTestSuite generous{kHitTestSuiteVersion, AlwaysHit::HitTestPath};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    HitResult result{};
    AlwaysHit::calls = 0;
    {
      // The swap lasts only for this inner block, so the second HitTestDocument call below goes to
      // the host's real function.
      SuiteSlotSwap swap(SuiteSlot::kHitTest, &generous);
      EXPECT_EQ(HitTestDocument(Click(cursor, c.zoom), &result), c.tested);
    }
    // The count separates a path that was rejected before the host was asked, 0 calls, from one
    // whose answer was used, exactly 1 call.
    EXPECT_EQ(AlwaysHit::calls, c.tested ? 1 : 0);
    // The host's own test within the click's reach agrees.
    EXPECT_EQ(HitTestDocument(Click(cursor, c.zoom), &result), c.tested);
  }
}

TEST_F(PathHitTest, AClickReportsThePartTheHostFound) {
  ArtHandle top = FirstLayerGroup();
  ArtHandle path = AxisPath(top);
  SetStates(path, {0, 1, 0});  // the middle anchor's handles show
  struct Case {
    const char* name;
    RealPoint at;
    int32_t part;
    int16_t segment;
    RealPoint point;
    bool smooth;
  };
  // A curve is numbered by the anchor where it ends: (20, 0) lies between anchors 0 and 1 and
  // gives segment 1, (80, 0) gives segment 2. The smooth flag follows that same anchor, so the
  // first curve reports true and the second false.
  const Case cases[] = {
      {"anchor", {100, 0.5f}, kHitPartAnchor, 2, {100, 0}, false},
      {"smooth anchor", {50.5f, 0}, kHitPartAnchor, 1, {50, 0}, true},
      {"in handle", {40, 0.5f}, kHitPartInHandle, 1, {40, 0}, true},
      {"out handle", {60.5f, 0}, kHitPartOutHandle, 1, {60, 0}, true},
      {"curve: at the anchor where it ends, with the nearest point",
       {20, 0.5f},
       kHitPartCurve,
       1,
       {20, 0},
       true},
      {"the next curve", {80, -1}, kHitPartCurve, 2, {80, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HitResult result{};
    ASSERT_TRUE(HitTestDocument(Click(c.at), &result));
    EXPECT_EQ(result.kind, kHitPath);
    EXPECT_EQ(result.object, path);
    EXPECT_EQ(result.part, c.part);
    EXPECT_EQ(result.segmentIndex, c.segment);
    // hitPoint is the place on the path and not the cursor: the click at (80, -1) has to report
    // (80, 0).
    EXPECT_NEAR(result.hitPoint.h, c.point.h, 0.01);
    EXPECT_NEAR(result.hitPoint.v, c.point.v, 0.01);
    EXPECT_EQ(result.smoothAnchor, c.smooth ? 1 : 0);
    EXPECT_EQ(result.pathHit, 1);
    EXPECT_EQ(result.closed, 0);
    // Stays 0 although the middle anchor's state was set above: the path was added without
    // kArtSelected, and an anchor's state alone does not raise this flag.
    EXPECT_EQ(result.objectSelected, 0);
    EXPECT_EQ(result.container, top);
    EXPECT_EQ(result.childIndex, 0);
  }
  // A miss has to leave the result empty as well as return false, so that a caller looking only at
  // kind or object sees no hit.
  HitResult result{};
  EXPECT_FALSE(HitTestDocument(Click({50, 30}), &result)) << "empty canvas";
  EXPECT_EQ(result.kind, kHitNothing);
  EXPECT_EQ(result.object, nullptr);
}

TEST_F(PathHitTest, AMarqueeFindsTheFirstAnchorHandleOrCurveInside) {
  struct Case {
    const char* name;
    bool closed;
    RealRect rect;
    int32_t part;
    int16_t segment;
  };
  // Each narrow rectangle holds just one candidate: 45 to 55 leaves out the handles at 40 and 60,
  // and 80 to 85 contains no anchor or handle at all, which leaves the curve. The wide one, -1 to
  // 101, holds every anchor and handle, so its answer of 2 shows the testing order on a closed
  // path.
  const Case cases[] = {
      {"anchor 0 of an open path", false, {-1, 1, 1, -1}, kHitPartAnchor, 0},
      {"the last anchor of a closed path is tested first", true, {-1, 1, 101, -1}, kHitPartAnchor, 2},
      {"a middle anchor", false, {45, 5, 55, -5}, kHitPartAnchor, 1},
      {"the in handle", false, {38, 2, 42, -2}, kHitPartInHandle, 1},
      {"the out handle, at the anchor it belongs to", false, {58, 2, 62, -2}, kHitPartOutHandle, 1},
      {"a curve crossed between its anchors", false, {80, 5, 85, -5}, kHitPartCurve, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NextCase();
    // Set after NextCase and before the hit test, since the page shown takes part in the decision.
    gGlobals->currentTool = kSharpenCornersTool;
    ArtHandle top = FirstLayerGroup();
    ArtHandle path = AxisPath(top, c.closed, host::kArtSelected);
    HitResult result{};
    ASSERT_TRUE(HitTestDocument(Marquee(c.rect), &result));
    EXPECT_EQ(result.kind, kHitPath);
    EXPECT_EQ(result.object, path);
    EXPECT_EQ(result.part, c.part);
    EXPECT_EQ(result.segmentIndex, c.segment);
    EXPECT_EQ(result.closed, c.closed ? 1 : 0);
    // For a handle the flag describes the anchor that owns it, so both handle cases expect 1 just
    // as the anchor case does.
    EXPECT_EQ(result.smoothAnchor, c.segment == 1 ? 1 : 0);
    EXPECT_EQ(result.objectSelected, 1);
    EXPECT_EQ(result.pathHit, 1);
    EXPECT_EQ(result.container, top);
  }
  NextCase();
  gGlobals->currentTool = kSharpenCornersTool;
  AxisPath(FirstLayerGroup());
  HitResult result{};
  EXPECT_FALSE(HitTestDocument(Marquee({20, 40, 30, 30}), &result)) << "away from the path";
}

// At t = 0.5 the height is 3/8 * 40 + 3/8 * 40 = 30. The anchors lie at v = 0 and the handles at v
// = 40, outside the rectangles used here, so only the curve itself can answer.
TEST_F(PathHitTest, AMarqueeFindsACurveThatPassesThroughItBetweenItsHandles) {
  // The curve rises to (50, 30) halfway; nothing but the curve lies in the marquee.
  ArtHandle path = AddPath(FirstLayerGroup(), {TestAnchor{{0, 0}, {0, 0}, {0, 40}, true},
                                               TestAnchor{{100, 0}, {100, 40}, {100, 0}, true}});
  HitResult result{};
  ASSERT_TRUE(HitTestDocument(Marquee({45, 32, 55, 28}), &result));
  EXPECT_EQ(result.object, path);
  EXPECT_EQ(result.part, kHitPartCurve);
  EXPECT_EQ(result.segmentIndex, 1);
  // Overlapping bounds are not enough. Between h = 45 and 55 the curve stays just below 30, well
  // over this rectangle's top of 25, so a test of bounds alone would report a false hit.
  EXPECT_FALSE(HitTestDocument(Marquee({45, 25, 55, 20}), &result)) << "under the curve, inside its bounds";
  // Together with the next check this brackets the marquee's tolerance: a gap of 0.5 still counts
  // and a gap of 1.5 does not.
  EXPECT_TRUE(HitTestDocument(Marquee({45, 35, 55, 30.5f}), &result)) << "half a point above the curve";
  EXPECT_FALSE(HitTestDocument(Marquee({45, 35, 55, 31.5f}), &result)) << "a point and a half above it";
}

// Each container level has a sibling at position 0, so an index left at its default of 0 cannot
// pass for a counted one. The siblings lie at 500 and beyond, far from the click at (100, 0).
TEST_F(PathHitTest, AHitRecordsItsLayerContainersAndPositions) {
  AddLayer(true, false);  // a locked layer in front is passed over
  host::LayerId layer = AddLayer();
  ArtHandle group = LayerGroup(layer);
  AddPath(group, {Straight(500, 500), Straight(510, 500)});  // position 0, elsewhere
  ArtHandle inner = AddGroup(group);                         // position 1
  AddPath(inner, {Straight(500, 500), Straight(510, 500)});  // position 0 of inner
  ArtHandle compound = AddCompoundPath(inner);               // position 1 of inner
  AddPath(compound, {Straight(600, 600), Straight(610, 600)});
  ArtHandle path = AxisPath(compound);  // position 1 of the compound path

  HitResult result{};
  ASSERT_TRUE(HitTestDocument(Click({100, 0}), &result));
  EXPECT_EQ(result.object, path);
  // Because the path sits in a compound path, two levels are recorded: container and childIndex
  // place the path inside the compound path, compoundContainer and compoundIndex place the
  // compound path inside its own parent.
  EXPECT_EQ(result.container, compound);
  EXPECT_EQ(result.childIndex, 1);
  EXPECT_EQ(result.compoundContainer, inner);
  EXPECT_EQ(result.compoundIndex, 1);
  EXPECT_EQ(result.layerGroup, group);
  EXPECT_NE(result.layer, nullptr);
}

TEST_F(PathHitTest, LockedHiddenAndOutOfReachArtIsNotHit) {
  struct Case {
    const char* name;
    bool layerVisible, layerEditable;
    uint32_t groupAttributes, pathAttributes;
    bool hit;
  };
  // Every row after the first changes one thing and keeps the geometry. In the group rows the
  // path's own attributes are 0, so the lock or hiding has to be taken from its ancestors.
  const Case cases[] = {
      {"usable", true, true, 0, 0, true},
      {"locked layer", true, false, 0, 0, false},
      {"hidden layer", false, true, 0, 0, false},
      {"locked path", true, true, 0, host::kArtLocked, false},
      {"hidden path", true, true, 0, host::kArtHidden, false},
      {"in a locked group", true, true, host::kArtLocked, 0, false},
      {"in a hidden group", true, true, host::kArtHidden, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NextCase();
    gGlobals->currentTool = kRightDrawingTool;
    host::LayerId layer = AddLayer(c.layerVisible, c.layerEditable);
    ArtHandle group = AddGroup(LayerGroup(layer), c.groupAttributes);
    AxisPath(group, false, c.pathAttributes);
    HitResult result{};
    EXPECT_EQ(HitTestDocument(Click({0, 0}), &result), c.hit);
    // The marquee surrounds the anchor that was clicked, so both kinds of request must apply the
    // same rules about usable art.
    EXPECT_EQ(HitTestDocument(Marquee({-5, 5, 5, -5}), &result), c.hit);
  }
}

TEST_F(PathHitTest, RasterArtIsNeverHitWhileACorrectionToolsPageIsShown) {
  struct Case {
    int32_t page;
    bool rasterHit;
  };
  const Case cases[] = {{kNoTool, true},
                        {kVectorizeTool, true},
                        {kExtractColorsTool, true},
                        {kRightDrawingTool, false},
                        {kSharpenCornersTool, false},
                        {kSimplifyPathTool, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    NextCase();
    gGlobals->currentTool = c.page;
    ArtHandle raster = AddRaster(FirstLayerGroup(), {0, 40, 40, 0});
    HitRequest request = Click({20, 20});
    // The raster filter lets the raster through, which leaves the page as the only thing that
    // decides the outcome.
    request.artFilter = RasterToolArtFilter;
    HitResult result{};
    EXPECT_EQ(HitTestDocument(request, &result), c.rasterHit);
    if (c.rasterHit) {
      EXPECT_EQ(result.kind, kHitRaster);
      EXPECT_EQ(result.object, raster);
    }
    // The correction tools' filter never takes a raster, whatever the page.
    EXPECT_FALSE(HitTestDocument(Click({20, 20}), &result));
  }
}

TEST_F(PathHitTest, AHostErrorIsNoHit) {
  struct Failing {
    static ErrorCode HitTestPath(ArtHandle, const RealPoint*, float, PathHitResult* result) {
      // Claims a hit and returns an error at once. The click is exactly on anchor 0, so a caller
      // that looked at the flag before the error code would report the path.
      result->hit = true;
      return kBadParameterError;
    }
  };
  AxisPath(FirstLayerGroup());
  HitTestSuite failing{kHitTestSuiteVersion, Failing::HitTestPath};
  SuiteSlotSwap swap(SuiteSlot::kHitTest, &failing);
  HitResult result{};
  EXPECT_FALSE(HitTestDocument(Click({0, 0}), &result));
  EXPECT_EQ(result.kind, kHitNothing);
  EXPECT_EQ(result.object, nullptr);
}

}  // namespace
}  // namespace contorneum
