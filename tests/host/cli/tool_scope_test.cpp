// What a correction-tool command works on: art found by SVG id, the locks
// that keep the rest out of the tools' reach and come back afterwards, the
// marquee in document space, and the selection the output keeps.
#include "cli/tool_scope.h"

#include <gtest/gtest.h>

namespace contorneum::host {
namespace {

PathSegment Corner(float h, float v) {
  // All three points are the same, so the segment has no handles that stick out and the lines on
  // both sides of it are straight.
  return PathSegment{{h, v}, {h, v}, {h, v}, true};
}

class ToolScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The height of 50 is what the marquee test relies on when y is turned upside down.
    ASSERT_EQ(document_.SetArtboardSize(100, 50), kNoError);
    LayerId layer;
    ASSERT_EQ(document_.NewLayer("Layer 1", 0, &layer), kNoError);
    // New art needs a parent, and at the top level that is the group belonging to the layer.
    root_ = document_.FindLayer(layer)->group;
    // root: group "outer" { path "a", group "inner" { path "b" } }, path "c"
    outer_ = Add(ArtKind::kGroup, root_, "outer");
    a_ = AddPath(outer_, "a");
    inner_ = Add(ArtKind::kGroup, outer_, "inner");
    b_ = AddPath(inner_, "b");
    c_ = AddPath(root_, "c");
  }

  ArtId Add(ArtKind kind, ArtId parent, const char* id) {
    ArtId art;
    // These helpers return a value, and ASSERT macros work only in functions that return nothing,
    // so a failure is recorded and the helper goes on.
    EXPECT_EQ(document_.Art().NewArt(kind, PaintOrder::kInsideOnTop, parent, &art), kNoError);
    // The tag is how ResolveSvgIds finds the art again, so the names used in the tests are the
    // ones given here.
    EXPECT_EQ(document_.Art().SetTag(art, kSvgIdTag, id), kNoError);
    return art;
  }
  ArtId AddPath(ArtId parent, const char* id) {
    const ArtId art = Add(ArtKind::kPath, parent, id);
    // Three anchors, with indexes 0 to 2, which the selection tests address by number.
    const PathSegment segments[] = {Corner(0, 0), Corner(10, 0), Corner(10, 10)};
    EXPECT_EQ(document_.Art().EditPath(art)->AssignSegments(segments), kNoError);
    return art;
  }
  // Reads the flag of this one piece of art. A lock on a group around it does not show here;
  // IsArtEditable takes that into account.
  bool Locked(ArtId art) const { return document_.Art().Attributes(art, kArtLocked) != 0; }

  Document document_;
  ArtId root_, outer_, a_, inner_, b_, c_;
};

TEST_F(ToolScopeTest, IdsResolveAndUnknownOnesAreNamed) {
  const std::vector<std::string> known{"inner", "c"};
  StatusOr<std::vector<ArtId>> found = ResolveSvgIds(document_, known);
  ASSERT_TRUE(found.ok()) << found.message();
  // The result follows the order of the request, and a group is found just as a path is.
  EXPECT_EQ(found.value(), (std::vector<ArtId>{inner_, c_}));

  const std::vector<std::string> one{"a", "nope"};
  StatusOr<std::vector<ArtId>> missing = ResolveSvgIds(document_, one);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "no element has the id \"nope\"");
  const std::vector<std::string> two{"x", "a", "y"};
  // With more than one unknown id the message turns to the plural and lists them in the order
  // asked for, leaving out "a", which exists.
  EXPECT_EQ(ResolveSvgIds(document_, two).message(), "no elements have the ids \"x\", \"y\"");
}

TEST_F(ToolScopeTest, LocksEverythingButTheTargetsAndTheGroupsAroundThemThenRestores) {
  // c was locked by the user: its lock must survive the restore.
  ASSERT_EQ(document_.Art().SetAttributes(c_, kArtLocked, kArtLocked), kNoError);
  // A full copy taken after the user's lock is set, so it is the state that the restore has to
  // reach.
  const Document before = document_;
  SavedLocks saved;
  const ArtId targets[] = {inner_};
  ASSERT_EQ(LockEverythingBut(document_, targets, &saved), kNoError);
  EXPECT_FALSE(Locked(root_));
  EXPECT_FALSE(Locked(outer_));  // around the target: locking it would lock the target
  EXPECT_TRUE(Locked(a_));
  EXPECT_FALSE(Locked(inner_));
  // Neither the target nor the art inside it is locked, because the tool has to be able to change
  // both.
  EXPECT_FALSE(Locked(b_));
  EXPECT_TRUE(Locked(c_));
  // The flags matter only through this: b can be edited since no group around it is locked, and a
  // cannot.
  EXPECT_TRUE(document_.IsArtEditable(b_));
  EXPECT_FALSE(document_.IsArtEditable(a_));

  ASSERT_EQ(RestoreLocks(document_, saved), kNoError);
  // Comparing everything shows both sides of the restore: a is free again and c is still locked.
  EXPECT_TRUE(document_.SameContent(before));
}

