// The path suites over the document model: "AI Path Suite" 4 (anchors, closed
// flag, anchor selection) and "AI Path Style Suite" 4 (a path's style and the
// document's current style), "AI Real Bezier Suite" 1, "AI Hit Test Suite" 1
// and "AI Transform Art Suite" 1.
//
// Every change goes through PathArt, which keeps the anchor count within the
// signed 16-bit range of the interface; a count that would pass it is refused,
// never wrapped.
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "document/art_matrix.h"
#include "suites/art_handle.h"
#include "suites/bezier_geometry.h"
#include "suites/suite_call.h"
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

// Lets plug-ins read and change paths, styles and placements in the document, and does Bezier
// arithmetic on records of their own. Calls on art resolve the handle, check the arguments,
// convert between the interface's records and the model's, and then read through a const object or
// write through one obtained for editing. That order matters: bodies can be shared, and asking for
// an editable one may copy it, so a refused argument should be found first. Hit testing and the
// Bezier suite convert to double and use the bezier functions. This assertion lets one limit serve
// both sides.
static_assert(kMaxPathSegmentCount == kMaxPathSegments, "the interface and the model agree on the limit");

// Null means that the handle names no path, which the callers report as a bad parameter. The
// pointer is for reading: a later EditPath may copy a shared body, after which this pointer need
// not show the edited path.
const PathArt* FindPath(Host& host, ArtHandle path) {
  return host.document().Art().Path(FromArtHandle(path));
}

// For a handle FindPath has resolved: the tree gives null only when it cannot
// copy a shared body, which SuiteCall reports as kOutOfMemoryError.
PathArt* EditPath(Host& host, ArtHandle path) {
  PathArt* edited = host.document().Art().EditPath(FromArtHandle(path));
  if (edited == nullptr) throw std::bad_alloc();
  return edited;
}

// The interface's segment and the model's are the same record, field by field.
::PathSegment ToInterface(const PathSegment& segment) {
  return ::PathSegment{segment.p, segment.in, segment.out, segment.corner};
}
PathSegment FromInterface(const ::PathSegment& segment) {
  return PathSegment{segment.p, segment.in, segment.out, segment.corner};
}

float Clamp01(float value) {
  return std::isfinite(value) ? std::fmin(std::fmax(value, 0.0f), 1.0f) : 0.0f;
}

// Produces grey, RGB or process colours, never a custom one. A swatch colour given to a path is
// resolved to its tinted definition on the way in, so reading the style back yields that plain
// colour and not the swatch.
HostColor ToInterface(const Color& color) {
  HostColor result{};
  switch (color.kind) {
    case ColorKind::kGrey:
      result.kind = kColorKindGrey;
      result.c.grey.grey = color.channels[0];
      break;
    case ColorKind::kRgb:
      result.kind = kColorKindRgb;
      result.c.rgb = {color.channels[0], color.channels[1], color.channels[2]};
      break;
    case ColorKind::kCmyk:
      result.kind = kColorKindProcess;
      result.c.process = {color.channels[0], color.channels[1], color.channels[2], color.channels[3]};
      break;
  }
  return result;
}

// A swatch at a tint: ink colours (grey, process) scale their ink; RGB moves
// from white towards the colour.
Color AtTint(const Color& color, float tint) {
  Color result = color;
  for (float& channel : result.channels) {
    // At tint 0.5 an RGB channel of 0.2 becomes 1 - 0.8 * 0.5 = 0.6, and an ink channel of 0.2
    // becomes 0.1. At tint 0 both give white: RGB channels reach 1 and inks reach 0.
    channel = color.kind == ColorKind::kRgb ? 1.0f - (1.0f - channel) * tint : channel * tint;
  }
  // The loop also runs over the fourth channel, which RGB does not use; a 0 there would have
  // become 0.5 at tint 0.5, so it is put back to 0.
  if (color.kind == ColorKind::kRgb) result.channels[3] = 0;
  return result;
}

