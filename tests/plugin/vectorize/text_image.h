// Small work images written as text, for the tracing, region and cleanup
// tests, and the fixture those tests share: a started plug-in with the host
// suites held, which checks at the end that every handle and image block the
// test made was released.
//
// Text images: one string per row, one character per pixel:
//   '.' 0   '#' 1   '0'..'9' 0..9   'A'..'Z' 10..35
// The image is grey (entry 0 white, the last entry black) of the depth asked
// for; tests that need other colours rewrite the palette.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/plugin_globals.h"
#include "plugin_host_fixture.h"
#include "raster/offscreen_image.h"

namespace contorneum {

inline uint32_t TextPixelValue(char c) {
  if (c == '.') return 0;
  if (c == '#') return 1;
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A' + 10);
  ADD_FAILURE() << "no pixel value for '" << c << "'";
  return 0;
}

// Makes *image from the rows (all of one length).
inline void MakeTextImage(const std::vector<std::string>& rows, int16_t depth, OffscreenImage* image) {
  ASSERT_FALSE(rows.empty());
  const int32_t width = static_cast<int32_t>(rows[0].size());
  const int32_t height = static_cast<int32_t>(rows.size());
  ASSERT_EQ(image->Create(PixelRect{0, 0, width, height}, kRasterColorSpaceGrey, depth, 0), kNoError);
  image->Clear();
  for (int32_t y = 0; y < height; ++y) {
    ASSERT_EQ(static_cast<int32_t>(rows[y].size()), width) << "row " << y;
    for (int32_t x = 0; x < width; ++x) image->SetPixel(x, y, TextPixelValue(rows[y][x]));
  }
}

// The image as text again, for comparisons that print well.
inline std::vector<std::string> ImageText(const OffscreenImage& image) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::vector<std::string> rows;
  for (int32_t y = 0; y < image.Height(); ++y) {
    std::string row;
    for (int32_t x = 0; x < image.Width(); ++x) {
      const uint32_t value = image.GetPixel(x, y);
      row += value < 36 ? kDigits[value] : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

class TracingTest : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    Start();
    suites_ = std::make_unique<AcquiredSuites>(host().basicSuite());
    ASSERT_EQ(suites_->error(), kNoError);
    ASSERT_NE(gGlobals, nullptr);
    baseHandles_ = host().memory().LiveHandleCount();
  }

  void TearDown() override {
    EXPECT_EQ(host().memory().LiveHandleCount(), baseHandles_) << "every handle the test made was released";
    EXPECT_EQ(host().memory().LiveBlockCount(kOffscreenDataBlockName), 0u) << "every image was released";
    EXPECT_EQ(host().memory().LiveBlockCount(kOffscreenPixelsBlockName), 0u);
    suites_.reset();
    PluginHostTest::TearDown();
  }

  size_t LiveHandles() { return host().memory().LiveHandleCount(); }
  size_t BaseHandles() const { return baseHandles_; }

 private:
  std::unique_ptr<AcquiredSuites> suites_;
  size_t baseHandles_ = 0;
};

}  // namespace contorneum
