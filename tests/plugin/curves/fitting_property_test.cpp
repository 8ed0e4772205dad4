// The fitting stage end to end on traced images: random blobs, glyph-like
// strokes and discs of many radii, at tolerances 0.5, 1.5 and 4. Every
// coordinate is finite, pieces of a contour meet exactly, contour ends at a
// junction are one point bit for bit, the fitted curves stay within the
// tolerance of the outline polygon they were fitted to, and the image's frame
// is kept exactly.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "curves/bezier_fitting.h"
#include "curves/curve_geometry.h"
#include "curves/fit_primitive.h"
#include "curves/outline_point.h"
#include "curves_test_fixture.h"
#include "frame/plugin_globals.h"
#include "raster/handle_lock.h"
#include "raster/offscreen_image.h"
#include "vectorize/boundary_tracing.h"
#include "vectorize/region_building.h"

namespace contorneum {
namespace {

// The largest distance allowed between a fitted curve and its outline
// polygon, in tolerances: the tolerance itself, as the setting means. See the
// distribution the test prints (1.35 before the last step held the curves).
constexpr double kMaxDistanceInTolerances = 1.0;
constexpr int kSamplesPerCurve = 24;

using Pixels = std::vector<std::vector<uint8_t>>;  // [y][x], 1 is black

struct TestImage {
  std::string name;
  Pixels pixels;
};

Pixels Blank(int width, int height) {
  return Pixels(height, std::vector<uint8_t>(width, 0));
}

void Paint(Pixels* pixels, const std::function<bool(double, double)>& inside) {
  for (size_t y = 0; y < pixels->size(); ++y) {
    for (size_t x = 0; x < (*pixels)[y].size(); ++x) {
      if (inside(x + 0.5, y + 0.5)) (*pixels)[y][x] = 1;
    }
  }
}

std::vector<TestImage> RandomBlobs(int count) {
  std::vector<TestImage> images;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < count; ++i) {
    Pixels pixels = Blank(72, 64);
    const int parts = 2 + i % 5;
    for (int k = 0; k < parts; ++k) {
      const double cx = 8 + 56 * unit(random), cy = 8 + 48 * unit(random);
      const double rx = 2 + 14 * unit(random), ry = 2 + 14 * unit(random), turn = 3 * unit(random);
      Paint(&pixels, [=](double x, double y) {
        const double u = (x - cx) * std::cos(turn) + (y - cy) * std::sin(turn);
        const double v = -(x - cx) * std::sin(turn) + (y - cy) * std::cos(turn);
        return (u / rx) * (u / rx) + (v / ry) * (v / ry) <= 1;
      });
    }
    // A few lone pixels and pixel pairs: the smallest contours there are.
    for (int k = 0; k < 6; ++k)
      pixels[static_cast<size_t>(64 * unit(random))][static_cast<size_t>(72 * unit(random))] = 1;
    images.push_back({"blob " + std::to_string(i), std::move(pixels)});
  }
  return images;
}

// Strokes like letters: rings, bars at angles, arcs, serifed stems.
std::vector<TestImage> GlyphShapes() {
  std::vector<TestImage> images;
  const double scales[] = {0.6, 1.0, 1.7};
  for (double scale : scales) {
    Pixels pixels = Blank(static_cast<int>(150 * scale), static_cast<int>(60 * scale));
    const double w = 5 * scale;
    auto segment = [&](double ax, double ay, double bx, double by) {
      ax *= scale, ay *= scale, bx *= scale, by *= scale;
      Paint(&pixels, [=](double x, double y) {
        const double dx = bx - ax, dy = by - ay;
        const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(x - ax - t * dx, y - ay - t * dy) <= w / 2;
      });
    };
    auto ring = [&](double cx, double cy, double r, double from, double to) {
      cx *= scale, cy *= scale, r *= scale;
      Paint(&pixels, [=](double x, double y) {
        const double a = std::atan2(y - cy, x - cx);
        const double d = std::hypot(x - cx, y - cy);
        return std::fabs(d - r) <= w / 2 && a >= from && a <= to;
      });
    };
    ring(22, 30, 16, -3.2, 3.2);                                                 // O
    segment(48, 10, 48, 50), segment(48, 50, 70, 50);                            // L
    segment(80, 50, 92, 10), segment(92, 10, 104, 50), segment(85, 36, 99, 36);  // A
    ring(125, 30, 15, -2.4, 2.4);                                                // C
    images.push_back({"glyphs x" + std::to_string(scale), std::move(pixels)});
  }
  return images;
}

std::vector<TestImage> Discs() {
  std::vector<TestImage> images;
  for (double r : {0.8, 1.5, 2.5, 3.5, 5.0, 7.5, 11.0, 16.0, 24.0, 36.0}) {
    const int side = static_cast<int>(2 * r) + 8;
    Pixels pixels = Blank(side, side);
    const double c = side / 2.0 + 0.3;
    Paint(&pixels, [=](double x, double y) { return std::hypot(x - c, y - c) <= r; });
    images.push_back({"disc r=" + std::to_string(r), std::move(pixels)});
  }
  return images;
}

struct FittedContour {
  std::vector<OutlinePoint> polygon;
  std::vector<FitPrimitive> pieces;
  bool cyclic;
  MemHandle start, end;
};

template <typename T>
std::vector<T> ReadArray(MemHandle handle) {
  size_t count = 0;
  EXPECT_EQ(CountRecords(handle, 0, sizeof(T), &count), kNoError);
  std::vector<T> records(count);
  if (count == 0) return records;
  HandleLock lock;
  EXPECT_EQ(lock.Lock(handle), kNoError);
  std::memcpy(records.data(), lock.Bytes(), count * sizeof(T));
  return records;
}

Point2 CubicAt(const FitPrimitive& p, double t) {
  const double s = 1 - t;
  return (s * s * s) * ToPoint2(p.p0) + (3 * s * s * t) * ToPoint2(p.p1) + (3 * s * t * t) * ToPoint2(p.p2) +
         (t * t * t) * ToPoint2(p.p3);
}

double DistanceToSegment(Point2 p, Point2 a, Point2 b) {
  const Point2 d = b - a;
  const double lengthSquared = Dot(d, d);
  const double t = lengthSquared == 0 ? 0 : std::clamp(Dot(p - a, d) / lengthSquared, 0.0, 1.0);
  return Distance(p, a + t * d);
}

double DistanceToPolygon(Point2 p, const FittedContour& contour) {
  const auto& v = contour.polygon;
  double best = INFINITY;
  const size_t sides = contour.cyclic ? v.size() : v.size() - 1;
  for (size_t i = 0; i < sides; ++i) {
    const OutlinePoint& a = v[i];
    const OutlinePoint& b = v[(i + 1) % v.size()];
    best = std::min(best, DistanceToSegment(p, {a.x, a.y}, {b.x, b.y}));
  }
  return best;
}

bool Finite(RealPoint p) {
  return std::isfinite(p.h) && std::isfinite(p.v);
}
bool Same(RealPoint a, RealPoint b) {
  return std::memcmp(&a, &b, sizeof(RealPoint)) == 0;
}

// The 1-bit work image of pixels.
void MakeWorkImage(const Pixels& pixels, OffscreenImage* work) {
  const int32_t width = static_cast<int32_t>(pixels[0].size());
  const int32_t height = static_cast<int32_t>(pixels.size());
  ASSERT_EQ(work->Create(PixelRect{0, 0, width, height}, kRasterColorSpaceGrey, 1, 0), kNoError);
  work->Clear();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) work->SetPixel(x, y, pixels[y][x]);
  }
}

