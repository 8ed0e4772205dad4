/*
 * Runs UndoHistory against a real document: changes are made directly on document_ between
 * BeginTransaction() and EndTransaction(), and the history decides at the outermost end whether
 * they form a step. Undo() and Redo() then move the document between the recorded states, and ids
 * held by the tests must become valid or invalid accordingly. A committed step drops the steps
 * that could be redone, and the oldest steps fall away once the limit is reached. Abandoning
 * restores the state from before the transaction and records nothing.
 */
#include "document/undo_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document_fixture.h"

namespace contorneum::host {
namespace {

// The handles lie on their anchors, so the sides are straight. The tests rely on there being four
// anchors.
const PathSegment kSquare[] = {
    {{0, 0}, {0, 0}, {0, 0}, true},
    {{10, 0}, {10, 0}, {10, 0}, true},
    {{10, 10}, {10, 10}, {10, 10}, true},
    {{0, 10}, {0, 10}, {0, 10}, true},
};

// Adds a history to the document, layer and root group of DocumentTest.
class UndoHistoryTest : public DocumentTest {
 protected:
  // One committed transaction running change.
  void Commit(const std::function<void()>& change, const char* text = "Change") {
    // A failed ASSERT inside change returns from that lambda alone, so Commit still goes on to
    // close the transaction.
    ASSERT_EQ(history_.BeginTransaction(), kNoError);
    change();
    // The texts must be set while the transaction is open; outside one they are refused.
    ASSERT_EQ(history_.SetUndoTexts(std::string("Undo ") + text, std::string("Redo ") + text), kNoError);
    ASSERT_EQ(history_.EndTransaction(TransactionEnd::kCommit), kNoError);
  }

