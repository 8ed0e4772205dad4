/* Art of the document as the plug-in sees it. */
#ifndef CONTORNEUM_ART_TYPES_H
#define CONTORNEUM_ART_TYPES_H

#include "contorneum/types.h"

/* An art object of the current document; valid until it is disposed of. A
 * disposed art's handle is refused, never followed. */
typedef struct ArtOpaque* ArtHandle;

/* Pixel space: x to the right, rows growing downwards, one unit per pixel. */
typedef struct PixelRect {
  int32_t left, top, right, bottom;
} PixelRect;

/* Takes (x, y) to (a x + c y + tx, b x + d y + ty). */
typedef struct RealMatrix {
  float a, b, c, d, tx, ty;
} RealMatrix;

enum {
  kArtTypeGroup = 1,
  kArtTypePath = 2,
  kArtTypeCompoundPath = 3,
  kArtTypeOther = 4,
  kArtTypePlaced = 7,
  kArtTypeRaster = 9
};

/* User attributes of an art object. */
enum { kArtSelected = 0x1, kArtLocked = 0x2, kArtHidden = 0x4 };

/* One anchor of a path, document space: the anchor point p, its in handle
 * (towards the previous anchor) and out handle (towards the next), and whether
 * the anchor is a corner rather than a smooth join. The curve from anchor j to
 * anchor j + 1 is p(j), out(j), in(j+1), p(j+1); it is straight when both of
 * those handles lie on their anchors. */
typedef struct PathSegment {
  RealPoint p;
  RealPoint in;
  RealPoint out;
  bool corner;
} PathSegment;

#endif