// The model's colour for an interface colour; false for a kind it cannot hold.
bool FromInterface(Host& host, const HostColor& color, Color* result, int depth = 0) {
  switch (color.kind) {
    case kColorKindGrey:
      *result = Color::Grey(Clamp01(color.c.grey.grey));
      return true;
    case kColorKindRgb:
      *result = Color::Rgb(Clamp01(color.c.rgb.red), Clamp01(color.c.rgb.green), Clamp01(color.c.rgb.blue));
      return true;
    case kColorKindProcess:
      *result = Color::Cmyk(Clamp01(color.c.process.cyan), Clamp01(color.c.process.magenta),
                            Clamp01(color.c.process.yellow), Clamp01(color.c.process.black));
      return true;
    case kColorKindCustom: {
      // The swatch is looked up during the call and its colour is copied out, so the converted
      // colour keeps no link to it and later changes to the swatch do not reach it.
      const Swatch* swatch = host.FindSwatch(color.c.custom.color);
      // A swatch defined by another swatch is not a definition.
      if (swatch == nullptr || depth > 0) return false;
      Color definition;
      // The raised depth makes a custom colour inside the definition fail at once, so swatches
      // that refer to each other cannot recurse without end. The tint is applied once, to the
      // finished definition.
      if (!FromInterface(host, swatch->definition, &definition, depth + 1)) return false;
      *result = AtTint(definition, Clamp01(color.c.custom.tint));
      return true;
    }
    default:
      return false;
  }
}

::PathStyle ToInterface(const PathStyle& style) {
  ::PathStyle result{};
  result.fillPaint = style.fill.on;
  result.fillColor = ToInterface(style.fill.color);
  result.fillOverprint = style.fill.overprint;
  result.strokePaint = style.stroke.on;
  result.strokeColor = ToInterface(style.stroke.color);
  result.strokeWidth = style.stroke.width;
  result.strokeOverprint = style.stroke.overprint;
  result.evenOdd = style.fillRule == FillRule::kEvenOdd;
  result.clip = style.clip;
  return result;
}

// The style is built in a local and copied out at the end, so a failure leaves *result as it was.
// Both colours must convert even when their paint is off: an unknown swatch in an unpainted fill
// refuses the whole style.
bool FromInterface(Host& host, const ::PathStyle& style, PathStyle* result) {
  PathStyle converted;
  if (!FromInterface(host, style.fillColor, &converted.fill.color)) return false;
  if (!FromInterface(host, style.strokeColor, &converted.stroke.color)) return false;
  // NaN needs the finite test, because the comparison with 0 is false for it. A width of 0 is
  // accepted.
  if (!std::isfinite(style.strokeWidth) || style.strokeWidth < 0) return false;
  converted.fill.on = style.fillPaint;
  converted.fill.overprint = style.fillOverprint;
  converted.stroke.on = style.strokePaint;
  converted.stroke.width = style.strokeWidth;
  converted.stroke.overprint = style.strokeOverprint;
  converted.fillRule = style.evenOdd ? FillRule::kEvenOdd : FillRule::kNonZero;
  converted.clip = style.clip;
  *result = converted;
  return true;
}

bool IsFinite(const RealPoint& point) {
  return std::isfinite(point.h) && std::isfinite(point.v);
}

bezier::Point ToBezierPoint(const RealPoint& point) {
  return bezier::Point{point.h, point.v};
}
// Widening a float to double is exact, so rounding happens on this way back and not in the
// conversion to bezier::Point.
RealPoint ToRealPoint(const bezier::Point& point) {
  return RealPoint{static_cast<float>(point.x), static_cast<float>(point.y)};
}
bezier::Cubic ToCubic(const RealBezier& curve) {
  return bezier::Cubic{
      {ToBezierPoint(curve.p0), ToBezierPoint(curve.p1), ToBezierPoint(curve.p2), ToBezierPoint(curve.p3)}};
}
RealBezier ToRealBezier(const bezier::Cubic& curve) {
  return RealBezier{ToRealPoint(curve.p[0]), ToRealPoint(curve.p[1]), ToRealPoint(curve.p[2]),
                    ToRealPoint(curve.p[3])};
}
// The curve from anchor a to anchor b.
bezier::Cubic CurveBetween(const PathSegment& a, const PathSegment& b) {
  // Of the four handles on the two anchors, a.in and b.out shape the neighbouring curves and are
  // left out.
  return bezier::Cubic{{ToBezierPoint(a.p), ToBezierPoint(a.out), ToBezierPoint(b.in), ToBezierPoint(b.p)}};
}

// Parameters outside the curve are taken at its nearer end (a NaN at its
// start), so that no caller gets a point off the curve or a NaN.
double ClampParameter(double t) {
  // Comparisons with NaN are false, so testing t > 0 first sends NaN to 0 without a separate
  // check.
  return t > 0 ? (t < 1 ? t : 1) : 0;
}

