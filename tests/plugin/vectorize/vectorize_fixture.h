// A started plug-in with the host suites held, for tests that run the
// Vectorize command on raster art built in the test and read back what it put
// into the host's document. The emitted paths are rendered back here, at the
// raster's pixel centres, by a scanline fill of their flattened Beziers with
// the non-zero rule, so that a test compares what the document shows with the
// pixels it was made from.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "colours/colour_list.h"
#include "curves/binomial_table.h"
#include "document/document.h"
#include "frame/plugin_globals.h"
#include "plugin_host_fixture.h"
#include "raster/offscreen_image.h"
#include "suites/art_handle.h"

namespace contorneum {

// A picture as one small integer per pixel, row 0 at the top.
struct LabelImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<int32_t> labels;

  LabelImage(int32_t w, int32_t h, int32_t fill = 0)
      : width(w), height(h), labels(size_t(w) * size_t(h), fill) {}
  int32_t& at(int32_t x, int32_t y) { return labels[size_t(y) * size_t(width) + size_t(x)]; }
  int32_t at(int32_t x, int32_t y) const { return labels[size_t(y) * size_t(width) + size_t(x)]; }
  // Paints label where inside(x + 0.5, y + 0.5) holds.
  void Paint(int32_t label, const std::function<bool(double, double)>& inside) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        if (inside(x + 0.5, y + 0.5)) at(x, y) = label;
      }
    }
  }
  void Disc(int32_t label, double cx, double cy, double r) {
    Paint(label, [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
  }
  void Ring(int32_t label, double cx, double cy, double inner, double outer) {
    Paint(label, [=](double x, double y) {
      const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      return d <= outer * outer && d >= inner * inner;
    });
  }
  void Block(int32_t label, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Paint(label, [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; });
  }
};

struct Rgb8 {
  uint8_t red, green, blue;
};

// A path or compound path of the output in pixel space of the raster, with
// the label its fill stands for.
struct RenderedShape {
  std::vector<std::vector<std::array<double, 2>>> rings;  // flattened closed subpaths
  int32_t label = -1;
  bool clip = false;
};

inline constexpr int32_t kUnpainted = -1;

class VectorizeTest : public PluginHostTest {
 protected:
  // Pixel corner (x, row) of the test rasters lies at document (x0 + s x, y0 - s row).
  static constexpr float kScale = 2.0f;
  static constexpr float kOriginX = 40.0f;
  static constexpr float kOriginY = 700.0f;

  void SetUp() override {
    PluginHostTest::SetUp();
    Start();
    suites_ = std::make_unique<AcquiredSuites>(host().basicSuite());
    ASSERT_EQ(suites_->error(), kNoError);
    ASSERT_NE(gGlobals, nullptr);
    UseSettings(kMethodBlackAndWhite, 1.5, 0, 1, 0);
  }

  void TearDown() override {
    // The table outlives runs but not the host whose blocks hold it.
    ReleaseSharedBinomialTable();
    EXPECT_EQ(DisposeColorList(), kNoError);
    EXPECT_EQ(host().memory().LiveBlockCount(kOffscreenDataBlockName), 0u) << "every image was released";
    EXPECT_EQ(host().memory().LiveBlockCount(kOffscreenPixelsBlockName), 0u);
    EXPECT_EQ(host().memory().LiveHandleCount(), 0u) << "the graph and every list were released";
    suites_.reset();
    PluginHostTest::TearDown();
  }

  void UseSettings(int32_t method, double tolerance, int32_t ignoreDust, int32_t trap, int32_t includeWhite) {
    gGlobals->Method = method;
    gGlobals->PixelThreshold = tolerance;
    gGlobals->MinPathSurface = ignoreDust;
    gGlobals->TrapColors = trap;
    gGlobals->IncludeWhite = includeWhite;
  }

  static host::ArtMatrix TestMatrix() {
    host::ArtMatrix matrix;
    matrix.a = kScale;
    matrix.d = kScale;
    matrix.tx = kOriginX;
    matrix.ty = kOriginY;
    return matrix;
  }
  // Document point of pixel corner (x, row).
  static RealPoint CornerPoint(double x, double row) {
    return RealPoint{static_cast<float>(kOriginX + kScale * x), static_cast<float>(kOriginY - kScale * row)};
  }

  // RGB raster art of the picture, label i painted in colours[i], on top of
  // layer 0 (made when missing).
  ArtHandle AddRaster(const LabelImage& image, const std::vector<Rgb8>& colours) {
    host::RasterArt raster;
    const host::RasterFormat format{host::RasterColorSpace::kRgb, 8, false};
    EXPECT_EQ(raster.Allocate(format, host::PixelRect{0, 0, image.width, image.height}), kNoError);
    raster.SetMatrix(TestMatrix());
    auto pixels = raster.Pixels();
    for (int32_t y = 0; y < image.height; ++y) {
      for (int32_t x = 0; x < image.width; ++x) {
        const Rgb8& c = colours.at(size_t(image.at(x, y)));
        uint8_t* p = &pixels[size_t(y) * size_t(raster.BytesPerRow()) + size_t(x) * 3];
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
      }
    }
    host::Document& document = host().document();
    if (document.LayerCount() == 0) {
      host::LayerId layer;
      EXPECT_EQ(document.NewLayer("Layer 1", 0, &layer), kNoError);
    }
    host::ArtId created;
    EXPECT_EQ(document.Art().NewArt(host::ArtBody{std::move(raster)}, host::PaintOrder::kInsideOnTop,
                                    document.LayerAt(0)->group, &created),
              kNoError);
    return host::ToArtHandle(created);
  }

  // The colour list holding exactly these colours, in order.
  static void SetColorList(const std::vector<Rgb8>& colours) {
    ASSERT_EQ(DisposeColorList(), kNoError);
    ASSERT_EQ(EnsureColorList(), kNoError);
    for (const Rgb8& c : colours) {
      int32_t position = kAppendPosition;
      ASSERT_EQ(InsertPixelColor(
                    PixelColor{0, uint16_t(c.red * 257), uint16_t(c.green * 257), uint16_t(c.blue * 257)},
                    gColorList, &position),
                kNoError);
    }
  }
  static std::vector<Rgb8> ColorListColours() {
    std::vector<Rgb8> colours;
    int32_t count = 0;
    EXPECT_EQ(CountColorEntries(gColorList, &count), kNoError);
    for (int32_t i = 0; i < count; ++i) {
      HostColor color{};
      PixelColor pixel{};
      EXPECT_TRUE(GetColorAtIndex(gColorList, i, &color));
      EXPECT_EQ(ColorToPixelColor(color, &pixel), kNoError);
      colours.push_back(Rgb8{uint8_t(pixel.red >> 8), uint8_t(pixel.green >> 8), uint8_t(pixel.blue >> 8)});
    }
    return colours;
  }

  const host::ArtTree& Tree() { return host().document().Art(); }
  host::ArtId LayerGroup() { return host().document().LayerAt(0)->group; }
  // The art painted on top of layer 0.
  host::ArtId TopArt() { return Tree().LastChild(LayerGroup()); }
  int32_t LayerArtCount() { return Tree().ChildCount(LayerGroup()); }

  // The children of a group in paint order, bottom first.
  std::vector<host::ArtId> Children(host::ArtId parent) {
    std::vector<host::ArtId> children;
    for (host::ArtId child = Tree().FirstChild(parent); Tree().IsValid(child);
         child = Tree().NextSibling(child)) {
      children.push_back(child);
    }
    return children;
  }

  // The paths of a path or compound path, in paint order.
  std::vector<const host::PathArt*> PathsOf(host::ArtId art) {
    std::vector<const host::PathArt*> paths;
    if (Tree().Kind(art) == host::ArtKind::kPath) {
      paths.push_back(Tree().Path(art));
    } else {
      for (host::ArtId child : Children(art)) paths.push_back(Tree().Path(child));
    }
    return paths;
  }

  // Document to the test raster's pixel space (x right, rows down).
  static std::array<double, 2> ToPixel(const RealPoint& p) {
    return {(double(p.h) - kOriginX) / kScale, (kOriginY - double(p.v)) / kScale};
  }

  static std::vector<std::array<double, 2>> Flatten(const host::PathArt& path) {
    constexpr int kSteps = 16;
    std::vector<std::array<double, 2>> points;
    const auto segments = path.Segments();
    const size_t n = segments.size();
    for (size_t j = 0; j < n; ++j) {
      const auto& a = segments[j];
      const auto& b = segments[(j + 1) % n];
      const std::array<double, 2> p0 = ToPixel(a.p), p1 = ToPixel(a.out), p2 = ToPixel(b.in),
                                  p3 = ToPixel(b.p);
      for (int s = 0; s < kSteps; ++s) {
        const double t = double(s) / kSteps, u = 1 - t;
        std::array<double, 2> q{};
        for (int k = 0; k < 2; ++k) {
          q[k] = u * u * u * p0[k] + 3 * u * u * t * p1[k] + 3 * u * t * t * p2[k] + t * t * t * p3[k];
        }
        points.push_back(q);
      }
    }
    return points;
  }

  // Each output art of the group with the label that its fill is nearest to
  // among colours (grey: black 1, white 0 as "Black & White" labels them).
  std::vector<RenderedShape> Shapes(host::ArtId group, const std::vector<Rgb8>& colours) {
    std::vector<RenderedShape> shapes;
    for (host::ArtId art : Children(group)) {
      RenderedShape shape;
      for (const host::PathArt* path : PathsOf(art)) {
        if (path->SegmentCount() > 0) shape.rings.push_back(Flatten(*path));
        const host::PathStyle& style = path->Style();
        shape.clip = style.clip;
        shape.label = LabelOf(style, colours);
      }
      shapes.push_back(std::move(shape));
    }
    return shapes;
  }

  static int32_t LabelOf(const host::PathStyle& style, const std::vector<Rgb8>& colours) {
    if (style.fill.color.kind == host::ColorKind::kGrey) return style.fill.color.channels[0] > 0.5f ? 1 : 0;
    int32_t best = kUnpainted;
    double bestDistance = 1e300;
    for (size_t i = 0; i < colours.size(); ++i) {
      const double dr = style.fill.color.channels[0] * 255 - colours[i].red;
      const double dg = style.fill.color.channels[1] * 255 - colours[i].green;
      const double db = style.fill.color.channels[2] * 255 - colours[i].blue;
      const double distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) bestDistance = distance, best = int32_t(i);
    }
    return best;
  }

  // The label painted at each pixel centre, the top shape winning; kUnpainted
  // where no shape's non-zero winding covers the centre.
  static LabelImage Render(const std::vector<RenderedShape>& shapes, int32_t width, int32_t height) {
    LabelImage out(width, height, kUnpainted);
    struct Crossing {
      double x;
      int winding;
    };
    for (const RenderedShape& shape : shapes) {
      for (int32_t row = 0; row < height; ++row) {
        const double yc = row + 0.5;
        std::vector<Crossing> crossings;
        for (const auto& ring : shape.rings) {
          for (size_t i = 0; i < ring.size(); ++i) {
            const auto& a = ring[i];
            const auto& b = ring[(i + 1) % ring.size()];
            if ((a[1] <= yc) == (b[1] <= yc)) continue;
            const double x = a[0] + (yc - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
            crossings.push_back({x, b[1] > a[1] ? 1 : -1});
          }
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        int winding = 0;
        size_t next = 0;
        for (int32_t x = 0; x < width; ++x) {
          while (next < crossings.size() && crossings[next].x < x + 0.5) winding += crossings[next++].winding;
          if (winding != 0) out.at(x, row) = shape.label;
        }
      }
    }
    return out;
  }

  // Pixels whose eight neighbours (inside the image) all share their label.
  static bool AwayFromBoundary(const LabelImage& image, int32_t x, int32_t y) {
    for (int32_t dy = -1; dy <= 1; ++dy) {
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const int32_t nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height) continue;
        if (image.at(nx, ny) != image.at(x, y)) return false;
      }
    }
    return true;
  }

 private:
  std::unique_ptr<AcquiredSuites> suites_;
};

}  // namespace contorneum
