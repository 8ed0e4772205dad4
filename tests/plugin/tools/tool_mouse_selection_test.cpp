// The correction tools' gestures through the host's tool messages: a click
// (press and release without moving) or a marquee (a drag) selects by the
// tool's rules, a click on nothing deselects, and with Alt the tool's
// operation runs on the new selection at once.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "selection_fixture.h"
#include "tools/art_filters.h"

namespace contorneum {
namespace {

using StateList = std::vector<int>;
constexpr uint32_t kShift = kModifierShift;
constexpr uint32_t kAlt = kModifierAlt;

class ToolMouseSelectionTest : public SelectionDocumentTest {
 protected:
  ToolRef Tool(int32_t index) { return gGlobals->toolReferences[index]; }

  // The tool-settings palette shows the tool's page, as when the user picks
  // the tool (the palette is created by the application-started notification).
  ErrorCode SelectTool(int32_t tool) {
    if (gGlobals->toolSettingsPalette == nullptr) {
      if (ErrorCode error = host().Notify(kNotifierApplicationStarted)) return error;
    }
    if (ErrorCode error = host().SendToolMessage(Tool(tool), kSelectorToolSelect, RealPoint{0, 0}))
      return error;
    EXPECT_EQ(gGlobals->currentTool, tool);
    return kNoError;
  }

  // Press and release without moving.
  ErrorCode Click(int32_t tool, RealPoint at, uint32_t modifiers = 0) {
    if (ErrorCode error = host().SendToolMessage(Tool(tool), kSelectorToolMouseDown, at, modifiers))
      return error;
    return host().SendToolMessage(Tool(tool), kSelectorToolMouseUp, at, modifiers);
  }

  // Press at the first point, drag through the others, release at the last.
  ErrorCode Drag(int32_t tool, std::initializer_list<RealPoint> points, uint32_t modifiers = 0) {
    const RealPoint* point = points.begin();
    if (ErrorCode error = host().SendToolMessage(Tool(tool), kSelectorToolMouseDown, *point, modifiers))
      return error;
    for (++point; point != points.end(); ++point) {
      if (ErrorCode error = host().SendToolMessage(Tool(tool), kSelectorToolMouseDrag, *point, modifiers))
        return error;
    }
    return host().SendToolMessage(Tool(tool), kSelectorToolMouseUp, *(points.end() - 1), modifiers);
  }

  // Straight anchors at (0, 0), (100, 0), (200, 0)... along the axis.
  ArtHandle Line(ArtHandle container, int count) {
    std::vector<TestAnchor> anchors;
    for (int i = 0; i < count; ++i) anchors.push_back(Straight(100.0f * i, 0));
    return AddPath(container, anchors);
  }

