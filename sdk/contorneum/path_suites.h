/* Paths, their styles, Bezier arithmetic, hit testing and transforms. Their
 * operations come with the commands that read and write paths. */
#ifndef CONTORNEUM_PATH_SUITES_H
#define CONTORNEUM_PATH_SUITES_H

#include "contorneum/art_types.h"
#include "contorneum/colour_types.h"
#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The selection state of one anchor. */
typedef int16_t SegmentSelectState;
enum {
  kSegmentSelectNone = 0,
  kSegmentSelectAnchor = 1, /* the anchor and both its handles */
  kSegmentSelectInHandle = 2,
  kSegmentSelectOutHandle = 3,
  kSegmentSelectInAndOutHandles = 4
};

/* A path holds at most this many anchors: counts cross the interface as
 * signed 16-bit numbers. */
enum { kMaxPathSegmentCount = 32767 };

/* "AI Path Suite" 4: the anchors, closed flag and anchor selection of path
 * art. Every operation fails with kBadParameterError, changing nothing, for a
 * null or disposed handle, art that is not a path, a null pointer, or an index
 * range outside the path. Changes are part of the running message's undo
 * transaction. Segments are copied in and out; the host keeps no pointer. */
typedef struct PathSuite {
  int32_t version;
  /* Fills the caller's *count with the number of anchors (0 to 32767). */
  ErrorCode (*GetPathSegmentCount)(ArtHandle path, int16_t* count);
  /* Truncates the path to count anchors, or grows it with copies of its last
   * anchor (zeros on an empty path), unselected. The count is wider than the
   * path's so that a caller's overflowing sum is refused instead of wrapped:
   * above kMaxPathSegmentCount it fails with kTooManySegmentsError and the
   * path is unchanged; below 0 with kBadParameterError. */
  ErrorCode (*SetPathSegmentCount)(ArtHandle path, int32_t count);
  /* Copies anchors first to first + count - 1 into the caller's
   * segments[0..count-1]. */
  ErrorCode (*GetPathSegments)(ArtHandle path, int16_t first, int16_t count, PathSegment* segments);
  /* Overwrites anchors first to first + count - 1 with the caller's
   * segments[0..count-1]; it never grows the path (SetPathSegmentCount does).
   * The anchors' selection states stay. */
  ErrorCode (*SetPathSegments)(ArtHandle path, int16_t first, int16_t count, const PathSegment* segments);
  /* On a closed path the last anchor is followed by anchor 0. */
  ErrorCode (*GetPathClosed)(ArtHandle path, bool* closed);
  ErrorCode (*SetPathClosed)(ArtHandle path, bool closed);
  /* Fills the caller's *state with one of kSegmentSelect... for anchor index. */
  ErrorCode (*GetPathSegmentSelected)(ArtHandle path, int16_t index, SegmentSelectState* state);
  /* Sets anchor index's state; a value outside kSegmentSelect... is refused
   * with kBadParameterError. */
  ErrorCode (*SetPathSegmentSelected)(ArtHandle path, int16_t index, SegmentSelectState state);
  /* Removes anchors first to first + count - 1; the anchors after them move
   * down, keeping their selection states. count 0 does nothing. */
  ErrorCode (*DeletePathSegments)(ArtHandle path, int16_t first, int16_t count);
  /* Inserts count anchors after anchor first - 1 (first = count of the path
   * appends), unselected; kTooManySegmentsError when the path would exceed
   * kMaxPathSegmentCount, the path unchanged. */
  ErrorCode (*InsertPathSegments)(ArtHandle path, int16_t first, int16_t count, const PathSegment* segments);
} PathSuite;

/* The paint of a path. Colours are HostColor records of kind grey, process,
 * RGB or custom (a swatch of the document, taken at its tint); the host keeps
 * grey, process and RGB as given and stores a custom colour as its
 * definition. */
typedef struct PathStyle {
  bool fillPaint; /* false: not filled; fillColor is kept for later */
  HostColor fillColor;
  bool fillOverprint;
  bool strokePaint; /* false: not stroked */
  HostColor strokeColor;
  float strokeWidth; /* points, 0 or more */
  bool strokeOverprint;
  bool evenOdd; /* fill rule: even-odd when true, non-zero winding when false */
  bool clip;    /* a clipping path: it clips the other art of its group instead of painting */
} PathStyle;

