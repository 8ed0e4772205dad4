/*
 * Draws two rectangles over a document view: the dotted one of a drag and the solid one around the
 * preview's bounds. Both set up the drawing context through a scoped object, check its error, and
 * then frame two document points converted to view pixels. The drag rectangle is drawn in
 * exclusive-or, so its state in gGlobals has to match what is on screen; the bounds use a plain
 * copy and keep no such record.
 */
#include "tools/annotator_drawing.h"

#include <algorithm>

#include "frame/host_suites.h"
#include "frame/plugin_globals.h"

namespace contorneum {

namespace {

constexpr AnnotationPen kDrageePen = {kAnnotationPenDotted, 0, 0, 0, 0};
constexpr AnnotationPen kPreviewBoundsPen = {kAnnotationPenSolid, 2, 255, 0, 0};
constexpr int32_t kPreviewBoundsMargin = 2;  // pixels around the bounds

// Sets a mix and a pen for the strokes of one draw and gives the context back
// as it found it, on every path.
class AnnotationStrokes {
 public:
  // A failure leaves its flag false, so the destructor puts back only what was really changed;
  // callers must check error() before framing.
  AnnotationStrokes(void* context, int32_t mix, const AnnotationPen& pen) : context_(context) {
    const AnnotatorSuite& annotators = *suites::Annotator();
    error_ = annotators.SetAnnotationMix(context_, mix, &previousMix_);
    if (error_ != kNoError) return;
    mixSet_ = true;
    error_ = annotators.SetAnnotationPen(context_, &pen, &previousPen_);
    penSet_ = error_ == kNoError;
  }
  ~AnnotationStrokes() {
    const AnnotatorSuite& annotators = *suites::Annotator();
    if (penSet_) (void)annotators.SetAnnotationPen(context_, &previousPen_, nullptr);
    if (mixSet_) (void)annotators.SetAnnotationMix(context_, previousMix_, nullptr);
  }
  AnnotationStrokes(const AnnotationStrokes&) = delete;
  AnnotationStrokes& operator=(const AnnotationStrokes&) = delete;

  ErrorCode error() const { return error_; }

  // The rectangle between two document points, its edges the smaller and
  // larger view coordinates, widened by margin pixels.
  [[nodiscard]] ErrorCode Frame(DocumentViewRef view, RealPoint a, RealPoint b, int32_t margin = 0) const {
    const DocumentViewSuite& views = *suites::DocumentView();
    ViewPoint p = {};
    ViewPoint q = {};
    if (ErrorCode error = views.ArtworkPointToViewPoint(view, &a, &p)) return error;
    if (ErrorCode error = views.ArtworkPointToViewPoint(view, &b, &q)) return error;
    // With margin 2, h values 40 and 10 give edges 8 and 42, whichever point came first.
    const ViewRect rect = {std::min(p.h, q.h) - margin, std::min(p.v, q.v) - margin,
                           std::max(p.h, q.h) + margin, std::max(p.v, q.v) + margin};
    return suites::Annotator()->FrameAnnotationRect(context_, &rect);
  }

 private:
  void* context_;
  ErrorCode error_ = kNoError;
  int32_t previousMix_ = kAnnotationMixCopy;
  AnnotationPen previousPen_ = {};
  bool mixSet_ = false;
  bool penSet_ = false;
};

}  // namespace

ErrorCode DrawDrageeAnnotation(const AnnotatorMessage& message) {
  PluginGlobals& globals = *gGlobals;
  // Exclusive-or twice would erase what one drag step drew.
  if (message.view != globals.trackingView || globals.drawnThisStep != 0) return kNoError;
  // Set before any drawing, so a draw that fails is not tried again while the flag stays set.
  globals.drawnThisStep = 1;

  const AnnotationStrokes strokes(message.drawContext, kAnnotationMixXor, kDrageePen);
  if (ErrorCode error = strokes.error()) return error;
  // Framing the old rectangle a second time with the same pen and mix restores the pixels under
  // it. This relies on pressPoint being the same as when it was drawn.
  if (globals.rectangleDrawn != 0) {
    if (ErrorCode error = strokes.Frame(message.view, globals.pressPoint, globals.lastDrawnPoint))
      return error;
  }
  if (ErrorCode error = strokes.Frame(message.view, globals.pressPoint, globals.currentPoint)) return error;
  globals.rectangleDrawn = 1;
  // The next step erases by framing to this point, so it must be the corner just drawn.
  globals.lastDrawnPoint = globals.currentPoint;
  return kNoError;
}

ErrorCode DrawPreviewBoundsAnnotation(const AnnotatorMessage& message) {
  const PluginGlobals& globals = *gGlobals;
  if (globals.boundsAvailable == 0) return kNoError;
  const AnnotationStrokes strokes(message.drawContext, kAnnotationMixCopy, kPreviewBoundsPen);
  if (ErrorCode error = strokes.error()) return error;
  const RealRect& bounds = globals.previewBounds;
  return strokes.Frame(message.view, RealPoint{bounds.left, bounds.top},
                       RealPoint{bounds.right, bounds.bottom}, kPreviewBoundsMargin);
}

}  // namespace contorneum
