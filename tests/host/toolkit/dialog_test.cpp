// Modal dialogs of the toolkit model: built from their descriptions, set up by
// the plug-in, shown by a presenter, ended by a button.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "suites/suite_tables.h"
#include "toolkit/command_line_presenter.h"
#include "toolkit/modal_dialog.h"
#include "toolkit/recording_presenter.h"

namespace contorneum::host {
namespace {

DialogDescription Describe(const char* json, int32_t id) {
  // A failed parse is reported with the parser's own message. ASSERT_TRUE cannot be used here
  // because it returns without a value, which a function returning a description does not allow.
  StatusOr<DialogDescriptions> dialogs = ParseDialogDescriptions(json);
  EXPECT_TRUE(dialogs.ok()) << dialogs.message();
  return dialogs.value().at(id);
}

// The tests rely on these differences: 16051 has two texts to be replaced before showing, 16050
// has a picture button beside its default button, and dialog 1 has a button that is not marked as
// default.
constexpr const char* kDialogs = R"({
  "16051": {"name": "Error Dialog", "title": "Contorneum Error", "width": 185, "height": 92, "items": [
    {"id": 1, "kind": "button", "text": "OK", "default": true, "bounds": [125, 70, 175, 86]},
    {"id": 2, "kind": "text", "text": "Message"},
    {"id": 3, "kind": "text", "text": "Code"},
    {"id": 4, "kind": "frame", "bounds": [10, 10, 28, 30]}]},
  "16050": {"name": "About Dialog", "title": "About Contorneum Plug-in", "items": [
    {"id": 1, "kind": "button", "text": "OK", "default": true},
    {"id": 2, "kind": "picture-button", "picture": 17100, "text": "Help"},
    {"id": 3, "kind": "picture", "picture": 16049},
    {"id": 4, "kind": "text", "text": "Contorneum turns scans into paths."}]},
  "1": {"title": "Bare", "items": [{"id": 1, "kind": "button", "text": "OK"}]}
})";

// Kept at namespace scope because the procedures below are plain functions and lambdas without
// captures, which could not reach tables local to a test.
const DialogSuite* gDialogs = DialogSuiteTable();
const ItemSuite* gItems = ItemSuiteTable();
int gHelpClicks = 0;

// Runs before the dialog is presented, so the presenter prints these texts and not the "Message"
// and "Code" of the description.
ErrorCode SetErrorTexts(DialogRef dialog) {
  gItems->SetText(gDialogs->GetItem(dialog, 2), "You must select a path first.");
  gItems->SetText(gDialogs->GetItem(dialog, 3), "!sel");
  return kNoError;
}

TEST(DialogLineTest, ShowsTheTitleAndUpToTwoTexts) {
  std::ostringstream errors;
  std::ostringstream output;
  // Dialogs are written to the first stream unless their number has been passed to SendToOutput.
  CommandLinePresenter presenter(errors, output);
  EXPECT_EQ(RunModalDialog(Describe(kDialogs, 16051), "", SetErrorTexts, nullptr, presenter), 1)
      << "OK pressed";
  // The second text follows the first in parentheses. With a single text, as in the About dialog
  // below, there are none.
  EXPECT_EQ(errors.str(), "Contorneum Error: You must select a path first. (!sel)\n");

  // Redirects this one dialog number; dialog 1 still goes to the error stream.
  presenter.SendToOutput(16050);
  EXPECT_EQ(RunModalDialog(Describe(kDialogs, 16050), "", nullptr, nullptr, presenter), 1);
  EXPECT_EQ(output.str(), "About Contorneum Plug-in: Contorneum turns scans into paths.\n");
  EXPECT_EQ(RunModalDialog(Describe(kDialogs, 1), "", nullptr, nullptr, presenter), -1)
      << "a dialog without a default item still ends, with no item";
  // The stream still holds the line of the first dialog, so the comparison starts at the last
  // "Bare". Without any text item the title stands alone, with no colon.
  EXPECT_EQ(errors.str().substr(errors.str().rfind("Bare")), "Bare\n");
  EXPECT_EQ(presenter.shownCount(), 3);
}

