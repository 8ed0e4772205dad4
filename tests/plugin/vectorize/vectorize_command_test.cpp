// The Vectorize command as a whole: cropping to a dragged rectangle, the
// colour list each method prepares, cancel in every stage, recording and
// playback of the action.
#include "vectorize/vectorize_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "frame/action_registration.h"
#include "vectorize/vectorize_action.h"
#include "vectorize_fixture.h"

namespace contorneum {
namespace {

const Rgb8 kWhite{255, 255, 255};
const Rgb8 kBlack{0, 0, 0};
const Rgb8 kRed{220, 30, 30};
const Rgb8 kBlue{30, 60, 200};

// A black block on white, and a red and a blue disc: every method has
// something to trace.
LabelImage Scene() {
  LabelImage image(64, 48);
  image.Block(1, 6, 6, 30, 26);
  image.Disc(2, 46, 16, 9);
  image.Disc(3, 40, 36, 7);
  return image;
}
const std::vector<Rgb8> kSceneColours = {kWhite, kBlack, kRed, kBlue};

RealRect ClickAt(RealPoint point) {
  return RealRect{point.h - 1, point.v + 1, point.h + 1, point.v - 1};
}

class VectorizeCommandTest : public VectorizeTest {
 protected:
  // Runs the command as the tool does on the scene's raster.
  ErrorCode RunOn(ArtHandle raster, RealRect area, bool dragged) {
    VectorizeRequest request{};
    request.target = raster;
    request.area = area;
    request.dragged = dragged ? 1 : 0;
    return RunVectorize(request);
  }
};

// A drag vectorizes the pixels whose centres its rectangle, taken to the
// nearest pixel corners, encloses; the paths lie on those pixels in the
// document. A click (or a drag without area) takes the whole image.
TEST_F(VectorizeCommandTest, ClickTakesTheWholeImageAndADragOnlyItsPixels) {
  struct Case {
    const char* name;
    bool dragged;
    // Pixel-space corners of the request (rounded to corners by the command).
    double left, top, right, bottom;
    int32_t cropLeft, cropTop, cropRight, cropBottom;  // what is traced
  };
  const Case cases[] = {
      {"click", false, 20.2, 20.2, 20.2, 20.2, 0, 0, 64, 48},
      {"drag over the block's corner", true, 2.3, 2.2, 18.4, 14.6, 2, 2, 18, 15},
      {"drag past the image's edge", true, 20.0, 10.0, 90.0, 70.0, 20, 10, 64, 48},
      {"drag without area", true, 12.0, 12.0, 12.0, 30.0, 0, 0, 64, 48},
  };
  const LabelImage picture = Scene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host().document() = host::Document();
    const ArtHandle raster = AddRaster(picture, kSceneColours);
    const RealPoint topLeft = CornerPoint(c.left, c.top);
    const RealPoint bottomRight = CornerPoint(c.right, c.bottom);
    const RealRect area =
        c.dragged ? RealRect{topLeft.h, topLeft.v, bottomRight.h, bottomRight.v} : ClickAt(topLeft);
    ASSERT_EQ(RunOn(raster, area, c.dragged), kNoError);
    ASSERT_EQ(LayerArtCount(), 2);

    const LabelImage rendered = Render(Shapes(TopArt(), {kWhite, kBlack}), picture.width, picture.height);
    int64_t wrong = 0;
    for (int32_t y = 0; y < picture.height; ++y) {
      for (int32_t x = 0; x < picture.width; ++x) {
        const bool inside = x >= c.cropLeft && x < c.cropRight && y >= c.cropTop && y < c.cropBottom;
        // Black & White: the block and the discs are dark, white is left out.
        const int32_t expected = inside && picture.at(x, y) != 0 ? 1 : kUnpainted;
        if (rendered.at(x, y) != expected && AwayFromBoundary(picture, x, y)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
    // The block's straight top side stays where its pixels end, crop or not.
    double minY = 1e9;
    for (const host::PathArt* path : PathsOf(Children(TopArt()).front())) {
      for (const auto& segment : path->Segments()) minY = std::min(minY, ToPixel(segment.p)[1]);
    }
    EXPECT_NEAR(minY, std::max(6, c.cropTop), 1e-3);
  }
}

TEST_F(VectorizeCommandTest, DragOutsideTheImageSucceedsAndChangesNothing) {
  const ArtHandle raster = AddRaster(Scene(), kSceneColours);
  const host::Document before = host().document();
  const RealPoint a = CornerPoint(70, -20), b = CornerPoint(90, -5);
  EXPECT_EQ(RunOn(raster, RealRect{a.h, a.v, b.h, b.v}, true), kNoError);
  EXPECT_TRUE(host().document().SameContent(before));
  EXPECT_FALSE(host().progress().open) << "the progress bar is closed";
}

// What each method does to the colour list before classifying.
TEST_F(VectorizeCommandTest, ColourListIsPreparedByMethod) {
  struct Case {
    const char* name;
    int32_t method;
    std::optional<std::vector<Rgb8>> list;  // nullopt: no list at all
    RealPoint clickPixel;
    // Expected afterwards: an exact list, or (extracted) at least two colours.
    std::optional<std::vector<Rgb8>> expected;
    bool noList;
  };
  const Case cases[] = {
      {"Colors, no list: extracted", kMethodColors, std::nullopt, {1, 1}, std::nullopt, false},
      {"Colors, one colour: extracted", kMethodColors, std::vector<Rgb8>{kRed}, {1, 1}, std::nullopt, false},
      {"Colors, three colours: kept",
       kMethodColors,
       std::vector<Rgb8>{kWhite, kBlack, kRed},
       {1, 1},
       std::vector<Rgb8>{kWhite, kBlack, kRed},
       false},
      {"Mask Path, empty: the colour under the click",
       kMethodMaskPath,
       std::vector<Rgb8>{},
       {46, 16},
       std::vector<Rgb8>{kRed},
       false},
      {"Mask Path, no list: the colour under the click",
       kMethodMaskPath,
       std::nullopt,
       {10, 10},
       std::vector<Rgb8>{kBlack},
       false},
      {"Mask Path, one colour: kept",
       kMethodMaskPath,
       std::vector<Rgb8>{kBlue},
       {10, 10},
       std::vector<Rgb8>{kBlue},
       false},
      {"Black & White: no list", kMethodBlackAndWhite, std::nullopt, {1, 1}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host().document() = host::Document();
    ASSERT_EQ(DisposeColorList(), kNoError);
    if (c.list) SetColorList(*c.list);
    const ArtHandle raster = AddRaster(Scene(), kSceneColours);
    UseSettings(c.method, 1.5, 0, 1, 0);
    const RealPoint click = CornerPoint(c.clickPixel.h + 0.5, c.clickPixel.v + 0.5);
    ASSERT_EQ(RunOn(raster, ClickAt(click), false), kNoError);
    if (c.noList) {
      EXPECT_EQ(gColorList, 0);
      continue;
    }
    const std::vector<Rgb8> colours = ColorListColours();
    if (c.expected) {
      ASSERT_EQ(colours.size(), c.expected->size());
      for (size_t i = 0; i < colours.size(); ++i) {
        EXPECT_EQ(colours[i].red, (*c.expected)[i].red);
        EXPECT_EQ(colours[i].green, (*c.expected)[i].green);
        EXPECT_EQ(colours[i].blue, (*c.expected)[i].blue);
      }
    } else {
      EXPECT_GE(colours.size(), 2u);
    }
  }
}

// "Mask Path" clips: every emitted path has the clip attribute, and the
// paths surround what does not match the picked colour.
TEST_F(VectorizeCommandTest, MaskPathEmitsClippingPathsAroundWhatDoesNotMatch) {
  const LabelImage picture = Scene();
  const ArtHandle raster = AddRaster(picture, kSceneColours);
  UseSettings(kMethodMaskPath, 1.5, 0, 1, 0);
  ASSERT_EQ(RunOn(raster, ClickAt(CornerPoint(2.5, 2.5)), false), kNoError);  // on white
  const std::vector<RenderedShape> shapes = Shapes(TopArt(), {kWhite, kBlack});
  ASSERT_FALSE(shapes.empty());
  for (const RenderedShape& shape : shapes) EXPECT_TRUE(shape.clip);
  const LabelImage rendered = Render(shapes, picture.width, picture.height);
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      if (!AwayFromBoundary(picture, x, y)) continue;
      EXPECT_EQ(rendered.at(x, y) != kUnpainted, picture.at(x, y) != 0) << x << ", " << y;
    }
  }
}

// The host's cancel answers yes from the nth poll on: whichever stage polls
// then, the run ends with the user's cancel and the document is as it was.
TEST_F(VectorizeCommandTest, CancelInAnyStageLeavesTheDocumentAsItWas) {
  for (int32_t method : {kMethodBlackAndWhite, kMethodColors}) {
    SCOPED_TRACE(method);
    UseSettings(method, 1.5, 4, 1, 1);
    if (method == kMethodColors) SetColorList(kSceneColours);
    host().document() = host::Document();
    const ArtHandle raster = AddRaster(Scene(), kSceneColours);
    const host::Document before = host().document();

    // A full run counts the polls.
    host().SetCancelCallback({});
    const int32_t start = controls().cancelPollCount();
    ASSERT_EQ(RunOn(raster, ClickAt(CornerPoint(1, 1)), false), kNoError);
    const int32_t polls = controls().cancelPollCount() - start;
    ASSERT_GT(polls, 4);

    for (int32_t nth : {1, 2, 3, polls / 4, polls / 2, (3 * polls) / 4, polls - 1, polls}) {
      SCOPED_TRACE(nth);
      host().document() = before;
      int32_t seen = 0;
      host().SetCancelCallback([&seen, nth] { return ++seen >= nth; });
      EXPECT_EQ(RunOn(raster, ClickAt(CornerPoint(1, 1)), false), kUserCanceledError);
      EXPECT_TRUE(host().document().SameContent(before));
      EXPECT_FALSE(host().progress().open);
    }
    host().SetCancelCallback({});
  }
}

// One bar of 1000 for the whole run: the stages' shares follow one another,
// so the bar never goes back, and emission's last region fills it.
TEST_F(VectorizeCommandTest, ProgressFillsOneBarInStageOrder) {
  for (int32_t method : {kMethodBlackAndWhite, kMethodColors}) {
    SCOPED_TRACE(method);
    UseSettings(method, 1.5, 4, 1, 0);
    SetColorList(kSceneColours);
    const ArtHandle raster = AddRaster(Scene(), kSceneColours);
    std::vector<int32_t> values;
    host().SetProgressObserver([&values](const host::ProgressState& state) {
      if (state.open && state.maximum == 1000) values.push_back(state.current);
    });
    ASSERT_EQ(RunOn(raster, ClickAt(CornerPoint(1, 1)), false), kNoError);
    host().SetProgressObserver({});
    // The text is shown first, with whatever the bar held before: the run's
    // own values start at its first report of 0.
    values.erase(values.begin(), std::find(values.begin(), values.end(), 0));
    ASSERT_FALSE(values.empty());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << ::testing::PrintToString(values);
    EXPECT_EQ(values.back(), 1000);
    EXPECT_FALSE(host().progress().open);
  }
}

// Host memory that runs out at any allocation of a run: the run fails with
// the host's code, the document is as it was and nothing the run took is
// left behind.
TEST_F(VectorizeCommandTest, AllocationFailureAnywhereLeavesNothingBehind) {
  for (int32_t method : {kMethodBlackAndWhite, kMethodColors}) {
    SCOPED_TRACE(method);
    UseSettings(method, 1.5, 4, 1, 1);
    SetColorList(kSceneColours);
    host().document() = host::Document();
    ASSERT_EQ(RunOn(AddRaster(Scene(), kSceneColours), ClickAt(CornerPoint(1, 1)), false), kNoError);
    // That run built the tables that outlive runs; the runs below start afresh.
    host().document() = host::Document();
    const ArtHandle raster = AddRaster(Scene(), kSceneColours);
    const host::Document before = host().document();
    const size_t handles = host().memory().LiveHandleCount();
    const size_t blocks = host().memory().LiveBlockCount();
    ErrorCode result = kOutOfMemoryError;
    int32_t failedRuns = 0;
    for (int64_t nth = 1; result != kNoError; nth += 1 + nth / 8) {
      SCOPED_TRACE(nth);
      host().document() = before;
      controls().FailAllocation(nth);
      result = RunOn(raster, ClickAt(CornerPoint(1, 1)), false);
      controls().ClearAllocationFault();
      if (result == kNoError) break;
      ++failedRuns;
      // Tracing reports a mask it cannot make as its own failure.
      EXPECT_TRUE(result == kOutOfMemoryError || result == kVectorizeError) << result;
      EXPECT_TRUE(host().document().SameContent(before));
      EXPECT_EQ(host().memory().LiveHandleCount(), handles);
      EXPECT_EQ(host().memory().LiveBlockCount(), blocks);
      ASSERT_LT(nth, 1000000);
    }
    EXPECT_GT(failedRuns, 10) << "the faults reached into the stages";
  }
}

TEST_F(VectorizeCommandTest, ToolRunReportsFailuresButNotCancelAndAlwaysBeeps) {
  const ArtHandle raster = AddRaster(Scene(), kSceneColours);
  const ArtHandle gone = AddRaster(Scene(), kSceneColours);
  ASSERT_EQ(host().document().Art().Dispose(host::FromArtHandle(gone)), kNoError);
  struct Case {
    const char* name;
    ArtHandle target;
    bool cancel;
    ErrorCode expected;
  };
  const Case cases[] = {
      {"success", raster, false, kNoError},
      {"cancel", raster, true, kNoError},
      {"a disposed raster", gone, false, kBadParameterError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controls().RequestCancel(c.cancel);
    const int32_t beeps = host().beepCount();
    VectorizeRequest request{};
    request.target = c.target;
    request.area = ClickAt(CornerPoint(1, 1));
    EXPECT_EQ(VectorizeFromTool(request), c.expected);
    EXPECT_EQ(host().beepCount(), beeps + 1);
    controls().RequestCancel(false);
  }
}

TEST_F(VectorizeCommandTest, RecordsOneEventPerSuccessfulRunWhileRecording) {
  const ArtHandle raster = AddRaster(Scene(), kSceneColours);
  UseSettings(kMethodBlackAndWhite, 2.25, 7, 0, 1);
  auto& events = host().registrations().recordedEvents;

  host().SetRecording(false);
  ASSERT_EQ(RunOn(raster, ClickAt(CornerPoint(1, 1)), false), kNoError);
  EXPECT_TRUE(events.empty());

  host().SetRecording(true);
  ASSERT_EQ(RunOn(raster, ClickAt(CornerPoint(1, 1)), false), kNoError);
  controls().RequestCancel(true);
  EXPECT_EQ(RunOn(raster, ClickAt(CornerPoint(1, 1)), false), kUserCanceledError);
  controls().RequestCancel(false);
  ASSERT_EQ(events.size(), 1u);
  const host::RecordedActionEvent& event = events.front();
  EXPECT_EQ(event.name, kVectorizeActionName);
  EXPECT_EQ(event.dialogMode, 0);
  const auto& entries = event.values.entries;
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(std::get<host::RealParam>(entries.at(kVectorizeToleranceKey)), (host::RealParam{2.25, "#Pxl"}));
  EXPECT_EQ(std::get<int32_t>(entries.at(kVectorizeIgnoreDustKey)), 7);
  EXPECT_EQ(std::get<host::EnumParam>(entries.at(kVectorizeMethodKey)),
            (host::EnumParam{0, "Black & White"}));
  EXPECT_EQ(std::get<host::EnumParam>(entries.at(kVectorizeNestedAreasKey)), (host::EnumParam{0, "Overlap"}));
  EXPECT_EQ(std::get<bool>(entries.at(kVectorizeIncludeWhiteKey)), true);
}

class VectorizePlaybackTest : public VectorizeTest {
 protected:
  ErrorCode Play(const host::ParamValues& values) { return host().DoAction(kVectorizeActionName, values); }
  static host::ParamValues MethodOnly(int32_t method) {
    host::ParamValues values;
    values.entries[kVectorizeMethodKey] = host::EnumParam{method, ""};
    return values;
  }
  static std::vector<unsigned char> SettingsBytes() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(gGlobals);
    return std::vector<unsigned char>(bytes, bytes + sizeof(PluginGlobals));
  }
  // The groups the runs made: every top-level group of layer 0.
  int32_t GroupCount() {
    int32_t groups = 0;
    for (host::ArtId art : Children(LayerGroup()))
      groups += Tree().Kind(art) == host::ArtKind::kGroup ? 1 : 0;
    return groups;
  }
};

// A played action overrides the settings it carries for its runs and leaves
// the user's settings exactly as they were.
TEST_F(VectorizePlaybackTest, PlaybackRestoresTheSettings) {
  AddRaster(Scene(), kSceneColours);
  UseSettings(kMethodMaskPath, 3.0, 5, 0, 1);
  gGlobals->SmoothTolerance = 0.75;
  const std::vector<unsigned char> before = SettingsBytes();
  host::ParamValues values = MethodOnly(kMethodBlackAndWhite);
  ASSERT_EQ(Play(values), kNoError);
  EXPECT_EQ(SettingsBytes(), before);
  EXPECT_EQ(GroupCount(), 1);

  values.entries[kVectorizeToleranceKey] = host::RealParam{-1, "#Pxl"};  // refused by the run
  EXPECT_EQ(Play(values), kVectorizeError);
  EXPECT_EQ(SettingsBytes(), before);
}

TEST_F(VectorizePlaybackTest, TargetsTheSelectedRasterOrElseEveryVisibleOne) {
  const ArtHandle first = AddRaster(Scene(), kSceneColours);
  const ArtHandle second = AddRaster(Scene(), kSceneColours);
  const ArtHandle hidden = AddRaster(Scene(), kSceneColours);
  ASSERT_EQ(
      host().document().Art().SetAttributes(host::FromArtHandle(hidden), host::kArtHidden, host::kArtHidden),
      kNoError);
  (void)first;

  ASSERT_EQ(Play(MethodOnly(kMethodBlackAndWhite)), kNoError);
  EXPECT_EQ(GroupCount(), 2) << "both visible rasters";

  ASSERT_EQ(host().document().Art().SetAttributes(host::FromArtHandle(second), host::kArtSelected,
                                                  host::kArtSelected),
            kNoError);
  ASSERT_EQ(Play(MethodOnly(kMethodBlackAndWhite)), kNoError);
  EXPECT_EQ(GroupCount(), 3) << "only the selected raster";
}

// Playback picks the Mask Path colour at the document origin: the pixel
// nearest to it once clamped into the image, here its bottom-left corner.
TEST_F(VectorizePlaybackTest, MaskPathPlaybackPicksThePixelNearestTheOrigin) {
  LabelImage picture = Scene();
  picture.Block(3, 0, 40, 8, 48);
  AddRaster(picture, kSceneColours);
  SetColorList({});
  ASSERT_EQ(Play(MethodOnly(kMethodMaskPath)), kNoError);
  const std::vector<Rgb8> colours = ColorListColours();
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_EQ(colours[0].blue, kBlue.blue);
  EXPECT_EQ(colours[0].red, kBlue.red);
}

// "vpal" replaces the colour list (nothing is extracted); "vncl" bounds the
// extraction of a "Colors" run.
TEST_F(VectorizePlaybackTest, PaletteAndColourCountKeys) {
  AddRaster(Scene(), kSceneColours);
  SetColorList({kBlue});
  host::ParamValues values = MethodOnly(kMethodColors);
  values.entries[kVectorizePaletteKey] = std::string("#ffffff #000000, #dc1e1e\n#1e3cc8");
  ASSERT_EQ(Play(values), kNoError);
  const std::vector<Rgb8> colours = ColorListColours();
  ASSERT_EQ(colours.size(), 4u);
  EXPECT_EQ(colours[2].red, 0xdc);
  EXPECT_EQ(colours[3].blue, 0xc8);
  const LabelImage rendered = Render(Shapes(TopArt(), kSceneColours), 64, 48);
  EXPECT_EQ(rendered.at(10, 10), 1);
  EXPECT_EQ(rendered.at(46, 16), 2);
  EXPECT_EQ(rendered.at(40, 36), 3);
  EXPECT_EQ(rendered.at(60, 2), kUnpainted) << "white is left out";

  // Four quadrants of the scene's colours, large enough for the clustering.
  host().document() = host::Document();
  LabelImage quadrants(128, 96);
  quadrants.Block(1, 0, 0, 64, 48);
  quadrants.Block(2, 64, 0, 128, 48);
  quadrants.Block(3, 0, 48, 64, 96);
  AddRaster(quadrants, kSceneColours);
  host::ParamValues counted = MethodOnly(kMethodColors);
  counted.entries[kVectorizeColorCountKey] = int32_t{3};
  ASSERT_EQ(Play(counted), kNoError);
  const size_t extracted = ColorListColours().size();
  EXPECT_EQ(extracted, 3u);

  for (const char* bad : {"", "#12345", "#1234567", "red", "#ffffff #gg0000"}) {
    SCOPED_TRACE(bad);
    host::ParamValues refused = MethodOnly(kMethodColors);
    refused.entries[kVectorizePaletteKey] = std::string(bad);
    EXPECT_EQ(Play(refused), kColorListError);
    EXPECT_EQ(ColorListColours().size(), extracted) << "the list is unchanged";
  }
}

}  // namespace
}  // namespace contorneum
