// Tags on art, the art sets the plug-in holds, the selected art they are
// filled with, and the undo transaction of a palette callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite_test_fixture.h"
#include "suites/art_handle.h"

namespace contorneum::host {
namespace {

// Exercises tags, art sets and the selected-art query through their suites, and checks the effect
// on the document, the live set count and the undo history. The fixture makes one layer, and its
// helpers build art directly in the tree, so the suites under test are not needed to prepare a
// case. Tag and Members read results back through the suites and turn them into strings and ids
// that can be compared. The undo tests bracket their edits either with explicit transactions or
// with pushed application contexts, and then step back through the history.
class ArtSetAndTagTest : public SuiteTest {
 protected:
  ArtSetAndTagTest() {
    EXPECT_EQ(host_.document().NewLayer("Layer 1", 0, &layer_), kNoError);
    root_ = host_.document().FindLayer(layer_)->group;
  }

  // New art of kind inside container (the layer's group by default), on top.
  ArtId New(ArtKind kind, ArtId container = {}) {
    ArtId created;
    // Each piece goes on top of its container, so art made later lies in front of art made
    // earlier. The selection test derives its expected order from this.
    EXPECT_EQ(tree().NewArt(kind, PaintOrder::kInsideOnTop, container.IsNull() ? root_ : container, &created),
              kNoError);
    return created;
  }
  void Set(ArtId art, uint32_t attributes) {
    // The mask covers all attributes, so each call replaces the whole state: passing 0 deselects,
    // and passing only hidden also clears selected.
    EXPECT_EQ(tree().SetAttributes(art, kAllArtAttributes, attributes), kNoError);
  }
  ArtTree& tree() { return host_.document().Art(); }

  std::string Tag(ArtId art, const char* name, int32_t capacity = 64, ErrorCode expected = kNoError) {
    // The buffer starts full of '#', so an ending zero found in it must have been written by the
    // call and no leftover can pass for an empty value. The capacity handed over counts the ending
    // zero.
    std::vector<char> value(static_cast<size_t>(capacity) + 1, '#');
    EXPECT_EQ(tags_.GetArtTag(ToArtHandle(art), name, value.data(), capacity), expected) << name;
    // The text is read only when success was expected; a caller that expects an error can ignore
    // the empty string.
    return expected == kNoError ? std::string(value.data()) : std::string();
  }

  std::vector<ArtId> Members(ArtSetRef set) {
    // If counting fails, -1 makes the loop run zero times and the failure is reported once.
    int32_t count = -1;
    EXPECT_EQ(sets_.CountArtSet(set, &count), kNoError);
    std::vector<ArtId> members;
    for (int32_t i = 0; i < count; ++i) {
      ArtHandle art = nullptr;
      EXPECT_EQ(sets_.IndexArtSet(set, i, &art), kNoError);
      // Handles are turned back into ids so that the caller can compare whole lists, order
      // included.
      members.push_back(FromArtHandle(art));
    }
    return members;
  }

