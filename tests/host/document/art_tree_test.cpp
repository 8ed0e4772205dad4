/*
 * Checks how a layer's art tree takes new art, moves, disposal, walks, attributes, bounds and
 * tags. The fixture builds the same five pieces under the layer's root before each of its tests,
 * which then work on them through Art(). Make() gives each piece a name and Shape() writes a
 * subtree as text with siblings from bottom to top, so an expected tree is a single string. Tests
 * of refused placements and moves look at the error code and also at whether the tree stayed as it
 * was. The last test needs no document and covers how an id is packed into bits.
 */
#include "document/art_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document_fixture.h"

namespace contorneum::host {
namespace {

// root(a g(x y) c): paths a, c, x, y; g a group.
class ArtTreeTest : public DocumentTest {
 protected:
  void SetUp() override {
    // The base class makes the layer and sets root_, which the calls below build on, so it has to
    // run first. Each piece goes in on top of its siblings, so the order of creation is also the
    // order from left to right in Shape().
    DocumentTest::SetUp();
    a_ = Make(ArtKind::kPath, PaintOrder::kInsideOnTop, root_, "a");
    g_ = Make(ArtKind::kGroup, PaintOrder::kInsideOnTop, root_, "g");
    c_ = Make(ArtKind::kPath, PaintOrder::kInsideOnTop, root_, "c");
    x_ = Make(ArtKind::kPath, PaintOrder::kInsideOnTop, g_, "x");
    y_ = Make(ArtKind::kPath, PaintOrder::kInsideOnTop, g_, "y");
    // The expected strings of the tests start from this tree, so a wrong start stops the test here
    // instead of showing up as many confusing mismatches.
    ASSERT_EQ(Shape(root_), "root(a g(x y) c)");
  }

  // Lets a table name its art by a letter. The root has no case of its own: 'r', like any other
  // letter not listed, falls through to the default.
  ArtId Named(char name) const {
    switch (name) {
      case 'a':
        return a_;
      case 'g':
        return g_;
      case 'c':
        return c_;
      case 'x':
        return x_;
      case 'y':
        return y_;
      default:
        return root_;
    }
  }

