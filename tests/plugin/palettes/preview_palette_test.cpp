// The preview palette and its picture: the check boxes and zoom as the user
// uses them, the scale of the picture, and the picture of each correction
// tool against the picture of the document once the tool has been applied.
#include "palettes/preview_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/document.h"
#include "palettes/palette_callback.h"
#include "preview/preview_refresh.h"
#include "tool_click_fixture.h"
#include "toolkit/item_painting.h"
#include "toolkit/toolkit_image.h"
#include "tools/tool_operations.h"

namespace contorneum {
namespace {

class PreviewPaletteTest : public ToolClickTest {
 protected:
  void StartShown() {
    host().preferences().Put("ContorneumPreviewDialog", "Visible", true);
    StartWithPalettes();
  }
  host::Dialog& Preview() { return *host().palettes().Find("ContorneumPreviewDialog"); }
  host::DialogItem& Item(int32_t id) { return *Preview().Item(id); }

  host::ArtId AddPath(const std::vector<host::PathSegment>& segments, bool closed = false,
                      const std::vector<host::SegmentSelectState>& states = {}) {
    host::Document& document = host().document();
    host::LayerId layer;
    EXPECT_EQ(document.NewLayer("Layer", 0, &layer), kNoError);
    host::PathArt path;
    EXPECT_EQ(path.AssignSegments(segments), kNoError);
    path.SetClosed(closed);
    path.SetAllSelectStates(host::SegmentSelectState::kAnchor);
    for (size_t i = 0; i < states.size(); ++i)
      EXPECT_EQ(path.SetSelectState(static_cast<int32_t>(i), states[i]), kNoError);
    host::ArtId created;
    EXPECT_EQ(document.Art().NewArt(host::ArtBody{std::move(path)}, host::PaintOrder::kInsideOnBottom,
                                    document.FindLayer(layer)->group, &created),
              kNoError);
    EXPECT_EQ(document.Art().SetAttributes(created, kArtSelected, kArtSelected), kNoError);
    return created;
  }

  // The picture's inked pixels, row by row.
  std::vector<bool> Ink() {
    const ImageRef image = PreviewImage();
    EXPECT_NE(image, nullptr);
    std::vector<bool> ink;
    if (image == nullptr) return ink;
    const host::ToolkitImage& picture = *host::ToolkitImage::FromRef(image);
    for (int32_t row = 0; row < picture.height(); ++row)
      for (int32_t x = 0; x < picture.width(); ++x)
        ink.push_back(picture.At(x, row).red != 65535 || picture.At(x, row).blue != 65535);
    return ink;
  }

