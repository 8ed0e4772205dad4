// Right Drawing on documents built in the test: the drawing turns by the
// small angle that puts the selected points on the nearest axis, about the
// centre of the usable layers, and only its usable art turns.
#include "tools/right_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "correction_document_fixture.h"

namespace contorneum {
namespace {

// Used to turn the case angles into radians when the test lines are built.
constexpr double kPi = 3.14159265358979323846;
// Float matrices on coordinates of a few hundred points.
constexpr double kRotationTolerance = 2e-3;

// Compares every anchor and both its handles with the rotated originals. Positive degrees turn
// counterclockwise with v upward: (10, 0) about the origin by 90 gives (0, 10). The count is
// asserted first because the loop indexes both paths; a mismatch leaves this helper but not the
// calling test.
void ExpectRotated(const host::PathArt& before, const host::PathArt& after, RealPoint centre,
                   double degrees) {
  ASSERT_EQ(after.SegmentCount(), before.SegmentCount());
  EXPECT_EQ(after.Closed(), before.Closed());
  for (int i = 0; i < before.SegmentCount(); ++i) {
    SCOPED_TRACE(i);
    const host::PathSegment& b = before.Segments()[i];
    const host::PathSegment& a = after.Segments()[i];
    const RealPoint points[3][2] = {{b.p, a.p}, {b.in, a.in}, {b.out, a.out}};
    for (const auto& [old, moved] : points) {
      const RealPoint expected = Rotated(old, centre, degrees);
      EXPECT_NEAR(moved.h, expected.h, kRotationTolerance);
      EXPECT_NEAR(moved.v, expected.v, kRotationTolerance);
    }
  }
}

RealPoint CentreOf(const RealRect& r) {
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class RightDrawingTest : public CorrectionDocumentTest {
 protected:
  // A null root means the whole document. EXPECT is used because ASSERT cannot leave a function
  // that returns a value.
  bool Right(ArtHandle root = nullptr) {
    bool transformed = false;
    EXPECT_EQ(RightDrawing(root, &transformed), kNoError);
    return transformed;
  }
};

TEST_F(RightDrawingTest, TheUsableArtTurnsOntoTheNearestAxisAboutTheUsableLayersCentre) {
  struct Case {
    double angle;     // of the line through the selected points
    double rotation;  // that puts it on the nearest axis
    bool vertical;
  };
  // The rotation is -angle up to 45 degrees and the remainder to the vertical beyond it: 88 needs
  // 90 - 88 = 2, and 46 needs 44. An exact 45 either way goes to the horizontal.
  const Case cases[] = {{3, -3, false},   {-3, 3, false},   {88, 2, true},  {-88, -2, true},
                        {45, -45, false}, {-45, 45, false}, {46, 44, true}, {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    NextCase();
    // Made first, so that it is the bottom layer: empty, it must not pull the
    // centre towards the origin.
    AddLayer();
    // The hidden and the locked layer get art far from the rest, at (-300, 0) and (800, 900), so
    // counting either would move the centre visibly.
    const host::LayerId hiddenLayer = AddLayer(false, true);
    const host::LayerId lockedLayer = AddLayer(true, false);
    const host::LayerId layer = AddLayer();
    const ArtHandle art = LayerGroup(layer);

    // Exactly representable points on the line: at 45 degrees both steps are equal.
    const double r = c.angle * kPi / 180;
    // At the tie a rounding difference between the two steps could tip the line to the vertical,
    // giving +45 in place of -45. With 50 for both, the points are (300, 400), (350, 450) and
    // (400, 500).
    const bool diagonal = std::fabs(std::fabs(c.angle) - 45) < 1e-9;
    const float dh = diagonal ? 50.0f : static_cast<float>(50 * std::cos(r));
    const float dv =
        diagonal ? static_cast<float>(c.angle > 0 ? 50 : -50) : static_cast<float>(50 * std::sin(r));
    const ArtHandle selected =
        AddPath(art, Polyline({{300, 400}, {300 + dh, 400 + dv}, {300 + 2 * dh, 400 + 2 * dv}}));
    const ArtHandle curve = AddPath(
        art, {{{120, 150}, {110, 140}, {130, 160}, false}, {{180, 120}, {170, 110}, {190, 130}}}, true);
    const ArtHandle group = AddGroup(art);
    const ArtHandle inGroup = AddPath(group, Polyline({{400, 100}, {450, 130}}));
    const ArtHandle compound = AddCompoundPath(group);
    const ArtHandle inner1 = AddPath(compound, Polyline({{500, 500}, {550, 500}, {550, 550}}), true);
    const ArtHandle inner2 = AddPath(compound, Polyline({{510, 510}, {520, 510}, {520, 520}}), true);
    // The locked and hidden paths in this layer lie within the extent of the turning art, so the
    // expected centre is the same whether or not the bounds include them.
    const ArtHandle locked = AddPath(art, Polyline({{200, 200}, {210, 240}}), false, host::kArtLocked);
    const ArtHandle hidden = AddPath(art, Polyline({{220, 200}, {230, 260}}), false, host::kArtHidden);
    const ArtHandle lockedGroup = AddGroup(art, host::kArtLocked);
    const ArtHandle inLockedGroup = AddPath(lockedGroup, Polyline({{240, 200}, {250, 260}}));
    const ArtHandle onLocked = AddPath(LayerGroup(lockedLayer), Polyline({{0, 0}, {800, 900}}));
    const ArtHandle onHidden = AddPath(LayerGroup(hiddenLayer), Polyline({{-300, 0}, {-200, 10}}));
    SelectAll(selected);

    // Read before the turn, since turning changes the bounds.
    const RealPoint centre = CentreOf(*Tree().Bounds(Id(art)));
    const ArtHandle turning[] = {selected, curve, inGroup, inner1, inner2};
    const ArtHandle staying[] = {locked, hidden, inLockedGroup, onLocked, onHidden};
    // Body returns a reference into the document, so the paths are copied here; otherwise each
    // would later be compared with itself.
    std::vector<host::PathArt> turningBefore, stayingBefore;
    for (ArtHandle path : turning) turningBefore.push_back(Body(path));
    for (ArtHandle path : staying) stayingBefore.push_back(Body(path));

    // True also for the angle of 0: a line was found, even though it already lies on its axis.
    EXPECT_TRUE(Right());

    for (size_t i = 0; i < std::size(turning); ++i) {
      SCOPED_TRACE(i);
      ExpectRotated(turningBefore[i], Body(turning[i]), centre, c.rotation);
    }
    // Compared exactly, without a tolerance, because this art must not be touched at all.
    for (size_t i = 0; i < std::size(staying); ++i) EXPECT_EQ(Body(staying[i]), stayingBefore[i]) << i;
    // Checks the goal without using the centre or the angle: after the turn the selected points
    // share one v, or one h in the vertical cases.
    const std::vector<host::PathSegment> line = Segments(selected);
    for (const host::PathSegment& s : line) {
      EXPECT_NEAR(c.vertical ? s.p.h : s.p.v, c.vertical ? line[0].p.h : line[0].p.v, kRotationTolerance);
    }
  }
}

TEST_F(RightDrawingTest, WithoutALineNothingTurns) {
  struct Case {
    const char* name;
    std::vector<int> selected;
  };
  // A direction needs two points, so neither row gives an angle. The flag must be false and the
  // document unchanged.
  const Case cases[] = {{"nothing selected", {}}, {"one anchor", {1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NextCase();
    const ArtHandle path = AddPath(FirstLayerGroup(), Polyline({{100, 100}, {200, 105}, {300, 110}}));
    AddPath(FirstLayerGroup(), Polyline({{10, 10}, {20, 40}}));
    // Skipped for the empty row because SelectAnchors would still mark the path itself as
    // selected.
    if (!c.selected.empty()) SelectAnchors(path, c.selected);
    const host::Document before = Doc();
    EXPECT_FALSE(Right());
    EXPECT_TRUE(Doc().SameContent(before));
  }
}

// The preview turns the children of its copy about the copy's own centre.
TEST_F(RightDrawingTest, AGivenRootTurnsItsChildrenAboutItsOwnCentre) {
  const ArtHandle layer = FirstLayerGroup();
  const ArtHandle root = AddGroup(layer);
  // The second point is 50 * tan(3°), about 2.62, higher than the first, so the line needs a turn
  // of -3 degrees.
  const ArtHandle selected =
      AddPath(root, Polyline({{100, 100}, {150, 100 + 50 * std::tan(static_cast<float>(3 * kPi / 180))}}));
  const ArtHandle other = AddPath(root, Polyline({{120, 300}, {180, 340}}));
  const ArtHandle outside = AddPath(layer, Polyline({{500, 500}, {600, 600}}));
  SelectAll(selected);
  SetAttributes(root, host::kArtSelected, host::kArtSelected);
  // The children span 100 to 180 by 100 to 340, giving a centre of (140, 220). With the outside
  // path the layer's centre would be (350, 350), so turning about the wrong one fails clearly.
  const RealPoint centre = CentreOf(*Tree().Bounds(Id(root)));
  const host::PathArt selectedBefore = Body(selected), otherBefore = Body(other),
                      outsideBefore = Body(outside);

  EXPECT_TRUE(Right(root));

  ExpectRotated(selectedBefore, Body(selected), centre, -3);
  ExpectRotated(otherBefore, Body(other), centre, -3);
  EXPECT_EQ(Body(outside), outsideBefore);
}

}  // namespace
}  // namespace contorneum