class FittingPropertyTest : public CurvesTest {
 protected:
  // Traces, builds regions and fits; the graph is read back into contours.
  std::vector<FittedContour> Fit(const Pixels& pixels, double tolerance, ContourGraph* graph) {
    OffscreenImage work;
    MakeWorkImage(pixels, &work);
    ProgressMeter meter;
    EXPECT_EQ(TraceAll(work, graph, &meter), kNoError);
    EXPECT_EQ(BuildRegions(graph, RegionSettings{0, kMethodBlackAndWhite, 1}), kNoError);
    EXPECT_EQ(FitAllContours(graph, tolerance, binomial(), &meter), kNoError);
    std::vector<FittedContour> contours;
    for (MemHandle handle : ReadArray<MemHandle>(graph->ContourList())) {
      Contour record{};
      EXPECT_EQ(ReadContour(handle, &record), kNoError);
      EXPECT_EQ(record.runs, 0) << "fitting releases the runs";
      if (record.primitives == 0) continue;
      size_t ends = 0;
      EXPECT_EQ(CountRecords(record.startJunction, kJunctionHeaderSize, sizeof(MemHandle), &ends), kNoError);
      contours.push_back({ReadArray<OutlinePoint>(record.points), ReadArray<FitPrimitive>(record.primitives),
                          record.startJunction == record.endJunction && ends <= 2, record.startJunction,
                          record.endJunction});
    }
    return contours;
  }
};

