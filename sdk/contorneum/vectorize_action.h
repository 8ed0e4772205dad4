/* The plug-in's recorded action: its name and the keys of its parameter
 * values, as the plug-in registers, records and plays it and as a host plays
 * it (the command line). */
#ifndef CONTORNEUM_VECTORIZE_ACTION_H
#define CONTORNEUM_VECTORIZE_ACTION_H

#include "contorneum/types.h"

#define kVectorizeActionName "Nordavik_Contorneum_Vectorize"

/* Parameter keys. The first five are the action's registered type and every
 * recorded event carries them; the last two are read at playback only. */
enum {
  /* enum: 0 "Black & White", 1 "Colors", 2 "Mask Path" */
  kVectorizeMethodKey = CONTORNEUM_FOUR_CHAR('v', 'm', 't', 'd'),
  /* real, in kVectorizeToleranceUnit */
  kVectorizeToleranceKey = CONTORNEUM_FOUR_CHAR('v', 't', 'o', 'l'),
  /* integer: Ignore Dust, in pixels */
  kVectorizeIgnoreDustKey = CONTORNEUM_FOUR_CHAR('v', 'm', 'i', 'n'),
  /* enum: 0 "Overlap", 1 "Trap" */
  kVectorizeNestedAreasKey = CONTORNEUM_FOUR_CHAR('v', 'n', 's', 't'),
  /* boolean: Include White */
  kVectorizeIncludeWhiteKey = CONTORNEUM_FOUR_CHAR('v', 'w', 'h', 'i'),
  /* integer: how many colours "Colors" extracts; 0 or absent, automatic */
  kVectorizeColorCountKey = CONTORNEUM_FOUR_CHAR('v', 'n', 'c', 'l'),
  /* string: the colour list as #rrggbb separated by spaces */
  kVectorizePaletteKey = CONTORNEUM_FOUR_CHAR('v', 'p', 'a', 'l')
};

/* The unit of the tolerance: pixels of the raster. */
#define kVectorizeToleranceUnit "#Pxl"

#endif
