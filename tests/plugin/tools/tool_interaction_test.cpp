// The tools as the user meets them in a view: the dotted marquee that follows
// a drag, the preview's bounds, each tool's cursor, the click's reach at the
// view's zoom, and the undo texts a gesture leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

#include "selection_fixture.h"
#include "tool_click_fixture.h"

namespace contorneum {
namespace {

// The tests send presses, drags and releases to the host one message at a time, so they can look
// at the views between the steps of a gesture. What the plug-in drew is read from the annotation
// marks kept by each view; the other results come from the anchor states, the tracked cursors, the
// last transaction and the plug-in's globals. Tables call NextCase to get a fresh host, and must
// then repeat any set-up of the document or view they rely on. The last test uses the raster
// fixture instead, because the image tools need an image to click.
constexpr float kArtboardWidth = 400;
constexpr float kArtboardHeight = 300;

class ToolInteractionTest : public SelectionDocumentTest {
 protected:
  // The base class must run first, since it provides the document that is resized here. NextCase
  // replaces that document, so a table that depends on this artboard size sets it again.
  void SetUp() override {
    SelectionDocumentTest::SetUp();
    ASSERT_EQ(Doc().SetArtboardSize(kArtboardWidth, kArtboardHeight), kNoError);
  }

  ToolRef Tool(int32_t index) { return gGlobals->toolReferences[index]; }
  // Sends a single message, unlike a click helper. Callers build the gesture themselves and must
  // keep the order press, drags, release, except where a missing press is the point of the test.
  ErrorCode Send(int32_t tool, const char* selector, RealPoint at, uint32_t modifiers = 0) {
    return host().SendToolMessage(Tool(tool), selector, at, modifiers);
  }

  // Returns a reference to the view's own list, not a copy, so it should be fetched again after
  // the next message.
  const std::vector<host::AnnotationMark>& Marks(size_t view = 0) {
    return host().views()[view]->annotationMarks;
  }

  // The marks the dragee annotator left in view, as document rectangles.
  std::vector<RealRect> Marquees(size_t view = 0) {
    // Marks of other annotators, such as the preview's outline, are skipped. The pen checks run on
    // every call, so each test that asks for marquees also verifies how they are drawn.
    std::vector<RealRect> rects;
    for (const host::AnnotationMark& mark : Marks(view)) {
      if (mark.annotator != host().registrations().Find(gGlobals->drageeAnnotator)) continue;
      EXPECT_EQ(mark.pen.style, kAnnotationPenDotted);
      EXPECT_TRUE(mark.exclusiveOr) << "drawn twice, the marquee restores the view";
      EXPECT_EQ(mark.pen.red | mark.pen.green | mark.pen.blue, 0) << "black";
      rects.push_back(mark.documentRect);
    }
    return rects;
  }

  // The smallest rectangle holding a and b, top the larger v.
  static RealRect Spanned(RealPoint a, RealPoint b) {
    // Vertical coordinates grow upwards, so the top is the maximum. From (50, 250) to (20, 280)
    // gives left 20, top 280, right 50, bottom 250. Two equal points give a rectangle without
    // width or height.
    return {std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h), std::min(a.v, b.v)};
  }

  static void ExpectRect(const RealRect& actual, const RealRect& expected) {
    EXPECT_FLOAT_EQ(actual.left, expected.left);
    EXPECT_FLOAT_EQ(actual.top, expected.top);
    EXPECT_FLOAT_EQ(actual.right, expected.right);
    EXPECT_FLOAT_EQ(actual.bottom, expected.bottom);
  }