TEST_F(FittingPropertyTest, FittedCurvesStayNearTheirOutlines) {
  std::vector<TestImage> images = RandomBlobs(24);
  for (TestImage& image : GlyphShapes()) images.push_back(std::move(image));
  for (TestImage& image : Discs()) images.push_back(std::move(image));

  std::map<double, std::vector<double>> ratios;  // per tolerance: each contour's largest distance / tolerance
  for (double tolerance : {0.5, 1.5, 4.0}) {
    for (const TestImage& image : images) {
      SCOPED_TRACE(testing::Message() << image.name << ", tolerance " << tolerance);
      ContourGraph graph;
      const std::vector<FittedContour> contours = Fit(image.pixels, tolerance, &graph);
      ASSERT_FALSE(HasFailure());
      std::map<MemHandle, std::vector<RealPoint>> junctionEnds;
      for (const FittedContour& contour : contours) {
        const auto& pieces = contour.pieces;
        ASSERT_FALSE(pieces.empty());
        for (const OutlinePoint& v : contour.polygon) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        double largest = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
          const FitPrimitive& p = pieces[i];
          ASSERT_TRUE(Finite(p.p0) && Finite(p.p1) && Finite(p.p2) && Finite(p.p3)) << "piece " << i;
          if (i + 1 < pieces.size()) {
            EXPECT_TRUE(Same(p.p3, pieces[i + 1].p0)) << "pieces " << i << ", " << i + 1;
          }
          // A smooth join stays smooth: the handles on either side of the
          // shared anchor on one line (within the floats' rounding).
          const FitPrimitive& next = pieces[(i + 1) % pieces.size()];
          if (HasSmoothJoin(p) && IsCurve(p) && IsCurve(next) && (contour.cyclic || i + 1 < pieces.size())) {
            const Point2 in = ToPoint2(p.p3) - ToPoint2(p.p2);
            const Point2 out = ToPoint2(next.p1) - ToPoint2(next.p0);
            if (Length(in) > 0.05 && Length(out) > 0.05) {
              EXPECT_LT(std::fabs(Cross(in, out)) / (Length(in) * Length(out)), 2e-3)
                  << "smooth join after piece " << i;
            }
          }
          for (int k = 0; k <= kSamplesPerCurve; ++k) {
            largest = std::max(largest, DistanceToPolygon(CubicAt(p, double(k) / kSamplesPerCurve), contour));
          }
        }
        if (contour.cyclic) {
          EXPECT_TRUE(Same(pieces.back().p3, pieces.front().p0)) << "the loop closes";
        }
        ratios[tolerance].push_back(largest / tolerance);
        junctionEnds[contour.start].push_back(pieces.front().p0);
        junctionEnds[contour.end].push_back(pieces.back().p3);
      }
      for (const auto& [junction, ends] : junctionEnds) {
        for (const RealPoint& end : ends) EXPECT_TRUE(Same(end, ends[0])) << "ends at one junction";
      }
    }
  }

  // The distribution, one line per tolerance: quantiles of each contour's
  // largest curve-to-polygon distance, in tolerances.
  std::printf("curve-to-outline distance / tolerance    contours   p50    p90    p99    max\n");
  for (auto& [tolerance, values] : ratios) {
    std::sort(values.begin(), values.end());
    auto quantile = [&](double q) { return values[static_cast<size_t>(q * (values.size() - 1))]; };
    std::printf("  tolerance %-4.1f                        %8zu  %5.2f  %5.2f  %5.2f  %5.2f\n", tolerance,
                values.size(), quantile(0.5), quantile(0.9), quantile(0.99), values.back());
    RecordProperty("max_distance_in_tolerances_at_" + std::to_string(tolerance),
                   std::to_string(values.back()));
    EXPECT_LE(values.back(), kMaxDistanceInTolerances) << "at tolerance " << tolerance;
  }
}

