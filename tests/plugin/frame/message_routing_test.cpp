// Every host message goes through one routing table, with the suites acquired
// around it and any failure reported once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/image_document.h"
#include "formats/raster_file.h"
#include "frame/plugin_globals.h"
#include "frame/suite_table.h"
#include "plugin_host_fixture.h"
#include "tools/selection_state.h"

namespace contorneum {
namespace {

using MessageRoutingTest = PluginHostTest;

// Sends host messages through the plug-in's entry point and checks the returned code, the dialogs
// shown and the state left behind. Suites are acquired around a routed message, so the nesting
// count must be zero again afterwards, and a failure both goes back to the host and appears in a
// dialog when the dialog suites are available. The tests cover menus, the action, notifications,
// annotators and unknown messages, mostly after a normal start-up.
MenuItemRef ToolsMenuItem(host::Host& host) {
  return host.registrations().menuItems[0]->ref();
}

TEST_F(MessageRoutingTest, AMissingSuiteFailsEveryRoutedMessageAndTheCountComesBack) {
  struct Case {
    const char* suite;
    bool dialogShown;  // only when the toolkit's suites were acquired before the failure
  };
  const Case cases[] = {
      {kBlocksSuiteName, false},
      {kUndoSuiteName, false},
      {kImageSuiteName, true},
  };
  Start();
  // Start-up may leave suites acquired, so each case compares with this baseline and not with
  // zero.
  const int64_t outstanding = host().suites().Outstanding();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suite);
    host().recordedDialogs().Clear();
    controls().MakeSuiteMissing(c.suite);
    EXPECT_EQ(host().ChooseMenuItem(ToolsMenuItem(host())), kSuiteNotFoundError);
    EXPECT_EQ(host().Notify(kNotifierDocumentViewChanged), kSuiteNotFoundError);
    EXPECT_EQ(SuiteNestingCount(), 0);
    // A failed acquisition has to give back the suites it got before the missing one; otherwise
    // the count would grow with each message.
    EXPECT_EQ(host().suites().Outstanding(), outstanding);
    if (c.dialogShown) {
      EXPECT_EQ(LastDialogLine(),
                "Contorneum Error: Contorneum cannot complete because of an unknown error. (S!Fd)");
    } else {
      EXPECT_TRUE(host().recordedDialogs().dialogs().empty());
    }
    // The next case must miss its own suite only, and the update after the loop needs the full
    // set.
    controls().RestoreSuite(c.suite);
  }
  EXPECT_EQ(host().UpdateMenuItem(ToolsMenuItem(host())), kNoError);
}

TEST_F(MessageRoutingTest, MenuUpdateChangesNothingAndACommandWithoutPaletteIsNoSelection) {
  Start();
  EXPECT_EQ(host().UpdateMenuItem(ToolsMenuItem(host())), kNoError);
  EXPECT_EQ(host().registrations().menuItems[0]->text, "Show Contorneum Tools Settings");
  EXPECT_TRUE(host().recordedDialogs().dialogs().empty());

  // The command fails because no palette exists, and the user sees the same message as for a
  // missing selection.
  EXPECT_EQ(host().ChooseMenuItem(ToolsMenuItem(host())), kNoSelectionError);
  EXPECT_EQ(LastDialogLine(), "Contorneum Error: You must select a path first. (!sel)");
  // A null item takes the same path as the tools item and is not an error of its own.
  EXPECT_EQ(host().ChooseMenuItem(nullptr), kNoSelectionError);
}

TEST_F(MessageRoutingTest, DoActionRunsOnlyWithAZeroSubject) {
  // A black 4 x 4 square (above the default Ignore Dust of 8 pixels) on white:
  // playing the action adds a group.
  const std::string pbm =
      std::string("P1 6 6\n0 0 0 0 0 0\n0 1 1 1 1 0\n0 1 1 1 1 0\n0 1 1 1 1 0\n0 1 1 1 1 0\n0 0 0 0 0 0\n");
  host::StatusOr<host::RasterImage> image =
      host::DecodeRasterImage(std::vector<uint8_t>(pbm.begin(), pbm.end()), "square.pbm", {});
  ASSERT_TRUE(image.ok()) << image.message();
  host::StatusOr<host::Document> document = host::MakeImageDocument(std::move(image.value()));
  ASSERT_TRUE(document.ok()) << document.message();
  // The document is put in place before start-up, and its layer group holds just the decoded
  // raster.
  host().document() = std::move(document.value());
  Start();
  const host::ArtId layerGroup = host().document().LayerAt(0)->group;
  const host::ParamValues values;

  // A nonzero subject is no failure: the call returns kNoError and leaves the document as it was.
  EXPECT_EQ(host().DoAction("Nordavik_Contorneum_Vectorize", values, /*subject=*/1), kNoError);
  EXPECT_EQ(host().document().Art().ChildCount(layerGroup), 1) << "only the raster";
  EXPECT_EQ(host().DoAction("Nordavik_Contorneum_Vectorize", values, /*subject=*/0), kNoError);
  EXPECT_EQ(host().document().Art().ChildCount(layerGroup), 2) << "the raster and the new group";
  EXPECT_TRUE(host().recordedDialogs().dialogs().empty());
}

