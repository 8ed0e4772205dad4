// A document of paths for the correction tools called directly: anchors are
// selected the way the host shows a user's selection (the anchor's state and
// the path's selected attribute), and the settings are the plug-in's own.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "selection_fixture.h"

namespace contorneum {

// Corner anchors without handles through the points.
inline std::vector<TestAnchor> Polyline(const std::vector<RealPoint>& points) {
  std::vector<TestAnchor> anchors;
  for (const RealPoint& p : points) anchors.push_back(Straight(p.h, p.v));
  return anchors;
}

inline RealPoint Rotated(RealPoint p, RealPoint centre, double degrees) {
  const double r = degrees * 3.14159265358979323846 / 180.0;
  const double dx = p.h - centre.h, dy = p.v - centre.v;
  return {static_cast<float>(centre.h + dx * std::cos(r) - dy * std::sin(r)),
          static_cast<float>(centre.v + dx * std::sin(r) + dy * std::cos(r))};
}

inline bool Finite(RealPoint p) {
  return std::isfinite(p.h) && std::isfinite(p.v);
}

class CorrectionDocumentTest : public SelectionDocumentTest {
 protected:
  void SelectAnchors(ArtHandle path, std::initializer_list<int> anchors) {
    SelectAnchors(path, std::vector<int>(anchors));
  }

  void SelectAnchors(ArtHandle path, const std::vector<int>& anchors) {
    host::PathArt* body = Tree().EditPath(Id(path));
    ASSERT_NE(body, nullptr);
    for (int anchor : anchors)
      ASSERT_EQ(body->SetSelectState(anchor, host::SegmentSelectState::kAnchor), kNoError);
    SetAttributes(path, host::kArtSelected, host::kArtSelected);
  }

  void SelectAll(ArtHandle path) {
    std::vector<int> all;
    for (int i = 0; i < Tree().Path(Id(path))->SegmentCount(); ++i) all.push_back(i);
    SelectAnchors(path, all);
  }

  const host::PathArt& Body(ArtHandle path) { return *Tree().Path(Id(path)); }

  std::vector<host::PathSegment> Segments(ArtHandle path) {
    const host::PathArt* body = Tree().Path(Id(path));
    if (body == nullptr) return {};
    return {body->Segments().begin(), body->Segments().end()};
  }

  // The anchors whose state is anchor.
  std::vector<int> SelectedAnchors(ArtHandle path) {
    std::vector<int> selected;
    const std::vector<int> states = States(path);
    for (size_t i = 0; i < states.size(); ++i) {
      if (states[i] == static_cast<int>(host::SegmentSelectState::kAnchor))
        selected.push_back(static_cast<int>(i));
    }
    return selected;
  }

  void UseReferenceAngle(double degrees) {
    gGlobals->AlignPointUseRefAngle = 1;
    gGlobals->alignReferenceAngle = degrees;
  }

  int32_t Beeps() { return host().beepCount(); }
};

}  // namespace contorneum
