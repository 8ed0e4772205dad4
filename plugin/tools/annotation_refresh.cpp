/*
 * Turns a pending refresh request into invalidated areas, one per document view. A view change
 * only sets the flag in gGlobals, and only while one of the two annotators is active;
 * RunAnnotationRefresh later acts on that flag and clears it, so several changes in between cost
 * one pass.
 */
#include "tools/annotation_refresh.h"

#include <algorithm>

#include "frame/host_suites.h"
#include "frame/plugin_globals.h"

namespace contorneum {

namespace {

constexpr int32_t kRefreshMargin = 1;  // pixels around a view's bounds

[[nodiscard]] ErrorCode InvalidateView(int32_t index) {
  const DocumentViewSuite* views = suites::DocumentView();
  DocumentViewRef view = nullptr;
  if (ErrorCode error = views->GetNthDocumentView(index, &view)) return error;
  RealRect bounds = {};
  if (ErrorCode error = views->GetDocumentViewBounds(view, &bounds)) return error;
  const RealPoint topLeft = {bounds.left, bounds.top};
  const RealPoint bottomRight = {bounds.right, bounds.bottom};
  ViewPoint a = {};
  ViewPoint b = {};
  if (ErrorCode error = views->ArtworkPointToViewPoint(view, &topLeft, &a)) return error;
  if (ErrorCode error = views->ArtworkPointToViewPoint(view, &bottomRight, &b)) return error;
  // The conversion may swap which corner is smaller, so the edges are sorted before widening: v
  // values 200 and 50 give 49 and 201.
  const ViewRect area = {std::min(a.h, b.h) - kRefreshMargin, std::min(a.v, b.v) - kRefreshMargin,
                         std::max(a.h, b.h) + kRefreshMargin, std::max(a.v, b.v) + kRefreshMargin};
  return suites::Annotator()->InvalidAnnotationRect(view, &area);
}

// A null annotator or a failed query counts as inactive, so neither leads to a request.
bool AnnotatorActive(AnnotatorRef annotator) {
  bool active = false;
  return annotator != nullptr && suites::Annotator()->GetAnnotatorActive(annotator, &active) == kNoError &&
         active;
}

}  // namespace

ErrorCode RunAnnotationRefresh() {
  if (gGlobals == nullptr || !gGlobals->AnnotationRefreshPending) return kNoError;
  ErrorCode error = kNoError;
  int32_t count = 0;
  error = suites::DocumentView()->CountDocumentViews(&count);
  // Views are numbered from 1; a failed count skips the loop.
  for (int32_t index = 1; error == kNoError && index <= count; ++index) error = InvalidateView(index);
  // Cleared after a failure too, so a failing view is not retried until a new request.
  gGlobals->AnnotationRefreshPending = 0;
  return error;
}

void RequestAnnotationRefreshForViewChange() {
  if (gGlobals == nullptr || gGlobals->AnnotationRefreshPending) return;
  if (AnnotatorActive(gGlobals->drageeAnnotator) || AnnotatorActive(gGlobals->previewBoundsAnnotator)) {
    gGlobals->AnnotationRefreshPending = 1;
  }
}

}  // namespace contorneum