// The handles an anchor's state selects: bit 1 the in handle (the curve
// arriving is selected), bit 2 the out handle (the curve leaving is).
constexpr uint8_t kInHandleBit = 2;
constexpr uint8_t kOutHandleBit = 4;
// A selected anchor and an anchor with both handles selected give the same bits, so hit testing
// shows the same handles for either state. A state outside the cases gives 0 and shows none.
uint8_t HandleBits(SegmentSelectState state) {
  switch (state) {
    case SegmentSelectState::kAnchor:
    case SegmentSelectState::kInAndOutHandles:
      return kInHandleBit | kOutHandleBit;
    case SegmentSelectState::kInHandle:
      return kInHandleBit;
    case SegmentSelectState::kOutHandle:
      return kOutHandleBit;
    default:
      return 0;
  }
}

// Widened before the subtraction, so that nearby points far from the origin do not lose their
// small difference to float rounding.
double Distance(const RealPoint& a, const RealPoint& b) {
  return std::hypot(double{a.h} - b.h, double{a.v} - b.v);
}

// The nearest candidate within tolerance; the first of equals wins.
struct BestHit {
  // Starts as the tolerance and then holds the distance of the best candidate so far, so one
  // comparison serves as both limit and contest.
  double distance;
  PathHitResult result{};

  void Offer(double d, int32_t part, int32_t segment, const RealPoint& point) {
    // With tolerance 3, a first candidate at exactly 3 is taken, a second at 3 is refused because
    // a hit is already held, and one at 2 replaces it. The negated comparison also refuses a NaN
    // distance.
    if (!(d <= distance) || (result.hit && d == distance)) return;
    distance = d;
    result = PathHitResult{true, part, static_cast<int16_t>(segment), point};
  }
};

// Tries anchors, then visible handles, then curves, and stops at the first kind with a hit. Kind
// therefore outranks distance: with tolerance 5, an anchor 4 away wins over a handle 1 away.
// Without this order an anchor could hardly be picked, since its curves pass through it and would
// often be nearer.
PathHitResult HitTest(const PathArt& path, const RealPoint& point, double tolerance) {
  const auto segments = path.Segments();
  const int32_t n = path.SegmentCount();
  const bool closed = path.Closed();
  if (n == 0) return PathHitResult{};

  BestHit anchors{tolerance};
  for (int32_t i = 0; i < n; ++i)
    anchors.Offer(Distance(segments[i].p, point), kPathHitAnchor, i, segments[i].p);
  if (anchors.result.hit) return anchors.result;

  // A handle shows when the curve it shapes is selected, which a selected
  // anchor's state gives to both its curves (see HandleBits); the curve from
  // a to b is selected when a has its out bit or b its in bit.
  const auto prev = [&](int32_t i) { return i > 0 ? i - 1 : (closed ? n - 1 : -1); };
  // Both neighbours wrap round on a closed path and are -1 beyond the ends of an open one. With 4
  // anchors, next(3) is 0 when closed and -1 when open. The callers below test for -1 before
  // asking for its bits, which keeps the index valid.
  const auto next = [&](int32_t i) { return i < n - 1 ? i + 1 : (closed ? 0 : -1); };
  const auto bits = [&](int32_t i) { return HandleBits(path.SelectState(i)); };
  BestHit handles{tolerance};
  for (int32_t i = 0; i < n; ++i) {
    const int32_t before = prev(i);
    const int32_t after = next(i);
    // The in handle of anchor i belongs to the curve arriving from the anchor before it, so either
    // end can show it. In an open path of three with the middle anchor alone selected, both middle
    // handles can be hit, as can the out handle of anchor 0 and the in handle of anchor 2, but not
    // the two outer ones.
    if ((bits(i) & kInHandleBit) || (before >= 0 && (bits(before) & kOutHandleBit)))
      handles.Offer(Distance(segments[i].in, point), kPathHitInHandle, i, segments[i].in);
    if ((bits(i) & kOutHandleBit) || (after >= 0 && (bits(after) & kInHandleBit)))
      handles.Offer(Distance(segments[i].out, point), kPathHitOutHandle, i, segments[i].out);
  }
  if (handles.result.hit) return handles.result;

  BestHit curves{tolerance};
  // Three anchors give two curves when open and three when closed. A single open anchor gives
  // none; a single closed one gives a curve from the anchor back to itself.
  const int32_t curveCount = closed ? n : n - 1;
  for (int32_t a = 0; a < curveCount; ++a) {
    const int32_t b = (a + 1) % n;  // the closing curve ends at anchor 0
    const auto nearest =
        bezier::Nearest(CurveBetween(segments[a], segments[b]), ToBezierPoint(point), tolerance);
    // A curve is reported under the index of the anchor where it ends: the one from anchor 0 to
    // anchor 1 is segment 1, and the closing curve is segment 0. The point returned lies on the
    // curve and is not the point asked about.
    if (nearest) curves.Offer(nearest->distance, kPathHitCurve, b, ToRealPoint(nearest->point));
  }
  return curves.result;
}