TEST_F(ToolScopeTest, MarqueeCornersFlipIntoDocumentSpace) {
  // Only y is turned, by taking it from the artboard's height of 50: 10 becomes 40 and 45 becomes
  // 5, while 5 and 20.5 across stay the same.
  const auto [from, to] = MarqueeInDocument(document_, MarqueeCorners{5, 10, 20.5, 45});
  EXPECT_EQ(from.h, 5);
  EXPECT_EQ(from.v, 40);
  EXPECT_EQ(to.h, 20.5);
  EXPECT_EQ(to.v, 5);
}

TEST_F(ToolScopeTest, SelectedAnchorsCountOnlyOnArtTheToolsCanChange) {
  EXPECT_FALSE(HoldsSelectedAnchors(document_));
  // The calls build on one another: each changes one condition for the same selected anchor of b,
  // and the answer is asked again after each.
  ASSERT_EQ(document_.Art().EditPath(b_)->SetSelectState(1, SegmentSelectState::kAnchor), kNoError);
  EXPECT_FALSE(HoldsSelectedAnchors(document_));  // anchors of art that is not selected
  // Selecting the outermost group is enough, since the selection reaches b through the groups
  // between them.
  ASSERT_EQ(document_.Art().SetAttributes(outer_, kArtSelected, kArtSelected), kNoError);
  EXPECT_TRUE(HoldsSelectedAnchors(document_));
  ASSERT_EQ(document_.Art().SetAttributes(inner_, kArtLocked, kArtLocked), kNoError);
  EXPECT_FALSE(HoldsSelectedAnchors(document_));
  // The mask names both flags and the value only one, so the single call takes the lock away and
  // hides the group. The refusal that follows is therefore due to the hiding alone.
  ASSERT_EQ(document_.Art().SetAttributes(inner_, kArtLocked | kArtHidden, kArtHidden), kNoError);
  EXPECT_FALSE(HoldsSelectedAnchors(document_));
}

TEST_F(ToolScopeTest, TheOutputKeepsTheInputsSelectionWhereTheAnchorsAreStillThere) {
  ArtTree& tree = document_.Art();
  ASSERT_EQ(tree.SetAttributes(a_, kArtSelected, kArtSelected), kNoError);
  ASSERT_EQ(tree.EditPath(a_)->SetSelectState(2, SegmentSelectState::kOutHandle), kNoError);
  // The copy keeps the input's selection: a selected, with only the out handle of its segment 2.
  const Document original = document_;

  // What a tool leaves: its own selection everywhere, one anchor fewer in b, a
  // new path.
  Document result = document_;
  ArtTree& edited = result.Art();
  ASSERT_EQ(edited.SetAttributes(a_, kArtSelected, 0), kNoError);
  edited.EditPath(a_)->SetAllSelectStates(SegmentSelectState::kAnchor);
  ASSERT_EQ(edited.SetAttributes(b_, kArtSelected, kArtSelected), kNoError);
  // Takes out the middle anchor, leaving two in place of three, so the states of b no longer match
  // the original one to one.
  ASSERT_EQ(edited.EditPath(b_)->DeleteSegments(1, 1), kNoError);
  edited.EditPath(b_)->SetAllSelectStates(SegmentSelectState::kAnchor);
  ArtId added;
  ASSERT_EQ(edited.NewArt(ArtKind::kPath, PaintOrder::kInsideOnTop, root_, &added), kNoError);
  ASSERT_EQ(edited.SetAttributes(added, kArtSelected, kArtSelected), kNoError);

  // Only selection flows from the original into the result. Art that was not selected there, such
  // as b, and art that did not exist there, such as the new path, end up unselected.
  ASSERT_EQ(RestoreSelection(result, original), kNoError);
  EXPECT_EQ(result.Art().Attributes(a_, kArtSelected), kArtSelected);
  const PathArt& a = *result.Art().Path(a_);
  // The tool had selected every anchor of a, so the old states must replace the new ones rather
  // than be added to them.
  EXPECT_EQ(a.SelectState(0), SegmentSelectState::kNone);
  EXPECT_EQ(a.SelectState(2), SegmentSelectState::kOutHandle);
  EXPECT_EQ(result.Art().Attributes(b_, kArtSelected), 0u);
  EXPECT_FALSE(result.Art().Path(b_)->AnySegmentSelected());
  EXPECT_EQ(result.Art().Attributes(added, kArtSelected), 0u);
  // The geometry is the tool's.
  EXPECT_EQ(result.Art().Path(b_)->SegmentCount(), 2);
}

}  // namespace
}  // namespace contorneum::host
