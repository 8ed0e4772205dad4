// Properties every correction tool keeps, whatever the paths: run over traced
// outlines of drawn shapes and over random polygons and smooth curves, each
// tool searches the whole document and applies what it found. No tool may
// write a non-finite coordinate, open a closed path or close an open one,
// touch locked art, or give two answers for the same input; Simplify Path may
// only remove anchors, never move one it keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "frame/plugin_globals.h"
#include "tool_click_fixture.h"
#include "tools/tool_operations.h"

namespace contorneum {
namespace {

using host::ArtId;
using host::ArtKind;
using host::Document;
using host::PathArt;
using host::PathSegment;

constexpr int32_t kCorrectionTools[] = {kSharpenCornersTool, kAlignPointsTool, kSmoothPointsTool,
                                        kSimplifyPathTool, kRightDrawingTool};
// Align Points only offers search next; its rounds are bounded so that a
// search that never stops finding fails the test instead of hanging it.
constexpr int kMaxAlignRounds = 2000;

struct PathRecord {
  PathArt body;
  bool locked = false;
};

std::map<uint64_t, PathRecord> PathsOf(const Document& document) {
  std::map<uint64_t, PathRecord> paths;
  document.Walk([&](ArtId art) {
    if (const PathArt* path = document.Art().Path(art)) {
      paths[art.ToBits()] = PathRecord{*path, document.Art().Attributes(art, host::kArtLocked) != 0};
    }
    return host::WalkStep::kContinue;
  });
  return paths;
}

bool Finite(RealPoint point) {
  return std::isfinite(point.h) && std::isfinite(point.v);
}

PathSegment Corner(float h, float v) {
  PathSegment segment;
  segment.p = segment.in = segment.out = RealPoint{h, v};
  segment.corner = true;
  return segment;
}

// Random closed polygons with near-collinear runs and rounded or cut
// corners, smooth closed blobs, and open polylines and curves.
std::vector<PathArt> RandomPaths(uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<PathArt> paths;
  for (int shape = 0; shape < 6; ++shape) {
    const float cx = 100 + 400 * unit(random);
    const float cy = 100 + 600 * unit(random);
    const float radius = 10 + 80 * unit(random);
    const int count = 3 + static_cast<int>(unit(random) * 37);
    std::vector<PathSegment> segments;
    const bool smooth = shape % 3 == 1;
    for (int i = 0; i < count; ++i) {
      const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
      const float r = radius * (shape % 3 == 2 ? 1.0f : 0.8f + 0.4f * unit(random));
      PathSegment segment = Corner(cx + r * std::cos(angle), cy + r * std::sin(angle));
      if (smooth) {
        const float handle = r * 0.5f * 6.2831853f / static_cast<float>(count) * (0.5f + unit(random));
        const float th = -std::sin(angle), tv = std::cos(angle);
        segment.in = RealPoint{segment.p.h - handle * th, segment.p.v - handle * tv};
        // Every third join is an almost smooth corner, its out handle a few
        // degrees off.
        const float kink = i % 3 == 0 ? 0.05f + 0.1f * unit(random) : 0.0f;
        const float oh = th * std::cos(kink) - tv * std::sin(kink),
                    ov = th * std::sin(kink) + tv * std::cos(kink);
        segment.out = RealPoint{segment.p.h + handle * oh, segment.p.v + handle * ov};
        segment.corner = kink != 0;
      }
      segments.push_back(segment);
      // A point almost on the edge to the next vertex.
      if (!smooth && unit(random) < 0.4f) {
        const float next = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(count);
        const float t = 0.3f + 0.4f * unit(random);
        const float h = cx + r * ((1 - t) * std::cos(angle) + t * std::cos(next)) + 0.05f * unit(random);
        const float v = cy + r * ((1 - t) * std::sin(angle) + t * std::sin(next));
        segments.push_back(Corner(h, v));
      }
    }
    // Some paths are open; a few carry coincident anchors and zero-length curves.
    const bool open = shape >= 4;
    if (shape == 3 && segments.size() > 2) segments.insert(segments.begin() + 1, segments[1]);
    PathArt path;
    EXPECT_EQ(path.AssignSegments(segments), kNoError);
    path.SetClosed(!open);
    paths.push_back(std::move(path));
  }
  // A rectangle whose corners are cut or rounded by a small amount.
  const float left = 50 + 100 * unit(random), bottom = 50 + 100 * unit(random);
  const float width = 40 + 100 * unit(random), height = 30 + 100 * unit(random);
  const float cut = 1 + 3 * unit(random);
  const RealPoint corners[4] = {
      {left, bottom}, {left + width, bottom}, {left + width, bottom + height}, {left, bottom + height}};
  std::vector<PathSegment> segments;
  for (int k = 0; k < 4; ++k) {
    const RealPoint c = corners[k], previous = corners[(k + 3) % 4], next = corners[(k + 1) % 4];
    const auto toward = [&](RealPoint to, float distance) {
      const float dh = to.h - c.h, dv = to.v - c.v, length = std::hypot(dh, dv);
      return RealPoint{c.h + distance * dh / length, c.v + distance * dv / length};
    };
    PathSegment in = Corner(toward(previous, cut).h, toward(previous, cut).v);
    PathSegment out = Corner(toward(next, cut).h, toward(next, cut).v);
    if (k % 2 == 1) {  // rounded: handles towards the corner
      in.out = toward(previous, cut * 0.45f);
      out.in = toward(next, cut * 0.45f);
    }
    segments.push_back(in);
    segments.push_back(out);
  }
  PathArt rectangle;
  EXPECT_EQ(rectangle.AssignSegments(segments), kNoError);
  rectangle.SetClosed(true);
  paths.push_back(std::move(rectangle));
  return paths;
}

class CorrectionPropertiesTest : public ToolClickTest {
 protected:
  // A document of paths on one layer; every third path is locked.
  void OpenPaths(const std::vector<PathArt>& paths) {
    Document document;
    host::LayerId layer;
    ASSERT_EQ(document.NewLayer("Layer 1", 0, &layer), kNoError);
    const ArtId root = document.FindLayer(layer)->group;
    for (size_t i = 0; i < paths.size(); ++i) {
      ArtId created;
      ASSERT_EQ(document.Art().NewArt(paths[i], host::PaintOrder::kInsideOnTop, root, &created), kNoError);
      if (i % 3 == 2) {
        ASSERT_EQ(document.Art().SetAttributes(created, host::kArtLocked, host::kArtLocked), kNoError);
      }
    }
    host().document() = std::move(document);
  }