  // The history works on document_ itself and keeps at most 5 steps.
  UndoHistory history_{document_, 5};
};

TEST_F(UndoHistoryTest, UndoAndRedoRestoreContentAndKeepReferences) {
  ArtId kept;
  Commit([&] {
    ASSERT_EQ(Art().NewArt(ArtKind::kPath, PaintOrder::kInsideOnTop, root_, &kept), kNoError);
    ASSERT_EQ(Art().EditPath(kept)->AssignSegments(kSquare), kNoError);
    ASSERT_EQ(Art().SetTag(kept, "ContorneumAlignFlags", "1"), kNoError);
  });
  // A full copy to compare with after Undo, since document_ goes on changing.
  const Document afterFirst = document_;
  ArtId added;
  ArtId disposed;
  Commit(
      [&] {
        ASSERT_EQ(Art().NewArt(ArtKind::kGroup, PaintOrder::kBelow, kept, &added), kNoError);
        // Made and disposed of within one transaction, this art exists in neither the state before
        // the step nor the one after it, so Redo must not revive its id.
        ASSERT_EQ(Art().NewArt(ArtKind::kPath, PaintOrder::kInsideOnTop, added, &disposed), kNoError);
        ASSERT_EQ(Art().Dispose(disposed), kNoError);
        PathArt* path = Art().EditPath(kept);
        ASSERT_EQ(path->DeleteSegments(0, 2), kNoError);
        path->SetClosed(true);
        ASSERT_EQ(Art().SetAttributes(kept, kArtSelected, kArtSelected), kNoError);
        ASSERT_EQ(Art().SetTag(kept, "ContorneumAlignFlags", "2"), kNoError);
      },
      "Edit");
  const Document afterSecond = document_;
  ASSERT_EQ(history_.UndoCount(), 2u);
  EXPECT_EQ(history_.UndoText(), "Undo Edit");

  // One Undo has to take back five kinds of change at once: the new group, the deleted anchors,
  // the closing, the selection and the tag. The id in kept must still work afterwards.
  ASSERT_EQ(history_.Undo(), kNoError);
  EXPECT_TRUE(document_.SameContent(afterFirst));
  EXPECT_TRUE(Art().IsValid(kept));
  EXPECT_FALSE(Art().IsValid(added));
  EXPECT_EQ(Art().Path(kept)->SegmentCount(), 4);
  EXPECT_FALSE(Art().Path(kept)->Closed());
  EXPECT_EQ(Art().Attributes(kept), 0u);
  EXPECT_EQ(*Art().Tag(kept, "ContorneumAlignFlags"), "1");
  EXPECT_EQ(history_.RedoText(), "Redo Edit");
  EXPECT_EQ(history_.UndoText(), "Undo Change");

  ASSERT_EQ(history_.Redo(), kNoError);
  EXPECT_TRUE(document_.SameContent(afterSecond));
  EXPECT_TRUE(Art().IsValid(added));
  EXPECT_FALSE(Art().IsValid(disposed));
  EXPECT_EQ(Art().Parent(added), root_);
  // The group was placed below kept and has kept as its next sibling, so siblings run from the
  // bottom up.
  EXPECT_EQ(Art().NextSibling(added), kept);
  EXPECT_EQ(Art().Path(kept)->SegmentCount(), 2);

  // The first Undo takes back the edit and the second takes back the creation of kept, which
  // leaves the root empty. A third finds no step, and both steps wait for Redo.
  ASSERT_EQ(history_.Undo(), kNoError);
  ASSERT_EQ(history_.Undo(), kNoError);
  EXPECT_FALSE(Art().IsValid(kept));
  EXPECT_EQ(document_.Art().ChildCount(root_), 0);
  EXPECT_EQ(history_.Undo(), kNotFoundError);
  EXPECT_EQ(history_.RedoCount(), 2u);
}

TEST_F(UndoHistoryTest, IdsMadeAfterAnUndoNeverNameUndoneArt) {
  ArtId undone;
  Commit(
      [&] { ASSERT_EQ(Art().NewArt(ArtKind::kPath, PaintOrder::kInsideOnTop, root_, &undone), kNoError); });
  ASSERT_EQ(history_.Undo(), kNoError);
  ArtId fresh;
  Commit([&] { ASSERT_EQ(Art().NewArt(ArtKind::kPath, PaintOrder::kInsideOnTop, root_, &fresh), kNoError); });
  // If Undo also rewound the id counter, the new path could get the old id and a stale reference
  // would silently point to different art.
  EXPECT_NE(fresh, undone);
  EXPECT_FALSE(Art().IsValid(undone));
  EXPECT_EQ(history_.RedoCount(), 0u);  // a new step drops what could be redone
}

TEST_F(UndoHistoryTest, TransactionsThatChangeNothingRecordNothing) {
  ArtId existing;
  Commit(
      [&] { ASSERT_EQ(Art().NewArt(ArtKind::kPath, PaintOrder::kInsideOnTop, root_, &existing), kNoError); });
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // Commit sets undo texts even for these cases, so texts alone do not make a step; the content
  // has to differ between the start and the end of the transaction.
  const Case cases[] = {
      {"nothing", [] {}},
      {"temporary art made and disposed of",
       [&] {
         ArtId temporary;
         ASSERT_EQ(Art().NewArt(ArtKind::kGroup, PaintOrder::kInsideOnTop, root_, &temporary), kNoError);
         ASSERT_EQ(Art().Dispose(temporary), kNoError);
       }},
      {"an attribute set and cleared",
       [&] {
         ASSERT_EQ(Art().SetAttributes(existing, kArtHidden, kArtHidden), kNoError);
         ASSERT_EQ(Art().SetAttributes(existing, kArtHidden, 0), kNoError);
       }},
      {"a path opened for editing only", [&] { ASSERT_NE(Art().EditPath(existing), nullptr); }},
  };
  for (const Case& test : cases) {
    Commit(test.change);
    // The one step is the creation of existing.
    EXPECT_EQ(history_.UndoCount(), 1u) << test.what;
  }
}

// Selecting art or anchors is no step: without undo texts it records nothing
// and leaves Redo as it was; the same change made by an operation that names
// itself is a step.
TEST_F(UndoHistoryTest, ASelectionChangeAloneIsNoStep) {
  ArtId path;
  Commit([&] {
    ASSERT_EQ(Art().NewArt(ArtKind::kPath, PaintOrder::kInsideOnTop, root_, &path), kNoError);
    ASSERT_EQ(Art().EditPath(path)->SetSegmentCount(2), kNoError);
  });
  // Hiding the path and undoing that leaves a step to redo, which the selection below could
  // wrongly discard.
  Commit([&] { ASSERT_EQ(Art().SetAttributes(path, kArtHidden, kArtHidden), kNoError); }, "Hide");
  ASSERT_EQ(history_.Undo(), kNoError);
  ASSERT_EQ(history_.RedoCount(), 1u);

  const auto select = [&] {
    ASSERT_EQ(Art().SetAttributes(path, kArtSelected, kArtSelected), kNoError);
    ASSERT_EQ(Art().EditPath(path)->SetSelectState(1, SegmentSelectState::kAnchor), kNoError);
  };
  // Commit is not used here because it would set undo texts and so turn the selection into a step.
  ASSERT_EQ(history_.BeginTransaction(), kNoError);
  select();
  ASSERT_EQ(history_.EndTransaction(TransactionEnd::kCommit), kNoError);
  EXPECT_EQ(history_.UndoCount(), 1u);
  EXPECT_EQ(history_.UndoText(), "Undo Change") << "the step below stays on top";
  EXPECT_EQ(history_.RedoCount(), 1u) << "Redo still brings back the hidden path";
  EXPECT_EQ(Art().Path(path)->SelectState(1), SegmentSelectState::kAnchor) << "the selection itself stays";

  // Without deselecting first, select would change nothing and no step would be recorded even with
  // texts. This runs outside a transaction and adds no step itself.
  ASSERT_EQ(Art().SetAttributes(path, kArtSelected, 0), kNoError);
  Commit(select, "Select");
  EXPECT_EQ(history_.UndoCount(), 2u);
}

TEST_F(UndoHistoryTest, AbandonPutsTheDocumentBack) {
  ArtId existing;
  Commit(
      [&] { ASSERT_EQ(Art().NewArt(ArtKind::kPath, PaintOrder::kInsideOnTop, root_, &existing), kNoError); });
  const Document before = document_;
  ArtId made;
  ASSERT_EQ(history_.BeginTransaction(), kNoError);
  ASSERT_EQ(Art().NewArt(ArtKind::kPath, PaintOrder::kInsideOnTop, root_, &made), kNoError);
  // New art, disposed art and a layer name are changed together, so restoring the art alone would
  // not pass.
  ASSERT_EQ(Art().Dispose(existing), kNoError);
  ASSERT_EQ(document_.SetLayerName(layer_, "Renamed"), kNoError);
  ASSERT_EQ(history_.EndTransaction(TransactionEnd::kAbandon), kNoError);
  EXPECT_TRUE(document_.SameContent(before));
  EXPECT_TRUE(Art().IsValid(existing));
  EXPECT_FALSE(Art().IsValid(made));
  EXPECT_EQ(history_.UndoCount(), 1u);
}

TEST_F(UndoHistoryTest, NestedTransactionsCommitOnceAtTheOutermostEnd) {
  ArtId inner;
  ASSERT_EQ(history_.BeginTransaction(), kNoError);
  ASSERT_EQ(history_.BeginTransaction(), kNoError);
  ASSERT_EQ(Art().NewArt(ArtKind::kPath, PaintOrder::kInsideOnTop, root_, &inner), kNoError);
  ASSERT_EQ(history_.EndTransaction(TransactionEnd::kCommit), kNoError);
  // The inner commit merely closes its own level; the step is recorded at the outer end.
  EXPECT_TRUE(history_.InTransaction());
  // Undo during an open transaction is a misuse error, unlike the kNotFoundError of an empty
  // history.
  EXPECT_EQ(history_.Undo(), kBadParameterError);
  ASSERT_EQ(history_.EndTransaction(TransactionEnd::kCommit), kNoError);
  EXPECT_EQ(history_.UndoCount(), 1u);

  // An abandon inside abandons everything.
  ASSERT_EQ(history_.BeginTransaction(), kNoError);
  // This disposal happens before the inner transaction begins, yet the inner abandon must take it
  // back as well.
  ASSERT_EQ(Art().Dispose(inner), kNoError);
  ASSERT_EQ(history_.BeginTransaction(), kNoError);
  ASSERT_EQ(history_.EndTransaction(TransactionEnd::kAbandon), kNoError);
  // The outer end still succeeds although it asks for a commit; the earlier abandon wins and no
  // step is added.
  ASSERT_EQ(history_.EndTransaction(TransactionEnd::kCommit), kNoError);
  EXPECT_TRUE(Art().IsValid(inner));
  EXPECT_EQ(history_.UndoCount(), 1u);
}

TEST_F(UndoHistoryTest, MisuseIsRefused) {
  // Ending or naming a transaction that was not begun is a bad parameter, while an empty history
  // answers Undo and Redo with not found.
  EXPECT_EQ(history_.EndTransaction(TransactionEnd::kCommit), kBadParameterError);
  EXPECT_EQ(history_.SetUndoTexts("Undo", "Redo"), kBadParameterError);
  EXPECT_EQ(history_.Undo(), kNotFoundError);
  EXPECT_EQ(history_.Redo(), kNotFoundError);
  EXPECT_EQ(history_.UndoText(), "");
}

TEST_F(UndoHistoryTest, OnlyTheNewestStepsAreKept) {
  // Steps 0 to 7 are committed and the limit of 5 keeps 3 to 7.
  for (int i = 0; i < 8; ++i) {
    // The temporary string behind c_str() lives until the call to Commit returns.
    Commit([&] { ASSERT_EQ(document_.SetLayerName(layer_, "Layer " + std::to_string(i)), kNoError); },
           std::to_string(i).c_str());
  }
  ASSERT_EQ(history_.UndoCount(), 5u);
  // Undoes until the history runs out, five times here.
  while (history_.Undo() == kNoError) {
  }
  EXPECT_EQ(document_.FindLayer(layer_)->name, "Layer 2");  // the state before step 3
  EXPECT_EQ(history_.RedoText(), "Redo 3");
}

// A document of 100k paths: the snapshot of each transaction shares the paths'
// anchors, so editing one path and undoing it stays quick.
TEST_F(UndoHistoryTest, LargeDocumentsUndoOneEdit) {
  constexpr int kPaths = 100000;
  std::vector<ArtId> paths(kPaths);
  Commit([&] {
    // Taken by reference, so that NewArt stores the ids in paths for use after the commit.
    for (ArtId& art : paths) {
      PathArt path;
      ASSERT_EQ(path.AssignSegments(kSquare), kNoError);
      ASSERT_EQ(Art().NewArt(std::move(path), PaintOrder::kInsideOnTop, root_, &art), kNoError);
    }
  });
  // The address is kept to compare after another path is edited: the same address means this path
  // was not duplicated.
  const PathArt* untouched = Art().Path(paths[1]);
  Commit([&] { ASSERT_EQ(Art().EditPath(paths[kPaths / 2])->DeleteSegments(0, 1), kNoError); });
  EXPECT_EQ(Art().Path(paths[kPaths / 2])->SegmentCount(), 3);
  EXPECT_EQ(Art().Path(paths[1]), untouched);  // shared, not copied
  ASSERT_EQ(history_.Undo(), kNoError);
  EXPECT_EQ(Art().Path(paths[kPaths / 2])->SegmentCount(), 4);
  EXPECT_EQ(Art().ChildCount(root_), kPaths);
  ASSERT_EQ(history_.Undo(), kNoError);
  EXPECT_EQ(Art().ArtCount(), 1u);  // the layer's root group
  // Redoing the first step brings back all the paths under the ids they had before.
  ASSERT_EQ(history_.Redo(), kNoError);
  EXPECT_TRUE(Art().IsValid(paths.back()));
}

}  // namespace
}  // namespace contorneum::host
