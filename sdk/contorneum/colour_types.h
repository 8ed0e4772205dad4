/* Colours as the host records them and as the plug-in draws and compares them. */
#ifndef CONTORNEUM_COLOUR_TYPES_H
#define CONTORNEUM_COLOUR_TYPES_H

#include "contorneum/types.h"

/* A named colour of the document (a swatch); valid while the document holds it. */
typedef struct CustomColorOpaque* CustomColorRef;

enum {
  kColorKindGrey = 0,    /* grey ink: 0 white, 1 black */
  kColorKindProcess = 1, /* cyan, magenta, yellow, black */
  kColorKindCustom = 3,  /* a swatch with a tint */
  kColorKindRgb = 5,     /* red, green, blue */
  kColorKindNone = 6     /* no colour */
};

/* The host's colour record: a kind and the kind's values, 0 to 1. */
typedef struct HostColor {
  int32_t kind;
  union {
    struct {
      float grey;
    } grey;
    struct {
      float cyan, magenta, yellow, black;
    } process;
    struct {
      CustomColorRef color;
      float tint;
    } custom;
    struct {
      float red, green, blue;
    } rgb;
  } c;
} HostColor;

/* A colour for drawing and comparison: a kind word (0) and three 16-bit
 * channels, 0 to 65535. */
typedef struct PixelColor {
  uint16_t kind;
  uint16_t red, green, blue;
} PixelColor;

#endif