  // Any anchor or curve of path selected.
  bool AnythingSelected(ArtHandle path) {
    // State 0 means that nothing is selected at that anchor; the other values stand for a whole or
    // partial selection.
    for (int state : States(path)) {
      if (state != 0) return true;
    }
    return false;
  }
};

// A drag's marquee, for each correction tool and at two zooms: exactly one
// dotted rectangle from the press point to the cursor after every drag step,
// in the view where the mouse went down only, and none after the release.
TEST_F(ToolInteractionTest, TheMarqueeFollowsTheDragInItsViewAndGoesOnRelease) {
  struct Case {
    int32_t tool;
    float zoom;
  };
  const Case cases[] = {{kRightDrawingTool, 1},
                        {kSharpenCornersTool, 2},
                        {kAlignPointsTool, 1},
                        {kSmoothPointsTool, 0.5f},
                        {kSimplifyPathTool, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tool " << c.tool << " zoom " << c.zoom);
    NextCase();
    // The fresh host has a new document, which does not have the size given in SetUp.
    ASSERT_EQ(Doc().SetArtboardSize(kArtboardWidth, kArtboardHeight), kNoError);
    ASSERT_EQ(host().SetCurrentView(std::nullopt, c.zoom), kNoError);
    host().AddView();  // a second view of the same document
    const RealPoint press = {50, 250};
    ASSERT_EQ(Send(c.tool, kSelectorToolMouseDown, press), kNoError);
    EXPECT_TRUE(Marquees().empty()) << "nothing moved yet";

    // The last point lies above and to the left of the press, so the rectangle flips over the
    // press point and its corners have to be sorted again.
    for (const RealPoint to : {RealPoint{120, 200}, RealPoint{150, 100}, RealPoint{20, 280}}) {
      ASSERT_EQ(Send(c.tool, kSelectorToolMouseDrag, to), kNoError);
      const std::vector<RealRect> marquees = Marquees();
      ASSERT_EQ(marquees.size(), 1u) << "the previous step's rectangle was erased";
      // Marks are compared in document coordinates, so the expected rectangle is the same at each
      // zoom.
      ExpectRect(marquees[0], Spanned(press, to));
      EXPECT_TRUE(Marquees(1).empty()) << "only the view where the mouse went down";
    }
    // The second view shows no marquee but is still invalidated, at least once for each of the
    // three drag steps.
    const size_t refreshes = host().views()[1]->invalidatedRects.size();
    EXPECT_GE(refreshes, 3u) << "every view was refreshed on every step";

    ASSERT_EQ(Send(c.tool, kSelectorToolMouseUp, {20, 280}), kNoError);
    EXPECT_TRUE(Marquees().empty());
    EXPECT_EQ(gGlobals->rectangleDrawn, 0);
  }
}

// Once the cursor has moved, the gesture remains a marquee even if it returns to the start. The
// rectangle then has left and right at 150 and top and bottom at 150, and as the path runs at
// height 100 it touches nothing.
TEST_F(ToolInteractionTest, ADragBackToThePressPointIsStillAMarqueeWithAnEmptyRectangle) {
  ArtHandle path = AddPath(FirstLayerGroup(), {Straight(100, 100), Straight(200, 100)});
  const RealPoint press = {150, 150};
  ASSERT_EQ(Send(kAlignPointsTool, kSelectorToolMouseDown, press), kNoError);
  ASSERT_EQ(Send(kAlignPointsTool, kSelectorToolMouseDrag, {180, 120}), kNoError);
  ASSERT_EQ(Send(kAlignPointsTool, kSelectorToolMouseDrag, press), kNoError);
  const std::vector<RealRect> marquees = Marquees();
  ASSERT_EQ(marquees.size(), 1u);
  ExpectRect(marquees[0], Spanned(press, press));
  EXPECT_EQ(gGlobals->marquee, 1);
  ASSERT_EQ(Send(kAlignPointsTool, kSelectorToolMouseUp, press), kNoError);
  EXPECT_FALSE(AnythingSelected(path)) << "an empty marquee, not a click at the press point";
  EXPECT_TRUE(Marquees().empty());
}

TEST_F(ToolInteractionTest, ADragOrReleaseWithoutAPressIsIgnored) {
  ArtHandle path =
      AddPath(FirstLayerGroup(), {Straight(100, 100), Straight(200, 100)}, false, host::kArtSelected);
  SetStates(path, {1, 1});
  // Taken before the stray drag, so the later comparison shows whether that message alone caused a
  // redraw.
  const size_t refreshes = host().views()[0]->invalidatedRects.size();
  ASSERT_EQ(Send(kAlignPointsTool, kSelectorToolMouseDrag, {300, 50}), kNoError);
  EXPECT_EQ(gGlobals->marquee, 0);
  EXPECT_TRUE(Marquees().empty());
  EXPECT_EQ(host().views()[0]->invalidatedRects.size(), refreshes) << "nothing to redraw";
  // A release on empty canvas would deselect everything after a press.
  ASSERT_EQ(Send(kAlignPointsTool, kSelectorToolMouseUp, {300, 50}), kNoError);
  EXPECT_TRUE(Selected(path));
  EXPECT_EQ(States(path), (std::vector<int>{1, 1}));
}

TEST_F(ToolInteractionTest, AClickNeverDrawsARectangle) {
  ASSERT_EQ(Send(kSimplifyPathTool, kSelectorToolMouseDown, {50, 50}), kNoError);
  // A drag message that reports the press point does not turn the click into a marquee; the cursor
  // has to leave that point first.
  ASSERT_EQ(Send(kSimplifyPathTool, kSelectorToolMouseDrag, {50, 50}), kNoError);  // the same point
  EXPECT_TRUE(Marquees().empty());
  ASSERT_EQ(Send(kSimplifyPathTool, kSelectorToolMouseUp, {50, 50}), kNoError);
  EXPECT_EQ(gGlobals->rectangleDrawn, 0);
  EXPECT_TRUE(Marks().empty());
}

// The preview's bounds show, widened by 2 pixels, in red, in every view, only
// while the annotator is active and the preview has bounds; new bounds
// replace the old outline.
TEST_F(ToolInteractionTest, ThePreviewBoundsShowOnlyWhenEnabledAndAvailable) {
  host().AddView();
  struct Case {
    bool shown;
    bool available;
  };
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << "shown " << c.shown << " available " << c.available);
    // The annotator's active state and the plug-in's own setting are changed together, so the two
    // agree in each of the four cases.
    ASSERT_EQ(suites::Annotator()->SetAnnotatorActive(gGlobals->previewBoundsAnnotator, c.shown), kNoError);
    gGlobals->ShowPreviewBounds = c.shown ? 1 : 0;
    gGlobals->boundsAvailable = c.available ? 1 : 0;
    // The second bounds do not overlap the first. Finding a single mark afterwards shows that the
    // old outline was replaced and not added to.
    for (const RealRect bounds : {RealRect{10, 290, 110, 190}, RealRect{200, 100, 260, 40}}) {
      gGlobals->previewBounds = bounds;
      // The flag is set again for each rectangle, ahead of the notification that makes the plug-in
      // act on it.
      gGlobals->AnnotationRefreshPending = 1;  // as the preview asks when its bounds change
      ASSERT_EQ(host().Notify(kNotifierDocumentViewChanged), kNoError);
      for (size_t view = 0; view < 2; ++view) {
        const auto& marks = Marks(view);
        if (!(c.shown && c.available)) {
          EXPECT_TRUE(marks.empty());
          continue;
        }
        ASSERT_EQ(marks.size(), 1u);
        const host::AnnotationMark& mark = marks[0];
        EXPECT_EQ(mark.pen.style, kAnnotationPenSolid);
        EXPECT_EQ(mark.pen.width, 2);
        EXPECT_EQ(mark.pen.red, 255);
        EXPECT_EQ(mark.pen.green | mark.pen.blue, 0);
        EXPECT_FALSE(mark.exclusiveOr);
        // Widening moves the top up and the bottom down: {10, 290, 110, 190} becomes {8, 292, 112,
        // 188}. The views are at zoom 1, where 2 pixels are 2 points.
        ExpectRect(mark.documentRect,
                   RealRect{bounds.left - 2, bounds.top + 2, bounds.right + 2, bounds.bottom - 2});
      }
    }
  }
}