// Shapes drawn from exact geometry, traced and fitted at tolerance 1.5; the
// one cyclic contour that is not the image's frame.
class TrueShapeTest : public FittingPropertyTest {
 protected:
  FittedContour FitShape(int width, int height, const std::function<bool(double, double)>& inside,
                         double tolerance) {
    Pixels pixels = Blank(width, height);
    Paint(&pixels, inside);
    ContourGraph graph;
    std::vector<FittedContour> shapes;
    for (FittedContour& contour : Fit(pixels, tolerance, &graph)) {
      const RealPoint p = contour.pieces.front().p0;
      if (p.h > 0 && p.v > 0 && p.h < width && p.v < height) shapes.push_back(std::move(contour));
    }
    EXPECT_EQ(shapes.size(), 1u) << "one contour besides the frame";
    if (shapes.empty()) return {};
    EXPECT_TRUE(shapes[0].cyclic);
    return shapes[0];
  }
};

// A traced circle is drawn round: every join of its arcs is smooth (the
// merged handles were long and turned, leaving a kink at each quarter) and
// the curves keep to the exact circle within the half pixel that tracing
// loses, at several radii.
TEST_F(TrueShapeTest, ACircleIsSmoothAndRoundAtEveryJoin) {
  for (double radius : {12.3, 24.6, 48.2, 84.4}) {
    SCOPED_TRACE(testing::Message() << "radius " << radius);
    const int side = static_cast<int>(2 * radius) + 10;
    const double c = side / 2.0 + 0.2;
    const FittedContour contour = FitShape(
        side, side, [=](double x, double y) { return std::hypot(x - c, y - c) <= radius; }, 1.5);
    ASSERT_FALSE(HasFailure());
    double largest = 0;
    for (size_t i = 0; i < contour.pieces.size(); ++i) {
      const FitPrimitive& p = contour.pieces[i];
      EXPECT_TRUE(IsCurve(p)) << "piece " << i;
      EXPECT_TRUE(HasSmoothJoin(p)) << "join after piece " << i;
      for (int k = 0; k <= kSamplesPerCurve; ++k) {
        const Point2 q = CubicAt(p, double(k) / kSamplesPerCurve);
        largest = std::max(largest, std::fabs(std::hypot(q.x - c, q.y - c) - radius));
      }
    }
    EXPECT_LE(largest, 0.75);
  }
}

// A triangle's apex, wherever the closed outline happens to start, is one
// corner between two straight sides: no short arc over the tip that the
// joins would curl.
TEST_F(TrueShapeTest, ATrianglesTipsAreCornersBetweenStraightSides) {
  struct Case {
    double apexDegrees;
    double shift;  // moves the apex against the pixel grid
  };
  for (const Case& c : {Case{60, 0}, Case{60, 0.3}, Case{40, 0.1}, Case{90, 0.6}}) {
    SCOPED_TRACE(testing::Message() << "apex " << c.apexDegrees << " degrees, shift " << c.shift);
    const double height = 60;
    const double half = height * std::tan(c.apexDegrees * std::numbers::pi / 360);
    const double ax = 70 + c.shift, ay = 10.4, by = ay + height;
    auto inside = [=](double x, double y) {
      if (y < ay || y > by) return false;
      return std::fabs(x - ax) <= (y - ay) / height * half;
    };
    const FittedContour contour = FitShape(140, 80, inside, 1.5);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(contour.pieces.size(), 3u);
    for (const FitPrimitive& p : contour.pieces) {
      EXPECT_FALSE(IsCurve(p));
      EXPECT_FALSE(HasSmoothJoin(p));
    }
  }
}