ErrorCode InstallHelpProc(DialogRef dialog) {
  gItems->SetPictureId(gDialogs->GetItem(dialog, 2), 17100);
  // The procedure captures nothing and so finds its dialog through the item. It ends the dialog
  // itself with 2, the number RunModalDialog then returns; the counter shows that it really ran
  // and saw a user change.
  gItems->SetNotifyProc(gDialogs->GetItem(dialog, 2), [](ItemRef item, ToolkitNotifierRef notifier) {
    const ToolkitNotifierSuite* notifiers = ToolkitNotifierSuiteTable();
    if (notifiers->IsNotifierType(notifier, kToolkitUserChangedNotifier)) ++gHelpClicks;
    gDialogs->EndModal(gItems->GetDialog(item), 2, false);
  });
  return kNoError;
}

TEST(ModalDialogTest, AScriptedClickRunsTheItemsNotifyProc) {
  RecordingPresenter presenter;
  presenter.SetScript(RecordingPresenter::ClickItem(2));
  // The counter outlives a single test run, so it starts from zero here.
  gHelpClicks = 0;
  EXPECT_EQ(RunModalDialog(Describe(kDialogs, 16050), "About", InstallHelpProc, nullptr, presenter), 2);
  EXPECT_EQ(gHelpClicks, 1);
  ASSERT_EQ(presenter.dialogs().size(), 1u);
  const PresentedDialog& shown = presenter.dialogs()[0];
  EXPECT_EQ(shown.dialogId, 16050);
  // The title comes from the description, not from the "About" passed to RunModalDialog.
  EXPECT_EQ(shown.title, "About Contorneum Plug-in");
  EXPECT_EQ(shown.result, 2);
  EXPECT_EQ(shown.itemTexts.at(4), "Contorneum turns scans into paths.");
  EXPECT_EQ(shown.itemPictures.at(2), 17100);
}

TEST(ModalDialogTest, DefaultHandlingClosesWithTheButtonAndAFailedInitShowsNothing) {
  RecordingPresenter presenter;
  presenter.SetScript(RecordingPresenter::ClickItem(2));
  int32_t userData = 42;
  // The init procedure reaches the caller's data through the dialog. Had it not found 42, it would
  // have failed and the call would give -1, so the expected 2 covers this check too.
  const auto checkUserData = [](DialogRef dialog) -> ErrorCode {
    return *static_cast<int32_t*>(gDialogs->GetUserData(dialog)) == 42 ? kNoError : kBadParameterError;
  };
  EXPECT_EQ(RunModalDialog(Describe(kDialogs, 16050), "", checkUserData, &userData, presenter), 2)
      << "a picture button closes the dialog with its number";
  presenter.SetScript(RecordingPresenter::ClickItem(4));
  EXPECT_EQ(RunModalDialog(Describe(kDialogs, 16050), "", nullptr, nullptr, presenter), 1)
      << "a click on a text does nothing; the dialog is then ended with its default button";
  // The presenter records the state in which the script left the dialog, here still open, while
  // RunModalDialog returns 1 from the default button pressed afterwards.
  EXPECT_EQ(presenter.dialogs().back().result, -1) << "the script left it open";

  const auto failingInit = [](DialogRef) -> ErrorCode { return kOutOfMemoryError; };
  EXPECT_EQ(RunModalDialog(Describe(kDialogs, 16050), "", failingInit, nullptr, presenter), -1);
  // The count stays at the two dialogs above: after a failed init the presenter is not called.
  EXPECT_EQ(presenter.dialogs().size(), 2u);
}

