// The function tables of every suite family, one source file per family.
#ifndef CONTORNEUM_HOST_SUITES_SUITE_TABLES_H
#define CONTORNEUM_HOST_SUITES_SUITE_TABLES_H

#include "contorneum/suites.h"

namespace contorneum::host {

// memory_suites.cpp
const BlocksSuite* BlocksSuiteTable();
// The accessors take no arguments and return pointers to const, so callers can read a table's
// entries but not replace them.
const MemorySuite* MemorySuiteTable();
// lib_suite.cpp
const LibSuite* LibSuiteTable();
// plugin_suites.cpp
const AccessSuite* AccessSuiteTable();
const InterfaceSuite* InterfaceSuiteTable();
const PluginSuite* PluginSuiteTable();
const ContextSuite* ContextSuiteTable();
// preference_suite.cpp
const PreferenceSuite* PreferenceSuiteTable();
// registration_suites.cpp
const MenuSuite* MenuSuiteTable();
// Registers notifiers with the host by name and type. ToolkitNotifierSuiteTable below is a
// separate suite with a different reference type.
const NotifierSuite* NotifierSuiteTable();
const ToolSuite* ToolSuiteTable();
// Holds the registration of annotators and also their drawing calls, which work only with the
// context of the running draw message.
const AnnotatorSuite* AnnotatorSuiteTable();
// geometry_suites.cpp
const RealMathSuite* RealMathSuiteTable();
const DocumentViewSuite* DocumentViewSuiteTable();
// action_suite.cpp
const ActionManagerSuite* ActionManagerSuiteTable();
// user_suites.cpp
const UserSuite* UserSuiteTable();
const UrlSuite* UrlSuiteTable();
const UndoSuite* UndoSuiteTable();
// toolkit_suites.cpp
const ToolkitBasicSuite* ToolkitBasicSuiteTable();
const DialogSuite* DialogSuiteTable();
const ItemSuite* ItemSuiteTable();
const IconSuite* IconSuiteTable();
// Tests the type of a palette toolkit notification; TrackerSuiteTable reads the tracking flags
// from the same kind of reference.
const ToolkitNotifierSuite* ToolkitNotifierSuiteTable();
const TrackerSuite* TrackerSuiteTable();
const ListSuite* ListSuiteTable();
// This table, SizeBoxSuiteTable and DropTargetSuiteTable work on the dialog references that
// DialogSuiteTable's functions give out.
const DialogGroupSuite* DialogGroupSuiteTable();
const EntrySuite* EntrySuiteTable();
const DrawerSuite* DrawerSuiteTable();
// Images made through this table belong to the caller until they are disposed of through it.
const ImageSuite* ImageSuiteTable();
const SizeBoxSuite* SizeBoxSuiteTable();
const DropTargetSuite* DropTargetSuiteTable();
// art_suites.cpp
const ArtSuite* ArtSuiteTable();
const ArtSetSuite* ArtSetSuiteTable();
const MatchingArtSuite* MatchingArtSuiteTable();
const LayerSuite* LayerSuiteTable();
const TagSuite* TagSuiteTable();
const DocumentSuite* DocumentSuiteTable();
// path_suites.cpp
const PathSuite* PathSuiteTable();
const PathStyleSuite* PathStyleSuiteTable();
const RealBezierSuite* RealBezierSuiteTable();
const HitTestSuite* HitTestSuiteTable();
const TransformArtSuite* TransformArtSuiteTable();
// raster_suites.cpp
const RasterSuite* RasterSuiteTable();
const RasterizeSuite* RasterizeSuiteTable();
const ColorConversionSuite* ColorConversionSuiteTable();
const CustomColorSuite* CustomColorSuiteTable();

}  // namespace contorneum::host

#endif
