// A failure reaches the user as the message of the error table for its code,
// and the code itself.
#include "frame/error_reporter.h"

#include <gtest/gtest.h>

#include <string>

#include "plugin_host_fixture.h"

namespace contorneum {
namespace {

using ErrorReporterTest = PluginHostTest;

// Drives ReportError against a recording host and compares the dialogs it captured. A table of
// codes checks the title, the message and the code text; further tests cover the codes that show
// nothing, a host without the dialog suite, and a French host. An AcquiredSuites object is alive
// around each report, because the dialog is shown through suites acquired from the host.
constexpr char kUnknown[] = "Contorneum cannot complete because of an unknown error.";
constexpr char kMemory[] = "Contorneum cannot complete because there isn't enough memory (RAM) available.";

TEST_F(ErrorReporterTest, ShowsTheTableMessageAndTheCodeText) {
  struct Case {
    ErrorCode code;
    const char* message;
    // Four-character codes are shown as their characters and other codes as signed decimals, so
    // 271 gives "271" and the out-of-memory code gives "-108".
    std::string codeText;
  };
  // The out-of-memory code and 271 share one message, so only the code text tells them apart. The
  // last four rows expect the fallback message.
  const Case cases[] = {
      {kNoSelectionError, "You must select a path first.", "!sel"},
      {kOutOfMemoryError, kMemory, "-108"},
      {271, kMemory, "271"},
      {kTooManySegmentsError, "Contorneum cannot complete because a path has too many anchor points.",
       "SEGM"},
      {kColorListError, "Error in Color List.", "!COL"},
      {kVectorizeError, "Error during vectorization.", "!VEC"},
      {FourCharCode("!NCL"), "Contorneum cannot find two distinct colors in this image.", "!NCL"},
      {kRasterBitsError, kUnknown, "RBIT"},  // not in the table: the fallback
      {-50, kUnknown, "-50"},
      {65535, kUnknown, "65535"},
      {FourCharCode("<oth"), kUnknown, "<oth"},  // the fallback's own code string
  };
  AcquiredSuites acquired(host().basicSuite());
  ASSERT_EQ(acquired.error(), kNoError);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeText);
    // Without this the count of one below would include the dialogs of earlier cases.
    host().recordedDialogs().Clear();
    ReportError(host().plugin(), c.code);
    ASSERT_EQ(host().recordedDialogs().dialogs().size(), 1u);
    const host::PresentedDialog& shown = host().recordedDialogs().dialogs()[0];
    EXPECT_EQ(shown.dialogId, 16051);
    EXPECT_EQ(shown.title, "Contorneum Error");
    EXPECT_EQ(shown.itemTexts.at(2), c.message);
    EXPECT_EQ(shown.itemTexts.at(3), c.codeText);
    EXPECT_EQ(shown.result, 1) << "closed with OK";
  }
}

TEST_F(ErrorReporterTest, ShowsNothingForSuccessCancelOrWithoutTheToolkit) {
  {
    // The inner scope ends this acquisition before the dialog suite is taken away, so the next one
    // meets a host without it.
    AcquiredSuites acquired(host().basicSuite());
    ReportError(host().plugin(), kNoError);
    ReportError(host().plugin(), kUserCanceledError);
  }
  controls().MakeSuiteMissing(kDialogSuiteName);
  {
    AcquiredSuites acquired(host().basicSuite());
    EXPECT_EQ(acquired.error(), kSuiteNotFoundError);
    ReportError(host().plugin(), kNoSelectionError);
  }
  // Nothing clears the recording in between, so this one check covers both blocks.
  EXPECT_TRUE(host().recordedDialogs().dialogs().empty());
}

TEST_F(ErrorReporterTest, SpeaksTheHostsLanguage) {
  host().SetLanguage(host::kLanguageFrench);
  AcquiredSuites acquired(host().basicSuite());
  ReportError(host().plugin(), kNoSelectionError);
  // The title and message are translated, while the code in parentheses stays as it is.
  EXPECT_EQ(LastDialogLine(), "Erreur Contorneum: Vous devez d'abord sélectionner un tracé. (!sel)");
}

}  // namespace
}  // namespace contorneum
