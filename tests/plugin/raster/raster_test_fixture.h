// A started plug-in with the host suites held, for tests that call image,
// raster and colour-list code directly; colour lists and raster art are built
// in the test. Every test ends with no image or colour-list memory left.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "colours/colour_list.h"
#include "frame/plugin_globals.h"
#include "plugin_host_fixture.h"
#include "raster/offscreen_image.h"
#include "suites/art_handle.h"

namespace contorneum {

class RasterTest : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    Start();
    suites_ = std::make_unique<AcquiredSuites>(host().basicSuite());
    ASSERT_EQ(suites_->error(), kNoError);
    ASSERT_NE(gGlobals, nullptr);
    gGlobals->Method = kMethodColors;
  }

  void TearDown() override {
    EXPECT_EQ(DisposeColorList(), kNoError);
    for (MemHandle list : lists_) EXPECT_EQ(suites::Memory()->DisposeHandle(list), kNoError);
    EXPECT_EQ(host().memory().LiveBlockCount(kOffscreenDataBlockName), 0u) << "every image was released";
    EXPECT_EQ(host().memory().LiveBlockCount(kOffscreenPixelsBlockName), 0u);
    EXPECT_EQ(host().memory().LiveBlockCount(kColorTableBlockName), 0u);
    suites_.reset();
    PluginHostTest::TearDown();
  }

  static HostColor Rgb(float red, float green, float blue) {
    HostColor color{};
    color.kind = kColorKindRgb;
    color.c.rgb = {red, green, blue};
    return color;
  }
  static HostColor Grey(float grey) {
    HostColor color{};
    color.kind = kColorKindGrey;
    color.c.grey.grey = grey;
    return color;
  }
  static HostColor Process(float cyan, float magenta, float yellow, float black) {
    HostColor color{};
    color.kind = kColorKindProcess;
    color.c.process = {cyan, magenta, yellow, black};
    return color;
  }
  static HostColor Swatch(CustomColorRef swatch, float tint) {
    HostColor color{};
    color.kind = kColorKindCustom;
    color.c.custom.color = swatch;
    color.c.custom.tint = tint;
    return color;
  }
  // An RGB colour of 8-bit channels.
  static HostColor Rgb8(int red, int green, int blue) {
    return Rgb(red / 255.0f, green / 255.0f, blue / 255.0f);
  }

  // A list (disposed of at the end of the test) holding the colours, named.
  MemHandle MakeList(const std::vector<HostColor>& colors) {
    MemHandle list = 0;
    EXPECT_EQ(NewZeroedHandle(0, &list), kNoError);
    lists_.push_back(list);
    for (const HostColor& color : colors) {
      ColorEntry entry{};
      entry.color = color;
      int32_t position = kAppendPosition;
      EXPECT_EQ(InsertColorEntry(list, entry, &position), kNoError);
    }
    return list;
  }
  // A list of count distinct RGB colours.
  MemHandle MakeListOf(int32_t count) {
    std::vector<HostColor> colors;
    for (int32_t i = 0; i < count; ++i) colors.push_back(Rgb8(i % 256, (i * 7) % 256, i / 256));
    return MakeList(colors);
  }

  // Raster art of the format in a new layer, its pixels filled by fill.
  ArtHandle AddRaster(host::RasterFormat format, int32_t width, int32_t height,
                      const std::function<void(host::RasterArt&)>& fill, uint32_t flags = 0,
                      host::ArtMatrix matrix = {}) {
    host::RasterArt raster;
    EXPECT_EQ(raster.Allocate(format, host::PixelRect{0, 0, width, height}), kNoError);
    raster.SetFlags(flags);
    raster.SetMatrix(matrix);
    if (fill) fill(raster);
    host::Document& document = host().document();
    if (document.LayerCount() == 0) {
      host::LayerId layer;
      EXPECT_EQ(document.NewLayer("Layer 1", 0, &layer), kNoError);
    }
    const host::ArtId group = document.LayerAt(0)->group;
    host::ArtId created;
    EXPECT_EQ(document.Art().NewArt(host::ArtBody{std::move(raster)}, host::PaintOrder::kInsideOnTop, group,
                                    &created),
              kNoError);
    return host::ToArtHandle(created);
  }

  const host::RasterArt& RasterOf(ArtHandle art) {
    return *host().document().Art().Raster(host::FromArtHandle(art));
  }

 private:
  std::unique_ptr<AcquiredSuites> suites_;
  std::vector<MemHandle> lists_;
};

// The bytes of an image's pixels, rows and padding included.
inline std::vector<uint8_t> ImageBytes(const OffscreenImage& image) {
  const size_t size = static_cast<size_t>(image.Stride()) * static_cast<size_t>(image.Height());
  return std::vector<uint8_t>(image.Data(), image.Data() + size);
}

inline PixelColor Color16(uint16_t red, uint16_t green, uint16_t blue) {
  return PixelColor{0, red, green, blue};
}

}  // namespace contorneum

// PixelColor is a C type of the interface, in the global namespace, where
// the test macros look for its operators.
inline bool operator==(const PixelColor& a, const PixelColor& b) {
  return a.kind == b.kind && a.red == b.red && a.green == b.green && a.blue == b.blue;
}
inline std::ostream& operator<<(std::ostream& out, const PixelColor& color) {
  return out << "(" << color.red << ", " << color.green << ", " << color.blue << ")";
}