  std::vector<uint8_t> Bits(ArtHandle path) {
    static constexpr uint8_t kBitsOfState[] = {0, 7, 2, 4, 6};
    std::vector<uint8_t> bits;
    for (int state : States(path)) bits.push_back(kBitsOfState[state]);
    return bits;
  }
};

TEST_F(ToolMouseSelectionTest, AClickSelectsTheAnchorUnderTheCursorWithoutARectangle) {
  ArtHandle line = Line(FirstLayerGroup(), 3);
  ASSERT_EQ(SelectTool(kAlignPointsTool), kNoError);
  ASSERT_EQ(Click(kAlignPointsTool, {100.5f, 0.5f}), kNoError);
  EXPECT_EQ(States(line), (StateList{3, 1, 2}));
  EXPECT_EQ(gGlobals->rectangleDrawn, 0);
  EXPECT_EQ(gGlobals->marquee, 0);
  EXPECT_TRUE(SelectionPending()) << "what the tool selected may not show in the host's flags yet";
}

TEST_F(ToolMouseSelectionTest, AMarqueeAroundARoundedCornerWithSharpenCornersSelectsItsCornerRun) {
  ArtHandle corner = AddPath(
      FirstLayerGroup(), {Straight(0, 300), Straight(0, 100), TestAnchor{{5, 30}, {2, 50}, {8, 20}, false},
                          TestAnchor{{15, 15}, {10, 20}, {20, 10}, false},
                          TestAnchor{{30, 5}, {20, 8}, {50, 2}, false}, Straight(100, 0), Straight(300, 0)});
  ASSERT_EQ(SelectTool(kSharpenCornersTool), kNoError);
  ASSERT_EQ(Drag(kSharpenCornersTool, {{110, -10}, {50, 50}, {-10, 110}}), kNoError);
  EXPECT_EQ(Bits(corner), (std::vector<uint8_t>{0, 4, 7, 7, 7, 2, 0}));

  // The general rules of the other tools take the five anchors whole.
  ASSERT_EQ(SelectTool(kSimplifyPathTool), kNoError);
  ASSERT_EQ(Drag(kSimplifyPathTool, {{-10, 110}, {110, -10}}), kNoError);
  EXPECT_EQ(Bits(corner), (std::vector<uint8_t>{4, 7, 7, 7, 7, 7, 2}));
}

TEST_F(ToolMouseSelectionTest, ADragBackToThePressPointIsStillAMarquee) {
  // A click on the middle of a curve selects both its anchors (general
  // rules); an empty marquee there selects the curve it touches.
  struct Case {
    const char* name;
    bool dragged;
    StateList states;
  };
  const Case cases[] = {{"a click", false, {1, 1}}, {"a drag back to the press point", true, {3, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NextCase();
    ArtHandle line = Line(FirstLayerGroup(), 2);
    ASSERT_EQ(SelectTool(kSmoothPointsTool), kNoError);
    const RealPoint onTheCurve{50, 0};
    if (c.dragged) {
      ASSERT_EQ(Drag(kSmoothPointsTool, {onTheCurve, {70, 20}, onTheCurve}), kNoError);
    } else {
      ASSERT_EQ(Click(kSmoothPointsTool, onTheCurve), kNoError);
    }
    EXPECT_EQ(States(line), c.states);
    EXPECT_EQ(gGlobals->marquee, 0) << "the flag is cleared at the mouse-up";
  }
}

TEST_F(ToolMouseSelectionTest, AClickOnNothingDeselectsEverythingUnlessShiftIsHeld) {
  ArtHandle top = FirstLayerGroup();
  ArtHandle path = AddPath(top, {Straight(0, 0), Straight(100, 0)}, false, host::kArtSelected);
  ArtHandle group = AddGroup(top, host::kArtSelected);
  ArtHandle inGroup = AddPath(group, {Straight(0, 50), Straight(100, 50)}, false, host::kArtSelected);
  ArtHandle raster = AddRaster(top, {300, 400, 400, 300}, host::kArtSelected);
  ASSERT_EQ(SelectTool(kRightDrawingTool), kNoError);

  ASSERT_EQ(Click(kRightDrawingTool, {200, 200}, kShift), kNoError);
  for (ArtHandle art : {path, group, inGroup, raster}) EXPECT_TRUE(Selected(art));

  ASSERT_EQ(Click(kRightDrawingTool, {200, 200}), kNoError);
  for (ArtHandle art : {path, group, inGroup, raster}) EXPECT_FALSE(Selected(art));
  EXPECT_FALSE(AnythingSelected(nullptr));
}

TEST_F(ToolMouseSelectionTest, TheClickReachesOneAndAHalfPixelsAtTheViewsZoom) {
  struct Case {
    float zoom;
    bool hit;
  };
  // The cursor lies 1 point below the line's anchor 1.
  const Case cases[] = {{4, false}, {1, true}, {0.25f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    NextCase();
    ArtHandle line = Line(FirstLayerGroup(), 3);
    host().views().at(0)->zoom = c.zoom;
    ASSERT_EQ(SelectTool(kAlignPointsTool), kNoError);
    ASSERT_EQ(Click(kAlignPointsTool, {100, -1}), kNoError);
    EXPECT_EQ(States(line), c.hit ? (StateList{3, 1, 2}) : (StateList{0, 0, 0}));
  }
}

TEST_F(ToolMouseSelectionTest, EveryMouseUpClearsSelectionPending) {
  ASSERT_EQ(SelectTool(kAlignPointsTool), kNoError);
  SetSelectionPending(true);
  ASSERT_EQ(host().SendToolMessage(Tool(kAlignPointsTool), kSelectorToolMouseUp, RealPoint{0, 0}), kNoError);
  EXPECT_FALSE(SelectionPending()) << "even one without a mouse-down";

  SetSelectionPending(true);
  ASSERT_EQ(Click(kAlignPointsTool, {500, 500}, kShift), kNoError);
  EXPECT_FALSE(SelectionPending()) << "a Shift-click on nothing";
}

TEST_F(ToolMouseSelectionTest, AltMarqueeWithRightDrawingSelectsAndRightsTheDrawingAtOnce) {
  // Two anchors along a line at 3 degrees, and a path elsewhere that turns
  // with the drawing.
  const double angle = 3 * M_PI / 180;
  const float dx = static_cast<float>(100 * std::cos(angle));
  const float dy = static_cast<float>(100 * std::sin(angle));
  ArtHandle top = FirstLayerGroup();
  ArtHandle tilted = AddPath(top, {Straight(100, 100), Straight(100 + dx, 100 + dy)});
  AddPath(top, {Straight(100, 300), Straight(150, 300)});
  ASSERT_EQ(SelectTool(kRightDrawingTool), kNoError);
  ASSERT_EQ(Drag(kRightDrawingTool, {{90, 120}, {220, 90}}, kAlt), kNoError);

  const host::PathArt* body = Tree().Path(Id(tilted));
  ASSERT_NE(body, nullptr);
  EXPECT_NEAR(body->Segments()[0].p.v, body->Segments()[1].p.v, 1e-3) << "the selected points lie level";
  EXPECT_EQ(host().transactions().back().undoText, "Undo Right Drawing");
}

TEST_F(ToolMouseSelectionTest, AnAltClickThatMissesEveryPathOnlyDeselects) {
  ArtHandle path =
      AddPath(FirstLayerGroup(), {Straight(100, 100), Straight(200, 110)}, false, host::kArtSelected);
  SetStates(path, {1, 1});
  ASSERT_EQ(SelectTool(kRightDrawingTool), kNoError);
  ASSERT_EQ(Click(kRightDrawingTool, {400, 400}, kAlt), kNoError);
  EXPECT_FALSE(Selected(path));
  const host::PathArt* body = Tree().Path(Id(path));
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->Segments()[1].p.v, 110) << "nothing was rotated";
  EXPECT_TRUE(host().transactions().back().undoText.empty());
}

}  // namespace
}  // namespace contorneum
