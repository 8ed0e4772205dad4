// The path and path-style suites, and the art creation and disposal of the art
// suite, driven as the plug-in's path emission drives them.
#include <gtest/gtest.h>

#include "suite_test_fixture.h"
#include "suites/art_handle.h"

namespace contorneum::host {
namespace {

// Calls the path, path-style and art suites through their acquired function tables, then checks
// the outcome through the suites' own getters or by looking into the host document. Member
// initialisers acquire the tables first; the constructor body then makes one layer and keeps its
// group in root_, which becomes the parent of art created without a reference. NewPath() supplies
// the paths, and a test must set a segment count before it addresses segments. gtest builds a new
// fixture for each test, so counts, selection and locks do not carry over.
class PathSuitesTest : public SuiteTest {
 protected:
  PathSuitesTest() {
    // A fatal assertion cannot be used in a constructor, so a failure here is recorded and the
    // next line still looks the layer up.
    EXPECT_EQ(host_.document().NewLayer("Layer 1", 0, &layer_), kNoError);
    root_ = host_.document().FindLayer(layer_)->group;
  }

  // Without a container the null reference with kPlaceAbove puts the path on top of the layer's
  // art; with one, the path becomes its topmost child. The check is non-fatal because gtest's
  // fatal assertions need a void function.
  ArtHandle NewPath(ArtHandle container = nullptr) {
    ArtHandle path = nullptr;
    EXPECT_EQ(art_.NewArt(kArtTypePath, container ? kPlaceInsideOnTop : kPlaceAbove, container, &path),
              kNoError);
    return path;
  }

  const ArtSuite& art_ = Acquire<ArtSuite>(kArtSuiteName, kArtSuiteVersion);
  const PathSuite& paths_ = Acquire<PathSuite>(kPathSuiteName, kPathSuiteVersion);
  const PathStyleSuite& styles_ = Acquire<PathStyleSuite>(kPathStyleSuiteName, kPathStyleSuiteVersion);
  LayerId layer_;
  ArtId root_;
};

TEST_F(PathSuitesTest, SegmentsRoundTripAndCountsStayWithinSixteenBits) {
  ArtHandle path = NewPath();
  // The two segments share no coordinate pair, so a swap shows. The second has p.h 5, which the
  // growth check further down relies on.
  const ::PathSegment written[] = {{{1, 2}, {0, 2}, {3, 2}, true}, {{5, 6}, {4, 6}, {7, 6}, false}};
  // The count goes first because segment ranges have to lie inside the path.
  ASSERT_EQ(paths_.SetPathSegmentCount(path, 2), kNoError);
  ASSERT_EQ(paths_.SetPathSegments(path, 0, 2, written), kNoError);
  ::PathSegment read[2] = {};
  ASSERT_EQ(paths_.GetPathSegments(path, 0, 2, read), kNoError);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(read[i].p.h, written[i].p.h);
    EXPECT_EQ(read[i].out.v, written[i].out.v);
    EXPECT_EQ(read[i].corner, written[i].corner);
  }

  struct CountCase {
    int32_t count;
    ErrorCode expected;
    int16_t countAfter;
  };
  // The cases run in order on one path, so countAfter depends on the rows before: the refused
  // counts leave the maximum set by the first row. 70000 narrowed to sixteen bits would be 70000 -
  // 65536 = 4464, a plausible count, which is why a refusal is expected and the count is read
  // back.
  const CountCase cases[] = {
      {kMaxPathSegmentCount, kNoError, kMaxPathSegmentCount},
      {kMaxPathSegmentCount + 1, kTooManySegmentsError, kMaxPathSegmentCount},  // refused, never wrapped
      {70000, kTooManySegmentsError, kMaxPathSegmentCount},
      {-1, kBadParameterError, kMaxPathSegmentCount},
      {3, kNoError, 3},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(paths_.SetPathSegmentCount(path, c.count), c.expected) << c.count;
    // No row expects -1, so a getter that reports success without writing is noticed.
    int16_t count = -1;
    ASSERT_EQ(paths_.GetPathSegmentCount(path, &count), kNoError);
    EXPECT_EQ(count, c.countAfter) << c.count;
  }
  // Growth copies the last anchor.
  ASSERT_EQ(paths_.GetPathSegments(path, 2, 1, read), kNoError);
  // Index 2 was never written directly. The first case grew the path from 2 segments to the
  // maximum and the last cut it to 3, so this segment still holds the copy of segment 1.
  EXPECT_EQ(read[0].p.h, 5);