ArtMatrix ToArtMatrix(const RealMatrix& m) {
  return ArtMatrix{m.a, m.b, m.c, m.d, m.tx, m.ty};
}

bool IsFinite(const ArtMatrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}

// outer after inner: the placement that first does inner, then outer.
std::optional<ArtMatrix> Concatenate(const ArtMatrix& outer, const ArtMatrix& inner) {
  // The double parameters widen the floats before multiplying, so the products and their sum are
  // rounded to float once, at the end.
  const auto product = [](double x, double y, double z, double w) {
    return static_cast<float>(x * y + z * w);
  };
  ArtMatrix result;
  result.a = product(outer.a, inner.a, outer.c, inner.b);
  result.b = product(outer.b, inner.a, outer.d, inner.b);
  result.c = product(outer.a, inner.c, outer.c, inner.d);
  result.d = product(outer.b, inner.c, outer.d, inner.d);
  // The inner offset is an ordinary point to the outer placement. If outer doubles and then shifts
  // by 5 along h, an inner tx of 10 becomes 2 * 10 + 5 = 25.
  const RealPoint origin = outer.Apply(RealPoint{inner.tx, inner.ty});
  result.tx = origin.h;
  result.ty = origin.v;
  if (!IsFinite(result)) return std::nullopt;
  return result;
}

// The path's anchors and handles through matrix and its stroke width scaled;
// nothing changes when a result would not be finite.
ErrorCode TransformPath(ArtTree& tree, ArtId art, const ArtMatrix& matrix, float lineScale) {
  // The caller has already found this art to be a path, so the pointer is used without a null
  // check.
  const PathArt* path = tree.Path(art);
  // The work is done on a copy, so a result that is not finite part of the way through the anchors
  // leaves the path untouched.
  std::vector<PathSegment> moved(path->Segments().begin(), path->Segments().end());
  for (PathSegment& segment : moved) {
    segment.p = matrix.Apply(segment.p);
    segment.in = matrix.Apply(segment.in);
    segment.out = matrix.Apply(segment.out);
    if (!IsFinite(segment.p) || !IsFinite(segment.in) || !IsFinite(segment.out)) return kBadParameterError;
  }
  PathStyle style = path->Style();
  // A width of 2 at scale 0.5 becomes 1. The scale applies to the width alone and is independent
  // of the matrix, so a matrix that doubles the path leaves its stroke width as it was when
  // lineScale is 1.
  style.stroke.width = static_cast<float>(double{style.stroke.width} * lineScale);
  if (!std::isfinite(style.stroke.width)) return kBadParameterError;
  // Reached after the geometry and the width have passed their checks, so a refused transform
  // copies no shared body. Everything needed from the old body is by now held in moved and style.
  PathArt* edited = tree.EditPath(art);
  if (edited == nullptr) return kOutOfMemoryError;
  // The anchors go first: if the model refuses them, the return comes before SetStyle and the
  // stroke is not scaled on its own.
  if (const ErrorCode error = edited->SetSegments(0, edited->SegmentCount(), moved.data())) return error;
  edited->SetStyle(style);
  return kNoError;
}

extern "C" {

static ErrorCode PathGetSegmentCount(ArtHandle path, int16_t* count) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const PathArt* found = FindPath(host, path);
    if (found == nullptr || count == nullptr) return kBadParameterError;
    *count = found->SegmentCount();
    return kNoError;
  });
}