TEST_F(MessageRoutingTest, TheSelectionNotificationCausedByThePreviewIsSwallowedOnce) {
  Start();
  // Nonzero offsets make the later reset visible; at zero, a swallowed notification and a handled
  // one would look the same.
  gGlobals->previewScrollOffsets[0] = 12;
  gGlobals->previewScrollOffsets[1] = 7;
  SetSelectionPending(true);
  // Marks the next selection notification as caused by the plug-in's own temporary art.
  gTemporaryArtFlag = true;

  // The first notification only uses up the flag: the offsets stay at 12 and 7 and the selection
  // stays pending.
  EXPECT_EQ(host().Notify(kNotifierArtSelectionChanged), kNoError);
  EXPECT_FALSE(gTemporaryArtFlag);
  EXPECT_EQ(gGlobals->previewScrollOffsets[0], 12);
  EXPECT_TRUE(SelectionPending());

  // With the flag down this one is handled as a real change, which resets the offsets and the
  // pending state.
  EXPECT_EQ(host().Notify(kNotifierArtSelectionChanged), kNoError);
  EXPECT_EQ(gGlobals->previewScrollOffsets[0], 0);
  EXPECT_EQ(gGlobals->previewScrollOffsets[1], 0);
  EXPECT_FALSE(SelectionPending());
}

TEST_F(MessageRoutingTest, AViewChangeRefreshesTheAnnotationsOfEveryView) {
  ASSERT_EQ(host().document().SetArtboardSize(200, 100), kNoError);
  // A second view makes the loop below show that the refresh is not limited to the first one.
  host().AddView();
  Start();
  EXPECT_EQ(host().Notify(kNotifierDocumentViewChanged), kNoError);
  EXPECT_EQ(gGlobals->AnnotationRefreshPending, 0);
  for (const auto& view : host().views()) {
    ASSERT_EQ(view->invalidatedRects.size(), 1u);
    const ViewRect& rect = view->invalidatedRects[0];
    // The rectangle is the artboard widened by one on each side: 200 x 100 gives -1, -1 to 201,
    // 101.
    EXPECT_EQ(rect.left, -1);
    EXPECT_EQ(rect.top, -1);
    EXPECT_EQ(rect.right, 201);
    EXPECT_EQ(rect.bottom, 101);
  }
}

TEST_F(MessageRoutingTest, AnnotationDrawingNeedsADeviceContext) {
  Start();
  AnnotatorRef dragee = host().registrations().annotators[0]->ref();
  DocumentViewRef view = host().views()[0]->ref();
  // Drawing with a null device context fails with -50, which has no message of its own, so the
  // fallback text is shown.
  EXPECT_EQ(host().SendAnnotationMessage(dragee, kSelectorAnnotationDraw, view, nullptr),
            kNoDeviceContextError);
  EXPECT_EQ(LastDialogLine(),
            "Contorneum Error: Contorneum cannot complete because of an unknown error. (-50)");
  // Invalidating does not draw, so it succeeds without a device context.
  EXPECT_EQ(host().SendAnnotationMessage(dragee, kSelectorAnnotationInvalidate, view), kNoError);
}

TEST_F(MessageRoutingTest, UnknownCallersAndSelectorsSucceedAndDoNothing) {
  Start();
  HostMessage message = {};
  // First an unknown caller, then two known callers with an unknown selector: both kinds must be
  // accepted quietly, without a dialog.
  EXPECT_EQ(host().Send("Somebody Else", "Anything", &message), kNoError);
  EXPECT_EQ(host().Send(kCallerInterface, "Unknown", &message), kNoError);
  EXPECT_EQ(host().Send(kCallerAccess, "Unknown", &message), kNoError);
  EXPECT_TRUE(host().recordedDialogs().dialogs().empty());
}

}  // namespace
}  // namespace contorneum