  // These references are initialised before the constructor's body runs, so they are ready when
  // the layer is made.
  const TagSuite& tags_ = Acquire<TagSuite>(kTagSuiteName, kTagSuiteVersion);
  const ArtSetSuite& sets_ = Acquire<ArtSetSuite>(kArtSetSuiteName, kArtSetSuiteVersion);
  const MatchingArtSuite& matching_ =
      Acquire<MatchingArtSuite>(kMatchingArtSuiteName, kMatchingArtSuiteVersion);
  LayerId layer_;
  ArtId root_;
};

TEST_F(ArtSetAndTagTest, TagsAreSetReplacedReadAndRemoved) {
  const ArtId path = New(ArtKind::kPath);
  const ArtHandle handle = ToArtHandle(path);
  Tag(path, "ContorneumAlignFlags", 64, kNotFoundError);
  // Values are byte strings ended by a zero, and bytes above 127 must come back unchanged. The
  // second tag is there to show that edits to one name leave the other alone.
  ASSERT_EQ(tags_.SetArtTag(handle, "ContorneumAlignFlags", "\xC0\x80"), kNoError);
  ASSERT_EQ(tags_.SetArtTag(handle, "Other", "x"), kNoError);
  EXPECT_EQ(Tag(path, "ContorneumAlignFlags"), "\xC0\x80");
  ASSERT_EQ(tags_.SetArtTag(handle, "ContorneumAlignFlags", "\xA0\x81\x80"), kNoError);
  // Three bytes and the ending zero need exactly 4. With a capacity of 3 the next call must fail,
  // not cut the value as GetCustomColor cuts a name.
  EXPECT_EQ(Tag(path, "ContorneumAlignFlags", 4), "\xA0\x81\x80") << "the value and its end fit exactly";
  Tag(path, "ContorneumAlignFlags", 3, kBadParameterError);  // no room for the end
  EXPECT_EQ(Tag(path, "Other"), "x");

  ASSERT_EQ(tags_.RemoveArtTag(handle, "ContorneumAlignFlags"), kNoError);
  Tag(path, "ContorneumAlignFlags", 64, kNotFoundError);
  // Removing a tag that is already gone is reported, unlike disposing of handle zero or freeing a
  // null block, which succeed.
  EXPECT_EQ(tags_.RemoveArtTag(handle, "ContorneumAlignFlags"), kNotFoundError);
  EXPECT_EQ(Tag(path, "Other"), "x") << "other tags stay";

  char value[8];
  // One handle is null; the other is made from an id that no call in this test returned.
  for (const ArtHandle bad : {ArtHandle{nullptr}, ToArtHandle(ArtId{999, 999})}) {
    EXPECT_EQ(tags_.GetArtTag(bad, "Other", value, 8), kBadParameterError);
    EXPECT_EQ(tags_.SetArtTag(bad, "Other", "y"), kBadParameterError);
    EXPECT_EQ(tags_.RemoveArtTag(bad, "Other"), kBadParameterError);
  }
  // A name must be neither empty nor null, a value must not be null, and reading needs a buffer
  // with some capacity.
  EXPECT_EQ(tags_.SetArtTag(handle, "", "y"), kBadParameterError);
  EXPECT_EQ(tags_.SetArtTag(handle, nullptr, "y"), kBadParameterError);
  EXPECT_EQ(tags_.SetArtTag(handle, "Other", nullptr), kBadParameterError);
  EXPECT_EQ(tags_.GetArtTag(handle, "Other", nullptr, 8), kBadParameterError);
  EXPECT_EQ(tags_.GetArtTag(handle, "Other", value, 0), kBadParameterError);
}

TEST_F(ArtSetAndTagTest, TagChangesAreUndoneWithTheirTransaction) {
  const ArtId path = New(ArtKind::kPath);
  const ArtHandle handle = ToArtHandle(path);
  UndoHistory& history = host_.undoHistory();
  struct Step {
    const char* value;  // null: remove
  };
  // Each entry gets its own transaction: create the tag, replace its value, remove it. Undo must
  // therefore reverse three different kinds of change.
  const Step steps[] = {{"\xC0"}, {"\xE0"}, {nullptr}};
  for (const Step& step : steps) {
    ASSERT_EQ(history.BeginTransaction(), kNoError);
    ASSERT_EQ(step.value ? tags_.SetArtTag(handle, "ContorneumAlignFlags", step.value)
                         : tags_.RemoveArtTag(handle, "ContorneumAlignFlags"),
              kNoError);
    ASSERT_EQ(history.EndTransaction(TransactionEnd::kCommit), kNoError);
  }
  ASSERT_EQ(history.UndoCount(), 3u);
  // The newest step goes first, so undoing the removal brings back the second value, the next undo
  // the first value, and the last one leaves no tag.
  ASSERT_EQ(history.Undo(), kNoError);
  EXPECT_EQ(Tag(path, "ContorneumAlignFlags"), "\xE0");
  ASSERT_EQ(history.Undo(), kNoError);
  EXPECT_EQ(Tag(path, "ContorneumAlignFlags"), "\xC0");
  ASSERT_EQ(history.Undo(), kNoError);
  Tag(path, "ContorneumAlignFlags", 64, kNotFoundError);

  // Writing the value a tag has is no change and leaves no step.
  ASSERT_EQ(history.Redo(), kNoError);
  ASSERT_EQ(history.BeginTransaction(), kNoError);
  ASSERT_EQ(tags_.SetArtTag(handle, "ContorneumAlignFlags", "\xC0"), kNoError);
  ASSERT_EQ(history.EndTransaction(TransactionEnd::kCommit), kNoError);
  EXPECT_EQ(history.RedoCount(), 2u) << "no step was recorded, so the redo steps stay";
}

TEST_F(ArtSetAndTagTest, SetsHoldArtOnceInOrderAndAreCountedUntilDisposed) {
  const ArtId a = New(ArtKind::kPath);
  const ArtId b = New(ArtKind::kGroup);
  ArtSetRef set = nullptr;
  ASSERT_EQ(sets_.NewArtSet(&set), kNoError);
  ArtSetRef other = nullptr;
  ASSERT_EQ(sets_.NewArtSet(&other), kNoError);
  EXPECT_EQ(host_.artSets().LiveCount(), 2u);

  // Adding b a second time succeeds but changes nothing: the set keeps b, a in the order of first
  // adding.
  for (const ArtId art : {b, a, b}) ASSERT_EQ(sets_.AddArtToArtSet(set, ToArtHandle(art)), kNoError);
  EXPECT_EQ(Members(set), (std::vector<ArtId>{b, a}));
  EXPECT_TRUE(Members(other).empty());
  ArtHandle art = nullptr;
  // Two members make 0 and 1 the valid indexes, so 2 is the first one past the end.
  EXPECT_EQ(sets_.IndexArtSet(set, 2, &art), kBadParameterError);
  EXPECT_EQ(sets_.IndexArtSet(set, -1, &art), kBadParameterError);
  EXPECT_EQ(sets_.AddArtToArtSet(set, nullptr), kBadParameterError);

  ASSERT_EQ(sets_.DisposeArtSet(&set), kNoError);
  // Disposal takes the address of the reference and clears it, so the caller is not left holding
  // the old value.
  EXPECT_EQ(set, nullptr);
  EXPECT_EQ(host_.artSets().LiveCount(), 1u);
  // The copy must be taken before disposal, because disposal sets other to null and the later
  // checks need the old value.
  ArtSetRef stale = other;
  ASSERT_EQ(sets_.DisposeArtSet(&other), kNoError);
  EXPECT_EQ(host_.artSets().LiveCount(), 0u);
  int32_t count = 0;
  EXPECT_EQ(sets_.CountArtSet(stale, &count), kBadParameterError)
      << "a disposed set is refused, never followed";
  EXPECT_EQ(sets_.DisposeArtSet(&stale), kBadParameterError);
  EXPECT_EQ(sets_.NewArtSet(nullptr), kBadParameterError);
}

TEST_F(ArtSetAndTagTest, SelectedArtIsTheOutermostOfUsableLayersFrontToBack) {
  Document& document = host_.document();
  // The bottom layer: a selected path, below an unselected group holding a
  // selected path and a selected group whose members are selected too.
  const ArtId bottomPath = New(ArtKind::kPath);
  // From bottom to top the layer now gets the path, this group, the selected group, the hidden
  // path and the hidden group.
  const ArtId openGroup = New(ArtKind::kGroup);
  const ArtId inOpenGroup = New(ArtKind::kPath, openGroup);
  const ArtId unselected = New(ArtKind::kPath, openGroup);
  const ArtId selectedGroup = New(ArtKind::kGroup);
  // Selected inside a selected group: the group stands for it, so the member itself must not be
  // listed.
  const ArtId member = New(ArtKind::kPath, selectedGroup);
  const ArtId hidden = New(ArtKind::kPath);
  const ArtId hiddenGroup = New(ArtKind::kGroup);
  // This path is selected and not hidden itself, yet it is left out because its group is hidden.
  const ArtId inHiddenGroup = New(ArtKind::kPath, hiddenGroup);
  for (const ArtId art : {bottomPath, inOpenGroup, selectedGroup, member, inHiddenGroup})
    Set(art, kArtSelected);
  Set(unselected, 0);
  Set(hidden, kArtSelected | kArtHidden);
  Set(hiddenGroup, kArtHidden);

  // The top layer's selected compound path; locked and hidden layers' art is left out.
  LayerId top;
  // Index 1 puts this layer in front of the first one, which is why its compound path heads the
  // expected list.
  ASSERT_EQ(document.NewLayer("Top", 1, &top), kNoError);
  ArtId compound;
  ASSERT_EQ(tree().NewArt(ArtKind::kCompoundPath, PaintOrder::kInsideOnTop, document.FindLayer(top)->group,
                          &compound),
            kNoError);
  Set(compound, kArtSelected);
  Set(New(ArtKind::kPath, compound), kArtSelected);
  for (const bool locked : {true, false}) {
    LayerId unusable;
    // The locked layer goes in at index 0 and the hidden one at index 2, so neither is in front of
    // everything. Both hold selected art that would be listed if the layer's state were ignored.
    ASSERT_EQ(document.NewLayer(locked ? "Locked" : "Hidden", locked ? 0 : 2, &unusable), kNoError);
    ArtId art;
    ASSERT_EQ(
        tree().NewArt(ArtKind::kPath, PaintOrder::kInsideOnTop, document.FindLayer(unusable)->group, &art),
        kNoError);
    Set(art, kArtSelected);
    ASSERT_EQ(locked ? document.SetLayerEditable(unusable, false) : document.SetLayerVisible(unusable, false),
              kNoError);
  }

  ArtSetRef set = nullptr;
  ASSERT_EQ(sets_.NewArtSet(&set), kNoError);
  // This member is not selected; it is put in first so that its absence afterwards proves the set
  // was emptied before filling.
  ASSERT_EQ(sets_.AddArtToArtSet(set, ToArtHandle(unselected)), kNoError);
  ASSERT_EQ(matching_.GetSelectedArt(set), kNoError);
  // The top layer comes first, then the lower layer from its front: the selected group, the path
  // inside the unselected group, and the bottom path. The unselected group is searched but not
  // listed.
  EXPECT_EQ(Members(set), (std::vector<ArtId>{compound, selectedGroup, inOpenGroup, bottomPath}))
      << "emptied first, then front to back";
  ASSERT_EQ(sets_.DisposeArtSet(&set), kNoError);
  EXPECT_EQ(matching_.GetSelectedArt(nullptr), kBadParameterError);
}

// A palette button's procedure, run by the toolkit outside any message: it
// pushes the application context, sets its undo texts and edits the document.
TEST_F(ArtSetAndTagTest, APaletteCallbackIsOneUndoStepWithItsTexts) {
  const ContextSuite& context = Acquire<ContextSuite>(kContextSuiteName, kContextSuiteVersion);
  const UndoSuite& undo = Acquire<UndoSuite>(kUndoSuiteName, kUndoSuiteVersion);
  const ArtId path = New(ArtKind::kPath);
  // The test must start outside any message, or the transaction could belong to the message
  // instead of the pushed context.
  ASSERT_EQ(host_.messageDepth(), 0);

  AppContextRef outer = nullptr;
  AppContextRef inner = nullptr;
  ASSERT_EQ(context.PushAppContext(host_.plugin(), &outer), kNoError);
  // The second push nests in the first. Contexts are popped in reverse order, and the texts and
  // the edit made inside the inner one must outlive its pop.
  ASSERT_EQ(context.PushAppContext(host_.plugin(), &inner), kNoError);
  ASSERT_EQ(undo.SetUndoText("Undo Align Points", "Redo Align Points"), kNoError);
  ASSERT_EQ(tags_.SetArtTag(ToArtHandle(path), "ContorneumAlignFlags", "\xC0"), kNoError);
  ASSERT_EQ(context.PopAppContext(inner), kNoError);
  EXPECT_EQ(host_.undoHistory().UndoCount(), 0u) << "only the outermost pop ends the step";
  ASSERT_EQ(context.PopAppContext(outer), kNoError);

  ASSERT_EQ(host_.undoHistory().UndoCount(), 1u);
  EXPECT_EQ(host_.undoHistory().UndoText(), "Undo Align Points");
  // One undo takes the tag away again, so the edit belonged to the step that carries the texts.
  ASSERT_EQ(host_.undoHistory().Undo(), kNoError);
  Tag(path, "ContorneumAlignFlags", 64, kNotFoundError);

  EXPECT_EQ(undo.SetUndoText("Undo", "Redo"), kBadParameterError) << "no context, no message: no transaction";
  // outer still holds its old value after the pop, so this offers a reference that was valid once.
  EXPECT_EQ(context.PopAppContext(outer), kBadParameterError) << "nothing is pushed";
}

}  // namespace
}  // namespace contorneum::host