TEST_F(ToolInteractionTest, HidingThePreviewBoundsTakesTheirOutlineAway) {
  gGlobals->boundsAvailable = 1;
  gGlobals->previewBounds = RealRect{10, 290, 110, 190};
  gGlobals->AnnotationRefreshPending = 1;
  ASSERT_EQ(host().Notify(kNotifierDocumentViewChanged), kNoError);
  ASSERT_EQ(Marks().size(), 1u);
  // No notification follows, so deactivating the annotator must by itself remove the outline.
  ASSERT_EQ(suites::Annotator()->SetAnnotatorActive(gGlobals->previewBoundsAnnotator, false), kNoError);
  EXPECT_TRUE(Marks().empty());
}

// Each tool's cursor, and with Alt: the image tools exchange theirs.
TEST_F(ToolInteractionTest, EachToolTracksItsCursorAndItsAltCursor) {
  struct Case {
    int32_t tool;
    int32_t cursor;
    int32_t altCursor;
  };
  const Case cases[] = {
      {kVectorizeTool, 16002, 16003},    {kExtractColorsTool, 16003, 16002},
      {kRightDrawingTool, 16001, 16001}, {kSharpenCornersTool, 16001, 16001},
      {kAlignPointsTool, 16001, 16001},  {kSmoothPointsTool, 16001, 16001},
      {kSimplifyPathTool, 16001, 16001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tool " << c.tool);
    EXPECT_EQ(host().TrackCursor(Tool(c.tool), {10, 10}), c.cursor);
    EXPECT_EQ(host().TrackCursor(Tool(c.tool), {10, 10}, kModifierAlt), c.altCursor);
    EXPECT_EQ(host().TrackCursor(Tool(c.tool), {10, 10}, kModifierShift), c.cursor) << "only Alt counts";
    // The cursor must also have a picture behind its number. The null check ends the test before
    // the text is searched for an SVG element.
    const std::string* image = host().CursorImage(c.cursor);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->find("<svg"), std::string::npos);
  }
}

