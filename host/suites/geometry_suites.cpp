// "AI Real Math Suite" 1 (matrix inverse, point transform and rotation, through the
// document model's ArtMatrix so that both compute alike) and "AI Document View
// Suite" 5: views of the current document. View space is whole pixels, v downwards,
// with the view's top-left corner at (0, 0).
#include <cmath>

#include "document/art_matrix.h"
#include "suites/suite_call.h"
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

ArtMatrix ToArtMatrix(const RealMatrix& m) {
  return ArtMatrix{m.a, m.b, m.c, m.d, m.tx, m.ty};
}

bool IsFinite(const ArtMatrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}

extern "C" {

// Needs no host: pure arithmetic on the caller's records.
static ErrorCode MathInvertMatrix(const RealMatrix* matrix, RealMatrix* inverse) {
  if (matrix == nullptr || inverse == nullptr) return kBadParameterError;
  const ArtMatrix given = ToArtMatrix(*matrix);
  if (!IsFinite(given)) return kBadParameterError;
  const std::optional<ArtMatrix> inverted = given.Inverted();
  // A nearly singular matrix can overflow float in its inverse.
  if (!inverted || !IsFinite(*inverted)) return kBadParameterError;
  *inverse = RealMatrix{inverted->a, inverted->b, inverted->c, inverted->d, inverted->tx, inverted->ty};
  return kNoError;
}

static void MathTransformPoint(const RealMatrix* matrix, const RealPoint* point, RealPoint* result) {
  if (matrix == nullptr || point == nullptr || result == nullptr) return;
  *result = ToArtMatrix(*matrix).Apply(*point);
}

// Counter-clockwise in document space (v up): the unit vector along h goes
// to (cos, sin). A non-finite angle has no rotation and leaves *matrix alone.
static void MathSetMatrixRotate(RealMatrix* matrix, double angle) {
  if (matrix == nullptr || !std::isfinite(angle)) return;
  const auto cosine = static_cast<float>(std::cos(angle));
  const auto sine = static_cast<float>(std::sin(angle));
  *matrix = RealMatrix{cosine, sine, -sine, cosine, 0, 0};
}

static ErrorCode ViewCount(int32_t* count) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (count == nullptr) return kBadParameterError;
    *count = static_cast<int32_t>(host.views().size());
    return kNoError;
  });
}

static ErrorCode ViewGetNth(int32_t index, DocumentViewRef* view) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (view == nullptr) return kBadParameterError;
    *view = nullptr;
    const auto& views = host.views();
    // 0 is the current view, which is the first one.
    if (views.empty() || index < 0 || static_cast<size_t>(index) > views.size()) return kBadParameterError;
    *view = views[index == 0 ? 0 : index - 1]->ref();
    return kNoError;
  });
}

static ErrorCode ViewGetBounds(DocumentViewRef view, RealRect* bounds) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const DocumentView* found = host.Find(view);
    if (found == nullptr || bounds == nullptr) return kBadParameterError;
    *bounds = host.ViewBounds(*found);
    return kNoError;
  });
}

static ErrorCode ViewGetZoom(DocumentViewRef view, float* zoom) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const DocumentView* found = host.Find(view);
    if (found == nullptr || zoom == nullptr) return kBadParameterError;
    *zoom = found->zoom;
    return kNoError;
  });
}

static ErrorCode ViewArtworkToView(DocumentViewRef view, const RealPoint* artwork, ViewPoint* point) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const DocumentView* found = host.Find(view);
    if (found == nullptr || artwork == nullptr || point == nullptr) return kBadParameterError;
    const RealRect bounds = host.ViewBounds(*found);
    const double h = std::floor((static_cast<double>(artwork->h) - bounds.left) * found->zoom);
    const double v = std::floor((static_cast<double>(bounds.top) - artwork->v) * found->zoom);
    if (!(std::fabs(h) < INT32_MAX) || !(std::fabs(v) < INT32_MAX)) return kBadParameterError;
    *point = ViewPoint{static_cast<int32_t>(h), static_cast<int32_t>(v)};
    return kNoError;
  });
}

static ErrorCode ViewViewToArtwork(DocumentViewRef view, const ViewPoint* point, RealPoint* artwork) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const DocumentView* found = host.Find(view);
    if (found == nullptr || artwork == nullptr || point == nullptr || found->zoom == 0)
      return kBadParameterError;
    const RealRect bounds = host.ViewBounds(*found);
    *artwork = RealPoint{static_cast<float>(bounds.left + point->h / found->zoom),
                         static_cast<float>(bounds.top - point->v / found->zoom)};
    return kNoError;
  });
}

}  // extern "C"

constexpr RealMathSuite kRealMathSuite{kRealMathSuiteVersion, MathInvertMatrix, MathTransformPoint,
                                       MathSetMatrixRotate};
constexpr DocumentViewSuite kDocumentViewSuite{
    kDocumentViewSuiteVersion, ViewCount,        ViewGetNth, ViewGetBounds, ViewGetZoom,
    ViewArtworkToView,         ViewViewToArtwork};

}  // namespace

const RealMathSuite* RealMathSuiteTable() {
  return &kRealMathSuite;
}
const DocumentViewSuite* DocumentViewSuiteTable() {
  return &kDocumentViewSuite;
}

}  // namespace contorneum::host
