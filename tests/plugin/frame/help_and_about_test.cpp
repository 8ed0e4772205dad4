// The About box and the help pages it and the palettes open.
#include <gtest/gtest.h>

#include "frame/help_pages.h"
#include "frame/plugin_globals.h"
#include "plugin_host_fixture.h"

namespace contorneum {
namespace {

using HelpTest = PluginHostTest;

// Checks how a tool number becomes a help address and how the About box leads to the same help.
// HelpPageForTool picks the page and OpenHelp sends its address to the host, which records it
// instead of starting a browser. The remaining tests cover a host without a browser, a page number
// with no page, and both ways of closing the About box.
TEST_F(HelpTest, EachToolHasItsPageAndNoToolTheStartPage) {
  struct Case {
    int32_t tool;
    const char* address;
  };
  const Case cases[] = {
      {kNoTool, "https://contorneum.org/help/en/"},
      {kVectorizeTool, "https://contorneum.org/help/en/pgs/vectorize.htm"},
      {kExtractColorsTool, "https://contorneum.org/help/en/pgs/extract.htm"},
      {kSharpenCornersTool, "https://contorneum.org/help/en/pgs/sharpen.htm"},
      {kSimplifyPathTool, "https://contorneum.org/help/en/pgs/simplify.htm"},
  };
  host().RecordUrls();
  AcquiredSuites acquired(host().basicSuite());
  for (const Case& c : cases) {
    EXPECT_EQ(OpenHelp(host().plugin(), HelpPageForTool(c.tool)), kNoError);
    // Addresses pile up over the cases, so the last one belongs to the current tool.
    EXPECT_EQ(host().openedUrls().back(), c.address);
  }
}

TEST_F(HelpTest, WithoutABrowserNothingOpensAndNothingFails) {
  host().SetNoBrowser();
  AcquiredSuites acquired(host().basicSuite());
  // A missing browser counts as success, unlike the missing page in the next test.
  EXPECT_EQ(OpenHelp(host().plugin(), 2), kNoError);
  EXPECT_TRUE(host().openedUrls().empty());
}

TEST_F(HelpTest, AMissingPageIsAFailure) {
  host().RecordUrls();
  AcquiredSuites acquired(host().basicSuite());
  // The failure comes before any address reaches the host, so the record stays empty.
  EXPECT_EQ(OpenHelp(host().plugin(), 9), kNotFoundError);
  EXPECT_TRUE(host().openedUrls().empty());
}

TEST_F(HelpTest, TheAboutBoxShowsItsTextAndItsButtonOpensTheHelp) {
  Start();
  EXPECT_EQ(host().About(), kNoError);
  ASSERT_EQ(host().recordedDialogs().dialogs().size(), 1u);
  const host::PresentedDialog& about = host().recordedDialogs().dialogs()[0];
  EXPECT_EQ(about.dialogId, 16050);
  EXPECT_EQ(about.title, "About Contorneum Plug-in");
  EXPECT_EQ(about.itemPictures.at(2), 17100);
  EXPECT_NE(about.itemTexts.at(4).find("Contorneum"), std::string::npos);
  // With no script set the box closes with item 1, and that opens no help.
  EXPECT_EQ(about.result, 1);
  EXPECT_TRUE(host().openedUrls().empty());

  host().RecordUrls();
  // The script is set only now, so the first box above ran without it. Item 2 is the help button.
  host().recordedDialogs().SetScript(host::RecordingPresenter::ClickItem(2));
  EXPECT_EQ(host().About(), kNoError);
  EXPECT_EQ(host().recordedDialogs().dialogs().back().result, 2) << "the help button closes the box";
  ASSERT_EQ(host().openedUrls().size(), 1u);
  EXPECT_EQ(host().openedUrls()[0], "https://contorneum.org/help/en/");
}

}  // namespace
}  // namespace contorneum
