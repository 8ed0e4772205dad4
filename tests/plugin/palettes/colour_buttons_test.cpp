// The colour list's buttons and rows on the Extract Colors page, driven as a
// user drives them: New color through the host's colour picker, Delete color
// with its confirmation (the recording presenter answers it), and a double
// click that edits a row's colour.
#include "palettes/colour_buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palettes/tool_settings_palette.h"
#include "tool_click_fixture.h"

namespace contorneum {
namespace {

// Drives items by number: 17 is the colour list, 18 deletes and 19 adds. Unless a test sets an
// answer, the colour picker acts as if the user cancelled.
class ColourButtonsTest : public ToolClickTest {
 protected:
  void SetUp() override {
    ToolClickTest::SetUp();
    controls().SetColorPickerAnswer(std::nullopt);
  }

  void StartOnColourPage() {
    StartWithPalettes();
    ASSERT_EQ(SelectTool(kExtractColorsTool), kNoError);
  }

  // Dereferences without a check, so the palette must exist and the number must be one of its
  // items.
  host::DialogItem& Item(int32_t id) { return *Palette()->Item(id); }
  host::ListBox& Rows() { return *Item(17).list(); }

  // The user selects exactly these rows.
  void SelectRows(std::initializer_list<int32_t> rows) {
    // Clears the old selection first, then clicks the list item once, so the page reacts to the
    // finished selection and not to each step.
    for (int32_t row = 0; row < Rows().Count(); ++row) Rows().At(row)->Select(false);
    for (int32_t row : rows) Rows().At(row)->Select(true);
    Item(17).Click();
  }

  // Reads the names from the rows as the list draws them, not from the stored entries; EntryCount
  // looks at the entries.
  std::vector<std::string> RowNames() {
    std::vector<std::string> names;
    for (const host::ListRowImage& row : ColourRows()) names.push_back(row.text);
    return names;
  }

  std::vector<int32_t> RowIds() {
    std::vector<int32_t> ids;
    for (int32_t row = 0; row < Rows().Count(); ++row) ids.push_back(Rows().At(row)->id());
    return ids;
  }

