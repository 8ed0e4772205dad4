// WalkArt over documents built in the test: the order of the actions, the
// filters and switches of the visitor, the end of a walk by an action's error
// or by StopWalk, and walks nested in an action of another walk.
#include "tools/art_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/host_suites.h"
#include "selection_fixture.h"
#include "tools/art_filters.h"

namespace contorneum {
namespace {

// What a walk did, as "action:name" entries in the order they happened.
struct WalkRecord {
  // The actions are static functions without a test object of their own, so they look art names up
  // through this pointer.
  const SelectionDocumentTest* test = nullptr;
  std::vector<std::string> entries;
  ArtHandle stopAt = nullptr;  // the action on this art calls StopWalk
  ArtHandle failAt = nullptr;  // the action on this art fails
  // Returned by the action on failAt. With the default kNoError, setting failAt alone does not end
  // the walk.
  ErrorCode failure = kNoError;
};

class WalkArtTest : public SelectionDocumentTest {
 protected:
  // The record of the visitor built last. Record writes here and not through its user data, so a
  // record must outlive its walk and be the last one given to RecordingVisitor before that walk.
  static WalkRecord* gRecord;

  static std::string NameFor(ArtHandle art) { return gRecord->test->NameOf(art); }

  // The visitor holds plain function pointers, which cannot carry a captured name. Each action
  // name therefore makes its own instance of this function.
  template <char const* kAction>
  static ErrorCode Record(ArtHandle art, void* userData) {
    EXPECT_EQ(userData, gRecord) << "every action receives the visitor's user data";
    // The entry is written before the failure and stop checks, so the art that ends a walk still
    // appears as its last entry.
    gRecord->entries.push_back(std::string(kAction) + ":" + NameFor(art));
    if (art == gRecord->failAt) return gRecord->failure;
    // StopWalk only leaves a request: the action still returns kNoError, and the walk has to
    // notice the request itself. The any-art action never asks for a stop, so a stop comes from
    // the action for the art's own type.
    if (art == gRecord->stopAt && std::string(kAction) != "any") StopWalk();
    return kNoError;
  }

  WalkRecord NewRecord() const {
    WalkRecord record;
    record.test = this;
    return record;
  }

