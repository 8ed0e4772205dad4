// Documents of test paths for Simplify Path and Smooth Points, called directly
// with the suites held; every case gives back the blocks it took.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "selection_fixture.h"

namespace contorneum {

// TearDown counts live blocks under exactly this name, so it must match the name they are
// allocated with or the leak check would find nothing.
inline constexpr const char* kSimplifyBlockName = "ContorneumSimplyfyData";

// Handles are absolute positions, not offsets from p. A handle equal to p makes that side
// straight, as the out handle in Smooth({10, 0}, {8, -2}, {10, 0}).
inline TestAnchor Smooth(RealPoint p, RealPoint in, RealPoint out) {
  return TestAnchor{p, in, out, false};
}

inline bool Finite(RealPoint point) {
  return std::isfinite(point.h) && std::isfinite(point.v);
}

class PathCorrectionTest : public SelectionDocumentTest {
 protected:
  void SetUp() override {
    SelectionDocumentTest::SetUp();
    SetSelectionPending(false);
  }

  void TearDown() override {
    // EXPECT rather than ASSERT, so the base TearDown still runs after a leak.
    EXPECT_EQ(host().memory().LiveBlockCount(kSimplifyBlockName), 0u) << "every section block was freed";
    SelectionDocumentTest::TearDown();
  }

  // A path in the first layer, selected as art when any state is given.
  ArtHandle AddTestPath(const std::vector<TestAnchor>& anchors, bool closed,
                        const std::vector<int>& states = {}) {
    ArtHandle path = AddPath(FirstLayerGroup(), anchors, closed);
    // Empty states leave the path unselected, whereas a list of zeros still selects the art, with
    // no anchor in it.
    if (!states.empty()) {
      SetStates(path, states);
      SetAttributes(path, host::kArtSelected, host::kArtSelected);
    }
    return path;
  }

  // The lookup is dereferenced unchecked, so test with Exists first where the path may have been
  // deleted.
  const host::PathArt& Body(ArtHandle path) { return *Tree().Path(Id(path)); }
  bool Exists(ArtHandle path) { return Tree().Path(Id(path)) != nullptr; }
  std::vector<RealPoint> Points(ArtHandle path) {
    std::vector<RealPoint> points;
    for (const host::PathSegment& segment : Body(path).Segments()) points.push_back(segment.p);
    return points;
  }
  int32_t Beeps() { return host().beepCount(); }
};

// Exact on purpose: a kept anchor must not move at all. A NaN coordinate never matches.
inline bool SamePoint(RealPoint a, RealPoint b) {
  return a.h == b.h && a.v == b.v;
}

// Random closed and open paths: polygons with almost collinear anchors, smooth
// blobs, coincident anchors and zero-length curves among them.
inline std::vector<TestAnchor> RandomAnchors(std::mt19937& random, int shape) {
  // Every value comes from the one generator, so adding or reordering a draw changes all later
  // shapes of a seed.
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float cx = 200 * unit(random), cy = 200 * unit(random);
  // Multiplying two draws favours small radii within 0.5 to 60.5.
  const float radius = 0.5f + 60 * unit(random) * unit(random);
  const int count = 2 + static_cast<int>(unit(random) * 30);
  const bool smooth = shape % 2 == 1;
  std::vector<TestAnchor> anchors;
  for (int i = 0; i < count; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
    const float r = radius * (0.9f + 0.2f * unit(random));
    const RealPoint p{cx + r * std::cos(angle), cy + r * std::sin(angle)};
    TestAnchor anchor = Straight(p.h, p.v);
    if (smooth) {
      // Anchors lie about 2 * pi * r / count apart, so a handle spans roughly 0.15 to 0.65 of that
      // gap.
      const float handle = r * 3.1415926f / static_cast<float>(count) * (0.3f + unit(random));
      const float th = -std::sin(angle) + 0.2f * (unit(random) - 0.5f), tv = std::cos(angle);
      anchor.in = RealPoint{p.h - handle * th, p.v - handle * tv};
      anchor.out = RealPoint{p.h + handle * th, p.v + handle * tv};
      anchor.corner = unit(random) < 0.5f;
    }
    anchors.push_back(anchor);
    if (unit(random) < 0.15f) anchors.push_back(anchor);  // a zero-length curve
    if (!smooth && unit(random) < 0.3f) {
      // At the last anchor this is the full circle, which leads back towards anchor 0.
      const float next = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(count);
      const float t = 0.2f + 0.6f * unit(random);
      anchors.push_back(
          Straight(cx + r * ((1 - t) * std::cos(angle) + t * std::cos(next)) + 0.02f * unit(random),
                   cy + r * ((1 - t) * std::sin(angle) + t * std::sin(next))));
    }
  }
  // Done after the loop, so the anchor count stays random and smooth shapes such as 9 lose their
  // handles too.
  if (shape % 5 == 4) {  // everything on one point
    for (TestAnchor& anchor : anchors) anchor = Straight(cx, cy);
  }
  return anchors;
}

}  // namespace contorneum
