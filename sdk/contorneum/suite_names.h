/* Names and versions of every host suite, as the plug-in acquires them. */
#ifndef CONTORNEUM_SUITE_NAMES_H
#define CONTORNEUM_SUITE_NAMES_H

/* Pairs the string that identifies each host suite with the version number of the function table
   the plug-in is built against. A suite's two macros belong together, and the number has to agree
   with the struct declared for that suite: 8 here goes with the ToolSuite described as "AI Tool
   Suite" 8. The macros carry no type, so the compiler cannot notice a name used with another
   suite's version or struct. */
#define kBlocksSuiteName "SP Blocks Suite"
#define kBlocksSuiteVersion 2
#define kAccessSuiteName "SP Access Suite"
#define kAccessSuiteVersion 3
#define kInterfaceSuiteName "SP Interface Suite"
#define kInterfaceSuiteVersion 2
#define kLibSuiteName "AS Lib Suite"
#define kLibSuiteVersion 1
#define kPluginSuiteName "AI Plugin Suite"
#define kPluginSuiteVersion 3
/* The string contains "MdMemory" although the macro says only Memory; the string is what
   identifies the suite, so it cannot be derived from the macro's name. */
#define kMemorySuiteName "AI MdMemory Suite"
#define kMemorySuiteVersion 1
#define kContextSuiteName "AI Context Suite"
#define kContextSuiteVersion 2
#define kPreferenceSuiteName "AI Preference Suite"
#define kPreferenceSuiteVersion 2
#define kCustomColorSuiteName "AI Custom Color Suite"
#define kCustomColorSuiteVersion 4
#define kRealMathSuiteName "AI Real Math Suite"
#define kRealMathSuiteVersion 1
#define kPathSuiteName "AI Path Suite"
#define kPathSuiteVersion 4
#define kTagSuiteName "AI Tag Suite"
#define kTagSuiteVersion 2
#define kHitTestSuiteName "AI Hit Test Suite"
#define kHitTestSuiteVersion 1
#define kTransformArtSuiteName "AI Transform Art Suite"
#define kTransformArtSuiteVersion 1
#define kRealBezierSuiteName "AI Real Bezier Suite"
#define kRealBezierSuiteVersion 1
#define kActionManagerSuiteName "AI Action Manager Suite"
#define kActionManagerSuiteVersion 1
#define kUrlSuiteName "AI URL Suite"
#define kUrlSuiteVersion 1
/* Easily confused with kRasterSuiteName below: both are version 4, so the number does not reveal a
   mix-up, yet RasterizeSuite holds one function and RasterSuite five. */
#define kRasterizeSuiteName "AI Rasterize Suite"
#define kRasterizeSuiteVersion 4
#define kArtSuiteName "AI Art Suite"
#define kArtSuiteVersion 4
#define kArtSetSuiteName "AI Art Set Suite"
#define kArtSetSuiteVersion 5
#define kDocumentSuiteName "AI Document Suite"
#define kDocumentSuiteVersion 5
#define kDocumentViewSuiteName "AI Document View Suite"
#define kDocumentViewSuiteVersion 5
#define kMatchingArtSuiteName "AI Matching Art Suite"
#define kMatchingArtSuiteVersion 2
#define kPathStyleSuiteName "AI Path Style Suite"
#define kPathStyleSuiteVersion 4
#define kRasterSuiteName "AI Raster Suite"
#define kRasterSuiteVersion 4
#define kUndoSuiteName "AI Undo Suite"
#define kUndoSuiteVersion 3
#define kUserSuiteName "AI User Suite"
#define kUserSuiteVersion 4
#define kLayerSuiteName "AI Layer Suite"
#define kLayerSuiteVersion 7
#define kColorConversionSuiteName "AI Color Conversion Suite"
#define kColorConversionSuiteVersion 5
#define kMenuSuiteName "AI Menu Suite"
#define kMenuSuiteVersion 5
#define kToolSuiteName "AI Tool Suite"
#define kToolSuiteVersion 8
#define kAnnotatorSuiteName "AI Annotator Suite"
#define kAnnotatorSuiteVersion 3
#define kNotifierSuiteName "AI Notifier Suite"
#define kNotifierSuiteVersion 2
/* From here on the strings begin with "ADM", for the tables in toolkit_suites.h. */
#define kToolkitBasicSuiteName "ADM Basic Suite"
#define kToolkitBasicSuiteVersion 2
#define kDialogSuiteName "ADM Dialog Suite"
#define kDialogSuiteVersion 3
#define kItemSuiteName "ADM Item Suite"
#define kItemSuiteVersion 4
#define kIconSuiteName "ADM Icon Suite"
#define kIconSuiteVersion 1
/* The declaration of TrackerSuite mentions no version, so this pair is where its number is given;
   the same goes for the dialog group and image suites. */
#define kTrackerSuiteName "ADM Tracker Suite"
#define kTrackerSuiteVersion 1
#define kListSuiteName "ADM List Suite"
#define kListSuiteVersion 1
#define kDialogGroupSuiteName "ADM Dialog Group Suite"
#define kDialogGroupSuiteVersion 1
/* Distinct from kNotifierSuiteName: this table tests a notifier's type with IsNotifierType, while
   the "AI" one registers notifiers with AddNotifier. */
#define kToolkitNotifierSuiteName "ADM Notifier Suite"
#define kToolkitNotifierSuiteVersion 1
#define kEntrySuiteName "ADM Entry Suite"
#define kEntrySuiteVersion 2
#define kDrawerSuiteName "ADM Drawer Suite"
#define kDrawerSuiteVersion 3
#define kImageSuiteName "ADM Image Suite"
#define kImageSuiteVersion 1
#define kSizeBoxSuiteName "ADM Size Box Suite"
#define kSizeBoxSuiteVersion 1
#define kDropTargetSuiteName "ADM Drop Target Suite"
#define kDropTargetSuiteVersion 1

#endif