// Picking Sharpen Corners starts from nothing selected, as its corner rules
// select runs that a whole-anchor selection would spoil; every other tool
// keeps the selection.
TEST_F(ToolInteractionTest, PickingSharpenCornersAloneDeselectsEverything) {
  for (int32_t tool = 0; tool < kToolCount; ++tool) {
    SCOPED_TRACE(testing::Message() << "tool " << tool);
    NextCase();
    ArtHandle path =
        AddPath(FirstLayerGroup(), {Straight(100, 100), Straight(200, 100)}, false, host::kArtSelected);
    SetStates(path, {1, 1});
    ASSERT_EQ(Send(tool, kSelectorToolSelect, {0, 0}), kNoError);
    // The path's own selected attribute and its anchor states are kept apart, so both are checked,
    // here and in the next line.
    EXPECT_EQ(Selected(path), tool != kSharpenCornersTool);
    EXPECT_EQ(AnythingSelected(path), tool != kSharpenCornersTool);
    ASSERT_EQ(Send(tool, kSelectorToolDeselect, {0, 0}), kNoError);
    EXPECT_EQ(Selected(path), tool != kSharpenCornersTool) << "deselecting the tool keeps the selection";
  }
}

// A click reaches 1.5 screen pixels either side of the cursor: 6 points at
// 25 %, 1.5 at 100 %, 0.375 at 400 %.
TEST_F(ToolInteractionTest, AClickReachesOneAndAHalfScreenPixelsAtTheViewsZoom) {
  struct Case {
    float zoom;
    float offset;  // from the path, in points
    bool hits;
  };
  // The offsets straddle each reach with room to spare, so rounding cannot decide a case. At 25 %
  // the reach is 1.5 / 0.25 = 6, between 5.5 and 6.5; at 400 % it is 0.375, between 0.3 and 0.45.
  const Case cases[] = {
      {0.25f, 5.5f, true}, {0.25f, 6.5f, false}, {1, 1.25f, true},
      {1, 1.75f, false},   {4, 0.3f, true},      {4, 0.45f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " offset " << c.offset);
    NextCase();
    // The click lands halfway along, 100 points from either anchor, so it tests the reach to the
    // curve and not to an anchor.
    ArtHandle path = AddPath(FirstLayerGroup(), {Straight(100, 100), Straight(300, 100)});
    ASSERT_EQ(host().SetCurrentView(RealRect{0, 300, 400, 0}, c.zoom), kNoError);
    ASSERT_EQ(Send(kAlignPointsTool, kSelectorToolMouseDown, {200, 100 + c.offset}), kNoError);
    ASSERT_EQ(Send(kAlignPointsTool, kSelectorToolMouseUp, {200, 100 + c.offset}), kNoError);
    EXPECT_EQ(AnythingSelected(path), c.hits);
  }
}