  // Counts the entries behind the rows, holding the host's suites for the length of the call.
  // Comparing this with the row count shows that list and entries stay in step.
  int32_t EntryCount() {
    AcquiredSuites suites(host().basicSuite());
    int32_t count = 0;
    EXPECT_EQ(CountColorEntries(gColorList, &count), kNoError);
    return count;
  }
};

constexpr PixelColor kRed{0, 65535, 0, 0};
constexpr PixelColor kGreen{0, 0, 65535, 0};
constexpr PixelColor kBlue{0, 0, 0, 65535};

// Compares red, green and blue and leaves out the first member of PixelColor.
bool SameColour(const PixelColor& a, const PixelColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST_F(ColourButtonsTest, NewColourStartsFromTheCurrentFillAndAppendsThePickedColour) {
  struct Case {
    const char* name;
    bool fillPaint;
    host::Color fill;
    PixelColor expectedStart;
    std::optional<PixelColor> answer;
    std::vector<std::string> rows;
  };
  const host::Color grey = host::Color::Grey(0.25f);
  const host::Color rgb = host::Color::Rgb(0, 0, 1);
  // Grey 0.25 is an amount of ink, so the picker starts at 0.75 brightness, 49152 in each channel.
  // The blue fill in the second row is not painted and must not reach the picker. Names give
  // percentages: a full green channel becomes 0R100G0B.
  const Case cases[] = {
      {"painted grey fill", true, grey, PixelColor{0, 49152, 49152, 49152}, kGreen, {"0R100G0B"}},
      {"unpainted fill starts from black", false, rgb, PixelColor{0, 0, 0, 0}, kRed, {"100R0G0B"}},
      {"cancelled", true, rgb, kBlue, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture has already prepared a host for the first row; later rows stop the plug-in and
    // move on to a new one.
    if (&c != cases) {
      ASSERT_EQ(Stop(), kNoError);
      NextCase();
    }
    host::PathStyle style = host().document().CurrentPathStyle();
    style.fill.on = c.fillPaint;
    style.fill.color = c.fill;
    host().document().SetCurrentPathStyle(style);
    controls().SetColorPickerAnswer(c.answer);
    StartOnColourPage();
    Item(19).Click();
    // Fatal on failure, because the next line dereferences the colour the picker was opened with.
    ASSERT_EQ(controls().colorPickerOpenCount(), 1);
    EXPECT_TRUE(SameColour(*controls().colorPickerInitial(), c.expectedStart))
        << controls().colorPickerInitial()->red << " " << controls().colorPickerInitial()->green << " "
        << controls().colorPickerInitial()->blue;
    EXPECT_EQ(RowNames(), c.rows);
    EXPECT_EQ(EntryCount(), static_cast<int32_t>(c.rows.size()));
  }
}

TEST_F(ColourButtonsTest, DeleteIsEnabledOnlyWhileRowsAreSelected) {
  FillColourList({kRed, kGreen});
  StartOnColourPage();
  EXPECT_FALSE(Item(18).enabled());
  SelectRows({1});
  EXPECT_TRUE(Item(18).enabled());
  SelectRows({});
  EXPECT_FALSE(Item(18).enabled());
}

TEST_F(ColourButtonsTest, DeleteAsksFirstAndRemovesTheSelectedRowsWithTheirEntries) {
  struct Case {
    const char* name;
    int32_t answer;  // the item the user clicks in the confirmation; 0 for none asked
    uint32_t flags;
    std::vector<std::string> rows;
  };
  // Rows 0 and 2 are selected, so a correct delete leaves green alone. Removing row 0 moves the
  // others up, and a delete that ignored this would miss blue at its new index 1.
  const Case cases[] = {
      {"delete", 1, 0, {"0R100G0B"}},
      {"cancel", 2, 0, {"100R0G0B", "0R100G0B", "0R0G100B"}},
      {"the option flag skips the question", 0, kTrackerFlagOption, {"0R100G0B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != cases) {
      ASSERT_EQ(Stop(), kNoError);
      NextCase();
    }
    FillColourList({kRed, kGreen, kBlue});
    StartOnColourPage();
    SelectRows({0, 2});
    host().recordedDialogs().Clear();
    // The answer has to be in place before the click, because the confirmation is answered while
    // the click is still running.
    if (c.answer != 0) host().recordedDialogs().SetScript(host::RecordingPresenter::ClickItem(c.answer));
    Item(18).Click(c.flags);
    host().recordedDialogs().SetScript(nullptr);
    if (c.answer != 0) {
      ASSERT_EQ(host().recordedDialogs().dialogs().size(), 1u);
      const host::PresentedDialog& asked = host().recordedDialogs().dialogs()[0];
      EXPECT_EQ(asked.dialogId, 16030);
      EXPECT_EQ(asked.title, "Delete Colors");
      EXPECT_EQ(asked.itemTexts.at(3), "Are you sure you want to delete the selected colors?");
      EXPECT_EQ(asked.itemTexts.at(1), "Delete");
    } else {
      EXPECT_TRUE(host().recordedDialogs().dialogs().empty());
    }
    EXPECT_EQ(RowNames(), c.rows);
    EXPECT_EQ(EntryCount(), static_cast<int32_t>(c.rows.size()));
    // After the delete, green has moved from row 1 to row 0 and its identifier must have moved
    // with it.
    std::vector<int32_t> ids;
    for (size_t i = 0; i < c.rows.size(); ++i) ids.push_back(static_cast<int32_t>(i));
    EXPECT_EQ(RowIds(), ids) << "each row's identifier is its index";
    // Cancelling keeps the selection, so the button stays enabled; after a delete no selected row
    // is left.
    EXPECT_EQ(Item(18).enabled(), c.answer == 2);
  }
}

TEST_F(ColourButtonsTest, TheConfirmationComesInFrench) {
  host().SetLanguage(host::kLanguageFrench);
  FillColourList({kRed});
  StartOnColourPage();
  SelectRows({0});
  host().recordedDialogs().Clear();
  // No script is set here; the presenter's own answer accepts the question, and the entry is gone
  // afterwards.
  Item(18).Click();
  ASSERT_EQ(host().recordedDialogs().dialogs().size(), 1u);
  EXPECT_EQ(host().recordedDialogs().dialogs()[0].title, "Supprimer les couleurs");
  EXPECT_EQ(EntryCount(), 0);
}

TEST_F(ColourButtonsTest, ADoubleClickEditsTheRowsColourAndKeepsItsName) {
  FillColourList({kRed, kGreen});
  StartOnColourPage();
  controls().SetColorPickerAnswer(kBlue);
  ASSERT_TRUE(Rows().DoubleClick(1));
  ASSERT_EQ(controls().colorPickerOpenCount(), 1);
  EXPECT_TRUE(SameColour(*controls().colorPickerInitial(), kGreen));
  const std::vector<host::ListRowImage> rows = ColourRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(SameColour(rows[1].fill, kBlue));
  EXPECT_EQ(rows[1].text, "0R100G0B") << "an edited colour keeps its name";
  EXPECT_TRUE(SameColour(rows[0].fill, kRed));

  // A single click selects without editing; a cancelled picker changes nothing.
  SelectRows({0});
  // The count stays at 1 from the earlier double click, so selecting a row did not open the
  // picker.
  EXPECT_EQ(controls().colorPickerOpenCount(), 1);
  controls().SetColorPickerAnswer(std::nullopt);
  ASSERT_TRUE(Rows().DoubleClick(0));
  // The picker did open a second time, so the unchanged red is due to the cancel and not to a
  // missed double click.
  EXPECT_EQ(controls().colorPickerOpenCount(), 2);
  EXPECT_TRUE(SameColour(ColourRows()[0].fill, kRed));
}

}  // namespace
}  // namespace contorneum
