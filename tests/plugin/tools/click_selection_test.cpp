// SelectByClick on documents built in the test: the document is hit-tested
// as a tool's mouse-up does, the selection changed by the tool's rules, and
// the result read back from the host's anchor states.
#include "tools/click_selection.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame/host_suites.h"
#include "selection_fixture.h"
#include "tools/art_filters.h"
#include "tools/raster_hit_test.h"

namespace contorneum {
namespace {

using StateList = std::vector<int>;
constexpr SelectionRules kGeneral = SelectionRules::kGeneral;
constexpr SelectionRules kCorner = SelectionRules::kCorner;
constexpr uint16_t kShift = kModifierShift;

class ClickSelectionTest : public SelectionDocumentTest {
 protected:
  void SetUp() override {
    SelectionDocumentTest::SetUp();
    // The tool the tests start with; those that depend on another one set it themselves after
    // this.
    gGlobals->currentTool = kAlignPointsTool;
  }

  // Builds a square reaching 1.5 to each side of the point, with v growing upwards, so top is the
  // larger value. A click at (200, 1) covers v from -0.5 to 2.5 and still contains an anchor at
  // (200, 0). The last field is 0 for a click and 1 for a marquee.
  static HitRequest Click(RealPoint at, uint16_t modifiers = 0) {
    return HitRequest{CorrectionToolArtFilter, RealRect{at.h - 1.5f, at.v + 1.5f, at.h + 1.5f, at.v - 1.5f},
                      modifiers, 0};
  }

  static HitRequest Marquee(RealRect rect, uint16_t modifiers = 0) {
    return HitRequest{CorrectionToolArtFilter, rect, modifiers, 1};
  }

  // The hit test and the selection of a correction tool's mouse-up.
  ErrorCode Select(const HitRequest& request, SelectionRules rules) {
    HitResult result{};
    // A miss is returned as an error, so a test whose point or rectangle hits nothing fails at its
    // ASSERT instead of passing an empty result on to SelectByClick.
    if (!HitTestDocument(request, &result)) return kNotFoundError;
    EXPECT_EQ(result.kind, kHitPath);
    return SelectByClick(request, result, rules);
  }

  // A corner drawn with three inner anchors between two bounding anchors,
  // and one more anchor beyond each of those: Z, A, B, C, D, E, F.
  ArtHandle RoundedCorner(ArtHandle container) {
    return AddPath(container,
                   {Straight(0, 300), Straight(0, 100), TestAnchor{{5, 30}, {2, 50}, {8, 20}, false},
                    TestAnchor{{15, 15}, {10, 20}, {20, 10}, false},
                    TestAnchor{{30, 5}, {20, 8}, {50, 2}, false}, Straight(100, 0), Straight(300, 0)});
  }
  // Given as left, top, right, bottom. It encloses A at (0, 100) to E at (100, 0), and leaves out
  // Z at (0, 300) and F at (300, 0), so the curves from Z to A and from E to F cross its edge.
  static constexpr RealRect kAroundTheCorner = {-10, 110, 110, -10};

  // Straight anchors at (0, 0), (100, 0), (200, 0)... along the axis.
  ArtHandle Line(ArtHandle container, int count, bool closed = false) {
    std::vector<TestAnchor> anchors;
    // On a closed path the odd anchors are raised to 50, which keeps the closing curve from lying
    // along the others. An open path stays on the axis.
    for (int i = 0; i < count; ++i)
      anchors.push_back(Straight(100.0f * i, i % 2 == 0 || !closed ? 0.0f : 50.0f));
    return AddPath(container, anchors, closed);
  }