/* "AI Path Style Suite" 4. The same refusals as the path suite; a style whose
 * colour kind is unknown or none, whose swatch is not the document's, or whose
 * stroke width is negative or not finite is refused with kBadParameterError
 * and the path keeps its style. */
typedef struct PathStyleSuite {
  int32_t version;
  /* Fills the caller's *style with the path's. */
  ErrorCode (*GetPathStyle)(ArtHandle path, PathStyle* style);
  /* Gives the path a copy of *style. */
  ErrorCode (*SetPathStyle)(ArtHandle path, const PathStyle* style);
  /* Fills the caller's *style with the style the document gives to paths that
   * are drawn next. */
  ErrorCode (*GetCurrentPathStyle)(PathStyle* style);
} PathStyleSuite;
/* One cubic curve, document space: p0 to p3 with the handles p1 and p2. */
typedef struct RealBezier {
  RealPoint p0, p1, p2, p3;
} RealBezier;

/* "AI Real Bezier Suite" 1: arithmetic on the caller's curves; nothing is
 * kept, and a null pointer makes a call do nothing (or answer false). A t
 * outside 0 to 1 is taken at the nearer end, a NaN t as 0, so that no call
 * gives a point off the curve. */
typedef struct RealBezierSuite {
  int32_t version;
  /* Writes the point at parameter t (0 to 1) into the caller's *point. */
  void (*BezierPointAt)(const RealBezier* bezier, double t, RealPoint* point);
  /* Splits the curve at t into the caller's *first and *second (either may
   * be bezier itself); first->p3 and second->p0 are the same point. */
  void (*BezierDivide)(const RealBezier* bezier, double t, RealBezier* first, RealBezier* second);
  /* True when some point of the curve lies within tolerance of the rectangle
   * (inside it, on its border, or no farther than tolerance from it, measured
   * as a straight distance, so a rectangle's corner reaches tolerance round
   * it). Either corner order is the same rectangle; a curve that crosses it
   * with every control point outside counts. A negative or NaN tolerance is
   * 0; a non-finite curve or rectangle answers false. */
  bool (*BezierIntersectsRect)(const RealBezier* bezier, const RealRect* rect, double tolerance);
} RealBezierSuite;

/* What the host's hit test found on a path. */
enum {
  kPathHitAnchor = 0,    /* the anchor at segment */
  kPathHitInHandle = 1,  /* the in handle of the anchor at segment */
  kPathHitOutHandle = 2, /* the out handle of the anchor at segment */
  kPathHitCurve = 3      /* the curve that ends at the anchor at segment */
};
typedef struct PathHitResult {
  bool hit;
  int32_t part;    /* kPathHit..., when hit */
  int16_t segment; /* the anchor the part belongs to */
  RealPoint point; /* the anchor or handle hit; on a curve, the nearest point */
} PathHitResult;

/* "AI Hit Test Suite" 1. */
typedef struct HitTestSuite {
  int32_t version;
  /* Tests path at point within tolerance (document units; a distance equal
   * to it hits): anchors first, then the handles that show, then curves, the
   * nearest of each kind winning (the lowest segment of equals). A handle
   * shows when the curve it shapes is selected: the curve from anchor a to
   * anchor b (the out handle of a, the in handle of b) is selected when a's
   * state has its out handle or b's its in handle, a selected anchor counting
   * as both; the in handle of a selected first anchor of an open path shows
   * too. Fills the caller's *result (hit false on a miss, which is no error).
   * kBadParameterError for art that is not a path, a null pointer, a point
   * that is not finite, or a negative or non-finite tolerance. */
  ErrorCode (*HitTestPath)(ArtHandle path, const RealPoint* point, float tolerance, PathHitResult* result);
} HitTestSuite;

/* "AI Transform Art Suite" 1. */
typedef struct TransformArtSuite {
  int32_t version;
  /* Applies matrix to the object's own geometry as part of the running
   * message's undo transaction: a path's anchors and handles, a raster's or
   * placed art's placement. A group or compound path has no geometry of its
   * own, so its members are left alone and a walk that transforms every
   * object it reaches moves each path exactly once. Other art (text and the
   * rest, kept as the file gave it) is left alone too. Stroke widths are
   * scaled by lineScale. kBadParameterError, the art unchanged, for a null
   * or stale handle, a non-finite matrix, a negative or non-finite
   * lineScale, or a result that would not be finite. */
  ErrorCode (*TransformArt)(ArtHandle art, const RealMatrix* matrix, float lineScale);
} TransformArtSuite;

#ifdef __cplusplus
}
#endif

#endif
