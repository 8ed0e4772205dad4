/* Arithmetic helpers and the document's views. */
#ifndef CONTORNEUM_GEOMETRY_SUITES_H
#define CONTORNEUM_GEOMETRY_SUITES_H

#include "contorneum/art_types.h"
#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "AI Real Math Suite" 1: matrix arithmetic on the caller's records; nothing
 * is kept. */
typedef struct RealMathSuite {
  int32_t version;
  /* Writes the inverse into the caller's *inverse (which may be matrix);
   * kBadParameterError, and *inverse untouched, for a singular or non-finite
   * matrix or a null pointer. */
  ErrorCode (*InvertMatrix)(const RealMatrix* matrix, RealMatrix* inverse);
  /* Writes matrix applied to point into the caller's *result (which may be
   * point); does nothing when a pointer is null. */
  void (*TransformPoint)(const RealMatrix* matrix, const RealPoint* point, RealPoint* result);
  /* Sets the caller's *matrix to a rotation by angle radians about the
   * origin, counter-clockwise in document space (v up): a = d = cos, b = sin,
   * c = -sin, no translation. A null matrix or a non-finite angle does
   * nothing. */
  void (*SetMatrixRotate)(RealMatrix* matrix, double angle);
} RealMathSuite;

/* "AI Document View Suite" 5. View 0 is the current view; views 1 to count
 * are every open view of the current document. */
typedef struct DocumentViewSuite {
  int32_t version;
  ErrorCode (*CountDocumentViews)(int32_t* count);
  ErrorCode (*GetNthDocumentView)(int32_t index, DocumentViewRef* view);
  /* The document-space rectangle that the view shows. */
  ErrorCode (*GetDocumentViewBounds)(DocumentViewRef view, RealRect* bounds);
  ErrorCode (*GetDocumentViewZoom)(DocumentViewRef view, float* zoom);
  ErrorCode (*ArtworkPointToViewPoint)(DocumentViewRef view, const RealPoint* artwork, ViewPoint* point);
  ErrorCode (*ViewPointToArtworkPoint)(DocumentViewRef view, const ViewPoint* point, RealPoint* artwork);
} DocumentViewSuite;

#ifdef __cplusplus
}
#endif

#endif