static ErrorCode PathSetSegmentCount(ArtHandle path, int32_t count) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (FindPath(host, path) == nullptr) return kBadParameterError;
    // The count arrives as 32 bits so that one too large can be recognised: 40000 is refused here,
    // whereas in a 16-bit parameter it would have turned into -25536. Being too large has its own
    // error code, apart from a negative count.
    if (count > kMaxPathSegments) return kTooManySegmentsError;
    if (count < 0) return kBadParameterError;
    return EditPath(host, path)->SetSegmentCount(count);
  });
}

static ErrorCode PathGetSegments(ArtHandle path, int16_t first, int16_t count, ::PathSegment* segments) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const PathArt* found = FindPath(host, path);
    if (found == nullptr || segments == nullptr) return kBadParameterError;
    // The end is computed in 32 bits, so 30000 + 10000 is compared as 40000. A count of 0 passes
    // for a first index up to and including the anchor count, and then nothing is written.
    if (first < 0 || count < 0 || int32_t{first} + count > found->SegmentCount()) return kBadParameterError;
    const auto source = found->Segments().subspan(static_cast<size_t>(first), static_cast<size_t>(count));
    for (size_t i = 0; i < source.size(); ++i) segments[i] = ToInterface(source[i]);
    return kNoError;
  });
}

static ErrorCode PathSetSegments(ArtHandle path, int16_t first, int16_t count,
                                 const ::PathSegment* segments) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const PathArt* found = FindPath(host, path);
    if (found == nullptr || segments == nullptr) return kBadParameterError;
    // The range must lie within the existing anchors; setting does not lengthen the path, which is
    // the work of PathInsertSegments or PathSetSegmentCount.
    if (first < 0 || count < 0 || int32_t{first} + count > found->SegmentCount()) return kBadParameterError;
    // Conversion comes before EditPath, so running out of memory for the temporary list leaves the
    // path as it was.
    std::vector<PathSegment> converted(static_cast<size_t>(count));
    for (size_t i = 0; i < converted.size(); ++i) converted[i] = FromInterface(segments[i]);
    return EditPath(host, path)->SetSegments(first, count, converted.data());
  });
}

static ErrorCode PathGetClosed(ArtHandle path, bool* closed) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const PathArt* found = FindPath(host, path);
    if (found == nullptr || closed == nullptr) return kBadParameterError;
    *closed = found->Closed();
    return kNoError;
  });
}

static ErrorCode PathSetClosed(ArtHandle path, bool closed) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (FindPath(host, path) == nullptr) return kBadParameterError;
    // Only a real change edits the art, so that reading back costs no copy.
    if (FindPath(host, path)->Closed() != closed) EditPath(host, path)->SetClosed(closed);
    return kNoError;
  });
}

static ErrorCode PathGetSegmentSelected(ArtHandle path, int16_t index, ::SegmentSelectState* state) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const PathArt* found = FindPath(host, path);
    if (found == nullptr || state == nullptr || index < 0 || index >= found->SegmentCount())
      return kBadParameterError;
    *state = static_cast<::SegmentSelectState>(found->SelectState(index));
    return kNoError;
  });
}

static ErrorCode PathSetSegmentSelected(ArtHandle path, int16_t index, ::SegmentSelectState state) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const PathArt* found = FindPath(host, path);
    if (found == nullptr || index < 0 || index >= found->SegmentCount()) return kBadParameterError;
    // A caller can store any number in the interface's enum, so the range is checked before the
    // cast turns it into a model state.
    if (state < kSegmentSelectNone || state > kSegmentSelectInAndOutHandles) return kBadParameterError;
    if (ErrorCode error = EditPath(host, path)->SetSelectState(index, static_cast<SegmentSelectState>(state)))
      return error;
    // Selecting marks the surrounding art below, but deselecting an anchor ends here and does not
    // touch the selected attribute of the path or its groups.
    if (state == kSegmentSelectNone) return kNoError;
    // A path with a selected anchor is selected art, and so is every group
    // or compound path around it (not the layer's own group), so that the
    // walks over the selection reach it.
    ArtTree& tree = host.document().Art();
    // Climbs from the path through its parents and stops before the layer's root group. For a path
    // in a group in a layer, it marks the path and the group.
    for (ArtId art = FromArtHandle(path); !art.IsNull() && !tree.IsLayerRoot(art); art = tree.Parent(art)) {
      // Art already marked is skipped, not taken as the end of the climb, because a group further
      // out may still be unmarked.
      if (tree.Attributes(art, kArtSelected) != 0) continue;
      if (ErrorCode error = tree.SetAttributes(art, kArtSelected, kArtSelected)) return error;
    }
    return kNoError;
  });
}