  std::vector<uint8_t> Bits(ArtHandle path) {
    std::vector<uint8_t> bits;
    for (int state : States(path)) {
      // Indexed by the host's anchor state: 0 nothing, 1 the whole anchor, 2 the in handle, 3 the
      // out handle, 4 both handles without the anchor. The state must lie within these five
      // values, as it is not checked.
      static constexpr uint8_t kBits[] = {0, 7, 2, 4, 6};
      bits.push_back(kBits[state]);
    }
    return bits;
  }
};

TEST_F(ClickSelectionTest, AMarqueeAroundARoundedCornerSelectsItsCornerRunWithTheCornerRules) {
  ArtHandle corner = RoundedCorner(FirstLayerGroup());
  ASSERT_EQ(Select(Marquee(kAroundTheCorner), kCorner), kNoError);
  // A keeps only its out handle and E only its in handle, so the curves that lead away to Z and F
  // are not part of the selection.
  EXPECT_EQ(Bits(corner), (std::vector<uint8_t>{0, 4, 7, 7, 7, 2, 0}));
  EXPECT_TRUE(SelectionPending());
}

TEST_F(ClickSelectionTest, TheSameMarqueeWithTheGeneralRulesSelectsTheFiveAnchorsWhole) {
  ArtHandle corner = RoundedCorner(FirstLayerGroup());
  ASSERT_EQ(Select(Marquee(kAroundTheCorner), kGeneral), kNoError);
  // Z and F read 4 and 2 here, although they lie outside and the rules alone leave such neighbours
  // at 0. Read back from the document, the curves of a whole anchor are selected at their far ends
  // too.
  EXPECT_EQ(Bits(corner), (std::vector<uint8_t>{4, 7, 7, 7, 7, 7, 2}));
}

TEST_F(ClickSelectionTest, AMarqueeThatCrossesACurveSelectsThatCurveWithEitherRules) {
  for (SelectionRules rules : {kGeneral, kCorner}) {
    SCOPED_TRACE(rules == kGeneral ? "general" : "corner");
    NextCase();
    gGlobals->currentTool = rules == kGeneral ? kSmoothPointsTool : kSharpenCornersTool;
    ArtHandle line = Line(FirstLayerGroup(), 3);
    // The rectangle runs from 140 to 160, between the anchors at 100 and 200. No anchor is
    // enclosed, which is the case where both sets of rules agree.
    ASSERT_EQ(Select(Marquee({140, 10, 160, -10}), rules), kNoError);
    EXPECT_EQ(States(line), (StateList{0, 3, 2})) << "the out handle of anchor 1, the in handle of anchor 2";
  }
}

TEST_F(ClickSelectionTest, AShiftMarqueeAddsToTheSelectionAndTogglesWhatItEncloses) {
  ArtHandle top = FirstLayerGroup();
  ArtHandle line = Line(top, 5);
  ASSERT_EQ(Select(Click({100, 0}), kGeneral), kNoError);
  // The click takes anchor 1 whole and the far ends of its two curves: the out handle of anchor 0
  // and the in handle of anchor 2.
  ASSERT_EQ(States(line), (StateList{3, 1, 2, 0, 0}));
  ASSERT_EQ(Select(Marquee({290, 10, 410, -10}, kShift), kGeneral), kNoError);
  // Anchor 2 reads 4 because it holds the ends of two selected curves, one from anchor 1 and one
  // to anchor 3, without being selected itself.
  EXPECT_EQ(States(line), (StateList{3, 1, 4, 1, 1})) << "anchors 3 and 4 added; anchor 1 kept";
  ASSERT_EQ(Select(Marquee({90, 10, 110, -10}, kShift), kGeneral), kNoError);
  // Taking anchor 1 away removes the in handle of anchor 2, but its out handle belongs to the
  // curve towards anchor 3, which stays selected.
  EXPECT_EQ(States(line), (StateList{0, 0, 3, 1, 1})) << "anchor 1 toggled off with its curves";
}

TEST_F(ClickSelectionTest, AMarqueeReachesEveryUsablePathAndNoOther) {
  ArtHandle first = Line(FirstLayerGroup(), 2);
  host::LayerId second = AddLayer();
  ArtHandle group = AddGroup(LayerGroup(second));
  ArtHandle inGroup = Line(group, 2);
  host::LayerId locked = AddLayer(true, false);
  ArtHandle inLocked = Line(LayerGroup(locked), 2);
  ArtHandle hidden = AddPath(LayerGroup(second), {Straight(0, 0), Straight(100, 0)}, false, host::kArtHidden);
  ArtHandle away = AddPath(LayerGroup(second), {Straight(0, 500), Straight(100, 500)});
  // Four of the paths have their first anchor at (0, 0), inside the rectangle, so position cannot
  // explain why the locked and hidden ones stay unselected. Only the last path is out of reach by
  // its place.
  ASSERT_EQ(Select(Marquee({-10, 10, 10, -10}), kGeneral), kNoError);
  EXPECT_EQ(States(first), (StateList{1, 2}));
  EXPECT_EQ(States(inGroup), (StateList{1, 2}));
  EXPECT_EQ(States(inLocked), (StateList{0, 0}));
  EXPECT_EQ(States(hidden), (StateList{0, 0}));
  EXPECT_EQ(States(away), (StateList{0, 0}));
}

TEST_F(ClickSelectionTest, ClickingAnAnchorSelectsItAndDeselectsTheRest) {
  ArtHandle top = FirstLayerGroup();
  ArtHandle other = AddPath(top, {Straight(0, 300), Straight(100, 300)}, false, host::kArtSelected);
  // A raster has no anchors, so this checks that a click without Shift clears the selection of
  // other kinds of art as well as that of paths.
  ArtHandle raster = AddRaster(top, {400, 400, 500, 300}, host::kArtSelected);
  ArtHandle line = Line(top, 3);
  ASSERT_EQ(Select(Click({200, 1}), kGeneral), kNoError);
  EXPECT_EQ(States(line), (StateList{0, 3, 1}));
  EXPECT_FALSE(Selected(other));
  EXPECT_FALSE(Selected(raster));
}

TEST_F(ClickSelectionTest, ShiftClickingASelectedAnchorDeselectsItAndKeepsItsNeighbours) {
  ArtHandle line = Line(FirstLayerGroup(), 5);
  SetStates(line, {1, 1, 1, 1, 1});
  ASSERT_EQ(Select(Click({200, 0}, kShift), kGeneral), kNoError);
  // The neighbours are still whole anchors, so both curves at anchor 2 remain selected and it
  // reads back as 4, not 0.
  EXPECT_EQ(States(line), (StateList{1, 1, 4, 1, 1})) << "anchor 2 itself is no longer selected";

  // Alone, it goes with both its curves: nothing is left, and the path
  // itself is deselected.
  SetStates(line, {0, 0, 1, 0, 0});
  // The path's own attribute is set explicitly, so the last check shows that the click cleared it.
  SetAttributes(line, host::kArtSelected, host::kArtSelected);
  ASSERT_EQ(Select(Click({200, 0}, kShift), kGeneral), kNoError);
  EXPECT_FALSE(Selected(line));
}

TEST_F(ClickSelectionTest, ClickingACurveWithSharpenCornersSelectsOnlyThatCurve) {
  gGlobals->currentTool = kSharpenCornersTool;
  ArtHandle line = Line(FirstLayerGroup(), 4);
  // The point lies 0.5 off the axis, but the click square reaches down to -1 and so touches the
  // curve from anchor 1 to anchor 2. No anchor is near enough to be hit instead.
  ASSERT_EQ(Select(Click({150, 0.5f}), kCorner), kNoError);
  EXPECT_EQ(States(line), (StateList{0, 3, 2, 0})) << "anchors 1 and 2 keep only the handles of the curve";
  ASSERT_EQ(Select(Click({250, 0.5f}, kShift), kCorner), kNoError);
  EXPECT_EQ(States(line), (StateList{0, 3, 4, 2})) << "Shift adds the next curve";
  // Anchor 2 goes from 4 to 3: it loses the in handle of the first curve and keeps the out handle
  // of the second.
  ASSERT_EQ(Select(Click({150, 0.5f}, kShift), kCorner), kNoError);
  EXPECT_EQ(States(line), (StateList{0, 0, 3, 2})) << "and takes the first away";
}

TEST_F(ClickSelectionTest, ClickingACurveWithTheGeneralRulesSelectsBothItsAnchors) {
  ArtHandle line = Line(FirstLayerGroup(), 4, true);
  // The point (150, 25) is the middle of the curve from (100, 50) to (200, 0). The closing curve
  // from (300, 50) to (0, 0) passes through it too, so the expected states depend on the hit test
  // reporting the former.
  ASSERT_EQ(Select(Click({150, 25}), kGeneral), kNoError);
  EXPECT_EQ(States(line), (StateList{3, 1, 1, 2}));
}

TEST_F(ClickSelectionTest, ShiftClickingAHandleChangesNothing) {
  ArtHandle path = AddPath(
      FirstLayerGroup(), {Straight(0, 0), TestAnchor{{50, 0}, {40, 20}, {60, -20}, false}, Straight(100, 0)});
  // Anchor 1 is selected whole, so a click that toggled the handle or its anchor would change what
  // is read back. The call still has to return kNoError.
  SetStates(path, {0, 1, 0});
  for (RealPoint handle : {RealPoint{40, 20}, RealPoint{60, -20}}) {
    ASSERT_EQ(Select(Click(handle, kShift), kGeneral), kNoError);
    EXPECT_EQ(States(path), (StateList{0, 1, 0}));
  }
}

TEST_F(ClickSelectionTest, AHostErrorEndsTheSelectionAndIsReturned) {
  ArtHandle line = Line(FirstLayerGroup(), 3);
  struct Refusing {
    static ErrorCode SetPathSegmentSelected(ArtHandle, int16_t, SegmentSelectState) {
      return kLayerLockedError;
    }
  };
  // Copies the real suite and replaces the one function that sets anchor states, so the hit test
  // and the reading of states go on working.
  PathSuite refusing = *suites::Path();
  refusing.SetPathSegmentSelected = Refusing::SetPathSegmentSelected;
  SuiteSlotSwap swap(SuiteSlot::kPath, &refusing);
  // The click and the marquee are tried one after the other because they follow different rules;
  // the host's code has to come back unchanged from both.
  EXPECT_EQ(Select(Click({100, 0}), kGeneral), kLayerLockedError);
  EXPECT_EQ(Select(Marquee({-10, 10, 10, -10}), kCorner), kLayerLockedError);
  EXPECT_EQ(States(line), (StateList{0, 0, 0}));
}

}  // namespace
}  // namespace contorneum
