// Menus are placed next to a host group or not at all; tools remember their
// group and toolset; views convert points with v flipped.
#include "suite_test_fixture.h"

namespace contorneum::host {
namespace {

// The tests register menus and tools or query views through the suite tables, then compare the
// answers with the host's own records in registrations(), document() and views(). The suites are
// acquired in the member initializers, which works because the base constructor has already
// attached the plug-in. Menu and tool tests also change the caller's buffers after registering, to
// show that the host does not depend on them.
class RegistrationSuitesTest : public SuiteTest {
 protected:
  const MenuSuite& menus = Acquire<MenuSuite>(kMenuSuiteName, kMenuSuiteVersion);
  const ToolSuite& tools = Acquire<ToolSuite>(kToolSuiteName, kToolSuiteVersion);
  const DocumentViewSuite& views =
      Acquire<DocumentViewSuite>(kDocumentViewSuiteName, kDocumentViewSuiteVersion);
};

TEST_F(RegistrationSuitesTest, MenuGroupsNeedAKnownNeighbourAndItemsCopyTheirText) {
  // Starts non-null so that the null checked below must have been written by the call.
  MenuGroupRef group = reinterpret_cast<MenuGroupRef>(1);
  // An unknown neighbour is not an error: the call succeeds and hands back a null group, so a
  // caller has to test the group as well as the code.
  ASSERT_EQ(menus.AddMenuGroup("Contorneum", 2, "No Such Group", &group), kNoError);
  EXPECT_EQ(group, nullptr);
  controls_.SetMenuGroupsRefused(true);
  ASSERT_EQ(menus.AddMenuGroup("Contorneum", 2, "Tool Palettes", &group), kNoError);
  EXPECT_EQ(group, nullptr);
  controls_.SetMenuGroupsRefused(false);
  ASSERT_EQ(menus.AddMenuGroup("Contorneum", 2, "Tool Palettes", &group), kNoError);
  EXPECT_NE(group, nullptr);

  // The first byte is the length, 4. A hex escape takes in every hex digit after it, so this works
  // because S is not one; text starting with A to F would need a split literal.
  unsigned char text[256] = "\x04Show";
  MenuItemRef item = nullptr;
  ASSERT_EQ(menus.AddMenuItem(host_.plugin(), "Item", "Contorneum", text, 0, &item), kNoError);
  text[1] = 'X';
  unsigned char read[256];
  ASSERT_EQ(menus.GetItemText(item, read), kNoError);
  // Five bytes are the length and the four letters.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(read), 5), "\x04Show") << "the host kept its own copy";
  ASSERT_EQ(menus.SetItemText(item, reinterpret_cast<const unsigned char*>("\x04Hide")), kNoError);
  // The host's record holds the text without its length byte.
  EXPECT_EQ(host_.registrations().FindMenuItem("Item")->text, "Hide");
  // Unlike a group with an unknown neighbour, an item with an unknown group gets an error.
  EXPECT_EQ(menus.AddMenuItem(host_.plugin(), "Lost", "No Such Group", text, 0, &item), kNotFoundError);
}

TEST_F(RegistrationSuitesTest, ToolsJoinTheGroupAndToolsetTheyName) {
  std::string title = "First";
  ToolData data{title.c_str(), "First Tool", nullptr, nullptr, nullptr};
  ToolRef first = nullptr;
  ASSERT_EQ(tools.AddTool(host_.plugin(), "first", &data, kToolWantsCursorTracking, &first), kNoError);
  // Changes the string behind data.title after the call, so a host that had kept the pointer would
  // not read "First" below.
  title = "overwritten";
  // The fourth field names a tool whose group to join and the fifth one whose toolset to join.
  // Joining the group alone still gives the second tool a toolset of its own.
  ToolData joined{"Second", nullptr, nullptr, first, nullptr};
  ToolRef second = nullptr;
  ASSERT_EQ(tools.AddTool(host_.plugin(), "second", &joined, 0, &second), kNoError);
  ToolData both{"Third", "", nullptr, first, first};
  ToolRef third = nullptr;
  ASSERT_EQ(tools.AddTool(host_.plugin(), "third", &both, 0, &third), kNoError);

  const auto& registered = host_.registrations().tools;
  EXPECT_EQ(registered[0]->title, "First") << "copied at AddTool";
  EXPECT_EQ(registered[1]->group, registered[0]->group);
  EXPECT_NE(registered[1]->toolset, registered[0]->toolset);
  EXPECT_EQ(registered[2]->toolset, registered[0]->toolset);

  int32_t options = 0;
  ASSERT_EQ(tools.GetToolOptions(first, &options), kNoError);
  EXPECT_EQ(options, kToolWantsCursorTracking);
  ASSERT_EQ(tools.SetToolOptions(first, 0), kNoError);
  EXPECT_EQ(registered[0]->options, 0);
  // A non-null reference that AddTool never returned is refused.
  EXPECT_EQ(tools.GetToolOptions(reinterpret_cast<ToolRef>(&options), &options), kBadParameterError);
}

TEST_F(RegistrationSuitesTest, TheCurrentViewShowsTheArtboardWithVFlipped) {
  int32_t count = 0;
  ASSERT_EQ(views.CountDocumentViews(&count), kNoError);
  EXPECT_EQ(count, 1);
  DocumentViewRef current = nullptr;
  DocumentViewRef first = nullptr;
  // Index 0 means the current view and real views count from 1, so with one view 0 and 1 agree and
  // 2 is out of range.
  ASSERT_EQ(views.GetNthDocumentView(0, &current), kNoError);
  ASSERT_EQ(views.GetNthDocumentView(1, &first), kNoError);
  EXPECT_EQ(current, first);
  EXPECT_EQ(views.GetNthDocumentView(2, &first), kBadParameterError);

  RealRect bounds{};
  ASSERT_EQ(views.GetDocumentViewBounds(current, &bounds), kNoError);
  EXPECT_EQ(bounds.top, host_.document().ArtboardHeight());
  EXPECT_EQ(bounds.right, host_.document().ArtboardWidth());

  host_.views()[0]->zoom = 2;
  // Five units below the artboard's top. At zoom 2 that gives h 10 * 2 = 20 and v 5 * 2 = 10, as
  // view v grows downward from the top; the way back halves both and subtracts v from the top.
  const RealPoint artwork{10, bounds.top - 5};
  ViewPoint point{};
  ASSERT_EQ(views.ArtworkPointToViewPoint(current, &artwork, &point), kNoError);
  EXPECT_EQ(point.h, 20);
  EXPECT_EQ(point.v, 10);
  RealPoint back{};
  ASSERT_EQ(views.ViewPointToArtworkPoint(current, &point, &back), kNoError);
  EXPECT_EQ(back.h, artwork.h);
  EXPECT_EQ(back.v, artwork.v);
}

}  // namespace
}  // namespace contorneum::host