static ErrorCode PathDeleteSegments(ArtHandle path, int16_t first, int16_t count) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const PathArt* found = FindPath(host, path);
    if (found == nullptr) return kBadParameterError;
    if (first < 0 || count < 0 || int32_t{first} + count > found->SegmentCount()) return kBadParameterError;
    // Returning before EditPath spares a shared body a pointless copy.
    if (count == 0) return kNoError;
    return EditPath(host, path)->DeleteSegments(first, count);
  });
}

static ErrorCode PathInsertSegments(ArtHandle path, int16_t first, int16_t count,
                                    const ::PathSegment* segments) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const PathArt* found = FindPath(host, path);
    if (found == nullptr || segments == nullptr) return kBadParameterError;
    // The first index may equal the anchor count, which appends: with 4 anchors, 4 adds at the end
    // and 5 is refused.
    if (first < 0 || count < 0 || first > found->SegmentCount()) return kBadParameterError;
    // Checked in 32 bits before anything is converted, so an insertion that would pass the limit
    // is refused whole and not cut short.
    if (int32_t{found->SegmentCount()} + count > kMaxPathSegments) return kTooManySegmentsError;
    if (count == 0) return kNoError;
    std::vector<PathSegment> converted(static_cast<size_t>(count));
    for (size_t i = 0; i < converted.size(); ++i) converted[i] = FromInterface(segments[i]);
    return EditPath(host, path)->InsertSegments(first, converted);
  });
}

static ErrorCode StyleGetPathStyle(ArtHandle path, ::PathStyle* style) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const PathArt* found = FindPath(host, path);
    if (found == nullptr || style == nullptr) return kBadParameterError;
    *style = ToInterface(found->Style());
    return kNoError;
  });
}

static ErrorCode StyleSetPathStyle(ArtHandle path, const ::PathStyle* style) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (FindPath(host, path) == nullptr || style == nullptr) return kBadParameterError;
    PathStyle converted;
    // A style with an unknown swatch or a bad stroke width is turned down here, before the path is
    // opened for editing.
    if (!FromInterface(host, *style, &converted)) return kBadParameterError;
    EditPath(host, path)->SetStyle(converted);
    return kNoError;
  });
}

static ErrorCode StyleGetCurrentPathStyle(::PathStyle* style) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (style == nullptr) return kBadParameterError;
    *style = ToInterface(host.document().CurrentPathStyle());
    return kNoError;
  });
}

// Pure arithmetic on the caller's records: no host needed.
static void BezierPointAt(const RealBezier* curve, double t, RealPoint* point) {
  if (curve == nullptr || point == nullptr) return;
  *point = ToRealPoint(bezier::PointAt(ToCubic(*curve), ClampParameter(t)));
}

static void BezierDivide(const RealBezier* curve, double t, RealBezier* first, RealBezier* second) {
  if (curve == nullptr || first == nullptr || second == nullptr) return;
  bezier::Cubic a;
  bezier::Cubic b;
  // The input is converted to a cubic of its own and both halves are complete before either output
  // is written, so first or second may be the same record as curve. At t = 0 the first half
  // shrinks to the start point and the second is the whole curve.
  bezier::Split(ToCubic(*curve), ClampParameter(t), &a, &b);
  *first = ToRealBezier(a);
  *second = ToRealBezier(b);
}

static bool BezierIntersectsRect(const RealBezier* curve, const RealRect* rect, double tolerance) {
  if (curve == nullptr || rect == nullptr) return false;
  // This has to come before the corners are sorted: fmin and fmax ignore a NaN when the other
  // value is a number, so fmin(NaN, 5) is 5 and a broken rectangle would pass as a valid one.
  if (!std::isfinite(rect->left) || !std::isfinite(rect->right) || !std::isfinite(rect->top) ||
      !std::isfinite(rect->bottom)) {
    return false;
  }
  // Either corner order is the same rectangle.
  const bezier::Box box{std::fmin(rect->left, rect->right), std::fmin(rect->bottom, rect->top),
                        std::fmax(rect->left, rect->right), std::fmax(rect->bottom, rect->top)};
  return bezier::Touches(ToCubic(*curve), box, tolerance);
}