  // Ranges outside the path are refused and write nothing.
  EXPECT_EQ(paths_.GetPathSegments(path, 2, 2, read), kBadParameterError);
  // With 3 segments, the read above from index 2 for 2 segments would reach index 3. The next two
  // calls cover a negative start and a null array over a valid range.
  EXPECT_EQ(paths_.SetPathSegments(path, -1, 1, written), kBadParameterError);
  EXPECT_EQ(paths_.SetPathSegments(path, 0, 1, nullptr), kBadParameterError);
}

TEST_F(PathSuitesTest, ClosedFlagAndAnchorSelection) {
  ArtHandle path = NewPath();
  ASSERT_EQ(paths_.SetPathSegmentCount(path, 2), kNoError);
  // Starts as true so that the false expected of a new path has to come from the call.
  bool closed = true;
  ASSERT_EQ(paths_.GetPathClosed(path, &closed), kNoError);
  EXPECT_FALSE(closed);
  ASSERT_EQ(paths_.SetPathClosed(path, true), kNoError);
  ASSERT_EQ(paths_.GetPathClosed(path, &closed), kNoError);
  EXPECT_TRUE(closed);

  ASSERT_EQ(paths_.SetPathSegmentSelected(path, 1, kSegmentSelectOutHandle), kNoError);
  ::SegmentSelectState state = -1;
  ASSERT_EQ(paths_.GetPathSegmentSelected(path, 1, &state), kNoError);
  EXPECT_EQ(state, kSegmentSelectOutHandle);
  // 5 is not a selection state, and on the next line index 2 is one past the end of a two-segment
  // path; both are refused with the same error.
  EXPECT_EQ(paths_.SetPathSegmentSelected(path, 1, 5), kBadParameterError);
  EXPECT_EQ(paths_.SetPathSegmentSelected(path, 2, kSegmentSelectAnchor), kBadParameterError);
}

// A selected anchor makes its path and the groups around it selected art;
// deselecting the path deselects every anchor, so none lingers for a tool.
TEST_F(PathSuitesTest, AnchorSelectionAndArtSelectionGoTogether) {
  ArtHandle group = nullptr;
  ASSERT_EQ(art_.NewArt(kArtTypeGroup, kPlaceAbove, nullptr, &group), kNoError);
  ArtHandle path = NewPath(group);
  ASSERT_EQ(paths_.SetPathSegmentCount(path, 3), kNoError);
  // Passes kArtSelected as the mask, so any nonzero result means selected and other attributes
  // cannot disturb the answer.
  const auto selected = [&](ArtHandle art) {
    int32_t attributes = 0;
    EXPECT_EQ(art_.GetArtUserAttributes(art, kArtSelected, &attributes), kNoError);
    return attributes != 0;
  };
  ASSERT_EQ(paths_.SetPathSegmentSelected(path, 0, kSegmentSelectNone), kNoError);
  EXPECT_FALSE(selected(path)) << "writing the state none selects nothing";

  // One handle and one whole anchor are selected, while segment 0 stays at none. A partly selected
  // path already counts as selected art.
  ASSERT_EQ(paths_.SetPathSegmentSelected(path, 1, kSegmentSelectInHandle), kNoError);
  ASSERT_EQ(paths_.SetPathSegmentSelected(path, 2, kSegmentSelectAnchor), kNoError);
  EXPECT_TRUE(selected(path));
  EXPECT_TRUE(selected(group));
  // Selection climbs from path to group but stops below root_, which is read from the document by
  // id.
  EXPECT_EQ(host_.document().Art().Attributes(root_, kArtSelected), 0u) << "the layer's own group stays";

  // The mask names the selected bit and the value 0 clears it. This must reach down to the
  // segments, or the states set above would survive.
  ASSERT_EQ(art_.SetArtUserAttributes(path, kArtSelected, 0), kNoError);
  for (int16_t i = 0; i < 3; ++i) {
    ::SegmentSelectState state = -1;
    ASSERT_EQ(paths_.GetPathSegmentSelected(path, i, &state), kNoError);
    EXPECT_EQ(state, kSegmentSelectNone) << i;
  }
}

TEST_F(PathSuitesTest, StylesConvertEveryColourKind) {
  const CustomColorRef swatch =
      host_.AddSwatch("Orange", HostColor{kColorKindProcess, {.process = {0, 0.5f, 1, 0}}});
  struct StyleCase {
    HostColor fill;
    Color expected;
  };
  // The last row scales the swatch by its tint: (0, 0.5, 1, 0) times 0.5 gives (0, 0.25, 0.5, 0).
  // The other kinds keep their colour model and components.
  const StyleCase cases[] = {
      {HostColor{kColorKindGrey, {.grey = {1}}}, Color::Grey(1)},
      {HostColor{kColorKindRgb, {.rgb = {1, 0.5f, 0}}}, Color::Rgb(1, 0.5f, 0)},
      {HostColor{kColorKindProcess, {.process = {0.1f, 0.2f, 0.3f, 0.4f}}},
       Color::Cmyk(0.1f, 0.2f, 0.3f, 0.4f)},
      {HostColor{kColorKindCustom, {.custom = {swatch, 0.5f}}}, Color::Cmyk(0, 0.25f, 0.5f, 0)},
  };
  ArtHandle path = NewPath();
  for (const StyleCase& c : cases) {
    ::PathStyle style{};
    // Starting from the current style gives the fields this test does not set usable values.
    ASSERT_EQ(styles_.GetCurrentPathStyle(&style), kNoError);
    style.fillColor = c.fill;
    style.evenOdd = true;
    style.clip = true;
    ASSERT_EQ(styles_.SetPathStyle(path, &style), kNoError);
    // The unqualified PathStyle is the host's own type, while ::PathStyle is the suite's struct,
    // so this checks the converted form: the evenOdd flag, for one, has become a FillRule.
    const PathStyle& stored = host_.document().Art().Path(FromArtHandle(path))->Style();
    EXPECT_EQ(stored.fill.color, c.expected);
    EXPECT_EQ(stored.fillRule, FillRule::kEvenOdd);
    EXPECT_TRUE(stored.clip);
  }
  ::PathStyle refused{};
  refused.fillColor.kind = kColorKindNone;
  EXPECT_EQ(styles_.SetPathStyle(path, &refused), kBadParameterError);
  // The address of a local is non-null but was never returned by AddSwatch, so the host has to
  // recognise its own swatches and not merely test for null.
  refused.fillColor =
      HostColor{kColorKindCustom, {.custom = {reinterpret_cast<CustomColorRef>(&refused), 1}}};
  EXPECT_EQ(styles_.SetPathStyle(path, &refused), kBadParameterError);
}

TEST_F(PathSuitesTest, NewArtGoesWhereAskedAndStaleHandlesAreRefused) {
  const ArtTree& tree = host_.document().Art();
  PathStyle current;
  current.fill.color = Color::Rgb(0, 0, 1);
  // Has to precede the creation of the paths, since a new path takes the current style at that
  // moment.
  host_.document().SetCurrentPathStyle(current);

  ArtHandle bottom = NewPath();
  ArtHandle group = nullptr;
  ASSERT_EQ(art_.NewArt(kArtTypeGroup, kPlaceAbove, nullptr, &group), kNoError);
  EXPECT_EQ(tree.LastChild(root_), FromArtHandle(group));  // above all art of the layer
  ArtHandle compound = nullptr;
  ASSERT_EQ(art_.NewArt(kArtTypeCompoundPath, kPlaceInsideOnTop, group, &compound), kNoError);
  ArtHandle inner = NewPath(compound);
  EXPECT_EQ(tree.Parent(FromArtHandle(inner)), FromArtHandle(compound));
  EXPECT_EQ(tree.Path(FromArtHandle(inner))->Style(), current);  // the document's current style
  // Children are ordered from bottom to top, so art placed below the lowest path becomes the first
  // child.
  ArtHandle below = nullptr;
  ASSERT_EQ(art_.NewArt(kArtTypePath, kPlaceBelow, bottom, &below), kNoError);
  EXPECT_EQ(tree.FirstChild(root_), FromArtHandle(below));

  ArtHandle refused = nullptr;
  // A compound path accepted a path above but refuses a group. The other three calls fail on an
  // art type NewArt does not create, a paint order that does not exist, and kPlaceBelow with no
  // reference to be below.
  EXPECT_EQ(art_.NewArt(kArtTypeGroup, kPlaceInsideOnTop, compound, &refused), kBadParameterError);
  EXPECT_EQ(art_.NewArt(kArtTypeRaster, kPlaceAbove, nullptr, &refused), kBadParameterError);
  EXPECT_EQ(art_.NewArt(kArtTypePath, 9, nullptr, &refused), kBadParameterError);
  EXPECT_EQ(art_.NewArt(kArtTypePath, kPlaceBelow, nullptr, &refused), kBadParameterError);

  // Disposal takes the whole subtree: group, compound and inner. Their old handles are then tried
  // as a path, as the art to dispose and as a container.
  ASSERT_EQ(art_.DisposeArt(group), kNoError);
  int16_t count = 0;
  EXPECT_EQ(paths_.GetPathSegmentCount(inner, &count), kBadParameterError);  // gone with its group
  EXPECT_EQ(art_.DisposeArt(group), kBadParameterError);
  EXPECT_EQ(art_.NewArt(kArtTypePath, kPlaceInsideOnTop, compound, &refused), kBadParameterError);
  EXPECT_EQ(art_.DisposeArt(ToArtHandle(root_)), kBadParameterError);  // layers own their groups
  // None of the failed creations wrote a handle to the output.
  EXPECT_EQ(refused, nullptr);

  // Locking comes last because the steps before it edit this layer. The error now names the lock,
  // although the same request succeeded earlier.
  ASSERT_EQ(host_.document().SetLayerEditable(layer_, false), kNoError);
  EXPECT_EQ(art_.NewArt(kArtTypeGroup, kPlaceAbove, nullptr, &refused), kLayerLockedError);
}

}  // namespace
}  // namespace contorneum::host
