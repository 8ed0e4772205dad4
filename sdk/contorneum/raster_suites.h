/* Raster art and its pixels, colour conversion and named colours. */
#ifndef CONTORNEUM_RASTER_SUITES_H
#define CONTORNEUM_RASTER_SUITES_H

#include "contorneum/art_suites.h"
#include "contorneum/art_types.h"
#include "contorneum/colour_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Colour spaces of a raster (the low 4 bits of RasterDescription.colorSpace). */
enum {
  kRasterColorSpaceGrey = 0,
  kRasterColorSpaceRgb = 1,
  kRasterColorSpaceCmyk = 2,
  /* Set beside the colour space when the raster's last channel is alpha (its
   * bits per pixel then count it); the host's image readers never keep one. */
  kRasterColorSpaceAlphaFlag = 0x10
};

enum {
  /* 8-bit grey samples are luminance (0 black); without the flag they are ink
   * (0 white), as the plug-in's grey images are. 1-bit rasters are always ink. */
  kRasterInvertedFlag = 0x0004
};

/* What the host says of a raster. Pixel space: x to the right, rows down. */
typedef struct RasterDescription {
  uint16_t flags;
  PixelRect bounds;
  int32_t bytesPerRow;
  int16_t colorSpace;
  int16_t bitsPerPixel; /* grey 1 or 8, RGB 24, CMYK 32 */
} RasterDescription;

/* A rectangle of pixels and the channels to move. */
typedef struct RasterSlice {
  int32_t flags;        /* 0 */
  PixelRect bounds;     /* pixel space of the raster, or of the tile */
  int32_t firstChannel; /* 0 */
  int32_t lastChannel;  /* channels - 1; grey 0, RGB 2, CMYK 3 */
} RasterSlice;

/* Pixels in the caller's memory. Each pixel of the slice takes bytesPerPixel
 * bytes; channel c goes to byte channelOffsets[c] of its pixel. Grey 1-bit
 * tiles are packed, most significant bit first, as the raster stores them. */
typedef struct RasterTile {
  void* data;
  PixelRect bounds; /* the tile's own rectangle; (0, 0, width, height) */
  int32_t bytesPerRow;
  int32_t bytesPerPixel;
  int32_t bytesPerPlane; /* 0: channels are interleaved */
  int16_t channelOffsets[4];
} RasterTile;

/* "AI Raster Suite" 4. */
typedef struct RasterSuite {
  int32_t version;
  /* Fills the caller's *description; kBadParameterError (and nothing written)
   * for a handle that is not live raster art. */
  ErrorCode (*GetRasterDescription)(ArtHandle raster, RasterDescription* description);
  /* Fills the caller's *matrix, which takes a raster point (x, -row) to the
   * document. */
  ErrorCode (*GetRasterMatrix)(ArtHandle raster, RealMatrix* matrix);
  /* Fills the caller's *bounds: the raster's pixel bounds mapped through its
   * matrix, in the document. */
  ErrorCode (*GetRasterBoundingBox)(ArtHandle raster, RealRect* bounds);
  /* Copies the raster's pixels in rasterSlice into tileSlice of the tile; the
   * two slices have the same size. The tile's memory stays the caller's and is
   * only written during the call. kBadParameterError (and nothing copied) when a
   * slice leaves its raster or tile, or the channels do not match the raster. */
  ErrorCode (*GetRasterTile)(ArtHandle raster, const RasterSlice* rasterSlice, const RasterTile* tile,
                             const RasterSlice* tileSlice);
  /* The reverse copy, from the tile into the raster, with the same checks; the
   * tile is only read during the call, and the change is part of the running
   * message's undo transaction. */
  ErrorCode (*SetRasterTile)(ArtHandle raster, const RasterSlice* rasterSlice, const RasterTile* tile,
                             const RasterSlice* tileSlice);
} RasterSuite;

/* How RasterizeArtSet makes its raster. */
typedef struct RasterizeSettings {
  int16_t colorSpace; /* kRasterColorSpaceRgb: 24 bits; others are refused */
  double resolution;  /* pixels per inch, 72 per document unit */
  bool antialiasing;  /* false: each pixel takes the colour under its centre */
} RasterizeSettings;

/* "AI Rasterize Suite" 4. */
typedef struct RasterizeSuite {
  int32_t version;
  /* Paints the raster art of set (and the raster art inside its groups;
   * other art is left out) over white into a new raster of bounds (document
   * space) at the settings' resolution: pixel (0, 0) is its top-left corner.
   * The raster goes at paintOrder relative to prep (as NewArt; a null prep
   * with kPlaceAbove puts it above all art of the current layer), as part of
   * the running transaction, and *raster receives it. kBadParameterError for
   * bounds without area, a resolution that is not positive and finite or
   * another colour space; kOutOfMemoryError for a raster over the host's
   * size limit. */
  ErrorCode (*RasterizeArtSet)(ArtSetRef set, const RasterizeSettings* settings, const RealRect* bounds,
                               int16_t paintOrder, ArtHandle prep, ArtHandle* raster);
} RasterizeSuite;

/* "AI Color Conversion Suite" 5. */
typedef struct ColorConversionSuite {
  int32_t version;
  /* count 4-byte pixels of the caller's buffer, in place: bytes cyan, magenta,
   * yellow, black become alpha, red, green, blue (alpha 255). */
  ErrorCode (*ConvertCmykToArgb)(uint8_t* pixels, int32_t count);
  /* The reverse, in place: alpha, red, green, blue become cyan, magenta,
   * yellow, black (alpha is ignored). */
  ErrorCode (*ConvertArgbToCmyk)(uint8_t* pixels, int32_t count);
  /* One colour, values 0 to 1 (clamped), into the caller's rgb. */
  ErrorCode (*ConvertCmykToRgb)(const float cmyk[4], float rgb[3]);
} ColorConversionSuite;

/* "AI Custom Color Suite" 4: the document's named colours. */
typedef struct CustomColorSuite {
  int32_t version;
  /* Copies the colour's definition (kind process or RGB, or another kind the
   * plug-in refuses) and its name, cut to capacity - 1 bytes and
   * zero-terminated, into the caller's buffers (name may be null).
   * kBadParameterError for a reference that is not a swatch of the document. */
  ErrorCode (*GetCustomColor)(CustomColorRef color, HostColor* definition, char* name, int32_t capacity);
} CustomColorSuite;

#ifdef __cplusplus
}
#endif

#endif
