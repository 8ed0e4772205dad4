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

  host::ArtId AddPath(const std::vector<host::PathSegment>& segments, bool closed = false) {
    host::Document& document = host().document();
    host::LayerId layer;
    EXPECT_EQ(document.NewLayer("Layer", 0, &layer), kNoError);
    host::PathArt path;
    EXPECT_EQ(path.AssignSegments(segments), kNoError);
    path.SetClosed(closed);
    path.SetAllSelectStates(host::SegmentSelectState::kAnchor);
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
      for (int32_t x = 0; x < picture.width(); ++x) ink.push_back(picture.At(x, row).red != 65535 || picture.At(x, row).blue != 65535);
    return ink;
  }

  // As the palette's procedures run: outside any message, in the
  // application context.
  ErrorCode Render() {
    const PaletteCallbackScope scope;
    return RenderPreview();
  }
};

host::PathSegment Corner(float h, float v) { return host::PathSegment{{h, v}, {h, v}, {h, v}, true}; }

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
      {208, 180, 8, 8, 1.0},        // the width limits: (208 - 8) / 200
      {408, 80, 8, 8, 0.72},        // the height limits: (80 - 8) / 100
      {208, 180, 8, 11, 2.0},       // three steps double
      {208, 180, 8, 5, 0.5},        // and halve
      {5000, 5000, 8, 8, 10.0},     // never above 10 before the zoom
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
      {"smooth", kSmoothPointsTool,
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

}  // namespace
}  // namespace contorneum