  ArtId a_, g_, c_, x_, y_;
};

struct PlaceCase {
  PaintOrder order;
  char target;  // 'r' for the layer's root group
  const char* shape;
};

TEST_F(ArtTreeTest, NewArtGoesWhereThePaintOrderSays) {
  // Shape() reads from bottom to top, so above means directly to the right of the target and below
  // directly to its left: n above a gives "a n g(x y) c". Inside on top makes n the last child,
  // inside on bottom the first.
  const PlaceCase cases[] = {
      {PaintOrder::kAbove, 'a', "root(a n g(x y) c)"},
      {PaintOrder::kBelow, 'a', "root(n a g(x y) c)"},
      {PaintOrder::kAbove, 'c', "root(a g(x y) c n)"},
      {PaintOrder::kBelow, 'c', "root(a g(x y) n c)"},
      {PaintOrder::kAbove, 'x', "root(a g(x n y) c)"},
      {PaintOrder::kInsideOnTop, 'r', "root(a g(x y) c n)"},
      {PaintOrder::kInsideOnBottom, 'r', "root(n a g(x y) c)"},
      {PaintOrder::kInsideOnTop, 'g', "root(a g(x y n) c)"},
      {PaintOrder::kInsideOnBottom, 'g', "root(a g(n x y) c)"},
  };
  for (const PlaceCase& test : cases) {
    const ArtId made = Make(ArtKind::kPath, test.order, Named(test.target), "n");
    EXPECT_EQ(Shape(root_), test.shape) << "order " << static_cast<int>(test.order) << " " << test.target;
    // Taking n out again lets each row start from the same five pieces. It is an ASSERT because a
    // leftover n would spoil the rows that follow.
    ASSERT_EQ(Art().Dispose(made), kNoError);
  }
}

TEST_F(ArtTreeTest, PlacementsThatMakeNoTreeAreRefused) {
  ArtId compound;
  ASSERT_EQ(Art().NewArt(ArtKind::kCompoundPath, PaintOrder::kInsideOnTop, root_, &compound), kNoError);
  ArtId disposed;
  ASSERT_EQ(Art().NewArt(ArtKind::kPath, PaintOrder::kInsideOnTop, root_, &disposed), kNoError);
  ASSERT_EQ(Art().Dispose(disposed), kNoError);
  struct Case {
    const char* what;
    ArtKind kind;
    PaintOrder order;
    ArtId target;
  };
  // A layer root has no siblings, a plain path takes no children, and a compound path takes
  // neither a raster nor a group. An id that was valid once is refused just like the null id.
  const Case cases[] = {
      {"above a layer root", ArtKind::kPath, PaintOrder::kAbove, root_},
      {"below a layer root", ArtKind::kPath, PaintOrder::kBelow, root_},
      {"inside a path", ArtKind::kPath, PaintOrder::kInsideOnTop, a_},
      {"a raster inside a compound path", ArtKind::kRaster, PaintOrder::kInsideOnTop, compound},
      {"a group inside a compound path", ArtKind::kGroup, PaintOrder::kInsideOnBottom, compound},
      {"next to a disposed art", ArtKind::kPath, PaintOrder::kAbove, disposed},
      {"inside no art", ArtKind::kPath, PaintOrder::kInsideOnTop, ArtId{}},
      {"of no kind", ArtKind::kNone, PaintOrder::kInsideOnTop, root_},
  };
  // Counted after the compound path is made and the other piece disposed of, so the comparison
  // below catches art that a refused call might have left behind.
  const size_t before = Art().ArtCount();
  for (const Case& test : cases) {
    ArtId made;
    EXPECT_EQ(Art().NewArt(test.kind, test.order, test.target, &made), kBadParameterError) << test.what;
  }
  EXPECT_EQ(Art().ArtCount(), before);
  ArtId path;
  // The counterpart to the refusals: the same compound path accepts a path, so it was the kind
  // that was turned down and not the target.
  EXPECT_EQ(Art().NewArt(ArtKind::kPath, PaintOrder::kInsideOnTop, compound, &path), kNoError);
}

TEST_F(ArtTreeTest, MoveRelinksTheSubtree) {
  struct Case {
    char art;
    PaintOrder order;
    char target;
    const char* shape;
  };
  // The rows build on each other: each starts from the tree the row before left, so they can't be
  // reordered on their own. The first takes a from the bottom to above c, and the last moves g
  // together with a, x and y.
  const Case cases[] = {
      {'a', PaintOrder::kAbove, 'c', "root(g(x y) c a)"},
      {'c', PaintOrder::kBelow, 'g', "root(c g(x y) a)"},
      {'g', PaintOrder::kInsideOnBottom, 'r', "root(g(x y) c a)"},
      {'x', PaintOrder::kAbove, 'y', "root(g(y x) c a)"},
      {'x', PaintOrder::kBelow, 'y', "root(g(x y) c a)"},        // back where it was
      {'y', PaintOrder::kInsideOnTop, 'g', "root(g(x y) c a)"},  // already on top
      {'a', PaintOrder::kInsideOnBottom, 'g', "root(g(a x y) c)"},
      {'g', PaintOrder::kAbove, 'c', "root(c g(a x y))"},
  };
  for (const Case& test : cases) {
    ASSERT_EQ(Art().Move(Named(test.art), test.order, Named(test.target)), kNoError) << test.shape;
    EXPECT_EQ(Shape(root_), test.shape);
  }
  // Shape() follows only first-child and next-sibling links, so the parent link and the child
  // count are checked separately after all the moves.
  EXPECT_EQ(Art().Parent(x_), g_);
  EXPECT_EQ(Art().ChildCount(g_), 3);
}

TEST_F(ArtTreeTest, MovesThatMakeNoTreeAreRefused) {
  ArtId compound;
  ASSERT_EQ(Art().NewArt(ArtKind::kCompoundPath, PaintOrder::kInsideOnTop, root_, &compound), kNoError);
  // The compound path was made without Make() and has no name, so Shape() prints it as "root" as
  // well. That does no harm here, since the string is only compared with itself after the loop.
  const std::string before = Shape(root_);
  struct Case {
    const char* what;
    ArtId art;
    PaintOrder order;
    ArtId target;
  };
  // Placing g next to x would make it a child of x's parent, which is g itself, and so close a
  // loop. The check must therefore look at the target's ancestors and not just at the target.
  const Case cases[] = {
      {"a group into itself", g_, PaintOrder::kInsideOnTop, g_},
      {"a group into its own child's place", g_, PaintOrder::kAbove, x_},
      {"a layer root", root_, PaintOrder::kInsideOnTop, g_},
      {"a group into a compound path", g_, PaintOrder::kInsideOnTop, compound},
      {"next to a layer root", a_, PaintOrder::kBelow, root_},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Art().Move(test.art, test.order, test.target), kBadParameterError) << test.what;
  }
  EXPECT_EQ(Shape(root_), before);
  EXPECT_EQ(Art().Move(a_, PaintOrder::kInsideOnTop, compound), kNoError);
}

TEST_F(ArtTreeTest, DisposeInvalidatesTheWholeSubtreeForGood) {
  // Three pieces go at once, the group g and its children x and y, so the count must drop by 3.
  const size_t before = Art().ArtCount();
  ASSERT_EQ(Art().Dispose(g_), kNoError);
  EXPECT_EQ(Shape(root_), "root(a c)");
  EXPECT_EQ(Art().ArtCount(), before - 3);
  // Old ids may still be passed to all of these calls: questions get kNone, a null pointer or the
  // null id, and changes get an error.
  for (ArtId gone : {g_, x_, y_}) {
    EXPECT_FALSE(Art().IsValid(gone));
    EXPECT_EQ(Art().Kind(gone), ArtKind::kNone);
    EXPECT_EQ(Art().Path(gone), nullptr);
    EXPECT_EQ(Art().EditPath(gone), nullptr);
    EXPECT_TRUE(Art().Parent(gone).IsNull());
    EXPECT_EQ(Art().Dispose(gone), kBadParameterError);
    EXPECT_EQ(Art().SetAttributes(gone, kArtSelected, kArtSelected), kBadParameterError);
  }
  // New art takes the freed slots, but the old ids still name nothing.
  std::vector<ArtId> fresh(3);
  for (ArtId& art : fresh) ASSERT_EQ(Art().NewArt(ArtKind::kGroup, PaintOrder::kInsideOnTop, root_, &art), 0);
  bool slotReused = false;
  for (ArtId art : fresh) {
    // The index is only a part of an id, so art in a reused slot can share it with x_ and still
    // differ. The flag shows that reuse really took place; without it the comparisons below would
    // prove little.
    slotReused = slotReused || art.index == x_.index;
    EXPECT_NE(art, g_);
    EXPECT_NE(art, x_);
    EXPECT_NE(art, y_);
  }
  EXPECT_TRUE(slotReused);
  EXPECT_FALSE(Art().IsValid(x_));
  // A layer's root can't be disposed of through the tree, even when the call names it directly.
  EXPECT_EQ(Art().Dispose(root_), kBadParameterError);
}

TEST_F(ArtTreeTest, WalkIsPreOrderBottomToTop) {
  struct Case {
    char skipChildrenOf;
    char stopAt;
    const char* visited;
    bool completed;
  };
  // The full walk gives the root, a, then g with x and y, then c. Skipping at g drops x and y but
  // goes on to c. The piece that stops the walk is itself still visited, and the walk then reports
  // false. A 0 matches no name.
  const Case cases[] = {
      {0, 0, "ragxyc", true},
      {'g', 0, "ragc", true},
      {0, 'x', "ragx", false},
  };
  for (const Case& test : cases) {
    std::string visited;
    const bool completed = Art().Walk(root_, [&](ArtId art) {
      char name = 'r';
      // Turns the id back into its letter by trying each one. The root matches none of them and
      // keeps 'r'.
      for (char c : std::string("agcxy")) {
        if (Named(c) == art) name = c;
      }
      visited += name;
      if (name == test.stopAt) return WalkStep::kStop;
      return name == test.skipChildrenOf ? WalkStep::kSkipChildren : WalkStep::kContinue;
    });
    EXPECT_EQ(visited, test.visited);
    EXPECT_EQ(completed, test.completed);
  }
  // A walk of a subtree stays inside it.
  EXPECT_EQ(Art().NextInWalk(g_, g_), x_);
  // The second argument bounds the walk: after y, the last piece in g, a walk of g ends with the
  // null id, while a walk of the root goes on to c.
  EXPECT_EQ(Art().NextInWalk(y_, g_), ArtId{});
  EXPECT_EQ(Art().NextInWalk(y_, root_), c_);
  // False passes over the children, so the step from g leads to c and not to x.
  EXPECT_EQ(Art().NextInWalk(g_, root_, false), c_);
  // Starting from a piece outside the subtree gives the null id.
  EXPECT_EQ(Art().NextInWalk(a_, g_), ArtId{});
}

TEST_F(ArtTreeTest, AttributesAreReadAndWrittenByMask) {
  ASSERT_EQ(Art().SetAttributes(a_, kArtSelected | kArtHidden, kArtSelected | kArtHidden), kNoError);
  // The mask says which bits may change: hidden is in it but not in the value and is cleared,
  // locked is set, and selected lies outside it and keeps its value from the first call.
  ASSERT_EQ(Art().SetAttributes(a_, kArtHidden | kArtLocked, kArtLocked), kNoError);
  EXPECT_EQ(Art().Attributes(a_), static_cast<uint32_t>(kArtSelected | kArtLocked));
  EXPECT_EQ(Art().Attributes(a_, kArtSelected | kArtHidden), static_cast<uint32_t>(kArtSelected));
  EXPECT_EQ(Art().Attributes(c_), 0u);
}

TEST_F(ArtTreeTest, BoundsCoverAnchorsAndHandlesOfEverythingInside) {
  // The anchors of x alone would span 0 to 4 across and 0 to 1 up. Its handles at (-1, 0) and (2,
  // 3) stretch that to -1 and 3, which gives left -1, top 3, right 4, bottom 0. The point of y at
  // (10, -5) then widens only the group.
  const PathSegment xs[] = {{{0, 0}, {-1, 0}, {2, 3}, false}, {{4, 1}, {4, 1}, {4, 1}, true}};
  const PathSegment ys[] = {{{10, -5}, {10, -5}, {10, -5}, true}};
  ASSERT_EQ(Art().EditPath(x_)->AssignSegments(xs), kNoError);
  ASSERT_EQ(Art().EditPath(y_)->AssignSegments(ys), kNoError);
  const auto pathBounds = Art().Bounds(x_);
  ASSERT_TRUE(pathBounds.has_value());
  EXPECT_TRUE(SameRect(*pathBounds, RealRect{-1, 3, 4, 0}));
  const auto groupBounds = Art().Bounds(g_);
  ASSERT_TRUE(groupBounds.has_value());
  EXPECT_TRUE(SameRect(*groupBounds, RealRect{-1, 3, 10, -5}));
  // Art without any points has no bounds at all, instead of a zero rectangle at the origin that
  // would stretch the bounds of its parent.
  EXPECT_FALSE(Art().Bounds(a_).has_value());  // no anchors
  ArtId empty;
  ASSERT_EQ(Art().NewArt(ArtKind::kGroup, PaintOrder::kInsideOnTop, root_, &empty), kNoError);
  EXPECT_FALSE(Art().Bounds(empty).has_value());
}

TEST_F(ArtTreeTest, TagsAreNamedStrings) {
  ASSERT_EQ(Art().SetTag(a_, "ContorneumAlignFlags", "3"), kNoError);
  ASSERT_EQ(Art().SetTag(a_, "note", "first"), kNoError);
  ASSERT_EQ(Art().SetTag(a_, "note", "second"), kNoError);
  ASSERT_NE(Art().Tag(a_, "note"), nullptr);
  EXPECT_EQ(*Art().Tag(a_, "note"), "second");
  EXPECT_EQ(*Art().Tag(a_, "ContorneumAlignFlags"), "3");
  // Setting "note" a second time replaced its value, so there are two tags and not three.
  EXPECT_EQ(Art().Tags(a_)->size(), 2u);
  EXPECT_EQ(Art().Tag(c_, "note"), nullptr);
  // Art that has no tags gives a null pointer, not an empty collection, so a caller has to check
  // before using it.
  EXPECT_EQ(Art().Tags(c_), nullptr);

  EXPECT_EQ(Art().RemoveTag(a_, "note"), kNoError);
  // Removing a tag that is already gone is reported as not found, which is a different error from
  // the one for a bad argument.
  EXPECT_EQ(Art().RemoveTag(a_, "note"), kNotFoundError);
  EXPECT_EQ(Art().Tag(a_, "note"), nullptr);
  EXPECT_EQ(Art().SetTag(a_, "", "x"), kBadParameterError);
  EXPECT_EQ(Art().SetTag(ArtId{}, "note", "x"), kBadParameterError);

  // Tags go with the art.
  ASSERT_EQ(Art().Dispose(a_), kNoError);
  EXPECT_EQ(Art().Tag(a_, "ContorneumAlignFlags"), nullptr);
}

TEST(ArtIdTest, BitsRoundTripAndZeroIsNull) {
  // The two halves differ, so swapping or losing one would show. The second has its top bit set,
  // which would spill into the other half if it were widened as a signed number.
  const ArtId id{7, 0x89abcdef};
  EXPECT_EQ(ArtId::FromBits(id.ToBits()), id);
  EXPECT_EQ(ArtId{}.ToBits(), 0u);
  EXPECT_TRUE(ArtId::FromBits(0).IsNull());
}

}  // namespace
}  // namespace contorneum::host