TEST_F(ToolInteractionTest, TheCurrentViewRefusesAZoomOrBoundsThatShowNothing) {
  EXPECT_EQ(host().SetCurrentView(std::nullopt, 0), kBadParameterError);
  EXPECT_EQ(host().SetCurrentView(std::nullopt, std::nanf("")), kBadParameterError);
  // Left and right are both 10, so these bounds have no width.
  EXPECT_EQ(host().SetCurrentView(RealRect{10, 10, 10, 0}, 1), kBadParameterError);
  // The refused calls must leave the view as it was, at zoom 1.
  EXPECT_EQ(host().views()[0]->zoom, 1);
  ASSERT_EQ(host().SetCurrentView(RealRect{100, 200, 300, 0}, 2), kNoError);
  float zoom = 0;
  ASSERT_EQ(suites::DocumentView()->GetDocumentViewZoom(host().views()[0]->ref(), &zoom), kNoError);
  EXPECT_EQ(zoom, 2);
  const RealPoint corner = {100, 200};
  // Starts at -1 so that a call that writes nothing cannot pass. The top-left corner of the bounds
  // has to map to the view's origin, which holds at any zoom; the zoom is therefore checked
  // separately above.
  ViewPoint point = {-1, -1};
  ASSERT_EQ(suites::DocumentView()->ArtworkPointToViewPoint(host().views()[0]->ref(), &corner, &point),
            kNoError);
  EXPECT_EQ(point.h, 0);
  EXPECT_EQ(point.v, 0);
}

