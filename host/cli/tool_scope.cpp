/*
 * Limits a tool run to chosen art by locking the rest, then puts locks and selection back as they
 * were. ResolveSvgIds turns ids into art, LockEverythingBut takes that art as its targets and
 * fills a SavedLocks list, and RestoreLocks needs that same list once the tool has run.
 * RestoreSelection matches the two documents by ArtId, so it relies on both using one id for the
 * same art. Nothing is kept here between calls.
 */
#include "cli/tool_scope.h"

#include <algorithm>
#include <unordered_set>

namespace contorneum::host {

ArtId FindArtBySvgId(const Document& document, std::string_view id) {
  ArtId found;
  const ArtTree& tree = document.Art();
  // An id attribute in the markup decides alone; the tag counts only for art without one. Art with
  // markup id "a" and tag "b" answers to "a", not to "b".
  const auto hasId = [&](ArtId art) {
    if (const SourceMarkup* source = tree.Source(art)) {
      for (const auto& [name, value] : source->attributes) {
        if (name == "id") return value == id;
      }
    }
    const std::string* tag = tree.Tag(art, kSvgIdTag);
    return tag != nullptr && *tag == id;
  };
  document.Walk([&](ArtId art) {
    if (!hasId(art)) return WalkStep::kContinue;
    found = art;
    return WalkStep::kStop;
  });
  return found;
}

StatusOr<std::vector<ArtId>> ResolveSvgIds(const Document& document, std::span<const std::string> ids) {
  std::vector<ArtId> found;
  std::vector<std::string> unknown;
  // An id given twice puts its art in the result twice, and an empty list succeeds with an empty
  // result.
  for (const std::string& id : ids) {
    const ArtId art = FindArtBySvgId(document, id);
    if (art.IsNull()) {
      unknown.push_back("\"" + id + "\"");
    } else {
      found.push_back(art);
    }
  }
  if (unknown.empty()) return found;
  std::string list;
  for (const std::string& id : unknown) list += (list.empty() ? "" : ", ") + id;
  return Status::Failure(
      std::string(unknown.size() == 1 ? "no element has the id " : "no elements have the ids ") + list);
}

ErrorCode LockEverythingBut(Document& document, std::span<const ArtId> targets, SavedLocks* saved) {
  saved->clear();
  ArtTree& tree = document.Art();
  // The groups around a target stay unlocked; their other children do not.
  std::unordered_set<uint64_t> around;
  for (ArtId target : targets) {
    for (ArtId parent = tree.Parent(target); !parent.IsNull(); parent = tree.Parent(parent))
      around.insert(parent.ToBits());
  }
  const auto isTarget = [&](ArtId art) {
    return std::find(targets.begin(), targets.end(), art) != targets.end();
  };
  // Collected first and locked after the walk, so that no attribute changes while the tree is
  // being walked.
  std::vector<ArtId> toLock;
  document.Walk([&](ArtId art) {
    // Tested before the around set: a target that holds another target is in both, and going on
    // into it would lock its other children.
    if (isTarget(art)) return WalkStep::kSkipChildren;
    if (tree.IsLayerRoot(art) || around.contains(art.ToBits())) return WalkStep::kContinue;
    // Every object is locked, not only the outermost: a walk that looks at an
    // art's own lock alone must skip it too.
    toLock.push_back(art);
    return WalkStep::kContinue;
  });
  for (ArtId art : toLock) {
    // Saved before the change, so that after a failure the list still covers everything locked so
    // far.
    saved->emplace_back(art, tree.Attributes(art, kArtLocked));
    if (ErrorCode error = tree.SetAttributes(art, kArtLocked, kArtLocked)) return error;
  }
  return kNoError;
}

ErrorCode RestoreLocks(Document& document, const SavedLocks& saved) {
  ArtTree& tree = document.Art();
  for (const auto& [art, lock] : saved) {
    if (!tree.IsValid(art)) continue;
    if (ErrorCode error = tree.SetAttributes(art, kArtLocked, lock)) return error;
  }
  return kNoError;
}

std::pair<RealPoint, RealPoint> MarqueeInDocument(const Document& document, const MarqueeCorners& marquee) {
  const double height = document.ArtboardHeight();
  // Only y is flipped: with a height of 100, corners (10, 20) and (40, 60) become (10, 80) and
  // (40, 40). The corners keep their order and are not sorted.
  return {RealPoint{static_cast<float>(marquee.x0), static_cast<float>(height - marquee.y0)},
          RealPoint{static_cast<float>(marquee.x1), static_cast<float>(height - marquee.y1)}};
}

bool HoldsSelectedAnchors(const Document& document) {
  const ArtTree& tree = document.Art();
  const auto artSelected = [&](ArtId art) {
    for (; !art.IsNull(); art = tree.Parent(art)) {
      if (tree.Attributes(art, kArtSelected) != 0) return true;
    }
    return false;
  };
  // Walk returns false when a callback stopped it, which here means a path was found.
  return !document.Walk([&](ArtId art) {
    if (tree.Attributes(art, kArtHidden) != 0) return WalkStep::kSkipChildren;
    const PathArt* path = tree.Path(art);
    if (path != nullptr && path->AnySegmentSelected() && artSelected(art) && document.IsArtEditable(art))
      return WalkStep::kStop;
    return WalkStep::kContinue;
  });
}

ErrorCode RestoreSelection(Document& result, const Document& original) {
  ArtTree& tree = result.Art();
  const ArtTree& before = original.Art();
  std::vector<ArtId> art;
  result.Walk([&](ArtId each) {
    art.push_back(each);
    return WalkStep::kContinue;
  });
  for (ArtId each : art) {
    const bool kept = before.IsValid(each);
    if (!tree.IsLayerRoot(each)) {
      const uint32_t selected = kept ? before.Attributes(each, kArtSelected) : 0;
      if (tree.Attributes(each, kArtSelected) != selected) {
        if (ErrorCode error = tree.SetAttributes(each, kArtSelected, selected)) return error;
      }
    }
    const PathArt* path = tree.Path(each);
    if (path == nullptr) continue;
    const PathArt* was = kept ? before.Path(each) : nullptr;
    // With equal counts, states are matched by index, even if the anchors have moved.
    const bool sameCount = was != nullptr && was->SegmentCount() == path->SegmentCount();
    bool differs = false;
    for (int32_t i = 0; i < path->SegmentCount() && !differs; ++i)
      differs = path->SelectState(i) != (sameCount ? was->SelectState(i) : SegmentSelectState::kNone);
    if (!differs) continue;
    PathArt* edit = tree.EditPath(each);
    if (!sameCount) {
      edit->SetAllSelectStates(SegmentSelectState::kNone);
      continue;
    }
    // sameCount holds here, so was is not null and i is in range for both paths.
    for (int32_t i = 0; i < edit->SegmentCount(); ++i) {
      if (ErrorCode error = edit->SetSelectState(i, was->SelectState(i))) return error;
    }
  }
  return kNoError;
}

}  // namespace contorneum::host