  // Shapes drawn in black on white, traced with the default settings.
  void OpenTracedShapes() {
    OpenImage(160, 120, [](int32_t x, int32_t row) {
      const float dx = static_cast<float>(x) - 40, dy = static_cast<float>(row) - 40;
      const bool disc = dx * dx + dy * dy < 28 * 28;
      const bool square = x >= 90 && x < 150 && row >= 15 && row < 70 && !(x > 140 && row > 60);
      const bool triangle = row >= 80 && row < 115 && std::abs(x - 110) < (row - 80);
      const bool black = disc || square || triangle;
      return black ? Rgb8{0, 0, 0} : Rgb8{255, 255, 255};
    });
    StartWithPalettes();
    ASSERT_EQ(SelectTool(kVectorizeTool), kNoError);
    ASSERT_EQ(Click(kVectorizeTool, RealPoint{80, 60}), kNoError);
    ASSERT_FALSE(PathsOf(host().document()).empty());
  }

  // What a user gets by asking the tool to treat the whole document.
  // As the palette's buttons do: with the tool's page showing, outside any
  // message, in the host's application context.
  void RunOnWholeDocument(int32_t tool) {
    ASSERT_EQ(SelectTool(tool), kNoError);
    ASSERT_EQ(host().PushAppContext(), kNoError);
    {
      AcquiredSuites suites(host().basicSuite());
      ASSERT_EQ(suites.error(), kNoError);
      RunOperations(tool);
    }
    ASSERT_EQ(host().PopAppContext(), kNoError);
  }