// An Alt marquee runs each correction tool's operation at once; the undo step
// carries that tool's texts, whatever page the palette shows (here none).
TEST_F(ToolInteractionTest, AnAltMarqueeLeavesTheUndoTextsOfItsTool) {
  struct Case {
    int32_t tool;
    std::vector<TestAnchor> anchors;
    const char* undo;
    const char* redo;
    // The default marquee spans 50 to 350 across and 50 to 250 up, which encloses every path in
    // the table except the Sharpen Corners one, so that case brings its own.
    RealPoint from = {50, 250};  // the marquee
    RealPoint to = {350, 50};
  };
  // Puts the second anchor at about (199.86, 105.23), a line that is visibly tilted but still
  // close to level.
  const double tilt = 3 * M_PI / 180;
  // The incoming handle is level and the outgoing one rises by kink over 30 points. With a kink of
  // 1 the handles are about 1.9 degrees out of line, which gives Smooth Points something to
  // correct.
  const auto smoothJoin = [](float kink) {
    return TestAnchor{{200, 100}, {170, 100}, {230, 100 + kink}, true};
  };
  // Each path has a small flaw for its tool to mend, because an operation that changed nothing
  // would not show that it ran. For Sharpen Corners the marquee holds (196, 100) and (200, 104),
  // the ends of the cut, and leaves out the far anchors at (100, 100) and (200, 200).
  const Case cases[] = {
      {kRightDrawingTool,
       {Straight(100, 100), Straight(100 + static_cast<float>(100 * std::cos(tilt)),
                                     100 + static_cast<float>(100 * std::sin(tilt)))},
       "Undo Right Drawing",
       "Redo Right Drawing"},
      {kSharpenCornersTool,
       {Straight(100, 100), Straight(196, 100), Straight(200, 104), Straight(200, 200)},
       "Undo Sharpen Corners",
       "Redo Sharpen Corners",
       {190, 110},  // around the cut alone
       {205, 98}},
      {kAlignPointsTool,
       {Straight(100, 100), Straight(150, 100.4f), Straight(200, 100)},
       "Undo Align Points",
       "Redo Align Points"},
      {kSmoothPointsTool,
       {TestAnchor{{100, 100}, {100, 100}, {130, 100}, true}, smoothJoin(1),
        TestAnchor{{300, 100}, {270, 100}, {300, 100}, true}},
       "Undo Smooth Points",
       "Redo Smooth Points"},
      {kSimplifyPathTool,
       {Straight(100, 100), Straight(120, 100.01f), Straight(140, 100), Straight(160, 100.01f),
        Straight(180, 100), Straight(200, 100)},
       "Undo Simplify Path",
       "Redo Simplify Path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.undo);
    NextCase();
    ArtHandle path = AddPath(FirstLayerGroup(), c.anchors);
    // Copied before the gesture, since the operation may edit the segments in place or remove the
    // path.
    const std::vector<host::PathSegment> before(Tree().Path(Id(path))->Segments().begin(),
                                                Tree().Path(Id(path))->Segments().end());
    ASSERT_EQ(Send(c.tool, kSelectorToolMouseDown, c.from, kModifierAlt), kNoError);
    ASSERT_EQ(Send(c.tool, kSelectorToolMouseDrag, c.to, kModifierAlt), kNoError);
    ASSERT_EQ(Send(c.tool, kSelectorToolMouseUp, c.to, kModifierAlt), kNoError);
    const host::PathArt* after = Tree().Path(Id(path));  // Simplify Path replaces the path
    // The order of these tests matters. A missing path counts as changed and must be caught before
    // it is read, and the counts must match before std::equal runs, because it reads as many
    // segments from the new path as the old one had.
    const bool changed = after == nullptr || after->SegmentCount() != static_cast<int>(before.size()) ||
                         !std::equal(before.begin(), before.end(), after->Segments().begin(),
                                     [](const auto& a, const auto& b) {
                                       return a.p.h == b.p.h && a.p.v == b.p.v && a.in.h == b.in.h &&
                                              a.in.v == b.in.v && a.out.h == b.out.h && a.out.v == b.out.v;
                                     });
    EXPECT_TRUE(changed) << "the operation ran";
    // The last transaction is the one read, so the operation must be the final undo step the
    // gesture leaves.
    EXPECT_EQ(host().transactions().back().undoText, c.undo);
    EXPECT_EQ(host().transactions().back().redoText, c.redo);
  }
}

// The image tools' gestures leave their texts too: a click of Vectorize
// Raster Image, and its Alt-click, which extracts colours.
class ImageToolUndoTest : public ToolClickTest {};

TEST_F(ImageToolUndoTest, AVectorizeClickAndItsAltClickLeaveTheirToolsTexts) {
  struct Case {
    uint32_t modifiers;
    const char* undo;
    const char* redo;
  };
  for (const Case& c : {Case{0, "Undo Vectorize", "Redo Vectorize"},
                        Case{kModifierAlt, "Undo Extract Colors", "Redo Extract Colors"}}) {
    SCOPED_TRACE(c.undo);
    NextCase();
    // Columns 0 to 19 are black and the rest white, so extraction finds the two distinct colours
    // it needs and does not stop with an error.
    OpenImage(40, 40, [](int32_t x, int32_t) { return x < 20 ? Rgb8{0, 0, 0} : Rgb8{255, 255, 255}; });
    // Starting is enough to make the tool references that Click uses. The notification that
    // creates the palettes is left out, so the undo texts cannot depend on them.
    Start();
    // Both cases click with the Vectorize tool and differ in the modifier alone, so the text
    // follows the operation carried out and not the tool in hand.
    ASSERT_EQ(Click(kVectorizeTool, {20, 20}, c.modifiers), kNoError);
    EXPECT_EQ(host().transactions().back().undoText, c.undo);
    EXPECT_EQ(host().transactions().back().redoText, c.redo);
    EXPECT_EQ(Stop(), kNoError);
  }
}

}  // namespace
}  // namespace contorneum