  // As the palette's procedures run: outside any message, in the
  // application context.
  ErrorCode Render() {
    const PaletteCallbackScope scope;
    return RenderPreview();
  }
};

host::PathSegment Corner(float h, float v) {
  return host::PathSegment{{h, v}, {h, v}, {h, v}, true};
}

// Three bands of 100 x 100 pixels: dark red, green (both dark) and light blue.
constexpr Rgb8 kBands[] = {{150, 20, 20}, {40, 160, 40}, {170, 200, 255}};
constexpr Rgb8 kWhite{255, 255, 255};
constexpr Rgb8 kBlack{0, 0, 0};
constexpr int32_t kAreaWidth = 208, kAreaHeight = 180;

PixelColor Colour16(const Rgb8& c) {
  return PixelColor{0, Wide(c.red), Wide(c.green), Wide(c.blue)};
}

Rgb8 PictureAt(const host::ToolkitImage& picture, int32_t x, int32_t y) {
  const PixelColor c = picture.At(x, y);
  return Rgb8{static_cast<uint8_t>(c.red >> 8), static_cast<uint8_t>(c.green >> 8),
              static_cast<uint8_t>(c.blue >> 8)};
}

bool Same(const Rgb8& a, const Rgb8& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Band k's centre in the picture: the 300 x 100 image fitted into 208 x 180
// with 4 pixels on the limiting side (scale 2/3), centred, moved by scroll.
int32_t BandCentre(int32_t k, double scale = 200.0 / 300, int32_t scroll = 0) {
  const int32_t width = static_cast<int32_t>(std::ceil(300 * scale));
  return (kAreaWidth - width) / 2 + scroll + static_cast<int32_t>((k * 100 + 50) * scale);
}

TEST_F(PreviewPaletteTest, ThePaletteIsHiddenOnFirstUseAndTheMenuCommandShowsIt) {
  StartWithPalettes();
  EXPECT_FALSE(Preview().visible());
  host::MenuItem& item = *host().registrations().FindMenuItem("Contorneum Preview Menu Item");
  ASSERT_EQ(host().ChooseMenuItem(item.ref()), kNoError);
  EXPECT_TRUE(Preview().visible());
  EXPECT_EQ(item.text, "Hide Contorneum Preview");
  EXPECT_EQ(Preview().size().v, Item(1).bounds().bottom + 4 + 30);
  EXPECT_EQ(Preview().dockCode(), 269312);
  EXPECT_EQ(Item(1).tip(), "Preview for correction tool or vectoriation. Drag to scroll.");
  ASSERT_EQ(Stop(), kNoError);
  EXPECT_EQ(*host().preferences().Find("ContorneumPreviewDialog", "Visible"), host::PreferenceValue(true));
}

TEST_F(PreviewPaletteTest, SomethingIsAlwaysShown) {
  StartShown();
  ASSERT_EQ(gGlobals->ShowOriginal, 1);
  ASSERT_EQ(gGlobals->ShowPreview, 0);
  struct Step {
    int32_t click;
    int32_t original, preview;
  };
  const Step steps[] = {{3, 1, 1}, {2, 0, 1}, {3, 1, 0}, {2, 0, 1}, {2, 1, 1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(&step - steps);
    Item(step.click).Click();
    EXPECT_EQ(gGlobals->ShowOriginal, step.original);
    EXPECT_EQ(gGlobals->ShowPreview, step.preview);
    EXPECT_EQ(Item(2).checked(), step.original == 1);
    EXPECT_EQ(Item(3).checked(), step.preview == 1);
  }
}

TEST_F(PreviewPaletteTest, TheZoomStaysWithinZeroToSixteen) {
  StartShown();
  EXPECT_EQ(Item(6).text(), "8");
  for (int32_t i = 0; i < 10; ++i) Item(7).Click();
  EXPECT_EQ(gGlobals->previewZoom, 16);
  EXPECT_FALSE(Item(7).enabled()) << "zoom in at 16 does nothing";
  Item(6).SetText("3");
  Item(6).Click();
  EXPECT_EQ(gGlobals->previewZoom, 3);
  EXPECT_TRUE(Item(7).enabled());
  for (int32_t i = 0; i < 5; ++i) Item(5).Click();
  EXPECT_EQ(gGlobals->previewZoom, 0);
  EXPECT_EQ(Item(6).text(), "0");
  EXPECT_FALSE(Item(5).enabled());
}

TEST_F(PreviewPaletteTest, EachZoomStepIsTheCubeRootOfTwo) {
  const RealRect rect{0, 100, 200, 0};  // 200 wide, 100 high
  struct Case {
    int32_t width, height, margin, zoom;
    double scale;
  };
  const Case cases[] = {
      {208, 180, 8, 8, 1.0},     // the width limits: (208 - 8) / 200
      {408, 80, 8, 8, 0.72},     // the height limits: (80 - 8) / 100
      {208, 180, 8, 11, 2.0},    // three steps double
      {208, 180, 8, 5, 0.5},     // and halve
      {5000, 5000, 8, 8, 10.0},  // never above 10 before the zoom
      {5000, 5000, 8, 11, 20.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(PreviewScale(c.width, c.height, rect, c.margin, c.zoom), c.scale, 1e-9)
        << c.width << "x" << c.height << " zoom " << c.zoom;
  }
}

// The preview of a tool on a copy shows what applying the tool gives: the
// picture of the result equals the picture of the document after applying.
TEST_F(PreviewPaletteTest, ThePreviewOfEachToolMatchesWhatApplyingGives) {
  struct Case {
    const char* name;
    int32_t tool;
    std::vector<host::PathSegment> path;
  };
  const Case cases[] = {
      {"smooth",
       kSmoothPointsTool,
       {Corner(0, 0), host::PathSegment{{50, 0}, {40, 0}, {60, 1}, true}, Corner(100, 0)}},
      {"align", kAlignPointsTool, {Corner(0, 0), Corner(50, 0.5f), Corner(100, 0)}},
      {"right drawing", kRightDrawingTool, {Corner(0, 0), Corner(100, 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != cases) {
      ASSERT_EQ(Stop(), kNoError);
      NextCase();
    }
    StartShown();
    ASSERT_EQ(SelectTool(c.tool), kNoError);
    AddPath(c.path);
    gGlobals->ShowOriginal = 0;
    gGlobals->ShowPreview = 1;
    ASSERT_EQ(Render(), kNoError);
    const std::vector<bool> preview = Ink();
    EXPECT_GT(std::count(preview.begin(), preview.end(), true), 50) << "the result is drawn";

    ToolOperationOutcome outcome;
    {
      const PaletteCallbackScope scope;
      ASSERT_EQ(RunToolOperation(c.tool, ToolOperation::kApply, &outcome), kNoError);
    }
    ASSERT_TRUE(outcome.found);
    gGlobals->ShowOriginal = 1;
    gGlobals->ShowPreview = 0;
    ASSERT_EQ(Render(), kNoError);
    EXPECT_EQ(Ink(), preview);
  }
}

TEST_F(PreviewPaletteTest, AToolThatWouldChangeNothingIsMarkedAndTheCopiesAreGone) {
  StartShown();
  ASSERT_EQ(SelectTool(kSharpenCornersTool), kNoError);
  AddPath({Corner(0, 0), Corner(100, 0)});
  gGlobals->ShowPreview = 1;
  const size_t artBefore = host().document().Art().ArtCount();
  ASSERT_EQ(Render(), kNoError);
  const host::ToolkitImage& picture = *host::ToolkitImage::FromRef(PreviewImage());
  EXPECT_NE(picture.At(4, 4).red, 65535) << "the unchanged mark";
  EXPECT_EQ(host().document().Art().ArtCount(), artBefore);
}

class RasterPreviewTest : public PreviewPaletteTest {
 protected:
  void OpenBands() {
    OpenImage(300, 100, [](int32_t x, int32_t) { return kBands[x / 100]; });
  }
  std::vector<Rgb8> BandColours(int32_t scroll = 0) {
    const host::ToolkitImage& picture = *host::ToolkitImage::FromRef(PreviewImage());
    std::vector<Rgb8> colours;
    for (int32_t k = 0; k < 3; ++k)
      colours.push_back(PictureAt(picture, BandCentre(k, 200.0 / 300, scroll), 90));
    return colours;
  }
};

// The picture classifies as a vectorization would: the list holds the dark
// red and the light blue, so Colors shows the green band in its nearest
// colour, the dark red, and Mask Path whitens only the bands of list colours.
TEST_F(RasterPreviewTest, TheImageIsShownClassifiedByEachMethod) {
  struct Case {
    const char* name;
    int32_t method;
    Rgb8 expected[3];
  };
  const Case cases[] = {
      {"black and white", kMethodBlackAndWhite, {kBlack, kBlack, kWhite}},
      {"colors", kMethodColors, {kBands[0], kBands[0], kBands[2]}},
      {"mask path", kMethodMaskPath, {kWhite, kBands[1], kWhite}},
  };
  OpenBands();
  StartShown();
  FillColourList({Colour16(kBands[0]), Colour16(kBands[2])});
  ASSERT_EQ(SelectTool(kVectorizeTool), kNoError);
  const host::Document before = host().document();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gGlobals->Method = c.method;
    ASSERT_EQ(Render(), kNoError);
    const std::vector<Rgb8> colours = BandColours();
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_TRUE(Same(colours[k], c.expected[k])) << "band " << k << ": " << int(colours[k].red) << ","
                                                   << int(colours[k].green) << "," << int(colours[k].blue);
    }
    EXPECT_TRUE(host().document().SameContent(before)) << "the temporary raster is gone";
  }
}

TEST_F(RasterPreviewTest, ColorsWithOneListColourCannotBePreviewedAndTheAreaStaysWhite) {
  OpenBands();
  StartShown();
  FillColourList({Colour16(kBands[0])});
  ASSERT_EQ(SelectTool(kVectorizeTool), kNoError);
  gGlobals->Method = kMethodColors;
  EXPECT_EQ(Render(), FourCharCode("!VEC"));
  for (const Rgb8& colour : BandColours()) EXPECT_TRUE(Same(colour, kWhite));
  EXPECT_EQ(host().document().Art().ArtCount(), 2u) << "the layer's group and the image";
}

// As the toolkit paints after a message: the draw procedure renders, undoes
// its temporary art, and draws the picture into the area; the document and
// its history are as they were, and the next selection notification is not
// swallowed.
TEST_F(RasterPreviewTest, ThePaletteDrawsThePictureWhenTheToolkitPaintsAndLeavesNoTrace) {
  OpenBands();
  StartShown();
  ASSERT_EQ(SelectTool(kVectorizeTool), kNoError);
  EXPECT_TRUE(Item(1).paintPending()) << "the tool change asked for a picture";
  const host::Document before = host().document();
  const size_t steps = host().undoHistory().UndoCount();
  ASSERT_EQ(host().PaintPalettes(), 1);
  EXPECT_TRUE(host().document().SameContent(before));
  EXPECT_EQ(host().undoHistory().UndoCount(), steps);
  EXPECT_FALSE(gTemporaryArtFlag);
  const host::ItemPicture picture = host::ComposeItemPicture(Item(1));
  ASSERT_EQ(picture.width, kAreaWidth);
  auto at = [&](int32_t x, int32_t y) {
    return &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
  };
  EXPECT_EQ(at(BandCentre(0), 90)[0], 0) << "black and white by default";
  EXPECT_EQ(at(BandCentre(2), 90)[0], 255);
  EXPECT_EQ(at(10, kAreaHeight - 1)[0], 0) << "the area's bottom line";
  EXPECT_EQ(host().PaintPalettes(), 0) << "nothing is painted again until asked";
}

TEST_F(RasterPreviewTest, ZoomDoublesInThreeStepsAndDraggingScrollsThePictureAndItsBounds) {
  OpenBands();
  StartShown();
  ASSERT_EQ(SelectTool(kVectorizeTool), kNoError);
  ASSERT_EQ(gGlobals->ShowPreviewBounds, 1) << "Show bounds is on by default";
  ASSERT_TRUE(Item(4).checked());
  ASSERT_EQ(host().PaintPalettes(), 1);
  ASSERT_EQ(gGlobals->boundsAvailable, 1);
  const RealRect fitted = gGlobals->previewBounds;
  const double scale = 200.0 / 300;
  EXPECT_NEAR(fitted.right - fitted.left, kAreaWidth / scale, 1e-3);
  EXPECT_NEAR(fitted.top - fitted.bottom, kAreaHeight / scale, 1e-3);
  EXPECT_NEAR((fitted.left + fitted.right) / 2, 150, 1e-3);
  ASSERT_FALSE(host().views().empty());
  EXPECT_EQ(host().views()[0]->annotationMarks.size(), 1u) << "the bounds annotator outlines the area";

  // Dragging 10 pixels right moves the picture 10 pixels and the bounds 10 / s
  // units left.
  ASSERT_TRUE(Item(1).Track(kToolkitTrackDown, ViewPoint{50, 50}));
  ASSERT_TRUE(Item(1).Track(kToolkitTrackDrag, ViewPoint{55, 50}));
  ASSERT_TRUE(Item(1).Track(kToolkitTrackDrag, ViewPoint{60, 50}));
  ASSERT_TRUE(Item(1).Track(kToolkitTrackUp, ViewPoint{60, 50}));
  EXPECT_EQ(gGlobals->previewScrollOffsets[0], 10);
  ASSERT_EQ(host().PaintPalettes(), 1);
  EXPECT_NEAR(gGlobals->previewBounds.left, fitted.left - 10 / scale, 1e-3);
  const host::ToolkitImage& picture = *host::ToolkitImage::FromRef(PreviewImage());
  const int32_t edge = BandCentre(2, scale, 10) - 50 * 2 / 3;  // where the light band begins now
  EXPECT_TRUE(Same(PictureAt(picture, edge - 3, 90), kBlack));
  EXPECT_TRUE(Same(PictureAt(picture, edge + 3, 90), kWhite));

  // Three zoom steps double the scale: the middle band spans 133 pixels.
  for (int32_t i = 0; i < 3; ++i) Item(7).Click();
  gGlobals->previewScrollOffsets[0] = 0;
  ASSERT_EQ(host().PaintPalettes(), 1);
  const host::ToolkitImage& zoomed = *host::ToolkitImage::FromRef(PreviewImage());
  EXPECT_TRUE(Same(PictureAt(zoomed, kAreaWidth / 2 + 60, 90), kBlack));
  EXPECT_TRUE(Same(PictureAt(zoomed, kAreaWidth / 2 + 72, 90), kWhite));
  EXPECT_NEAR(gGlobals->previewBounds.right - gGlobals->previewBounds.left, kAreaWidth / (2 * scale), 1e-2);

  // Show bounds off takes the outline away at once.
  Item(4).Click();
  EXPECT_EQ(gGlobals->ShowPreviewBounds, 0);
  EXPECT_TRUE(host().views()[0]->annotationMarks.empty());
}

// The toolkit paints between the tool's messages, as a screen does: the
// preview that follows each step leaves the gesture's outcome alone.
TEST_F(PreviewPaletteTest, AMarqueeSelectsTheSameWhileThePreviewPaintsBetweenItsSteps) {
  StartShown();
  using State = host::SegmentSelectState;
  const std::vector<State> none(7, State::kNone);
  const host::ArtId corner =
      AddPath({Corner(0, 300), Corner(0, 100), host::PathSegment{{5, 30}, {2, 50}, {8, 20}, false},
               host::PathSegment{{15, 15}, {10, 20}, {20, 10}, false},
               host::PathSegment{{30, 5}, {20, 8}, {50, 2}, false}, Corner(100, 0), Corner(300, 0)},
              false, none);
  ASSERT_EQ(SelectTool(kSharpenCornersTool), kNoError);
  gGlobals->ShowPreview = 1;
  const RealPoint points[] = {{110, -10}, {50, 50}, {-10, 110}};
  ASSERT_EQ(host().SendToolMessage(Tool(kSharpenCornersTool), kSelectorToolMouseDown, points[0]), kNoError);
  host().PaintPalettes();
  for (int i = 1; i < 3; ++i) {
    ASSERT_EQ(host().SendToolMessage(Tool(kSharpenCornersTool), kSelectorToolMouseDrag, points[i]), kNoError);
    host().PaintPalettes();
  }
  ASSERT_EQ(host().SendToolMessage(Tool(kSharpenCornersTool), kSelectorToolMouseUp, points[2]), kNoError);
  ASSERT_EQ(host().Notify(kNotifierArtSelectionChanged), kNoError);
  host().PaintPalettes();
  const host::PathArt& path = *host().document().Art().Path(corner);
  std::vector<int> states;
  for (int32_t i = 0; i < 7; ++i) states.push_back(static_cast<int>(path.SelectState(i)));
  EXPECT_EQ(states, (std::vector<int>{0, 3, 1, 1, 1, 2, 0})) << LastDialogLine();
}

// The size box: the area takes the new size, the bar's items follow, and the
// next picture is made at the new size from an unscrolled start.
TEST_F(RasterPreviewTest, ResizingLaysTheItemsOutAndStartsANewPictureUnscrolled) {
  OpenBands();
  StartShown();
  ASSERT_EQ(SelectTool(kVectorizeTool), kNoError);
  ASSERT_EQ(host().PaintPalettes(), 1);
  ASSERT_TRUE(Preview().sizeBoxEnabled());
  EXPECT_EQ(Preview().minimumSize().h, 206);
  EXPECT_EQ(Preview().minimumSize().v, 62);
  gGlobals->previewScrollOffsets[0] = 12;
  ASSERT_TRUE(Preview().UserResize(ViewPoint{300, 250}));
  EXPECT_EQ(PreviewImage(), nullptr) << "the cached picture is dropped";
  EXPECT_EQ(gGlobals->previewScrollOffsets[0], 0);
  const ViewRect area = Item(1).bounds();
  EXPECT_EQ(area.right, 300);
  EXPECT_EQ(area.bottom, 250 - 34);
  EXPECT_EQ(Item(2).bounds().left, 4) << "the check boxes keep their places";
  EXPECT_EQ(Item(2).bounds().top, area.bottom + 8);
  EXPECT_EQ(Item(7).bounds().right, 296) << "Zoom in against the right";
  EXPECT_EQ(Item(6).bounds().left, Item(5).bounds().right + 2);
  EXPECT_EQ(Item(6).bounds().right, Item(7).bounds().left - 2);
  ASSERT_EQ(host().PaintPalettes(), 1);
  const host::ToolkitImage& picture = *host::ToolkitImage::FromRef(PreviewImage());
  EXPECT_EQ(picture.width(), 300);
  EXPECT_EQ(picture.height(), 216);
  // Smaller than the constraints is refused by the size box.
  ASSERT_TRUE(Preview().UserResize(ViewPoint{10, 10}));
  EXPECT_EQ(Preview().size().h, 206);
  EXPECT_EQ(Preview().size().v, 62);
  EXPECT_EQ(Item(1).bounds().bottom, 62 - 34);
}

// Simplify Path's result is drawn on its own: the merged curve between the
// ends that stay, framed by what the result marks.
TEST_F(PreviewPaletteTest, TheSimplifyPathPreviewDrawsItsResult) {
  StartShown();
  ASSERT_EQ(SelectTool(kSimplifyPathTool), kNoError);
  using State = host::SegmentSelectState;
  AddPath({Corner(0, 0), Corner(50, 0.2f), Corner(100, 0)}, false,
          {State::kNone, State::kAnchor, State::kNone});
  gGlobals->SuppPointsTolerance = 5;
  gGlobals->ShowOriginal = 0;
  gGlobals->ShowPreview = 1;
  ASSERT_EQ(Render(), kNoError);
  const std::vector<bool> ink = Ink();
  EXPECT_GT(std::count(ink.begin(), ink.end(), true), 100) << "the simplified line is drawn";
}

}  // namespace
}  // namespace contorneum