  // A visitor whose every action records into record.
  static ArtVisitor RecordingVisitor(WalkRecord& record);
};

WalkRecord* WalkArtTest::gRecord = nullptr;

// These are named arrays because a string literal cannot be a template argument.
constexpr char kAny[] = "any";
constexpr char kPath[] = "path";
constexpr char kGroup[] = "group";
constexpr char kCompound[] = "compound";
constexpr char kRaster[] = "raster";
constexpr char kPlaced[] = "placed";

// Filters, switches and the layer action keep their defaults, so the visitor accepts every layer
// and all art and enters every container. Tests narrow it by changing single fields afterwards.
// The record is passed both as the global target and as the user data, which lets Record compare
// the two.
ArtVisitor WalkArtTest::RecordingVisitor(WalkRecord& record) {
  gRecord = &record;
  ArtVisitor visitor{};
  visitor.anyArtAction = Record<kAny>;
  visitor.pathAction = Record<kPath>;
  visitor.groupAction = Record<kGroup>;
  visitor.compoundPathAction = Record<kCompound>;
  visitor.rasterAction = Record<kRaster>;
  visitor.placedAction = Record<kPlaced>;
  visitor.userData = &record;
  return visitor;
}

using Entries = std::vector<std::string>;

// For each art its type's action comes first, then its contents, then its any-art action. The
// entry "any:g" thus follows everything in g, including "any:g.empty", and marks the group as
// finished. Art added later to a container is visited later.
TEST_F(WalkArtTest, VisitsArtFrontToBackWithContainersFinishedByTheirAnyArtAction) {
  ArtHandle top = FirstLayerGroup();
  Name(AddPath(top, {Straight(0, 0), Straight(10, 0)}), "p1");
  ArtHandle group = AddGroup(top);
  Name(group, "g");
  Name(AddPath(group, {Straight(0, 0), Straight(10, 0)}), "g.p");
  ArtHandle compound = AddCompoundPath(group);
  Name(compound, "g.c");
  Name(AddPath(compound, {Straight(0, 0), Straight(10, 0)}), "g.c.p");
  // An empty container still gets both its own action and its any-art action, with nothing between
  // them.
  Name(AddGroup(group), "g.empty");
  Name(AddRaster(top, {0, 10, 10, 0}), "r");
  Name(AddPlaced(top), "pl");
  // This kind has no action of its own in the visitor, so "any:o" is its single entry.
  Name(AddOther(top), "o");
  host::LayerId second = AddLayer();
  Name(AddPath(LayerGroup(second), {Straight(0, 0), Straight(10, 0)}), "p2");

  WalkRecord record = NewRecord();
  ArtVisitor visitor = RecordingVisitor(record);
  EXPECT_EQ(WalkArt(nullptr, visitor), kNoError);
  EXPECT_EQ(record.entries,
            (Entries{"path:p1", "any:p1", "group:g", "path:g.p", "any:g.p", "compound:g.c", "path:g.c.p",
                     "any:g.c.p", "any:g.c", "group:g.empty", "any:g.empty", "any:g", "raster:r", "any:r",
                     "placed:pl", "any:pl", "any:o", "path:p2", "any:p2"}));
}

TEST_F(WalkArtTest, SwitchesAndFiltersOfTheVisitor) {
  ArtHandle top = FirstLayerGroup();
  ArtHandle group = AddGroup(top);
  Name(group, "g");
  Name(AddPath(group, {Straight(0, 0)}), "g.p");
  ArtHandle compound = AddCompoundPath(top);
  Name(compound, "c");
  Name(AddPath(compound, {Straight(0, 0)}), "c.p");
  // The hidden attribute is on the group alone. Its path is not hidden itself, so under the usable
  // filter "hidden.p" can be kept out only by not entering the rejected group.
  ArtHandle hiddenGroup = AddGroup(top, host::kArtHidden);
  Name(hiddenGroup, "hidden");
  Name(AddPath(hiddenGroup, {Straight(0, 0)}), "hidden.p");

  struct Case {
    const char* name;
    bool doNotEnterGroups;
    bool doNotEnterCompoundPaths;
    bool usableArtOnly;
    Entries expected;
  };
  // The switches and the filter differ in what they leave of a container. With doNotEnterGroups, g
  // still yields "group:g" and "any:g" and loses just its contents, and so does the hidden group.
  // A group the filter rejects yields no entry at all.
  const Case cases[] = {
      {"everything",
       false,
       false,
       false,
       {"group:g", "path:g.p", "any:g.p", "any:g", "compound:c", "path:c.p", "any:c.p", "any:c",
        "group:hidden", "path:hidden.p", "any:hidden.p", "any:hidden"}},
      {"groups not entered",
       true,
       false,
       false,
       {"group:g", "any:g", "compound:c", "path:c.p", "any:c.p", "any:c", "group:hidden", "any:hidden"}},
      {"compound paths not entered",
       false,
       true,
       false,
       {"group:g", "path:g.p", "any:g.p", "any:g", "compound:c", "any:c", "group:hidden", "path:hidden.p",
        "any:hidden.p", "any:hidden"}},
      {"a rejected group is skipped with its contents",
       false,
       false,
       true,
       {"group:g", "path:g.p", "any:g.p", "any:g", "compound:c", "path:c.p", "any:c.p", "any:c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WalkRecord record = NewRecord();
    ArtVisitor visitor = RecordingVisitor(record);
    visitor.doNotEnterGroups = c.doNotEnterGroups;
    visitor.doNotEnterCompoundPaths = c.doNotEnterCompoundPaths;
    // Set only for its own row; the other rows run without a filter, so hidden art is visited
    // there.
    if (c.usableArtOnly) visitor.artFilter = UsableArtFilter;
    EXPECT_EQ(WalkArt(nullptr, visitor), kNoError);
    EXPECT_EQ(record.entries, c.expected);
  }
}

// The root gets no action itself, and its siblings are not visited. A caller that needs the root
// handled has to do so separately.
TEST_F(WalkArtTest, ARootWalksItsChildrenOnly) {
  ArtHandle top = FirstLayerGroup();
  ArtHandle group = AddGroup(top);
  Name(group, "g");
  Name(AddPath(group, {Straight(0, 0)}), "g.p1");
  Name(AddPath(group, {Straight(0, 0)}), "g.p2");
  Name(AddPath(top, {Straight(0, 0)}), "outside");

  WalkRecord record = NewRecord();
  ArtVisitor visitor = RecordingVisitor(record);
  EXPECT_EQ(WalkArt(group, visitor), kNoError);
  EXPECT_EQ(record.entries, (Entries{"path:g.p1", "any:g.p1", "path:g.p2", "any:g.p2"}));
}

TEST_F(WalkArtTest, LayerActionsAndSkippingLayerContents) {
  ArtHandle first = FirstLayerGroup();
  Name(AddPath(first, {Straight(0, 0)}), "p1");
  // Placed between the two usable layers, so the walk must go on past a rejected layer instead of
  // ending there.
  AddLayer(false, true);  // hidden: rejected by the filter
  host::LayerId third = AddLayer();
  Name(AddPath(LayerGroup(third), {Straight(0, 0)}), "p3");

  for (bool skipContents : {false, true}) {
    SCOPED_TRACE(skipContents);
    WalkRecord record = NewRecord();
    ArtVisitor visitor = RecordingVisitor(record);
    visitor.layerFilter = UsableLayerFilter;
    visitor.skipLayerContents = skipContents;
    // The lambda captures nothing, so it can serve as a plain function pointer; it reaches the
    // record through the visitor it is handed.
    visitor.layerAction = [](LayerRef, ArtVisitor& self) -> ErrorCode {
      EXPECT_NE(self.userData, nullptr) << "the layer action is handed the visitor itself";
      static_cast<WalkRecord*>(self.userData)->entries.push_back("layer");
      return kNoError;
    };
    // A layer's action comes before its contents. Three layers yield two "layer" entries, because
    // the rejected one does not reach the action, and skipLayerContents drops the art entries
    // without affecting the layer actions.
    EXPECT_EQ(WalkArt(nullptr, visitor), kNoError);
    EXPECT_EQ(record.entries, skipContents
                                  ? (Entries{"layer", "layer"})
                                  : (Entries{"layer", "path:p1", "any:p1", "layer", "path:p3", "any:p3"}));
  }
}

TEST_F(WalkArtTest, LockedOrHiddenLayersAreNotVisitedUnderTheUsableFilters) {
  for (bool visible : {false, true}) {
    // The first pass adds a hidden, editable layer and the second a visible, locked one. Their
    // paths are neither hidden nor locked, so the art filter would accept them; the layer filter
    // has to keep them out.
    host::LayerId layer = AddLayer(visible, !visible);
    Name(AddPath(LayerGroup(layer), {Straight(0, 0), Straight(5, 5)}), "p");
  }
  WalkRecord record = NewRecord();
  ArtVisitor visitor = RecordingVisitor(record);
  visitor.layerFilter = UsableLayerFilter;
  visitor.artFilter = UsableArtFilter;
  EXPECT_EQ(WalkArt(nullptr, visitor), kNoError);
  EXPECT_TRUE(record.entries.empty());
}

// The top group of a layer is never reported to an action, so a layer without art leaves the
// record empty even with no filter set.
TEST_F(WalkArtTest, AnEmptyDocumentIsWalkedWithoutError) {
  WalkRecord record = NewRecord();
  ArtVisitor visitor = RecordingVisitor(record);
  EXPECT_EQ(WalkArt(nullptr, visitor), kNoError);
  EXPECT_TRUE(record.entries.empty());
}

TEST_F(WalkArtTest, StopWalkInTheThirdPathEndsTheWholeWalkWithStop) {
  ArtHandle top = FirstLayerGroup();
  ArtHandle third = nullptr;
  for (int i = 1; i <= 5; ++i) {
    ArtHandle path = AddPath(top, {Straight(0, 0)});
    Name(path, "p" + std::to_string(i));
    if (i == 3) third = path;
  }
  host::LayerId second = AddLayer();
  // A path in a second layer shows that a stop ends the walk over the layers too, not just over
  // the current list of art.
  Name(AddPath(LayerGroup(second), {Straight(0, 0)}), "q1");

  WalkRecord record = NewRecord();
  record.stopAt = third;
  ArtVisitor visitor = RecordingVisitor(record);
  // An action left null is skipped without error. Without the any-art entries the record shows
  // just the paths reached, and p3 is its last entry because it was recorded before it asked to
  // stop.
  visitor.anyArtAction = nullptr;
  EXPECT_EQ(WalkArt(nullptr, visitor), kStopWalkCode);
  EXPECT_EQ(kStopWalkCode, FourCharCode("STOP"));
  EXPECT_EQ(record.entries, (Entries{"path:p1", "path:p2", "path:p3"}));
}

TEST_F(WalkArtTest, StopWalkInsideAGroupEndsTheWalkBeforeTheGroupIsFinished) {
  ArtHandle top = FirstLayerGroup();
  ArtHandle group = AddGroup(top);
  Name(group, "g");
  ArtHandle inner = AddPath(group, {Straight(0, 0)});
  Name(inner, "g.p1");
  Name(AddPath(group, {Straight(0, 0)}), "g.p2");
  Name(AddPath(top, {Straight(0, 0)}), "after");

  WalkRecord record = NewRecord();
  record.stopAt = inner;
  ArtVisitor visitor = RecordingVisitor(record);
  // After the stop nothing more is called: not the any-art action of g.p1, not its sibling g.p2,
  // not the "any:g" that would finish the group, and not the path after it. Cleanup placed in a
  // container's any-art action does not run on a stopped walk.
  EXPECT_EQ(WalkArt(nullptr, visitor), kStopWalkCode);
  EXPECT_EQ(record.entries, (Entries{"group:g", "path:g.p1"}));
}

TEST_F(WalkArtTest, AnActionsErrorEndsTheWalkAndIsReturnedEvenAfterStopWalk) {
  ArtHandle top = FirstLayerGroup();
  ArtHandle second = nullptr;
  for (int i = 1; i <= 3; ++i) {
    ArtHandle path = AddPath(top, {Straight(0, 0)});
    Name(path, "p" + std::to_string(i));
    if (i == 2) second = path;
  }
  WalkRecord record = NewRecord();
  record.failAt = second;
  record.failure = kBadParameterError;
  ArtVisitor visitor = RecordingVisitor(record);
  // The action's own code comes back unchanged. The failing p2 is recorded by its path action, but
  // its any-art action and p3 are never reached.
  EXPECT_EQ(WalkArt(nullptr, visitor), kBadParameterError);
  EXPECT_EQ(record.entries, (Entries{"path:p1", "any:p1", "path:p2"}));
}

// Nested walks: what an inner walk does to its stop code stays inside it.
struct NestedWalk {
  // The root for the inner walk; the outer walk covers the whole document and so visits this group
  // as well.
  ArtHandle innerRoot = nullptr;
  bool stopInner = false;       // the inner walk stops at its first path
  bool stopOuterFirst = false;  // the outer action stops its walk before it starts the inner one
  // Starts at a value that none of the cases expects, so an inner walk that never ran cannot pass
  // for one that succeeded or stopped.
  ErrorCode innerResult = -1;
  int32_t outerPaths = 0;
  int32_t innerPaths = 0;
};

ErrorCode CountInnerPath(ArtHandle, void* userData) {
  NestedWalk& nested = *static_cast<NestedWalk*>(userData);
  ++nested.innerPaths;
  // Asked for while the inner walk is the running one, so it must end that walk and leave the
  // outer one alone.
  if (nested.stopInner) StopWalk();
  return kNoError;
}

ErrorCode OuterPathStartingAnInnerWalk(ArtHandle, void* userData) {
  NestedWalk& nested = *static_cast<NestedWalk*>(userData);
  ++nested.outerPaths;
  // Only the first outer path starts an inner walk. Otherwise the inner count would grow with each
  // outer path and innerResult would be overwritten.
  if (nested.outerPaths > 1) return kNoError;
  // The request is made for the outer walk and has to survive a complete inner walk before the
  // outer one gets to act on it.
  if (nested.stopOuterFirst) StopWalk();
  ArtVisitor inner{};
  inner.pathAction = CountInnerPath;
  inner.userData = &nested;
  nested.innerResult = WalkArt(nested.innerRoot, inner);
  return kNoError;
}

TEST_F(WalkArtTest, AWalkNestedInAnActionKeepsItsStopToItself) {
  ArtHandle top = FirstLayerGroup();
  for (int i = 0; i < 3; ++i) AddPath(top, {Straight(0, 0)});
  ArtHandle group = AddGroup(top);
  for (int i = 0; i < 3; ++i) AddPath(group, {Straight(0, 0)});

  struct Case {
    const char* name;
    bool stopInner;
    bool stopOuterFirst;
    ErrorCode innerResult;
    int32_t innerPaths;
    ErrorCode outerResult;
    int32_t outerPaths;  // the group's three included
  };
  // In the first row the inner walk ends after 1 path, while the outer one visits its 3 paths and
  // the group's 3, which makes 6. In the second the outer walk has already been asked to stop, yet
  // the inner one still counts 3 and returns kNoError; only then does the outer walk end, after 1
  // path.
  const Case cases[] = {
      {"the inner walk stopped: the outer one goes on", true, false, kStopWalkCode, 1, kNoError, 6},
      {"the outer walk stopped before the inner one: each keeps its own", false, true, kNoError, 3,
       kStopWalkCode, 1},
      {"both stopped", true, true, kStopWalkCode, 1, kStopWalkCode, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each row, since both counters must start at zero and outerPaths also decides
    // whether an inner walk is started.
    NestedWalk nested;
    nested.innerRoot = group;
    nested.stopInner = c.stopInner;
    nested.stopOuterFirst = c.stopOuterFirst;
    ArtVisitor outer{};
    outer.pathAction = OuterPathStartingAnInnerWalk;
    outer.userData = &nested;
    EXPECT_EQ(WalkArt(nullptr, outer), c.outerResult);
    EXPECT_EQ(nested.innerResult, c.innerResult);
    EXPECT_EQ(nested.innerPaths, c.innerPaths);
    EXPECT_EQ(nested.outerPaths, c.outerPaths);
  }
  // A walk after a stopped one starts afresh.
  NestedWalk nested;
  nested.innerRoot = group;
  ArtVisitor counting{};
  counting.pathAction = CountInnerPath;
  counting.userData = &nested;
  // The inner action now runs over the whole document: 3 paths at the top and 3 in the group give
  // 6. A stop left over from the last row would end this walk early.
  EXPECT_EQ(WalkArt(nullptr, counting), kNoError);
  EXPECT_EQ(nested.innerPaths, 6);
}

TEST_F(WalkArtTest, AnActionMayDisposeOfTheArtItIsGiven) {
  ArtHandle top = FirstLayerGroup();
  for (int i = 0; i < 4; ++i) AddPath(top, {Straight(0, 0)});
  // A static local can be used in the lambda without a capture, which keeps the lambda convertible
  // to the plain function pointer the visitor needs.
  static int32_t disposed;
  // Set separately because the initialisation of a static happens once, and a repeated run in the
  // same process would go on counting.
  disposed = 0;
  ArtVisitor visitor{};
  visitor.pathAction = [](ArtHandle art, void*) -> ErrorCode {
    ++disposed;
    // The art is gone when the action returns, so the walk must not need it to find the next
    // sibling. If it did, it would miss paths and the count would fall short of 4.
    return suites::Art()->DisposeArt(art);
  };
  EXPECT_EQ(WalkArt(nullptr, visitor), kNoError);
  EXPECT_EQ(disposed, 4);
  EXPECT_EQ(Tree().ChildCount(Id(top)), 0);
}

}  // namespace
}  // namespace contorneum