// A rounded rectangle: each long side is one straight piece on its pixel
// edge (not a shallow arc bulging from having taken in a vertex of the
// corner), each corner is an arc, and side and corner meet smoothly.
TEST_F(TrueShapeTest, ARoundedRectanglesSidesAreStraightAndMeetItsCornersSmoothly) {
  const double x0 = 10, y0 = 10, x1 = 190, y1 = 130, r = 26;
  auto inside = [=](double x, double y) {
    const double qx = std::max(std::fabs(x - (x0 + x1) / 2) - ((x1 - x0) / 2 - r), 0.0);
    const double qy = std::max(std::fabs(y - (y0 + y1) / 2) - ((y1 - y0) / 2 - r), 0.0);
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && std::hypot(qx, qy) <= r;
  };
  const FittedContour contour = FitShape(200, 140, inside, 1.5);
  ASSERT_FALSE(HasFailure());
  int straight = 0;
  for (size_t i = 0; i < contour.pieces.size(); ++i) {
    const FitPrimitive& p = contour.pieces[i];
    EXPECT_TRUE(HasSmoothJoin(p)) << "join after piece " << i;
    if (IsCurve(p)) continue;
    ++straight;
    const bool horizontal = std::fabs(p.p0.v - p.p3.v) < std::fabs(p.p0.h - p.p3.h);
    if (horizontal) {
      EXPECT_NEAR(p.p0.v, p.p3.v, 0.05) << "piece " << i << " slants";
      EXPECT_TRUE(std::fabs(p.p0.v - y0) < 0.1 || std::fabs(p.p0.v - y1) < 0.1) << "piece " << i;
    } else {
      EXPECT_NEAR(p.p0.h, p.p3.h, 0.05) << "piece " << i << " slants";
      EXPECT_TRUE(std::fabs(p.p0.h - x0) < 0.1 || std::fabs(p.p0.h - x1) < 0.1) << "piece " << i;
    }
  }
  EXPECT_EQ(straight, 4);
}

// Shapes cut by the image's edges: the frame's contours are straight pieces
// exactly on it, turning at the image's corners and nowhere else, and every
// boundary that meets the frame ends on it. Otherwise the border pixels near
// a corner, or beside a junction pulled inwards, lie in no path at all.
TEST_F(FittingPropertyTest, TheFrameIsFittedExactly) {
  std::vector<TestImage> images = RandomBlobs(24);
  Pixels corners = Blank(20, 12);
  Paint(&corners, [](double x, double y) { return (x > 13 && y < 2) || x + (12 - y) < 4; });
  images.push_back({"blocks in corners", std::move(corners)});
  Pixels stripes = Blank(40, 30);
  Paint(&stripes, [](double x, double y) { return std::fmod(x * 0.8 + y * 0.6, 9) < 4; });
  images.push_back({"stripes", std::move(stripes)});

  for (const TestImage& image : images) {
    SCOPED_TRACE(image.name);
    const double width = static_cast<double>(image.pixels[0].size());
    const double height = static_cast<double>(image.pixels.size());
    auto onFrame = [&](RealPoint p) { return p.h == 0 || p.h == width || p.v == 0 || p.v == height; };
    auto atCorner = [&](RealPoint p) { return (p.h == 0 || p.h == width) && (p.v == 0 || p.v == height); };
    ContourGraph graph;
    Fit(image.pixels, 1.5, &graph);
    ASSERT_FALSE(HasFailure());
    int corners = 0;
    std::vector<MemHandle> frameJunctions;
    for (MemHandle handle : ReadArray<MemHandle>(graph.ContourList())) {
      Contour record{};
      ASSERT_EQ(ReadContour(handle, &record), kNoError);
      if (record.leftValue != kPixelOutside && record.rightValue != kPixelOutside) continue;
      frameJunctions.push_back(record.startJunction);
      frameJunctions.push_back(record.endJunction);
      const std::vector<FitPrimitive> pieces = ReadArray<FitPrimitive>(record.primitives);
      ASSERT_FALSE(pieces.empty());
      for (size_t i = 0; i < pieces.size(); ++i) {
        const FitPrimitive& p = pieces[i];
        EXPECT_FALSE(IsCurve(p)) << "piece " << i;
        EXPECT_FALSE(HasSmoothJoin(p)) << "piece " << i;
        EXPECT_TRUE(onFrame(p.p0) && onFrame(p.p3)) << "piece " << i << " leaves the frame";
        EXPECT_TRUE(p.p0.h == p.p3.h || p.p0.v == p.p3.v) << "piece " << i << " cuts across";
        corners += atCorner(p.p3) ? 1 : 0;
      }
    }
    EXPECT_EQ(corners, 4) << "each image corner is an anchor of the frame";
    for (MemHandle handle : ReadArray<MemHandle>(graph.ContourList())) {
      Contour record{};
      ASSERT_EQ(ReadContour(handle, &record), kNoError);
      if (record.primitives == 0) continue;
      const std::vector<FitPrimitive> pieces = ReadArray<FitPrimitive>(record.primitives);
      auto frameJunction = [&](MemHandle j) {
        return std::find(frameJunctions.begin(), frameJunctions.end(), j) != frameJunctions.end();
      };
      if (frameJunction(record.startJunction)) {
        EXPECT_TRUE(onFrame(pieces.front().p0));
      }
      if (frameJunction(record.endJunction)) {
        EXPECT_TRUE(onFrame(pieces.back().p3));
      }
    }
  }
}