TEST(DialogDescriptionTest, RefusesMalformedDescriptions) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The rows go from the whole text inwards to a single field. Each gives just a part of the
  // message, since the comparison below is a search and the wording around it may change.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[]", "not a JSON object"},
      {R"({"x": {}})", "\"x\" is not a dialog number"},
      {R"({"5": []})", "dialog 5 is not an object"},
      {R"({"5": {"title": 3}})", "must be strings"},
      {R"({"5": {"items": [{"kind": "button"}]}})", "no integer \"id\""},
      {R"({"5": {"items": [{"id": 1, "kind": "dial"}]}})", "unknown kind \"dial\""},
      {R"({"5": {"items": [{"id": 1, "kind": "text"}, {"id": 1, "kind": "text"}]}})", "item 1 appears twice"},
      {R"({"5": {"items": [{"id": 1, "kind": "text", "bounds": [1, 2, 3]}]}})", "four integers"},
      {R"({"5": {"items": [{"id": 1, "kind": "text", "default": "yes"}]}})", "not a boolean"},
      {R"({"5": {"items": [{"id": 1, "kind": "text-edit", "menu": ["0", 45]}]}})", "not a list of texts"},
  };
  for (const Case& c : cases) {
    StatusOr<DialogDescriptions> dialogs = ParseDialogDescriptions(c.json);
    ASSERT_FALSE(dialogs.ok()) << c.json;
    EXPECT_NE(dialogs.message().find(c.message), std::string::npos) << c.json << ": " << dialogs.message();
  }
}

// What a palette's user does to its value items: a check box turns over
// before its procedure runs, a menu entry becomes the field's text, an arrow
// steps the number within its range; each then notifies the item.
TEST(DialogItemTest, ValueItemsChangeBeforeTheirProcedureRuns) {
  const DialogDescription description = Describe(R"({"9": {"items": [
    {"id": 1, "kind": "check-box"},
    {"id": 2, "kind": "text-edit", "text": "0", "menu": ["0°", "45°"]},
    {"id": 3, "kind": "spin-edit", "text": "8"}]}})",
                                                 9);
  Dialog palette(description, "palette", nullptr, kDialogStyleFloating);
  // Static because the procedure is a plain function pointer and cannot capture a local list. It
  // keeps its contents between runs of the test, hence the clear.
  static std::vector<std::string> seen;  // what each notification saw
  seen.clear();
  const ItemNotifyProc record = [](ItemRef item, ToolkitNotifierRef) {
    const DialogItem& used = *DialogItem::FromRef(item);
    // Reads the item's state at the moment of the call, so the list would show the old values if
    // an item were notified before it changed.
    seen.push_back(used.kind() == ItemKind::kCheckBox ? (used.checked() ? "on" : "off") : used.text());
  };
  for (int32_t id : {1, 2, 3}) palette.Item(id)->SetNotifyProc(record);

  DialogItem& box = *palette.Item(1);
  DialogItem& angle = *palette.Item(2);
  DialogItem& number = *palette.Item(3);
  box.Click();
  box.Click();
  // Menu entries count from 0: entry 1 is "45°", and 2 is already past the end.
  EXPECT_TRUE(angle.ChooseMenuEntry(1));
  EXPECT_FALSE(angle.ChooseMenuEntry(2)) << "outside the menu";
  // A refused step does not notify, so it leaves no entry in the list, and neither does the
  // refused menu choice above.
  EXPECT_FALSE(number.Step(1, false)) << "no number format yet";
  // The range is 0 to 10 and a plain step is 0.5, so 8 becomes 8.5. The next two steps would leave
  // the range and stop at its ends, 10 and 0.
  number.SetNumberFormat(ItemNumberFormat{0, 10, 0.5, 2, kToolkitUnitNumber});
  EXPECT_TRUE(number.Step(1, false));
  EXPECT_TRUE(number.Step(1, true));
  EXPECT_TRUE(number.Step(-20, true));
  // Setting the text from code does not notify: "many" is missing from the list. The following
  // step starts at the bottom of the range, 0, and gives 0.5.
  number.SetText("many");
  EXPECT_TRUE(number.Step(1, false)) << "a text that is no number steps from the bottom";
  // The box was left off by the second click. The click while disabled neither turns it on nor
  // adds a notification.
  box.Enable(false);
  box.Click();
  EXPECT_EQ(seen, (std::vector<std::string>{"on", "off", "45°", "8.5", "10", "0", "0.5"}));
  EXPECT_FALSE(box.checked()) << "a disabled box stays as it was";
}

}  // namespace
}  // namespace contorneum::host