  void RunOperations(int32_t tool) {
    ToolOperationOutcome outcome;
    if (tool == kRightDrawingTool) {
      SelectTwoAnchors();
      ASSERT_EQ(RunToolOperation(tool, ToolOperation::kApply, &outcome), kNoError);
      return;
    }
    if (tool == kAlignPointsTool) {
      int rounds = 0;
      for (;; ++rounds) {
        ASSERT_LT(rounds, kMaxAlignRounds) << "the search never runs out";
        ASSERT_EQ(RunToolOperation(tool, ToolOperation::kSearchNext, &outcome), kNoError);
        if (!outcome.found) break;
        ASSERT_EQ(RunToolOperation(tool, ToolOperation::kApply, &outcome), kNoError);
      }
      return;
    }
    ASSERT_EQ(RunToolOperation(tool, ToolOperation::kSearchAll, &outcome), kNoError);
    ASSERT_EQ(RunToolOperation(tool, ToolOperation::kApply, &outcome), kNoError);
  }

  // Right Drawing needs a line: two anchors of the first unlocked path.
  void SelectTwoAnchors() {
    Document& document = host().document();
    document.Walk([&](ArtId art) {
      PathArt* path =
          document.Art().Path(art) != nullptr && document.Art().Attributes(art, host::kArtLocked) == 0
              ? document.Art().EditPath(art)
              : nullptr;
      if (path == nullptr || path->SegmentCount() < 2) return host::WalkStep::kContinue;
      EXPECT_EQ(path->SetSelectState(0, host::SegmentSelectState::kAnchor), kNoError);
      EXPECT_EQ(path->SetSelectState(1, host::SegmentSelectState::kAnchor), kNoError);
      EXPECT_EQ(document.Art().SetAttributes(art, host::kArtSelected, host::kArtSelected), kNoError);
      return host::WalkStep::kStop;
    });
  }

  void ExpectPropertiesOfEveryTool(const char* documentName) {
    const Document original = host().document();
    const std::map<uint64_t, PathRecord> before = PathsOf(original);
    for (int32_t tool : kCorrectionTools) {
      SCOPED_TRACE(testing::Message() << documentName << ", tool " << tool);
      host().document() = original;
      RunOnWholeDocument(tool);
      const Document first = host().document();
      host().document() = original;
      RunOnWholeDocument(tool);
      EXPECT_TRUE(host().document().SameContent(first)) << "the same input gave another output";

      for (const auto& [bits, after] : PathsOf(first)) {
        const auto found = before.find(bits);
        if (found == before.end()) continue;  // art the tool made
        const PathArt& old = found->second.body;
        if (found->second.locked) {
          EXPECT_EQ(after.body, old) << "locked art changed";
          continue;
        }
        EXPECT_EQ(after.body.Closed(), old.Closed());
        for (const PathSegment& segment : after.body.Segments()) {
          ASSERT_TRUE(Finite(segment.p) && Finite(segment.in) && Finite(segment.out));
        }
        if (tool == kSimplifyPathTool) {
          EXPECT_LE(after.body.SegmentCount(), old.SegmentCount());
          std::set<std::pair<float, float>> kept;
          for (const PathSegment& segment : old.Segments()) kept.insert({segment.p.h, segment.p.v});
          for (const PathSegment& segment : after.body.Segments()) {
            EXPECT_TRUE(kept.contains({segment.p.h, segment.p.v})) << "an anchor it kept moved";
          }
        }
        if (tool == kRightDrawingTool) {
          EXPECT_EQ(after.body.SegmentCount(), old.SegmentCount());
        }
      }
      // Only Simplify Path deletes paths, and never locked ones.
      for (const auto& [bits, record] : before) {
        if (tool != kSimplifyPathTool || record.locked) {
          EXPECT_TRUE(first.Art().IsValid(ArtId::FromBits(bits))) << "a path disappeared";
        }
      }
    }
  }
};

TEST_F(CorrectionPropertiesTest, HoldOnRandomPolygonsAndCurves) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    NextCase();
    OpenPaths(RandomPaths(seed));
    StartWithPalettes();
    ExpectPropertiesOfEveryTool(("random paths, seed " + std::to_string(seed)).c_str());
    EXPECT_EQ(Stop(), kNoError);
  }
}

TEST_F(CorrectionPropertiesTest, HoldOnTracedShapes) {
  OpenTracedShapes();
  ExpectPropertiesOfEveryTool("traced shapes");
}

}  // namespace
}  // namespace contorneum