static ErrorCode HitTestPathAt(ArtHandle path, const RealPoint* point, float tolerance,
                               PathHitResult* result) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const PathArt* found = FindPath(host, path);
    if (found == nullptr || point == nullptr || result == nullptr) return kBadParameterError;
    // The tolerance is where BestHit starts its comparison, so it must be a real distance. With 0,
    // a point has to lie exactly on an anchor, handle or curve as computed.
    if (!IsFinite(*point) || !std::isfinite(tolerance) || tolerance < 0) return kBadParameterError;
    *result = HitTest(*found, *point, tolerance);
    return kNoError;
  });
}

// Changes the named art alone. A group returns success without its children being moved, so a
// caller that wants them moved must transform them itself.
static ErrorCode TransformArtBy(ArtHandle art, const RealMatrix* matrix, float lineScale) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    ArtTree& tree = host.document().Art();
    const ArtId id = FromArtHandle(art);
    if (!tree.IsValid(id) || matrix == nullptr) return kBadParameterError;
    const ArtMatrix m = ToArtMatrix(*matrix);
    // A line scale of 0 is allowed and gives strokes of width 0; a negative one would make a
    // negative width, which the style conversion refuses as well.
    if (!IsFinite(m) || !std::isfinite(lineScale) || lineScale < 0) return kBadParameterError;
    switch (tree.Kind(id)) {
      case ArtKind::kPath:
        return TransformPath(tree, id, m, lineScale);
      case ArtKind::kRaster: {
        // The pixels stay as they are and just their placement changes: the existing matrix acts
        // first and the new one after it, so repeated transforms accumulate. Swapping the
        // arguments would apply the new transform before the old placement. The line scale has no
        // effect here.
        const std::optional<ArtMatrix> placed = Concatenate(m, tree.Raster(id)->Matrix());
        // An overflowing product is refused before EditRaster, so the raster keeps its old
        // placement.
        if (!placed) return kBadParameterError;
        RasterArt* edited = tree.EditRaster(id);
        if (edited == nullptr) return kOutOfMemoryError;
        edited->SetMatrix(*placed);
        return kNoError;
      }
      case ArtKind::kPlaced: {
        // Placed art follows the same steps as a raster: combine, check, then open for editing.
        const std::optional<ArtMatrix> placed = Concatenate(m, tree.Placed(id)->matrix);
        if (!placed) return kBadParameterError;
        PlacedArt* edited = tree.EditPlaced(id);
        if (edited == nullptr) return kOutOfMemoryError;
        edited->matrix = *placed;
        return kNoError;
      }
      default:
        // Groups and compound paths have no geometry of their own; other art
        // is markup the host carries without reading it.
        return kNoError;
    }
  });
}

}  // extern "C"

// The functions are matched to fields by position. PathSetSegments and PathInsertSegments have the
// same signature, so exchanging them would compile and make plug-ins insert where they meant to
// overwrite.
constexpr PathSuite kPathSuite{kPathSuiteVersion,  PathGetSegmentCount,    PathSetSegmentCount,
                               PathGetSegments,    PathSetSegments,        PathGetClosed,
                               PathSetClosed,      PathGetSegmentSelected, PathSetSegmentSelected,
                               PathDeleteSegments, PathInsertSegments};
constexpr PathStyleSuite kPathStyleSuite{kPathStyleSuiteVersion, StyleGetPathStyle, StyleSetPathStyle,
                                         StyleGetCurrentPathStyle};
constexpr RealBezierSuite kRealBezierSuite{kRealBezierSuiteVersion, BezierPointAt, BezierDivide,
                                           BezierIntersectsRect};
constexpr HitTestSuite kHitTestSuite{kHitTestSuiteVersion, HitTestPathAt};
constexpr TransformArtSuite kTransformArtSuite{kTransformArtSuiteVersion, TransformArtBy};

}  // namespace

// Hands out a static constant, so the pointer stays valid while the program runs and the caller
// has nothing to free.
const PathSuite* PathSuiteTable() {
  return &kPathSuite;
}
const PathStyleSuite* PathStyleSuiteTable() {
  return &kPathStyleSuite;
}
const RealBezierSuite* RealBezierSuiteTable() {
  return &kRealBezierSuite;
}
const HitTestSuite* HitTestSuiteTable() {
  return &kHitTestSuite;
}
const TransformArtSuite* TransformArtSuiteTable() {
  return &kTransformArtSuite;
}

}  // namespace contorneum::host
