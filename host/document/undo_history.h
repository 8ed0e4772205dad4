// The undo history of one document.
//
// Every host message is one transaction: BeginTransaction keeps a copy of the
// document (cheap: bodies are shared until edited), EndTransaction commits
// or abandons. A committed transaction that changed the document becomes one
// undo step with the undo and redo texts set during it; one that changed
// nothing (or put back everything it changed, like a preview's temporary art),
// or only the selection without setting texts, records nothing. An abandoned transaction puts the document
// back as it was at the start. Undo and Redo exchange the document's content with the step's, so ids of art
// that exists after the exchange keep naming that art.
//
// Transactions nest: only the outermost end commits, and an abandon at any
// depth abandons the whole transaction. The history refers to the document it
// was made for, which must outlive it.
#ifndef CONTORNEUM_HOST_DOCUMENT_UNDO_HISTORY_H
#define CONTORNEUM_HOST_DOCUMENT_UNDO_HISTORY_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contorneum/error_codes.h"
#include "document/document.h"

namespace contorneum::host {

enum class TransactionEnd : uint8_t { kCommit, kAbandon };

class UndoHistory {
 public:
  static constexpr size_t kDefaultMaxSteps = 50;

  // maxSteps 0 is taken as 1.
  explicit UndoHistory(Document& document, size_t maxSteps = kDefaultMaxSteps);

  // kOutOfMemoryError when the document cannot be copied.
  [[nodiscard]] ErrorCode BeginTransaction();
  // kBadParameterError outside a transaction, or when ending what is not open.
  [[nodiscard]] ErrorCode SetUndoTexts(std::string_view undoText, std::string_view redoText);
  [[nodiscard]] ErrorCode EndTransaction(TransactionEnd end);
  // Puts the document back as it was when the open transaction began; the
  // transaction stays open. kBadParameterError outside one.
  [[nodiscard]] ErrorCode RevertTransaction();
  bool InTransaction() const { return depth_ > 0; }

  // Refused with kBadParameterError inside a transaction and kNotFoundError
  // when there is nothing to undo or redo.
  [[nodiscard]] ErrorCode Undo();
  [[nodiscard]] ErrorCode Redo();
  size_t UndoCount() const { return undo_.size(); }
  size_t RedoCount() const { return redo_.size(); }
  // The texts of the step Undo or Redo would take; empty when there is none.
  const std::string& UndoText() const;
  const std::string& RedoText() const;
  // Forgets every step (not an open transaction).
  void Clear();

 private:
  struct Step {
    Document content;  // what Undo (or Redo) puts back
    std::string undoText;
    std::string redoText;
  };

  Document& document_;
  size_t maxSteps_;
  std::deque<Step> undo_;          // oldest first
  std::vector<Step> redo_;         // next redo last
  std::optional<Document> start_;  // the document when the open transaction began
  uint64_t startChangeCount_ = 0;
  int32_t depth_ = 0;
  bool abandoned_ = false;
  std::string undoText_;
  std::string redoText_;
};

}  // namespace contorneum::host

#endif
