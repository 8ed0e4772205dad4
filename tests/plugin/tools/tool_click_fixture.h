// A started plug-in with its palettes, a document made from a raster built in
// the test, and the gestures a user makes with the tools.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "colours/colour_list.h"
#include "formats/image_document.h"
#include "frame/plugin_globals.h"
#include "plugin_host_fixture.h"
#include "toolkit/floating_palettes.h"

namespace contorneum {

struct Rgb8 {
  uint8_t red, green, blue;
};

class ToolClickTest : public PluginHostTest {
 protected:
  // The colour list outlives messages and hosts; each case starts without one.
  void TearDown() override {
    ForgetColourList();
    PluginHostTest::TearDown();
  }

  // A fresh host for the next case of a table.
  void NextCase() {
    ForgetColourList();
    CreateHost({});
  }

  void ForgetColourList() {
    AcquiredSuites suites(host().basicSuite());
    (void)DisposeColorList();
  }

  // Puts colours in the list the way a user's earlier work would have.
  void FillColourList(std::initializer_list<PixelColor> colours) {
    AcquiredSuites suites(host().basicSuite());
    ASSERT_EQ(EnsureColorList(), kNoError);
    for (const PixelColor& colour : colours) {
      int32_t position = kAppendPosition;
      ASSERT_EQ(InsertPixelColor(colour, gColorList, &position), kNoError);
    }
  }

  static constexpr const char* kPaletteName = "ContorneumToolSetupDialog";
  static constexpr int32_t kColourListItem = 17;

  // A document holding one RGB raster of width x height whose pixel (x, row)
  // is colour(x, row); pixel (0, 0) at the artboard's top-left corner.
  void OpenImage(int32_t width, int32_t height, const std::function<Rgb8(int32_t, int32_t)>& colour) {
    host::RasterImage image;
    const host::RasterFormat format{host::RasterColorSpace::kRgb, 8, false};
    ASSERT_TRUE(host::AllocateRaster(image, format, width, height).ok());
    for (int32_t row = 0; row < height; ++row) {
      uint8_t* pixels = image.raster.RowData(row);
      for (int32_t x = 0; x < width; ++x) {
        const Rgb8 c = colour(x, row);
        pixels[3 * x] = c.red;
        pixels[3 * x + 1] = c.green;
        pixels[3 * x + 2] = c.blue;
      }
    }
    host::StatusOr<host::Document> document = host::MakeImageDocument(std::move(image));
    ASSERT_TRUE(document.ok()) << document.message();
    host().document() = std::move(document.value());
  }

  // Starts the plug-in and lets the application-started notification create
  // the palettes.
  void StartWithPalettes() {
    Start();
    ASSERT_EQ(host().Notify(kNotifierApplicationStarted), kNoError);
    ASSERT_NE(Palette(), nullptr);
  }

  void PutSetting(const char* key, host::PreferenceValue value) {
    host().preferences().Put("ContorneumPrefs", key, std::move(value));
  }

  ToolRef Tool(int32_t index) { return gGlobals->toolReferences[index]; }

  ErrorCode SelectTool(int32_t index) {
    return host().SendToolMessage(Tool(index), kSelectorToolSelect, RealPoint{0, 0});
  }

  // Press and release without moving.
  ErrorCode Click(int32_t index, RealPoint point, uint32_t modifiers = 0) {
    if (ErrorCode error = host().SendToolMessage(Tool(index), kSelectorToolMouseDown, point, modifiers))
      return error;
    return host().SendToolMessage(Tool(index), kSelectorToolMouseUp, point, modifiers);
  }

  host::Dialog* Palette() { return host().palettes().Find(kPaletteName); }

  std::vector<host::ListRowImage> ColourRows() {
    host::Dialog* palette = Palette();
    if (palette == nullptr || palette->Item(kColourListItem) == nullptr) return {};
    return host::DrawListRows(*palette->Item(kColourListItem)->list());
  }

  // The first raster of the document.
  host::ArtId Raster() {
    host::ArtId found;
    host().document().Walk([&](host::ArtId art) {
      if (host().document().Art().Kind(art) != host::ArtKind::kRaster) return host::WalkStep::kContinue;
      found = art;
      return host::WalkStep::kStop;
    });
    return found;
  }

  bool RasterSelected() { return host().document().Art().Attributes(Raster(), host::kArtSelected) != 0; }
};

// A 16-bit channel from an 8-bit one, as the raster's pixels widen.
inline uint16_t Wide(uint8_t channel) {
  return static_cast<uint16_t>(channel * 257);
}

}  // namespace contorneum
