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
typedef struct RealBezierSuite {
  int32_t version;
} RealBezierSuite; /* "AI Real Bezier Suite" 1 */
typedef struct HitTestSuite {
  int32_t version;
} HitTestSuite; /* "AI Hit Test Suite" 1 */
typedef struct TransformArtSuite {
  int32_t version;
} TransformArtSuite; /* "AI Transform Art Suite" 1 */

#ifdef __cplusplus
}
#endif

#endif