// Every allocation of the stage failing in turn: the stage answers the
// memory error unchanged and the graph still releases everything (the
// fixture counts the handles and blocks).
TEST_F(FittingPropertyTest, FailedAllocationsEndTheStageCleanly) {
  const Pixels pixels = GlyphShapes()[0].pixels;
  bool reachedTheEnd = false;
  for (int64_t nth = 1; nth < 5000 && !reachedTheEnd; ++nth) {
    SCOPED_TRACE(nth);
    OffscreenImage work;
    ASSERT_NO_FATAL_FAILURE(MakeWorkImage(pixels, &work));
    ContourGraph graph;
    ProgressMeter meter;
    ASSERT_EQ(TraceAll(work, &graph, &meter), kNoError);
    ASSERT_EQ(BuildRegions(&graph, RegionSettings{0, kMethodBlackAndWhite, 1}), kNoError);
    controls().FailAllocation(nth);
    const ErrorCode error = FitAllContours(&graph, 1.5, binomial(), &meter);
    controls().ClearAllocationFault();
    ASSERT_TRUE(error == kNoError || error == kOutOfMemoryError) << error;
    reachedTheEnd = error == kNoError;
  }
  EXPECT_TRUE(reachedTheEnd) << "some run got through without a fault";
}

// Progress runs from 0 before the first contour to the whole span after the
// last, one report per contour; a cancel seen between contours stops the
// stage with the cancel code, leaving the remaining contours unfitted.
TEST_F(FittingPropertyTest, ReportsProgressPerContourAndStopsBetweenContoursOnCancel) {
  const Pixels pixels = GlyphShapes()[1].pixels;
  OffscreenImage work;
  const int32_t width = static_cast<int32_t>(pixels[0].size());
  const int32_t height = static_cast<int32_t>(pixels.size());
  ASSERT_EQ(work.Create(PixelRect{0, 0, width, height}, kRasterColorSpaceGrey, 1, 0), kNoError);
  work.Clear();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) work.SetPixel(x, y, pixels[y][x]);
  }
  for (bool cancelLater : {false, true}) {
    SCOPED_TRACE(cancelLater ? "cancel after three contours" : "no cancel");
    ContourGraph graph;
    ProgressMeter meter;
    ASSERT_EQ(TraceAll(work, &graph, &meter), kNoError);
    ASSERT_EQ(BuildRegions(&graph, RegionSettings{0, kMethodBlackAndWhite, 1}), kNoError);
    const std::vector<MemHandle> contours = ReadArray<MemHandle>(graph.ContourList());
    ASSERT_GT(contours.size(), 4u);
    std::vector<int32_t> reports;
    host().SetProgressObserver([&](const host::ProgressState& state) { reports.push_back(state.current); });
    // Polls: one on entry, then one before each contour.
    int polls = 0;
    host().SetCancelCallback([&] { return cancelLater && ++polls > 4; });
    EXPECT_EQ(FitAllContours(&graph, 1.0, binomial(), &meter), cancelLater ? kUserCanceledError : kNoError);
    host().SetProgressObserver(nullptr);
    host().SetCancelCallback(nullptr);
    const size_t fitted = cancelLater ? 3 : contours.size();
    ASSERT_EQ(reports.size(), fitted + 1);
    EXPECT_EQ(reports.front(), 0);
    for (size_t i = 0; i < fitted; ++i) {
      EXPECT_EQ(reports[i + 1], static_cast<int32_t>(1000 * (i + 1) / contours.size())) << i;
    }
    for (size_t i = 0; i < contours.size(); ++i) {
      Contour record{};
      ASSERT_EQ(ReadContour(contours[i], &record), kNoError);
      EXPECT_EQ(record.runs == 0, i < fitted) << "contour " << i;
    }
  }
}

}  // namespace
}  // namespace contorneum
