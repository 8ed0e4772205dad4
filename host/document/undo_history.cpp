/*
 * Keeps undo and redo steps for one document by holding whole copies of it and swapping them with
 * the live content. The outermost BeginTransaction takes the copy, and the outermost
 * EndTransaction swaps it back, drops it or pushes it as an undo step. Undo and Redo pass a step
 * between the two lists and swap content on the way, so a step carries whichever state is not in
 * the document. Both refuse to run while a transaction is open.
 */
#include "document/undo_history.h"

#include <new>
#include <utility>

namespace contorneum::host {
namespace {
const std::string kNoText;
}  // namespace

UndoHistory::UndoHistory(Document& document, size_t maxSteps)
    : document_(document), maxSteps_(maxSteps == 0 ? 1 : maxSteps) {}

ErrorCode UndoHistory::BeginTransaction() {
  if (depth_ > 0) {
    ++depth_;
    return kNoError;
  }
  // depth_ is raised only after the copy exists, so a failed copy leaves no transaction open.
  try {
    start_.emplace(document_);
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
  startChangeCount_ = document_.ChangeCount();
  depth_ = 1;
  abandoned_ = false;
  undoText_.clear();
  redoText_.clear();
  return kNoError;
}

ErrorCode UndoHistory::SetUndoTexts(std::string_view undoText, std::string_view redoText) {
  if (depth_ == 0) return kBadParameterError;
  try {
    undoText_ = std::string(undoText);
    redoText_ = std::string(redoText);
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
  return kNoError;
}

ErrorCode UndoHistory::EndTransaction(TransactionEnd end) {
  if (depth_ == 0) return kBadParameterError;
  // Stays set until the next outermost begin: an inner abandon followed by an outer commit still
  // restores the start.
  if (end == TransactionEnd::kAbandon) abandoned_ = true;
  if (--depth_ > 0) return kNoError;

  Document start = std::move(*start_);
  start_.reset();
  if (abandoned_) {
    if (document_.ChangeCount() != startChangeCount_) document_.SwapContent(start);
    return kNoError;
  }
  // The counter is compared first, as it can spare the comparison of the whole content.
  if (document_.ChangeCount() == startChangeCount_ || document_.SameContent(start)) return kNoError;
  // Selecting is no step of its own, as in any drawing program: a change of
  // the selection alone, without undo texts, neither becomes a step nor
  // drops what Redo would bring back.
  if (undoText_.empty() && redoText_.empty() && document_.SameContent(start, true)) return kNoError;
  try {
    undo_.push_back(Step{std::move(start), std::move(undoText_), std::move(redoText_)});
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;  // the change stays, but cannot be undone
  }
  if (undo_.size() > maxSteps_) undo_.pop_front();
  redo_.clear();
  return kNoError;
}

ErrorCode UndoHistory::RevertTransaction() {
  if (depth_ == 0) return kBadParameterError;
  if (document_.ChangeCount() == startChangeCount_) return kNoError;
  try {
    // Swaps in a second copy, because start_ must stay intact for a later revert or abandon.
    Document start = *start_;
    document_.SwapContent(start);
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
  // The reverted state becomes the new baseline, so ending the transaction right away records
  // nothing.
  startChangeCount_ = document_.ChangeCount();
  return kNoError;
}

ErrorCode UndoHistory::Undo() {
  if (depth_ > 0) return kBadParameterError;
  if (undo_.empty()) return kNotFoundError;
  try {
    // Space is reserved before the swap, so that push_back needs no allocation once the document
    // has changed.
    redo_.reserve(redo_.size() + 1);
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
  Step& step = undo_.back();
  document_.SwapContent(step.content);
  redo_.push_back(std::move(step));
  undo_.pop_back();
  return kNoError;
}

ErrorCode UndoHistory::Redo() {
  if (depth_ > 0) return kBadParameterError;
  if (redo_.empty()) return kNotFoundError;
  Step& step = redo_.back();
  try {
    // Swap only once the step has a place to go, so a failure changes nothing.
    undo_.emplace_back();
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
  document_.SwapContent(step.content);
  undo_.back() = std::move(step);
  redo_.pop_back();
  if (undo_.size() > maxSteps_) undo_.pop_front();
  return kNoError;
}

const std::string& UndoHistory::UndoText() const {
  return undo_.empty() ? kNoText : undo_.back().undoText;
}

const std::string& UndoHistory::RedoText() const {
  return redo_.empty() ? kNoText : redo_.back().redoText;
}

void UndoHistory::Clear() {
  undo_.clear();
  redo_.clear();
}

}  // namespace contorneum::host
