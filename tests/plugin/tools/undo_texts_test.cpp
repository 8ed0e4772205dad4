// SetUndoTexts hands the host the undo and redo texts of the current tool
// page, in the host's language: every tool's texts in English, and the
// plug-in's French resources.
#include "tools/undo_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/host_suites.h"
#include "selection_fixture.h"

namespace contorneum {
namespace {

// What the plug-in handed to the host's undo suite.
struct UndoRecorder {
  // Static, because the suite takes a plain function pointer with no object behind it. The values
  // outlive each test, so a test sets calls to 0 before the call it measures.
  static inline int32_t calls = 0;
  static inline std::string undoText;
  static inline std::string redoText;
  static ErrorCode SetUndoText(const char* undo, const char* redo) {
    ++calls;
    // Copied into strings, so the comparisons made after the call do not depend on how long the
    // caller's buffers live.
    undoText = undo;
    redoText = redo;
    return kNoError;
  }
};

struct UndoTexts {
  const char* undo;
  const char* redo;
};

// Indexed by tool number, so the rows must stay in the order of the tool constants; a missing row
// would leave null pointers.
constexpr UndoTexts kEnglish[kToolCount] = {
    {"Undo Vectorize", "Redo Vectorize"},         {"Undo Extract Colors", "Redo Extract Colors"},
    {"Undo Right Drawing", "Redo Right Drawing"}, {"Undo Sharpen Corners", "Redo Sharpen Corners"},
    {"Undo Align Points", "Redo Align Points"},   {"Undo Smooth Points", "Redo Smooth Points"},
    {"Undo Simplify Path", "Redo Simplify Path"},
};

constexpr UndoTexts kFrench[kToolCount] = {
    {"Annuler Vectoriser", "Rétablir Vectoriser"},
    {"Annuler Extraire les couleurs", "Rétablir Extraire les couleurs"},
    {"Annuler Redresser le dessin", "Rétablir Redresser le dessin"},
    {"Annuler Affûter les angles", "Rétablir Affûter les angles"},
    {"Annuler Aligner les points", "Rétablir Aligner les points"},
    {"Annuler Lisser les points", "Rétablir Lisser les points"},
    {"Annuler Simplifier le tracé", "Rétablir Simplifier le tracé"},
};

class UndoTextsTest : public SelectionDocumentTest {};

TEST_F(UndoTextsTest, TheCurrentToolPagesTextsInTheHostsLanguage) {
  struct Language {
    int32_t id;
    const UndoTexts* texts;
  };
  // The id sets the host's language and the pointer picks the table it must produce: 1033 goes
  // with kEnglish, 1036 with kFrench.
  for (const Language& language : {Language{1033, kEnglish}, Language{1036, kFrench}}) {
    host::HostOptions options;
    options.language = language.id;
    NextCase(options);
    UndoSuite recording{kUndoSuiteVersion, UndoRecorder::SetUndoText, nullptr};
    // Declared after recording, so it is destroyed first, while the suite it was given is still
    // alive.
    SuiteSlotSwap swap(SuiteSlot::kUndo, &recording);
    for (int32_t tool = 0; tool < kToolCount; ++tool) {
      SCOPED_TRACE(testing::Message() << "language " << language.id << " tool " << tool);
      UndoRecorder::calls = 0;
      gGlobals->currentTool = tool;
      ASSERT_EQ(SetUndoTexts(), kNoError);
      EXPECT_EQ(UndoRecorder::calls, 1);
      EXPECT_EQ(UndoRecorder::undoText, language.texts[tool].undo);
      EXPECT_EQ(UndoRecorder::redoText, language.texts[tool].redo);

      UndoRecorder::calls = 0;
      // With no current tool, a correct text can only come from the tool passed as the argument.
      gGlobals->currentTool = kNoTool;
      ASSERT_EQ(SetUndoTextsOfTool(tool), kNoError);
      EXPECT_EQ(UndoRecorder::calls, 1);
      EXPECT_EQ(UndoRecorder::undoText, language.texts[tool].undo);
    }
  }
}

TEST_F(UndoTextsTest, WithoutAToolPageNothingIsHandedOver) {
  UndoSuite recording{kUndoSuiteVersion, UndoRecorder::SetUndoText, nullptr};
  SuiteSlotSwap swap(SuiteSlot::kUndo, &recording);
  UndoRecorder::calls = 0;
  gGlobals->currentTool = kNoTool;
  // Having nothing to name is a success, and the suite is not called even with empty texts.
  EXPECT_EQ(SetUndoTexts(), kNoError);
  EXPECT_EQ(UndoRecorder::calls, 0);
}

TEST_F(UndoTextsTest, TheHostsRefusalIsReturned) {
  // Outside a message the host has no transaction to name.
  gGlobals->currentTool = kAlignPointsTool;
  // No recorder is swapped in here; the error has to come back through SetUndoTexts.
  EXPECT_EQ(SetUndoTexts(), kBadParameterError);
}

}  // namespace
}  // namespace contorneum
