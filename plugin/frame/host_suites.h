// The host's function tables, as acquired around every message.
//
// Each accessor returns the table held in its slot, or null while the suite is
// not acquired. Between a successful AcquireSuites and the matching
// ReleaseSuites every slot is filled, so plug-in code calls through them
// without checking; code that runs outside a message (palette callbacks) first
// acquires through the same pair.
#pragma once

#include "contorneum/suites.h"

namespace contorneum {

// The suite table in acquisition order: accessor name, table type, suite name
// and version.
#define CONTORNEUM_SUITE_TABLE(X)                                                                   \
  X(Blocks, BlocksSuite, kBlocksSuiteName, kBlocksSuiteVersion)                                     \
  X(Access, AccessSuite, kAccessSuiteName, kAccessSuiteVersion)                                     \
  X(Interface, InterfaceSuite, kInterfaceSuiteName, kInterfaceSuiteVersion)                         \
  X(Lib, LibSuite, kLibSuiteName, kLibSuiteVersion)                                                 \
  X(Plugin, PluginSuite, kPluginSuiteName, kPluginSuiteVersion)                                     \
  X(Memory, MemorySuite, kMemorySuiteName, kMemorySuiteVersion)                                     \
  X(Context, ContextSuite, kContextSuiteName, kContextSuiteVersion)                                 \
  X(Preference, PreferenceSuite, kPreferenceSuiteName, kPreferenceSuiteVersion)                     \
  X(CustomColor, CustomColorSuite, kCustomColorSuiteName, kCustomColorSuiteVersion)                 \
  X(RealMath, RealMathSuite, kRealMathSuiteName, kRealMathSuiteVersion)                             \
  X(Path, PathSuite, kPathSuiteName, kPathSuiteVersion)                                             \
  X(Tag, TagSuite, kTagSuiteName, kTagSuiteVersion)                                                 \
  X(HitTest, HitTestSuite, kHitTestSuiteName, kHitTestSuiteVersion)                                 \
  X(TransformArt, TransformArtSuite, kTransformArtSuiteName, kTransformArtSuiteVersion)             \
  X(RealBezier, RealBezierSuite, kRealBezierSuiteName, kRealBezierSuiteVersion)                     \
  X(ActionManager, ActionManagerSuite, kActionManagerSuiteName, kActionManagerSuiteVersion)         \
  X(Url, UrlSuite, kUrlSuiteName, kUrlSuiteVersion)                                                 \
  X(Rasterize, RasterizeSuite, kRasterizeSuiteName, kRasterizeSuiteVersion)                         \
  X(Art, ArtSuite, kArtSuiteName, kArtSuiteVersion)                                                 \
  X(ArtSet, ArtSetSuite, kArtSetSuiteName, kArtSetSuiteVersion)                                     \
  X(Document, DocumentSuite, kDocumentSuiteName, kDocumentSuiteVersion)                             \
  X(DocumentView, DocumentViewSuite, kDocumentViewSuiteName, kDocumentViewSuiteVersion)             \
  X(MatchingArt, MatchingArtSuite, kMatchingArtSuiteName, kMatchingArtSuiteVersion)                 \
  X(PathStyle, PathStyleSuite, kPathStyleSuiteName, kPathStyleSuiteVersion)                         \
  X(Raster, RasterSuite, kRasterSuiteName, kRasterSuiteVersion)                                     \
  X(Undo, UndoSuite, kUndoSuiteName, kUndoSuiteVersion)                                             \
  X(User, UserSuite, kUserSuiteName, kUserSuiteVersion)                                             \
  X(Layer, LayerSuite, kLayerSuiteName, kLayerSuiteVersion)                                         \
  X(ColorConversion, ColorConversionSuite, kColorConversionSuiteName, kColorConversionSuiteVersion) \
  X(Menu, MenuSuite, kMenuSuiteName, kMenuSuiteVersion)                                             \
  X(Tool, ToolSuite, kToolSuiteName, kToolSuiteVersion)                                             \
  X(Annotator, AnnotatorSuite, kAnnotatorSuiteName, kAnnotatorSuiteVersion)                         \
  X(Notifier, NotifierSuite, kNotifierSuiteName, kNotifierSuiteVersion)                             \
  X(ToolkitBasic, ToolkitBasicSuite, kToolkitBasicSuiteName, kToolkitBasicSuiteVersion)             \
  X(Dialog, DialogSuite, kDialogSuiteName, kDialogSuiteVersion)                                     \
  X(Item, ItemSuite, kItemSuiteName, kItemSuiteVersion)                                             \
  X(Icon, IconSuite, kIconSuiteName, kIconSuiteVersion)                                             \
  X(Tracker, TrackerSuite, kTrackerSuiteName, kTrackerSuiteVersion)                                 \
  X(List, ListSuite, kListSuiteName, kListSuiteVersion)                                             \
  X(DialogGroup, DialogGroupSuite, kDialogGroupSuiteName, kDialogGroupSuiteVersion)                 \
  X(ToolkitNotifier, ToolkitNotifierSuite, kToolkitNotifierSuiteName, kToolkitNotifierSuiteVersion) \
  X(Entry, EntrySuite, kEntrySuiteName, kEntrySuiteVersion)                                         \
  X(Drawer, DrawerSuite, kDrawerSuiteName, kDrawerSuiteVersion)                                     \
  X(Image, ImageSuite, kImageSuiteName, kImageSuiteVersion)                                         \
  X(SizeBox, SizeBoxSuite, kSizeBoxSuiteName, kSizeBoxSuiteVersion)                                 \
  X(DropTarget, DropTargetSuite, kDropTargetSuiteName, kDropTargetSuiteVersion)

// One enumerator per row of the table above, numbered from 0 in row order: kBlocks is 0, kAccess
// is 1, kInterface is 2. The enum and the accessors below are generated from the same rows, so a
// suite's slot number and its accessor cannot drift apart; inserting or moving a row renumbers the
// slots in both at once. Code that fills gSuiteSlots must therefore index by this enum or by row
// position, not by a number written out by hand. kCount follows the last row, so its value is the
// number of rows, and it sizes the slot array.
enum class SuiteSlot : int {
// Turns a row into its enumerator: ## pastes k onto the accessor name, so the Url row gives kUrl
// and a comma. The other three columns are unused here but must be accepted, because the table
// passes four arguments to whatever macro it is given. The trailing comma separates the entries
// and lets kCount follow the last one directly.
#define CONTORNEUM_SUITE_SLOT(accessor, type, name, version) k##accessor,
  // The helper macro is needed for this one expansion and is undefined right after it, while the
  // table macro stays defined for files that include this header.
  CONTORNEUM_SUITE_TABLE(CONTORNEUM_SUITE_SLOT)
#undef CONTORNEUM_SUITE_SLOT
      kCount
};

// The slots, filled by AcquireSuites and cleared by ReleaseSuites.
extern const void* gSuiteSlots[static_cast<int>(SuiteSlot::kCount)];

namespace suites {
// Turns a row into an inline function named after its first column: the Menu row becomes
// suites::Menu(), which reads slot kMenu and returns it as a const MenuSuite*. The slots hold
// untyped pointers, so the cast checks nothing; it is right only if the slot was filled with the
// suite named in the same row. The slot is read anew on each call, so a pointer that a caller
// keeps does not follow a later change of the slot.
#define CONTORNEUM_SUITE_ACCESSOR(accessor, type, name, version)               \
  inline const type* accessor() {                                              \
    return static_cast<const type*>(gSuiteSlots[int(SuiteSlot::k##accessor)]); \
  }
// Expanded inside namespace suites, which keeps short accessor names such as Path, List or Image
// out of the enclosing namespace.
CONTORNEUM_SUITE_TABLE(CONTORNEUM_SUITE_ACCESSOR)
#undef CONTORNEUM_SUITE_ACCESSOR
}  // namespace suites

}  // namespace contorneum
