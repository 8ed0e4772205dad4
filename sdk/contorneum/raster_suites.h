/* Raster art and its pixels, rasterizing, colour conversion and named colours.
 * Their operations come with the raster and colour commands. */
#ifndef CONTORNEUM_RASTER_SUITES_H
#define CONTORNEUM_RASTER_SUITES_H

#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RasterSuite {
  int32_t version;
} RasterSuite; /* "AI Raster Suite" 4 */
typedef struct RasterizeSuite {
  int32_t version;
} RasterizeSuite; /* "AI Rasterize Suite" 4 */
typedef struct ColorConversionSuite {
  int32_t version;
} ColorConversionSuite; /* "AI Color Conversion Suite" 5 */
typedef struct CustomColorSuite {
  int32_t version;
} CustomColorSuite; /* "AI Custom Color Suite" 4 */

#ifdef __cplusplus
}
#endif

#endif
