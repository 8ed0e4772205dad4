// The path suites over the document model: "AI Path Suite" 4 (anchors, closed
// flag, anchor selection) and "AI Path Style Suite" 4 (a path's style and the
// document's current style). The Bezier, hit-test and transform suites come
// with the commands that use them.
//
// Every change goes through PathArt, which keeps the anchor count within the
// signed 16-bit range of the interface; a count that would pass it is refused,
// never wrapped.
#include <cmath>
#include <vector>

#include "suites/art_handle.h"
#include "suites/suite_call.h"
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

static_assert(kMaxPathSegmentCount == kMaxPathSegments, "the interface and the model agree on the limit");

const PathArt* FindPath(Host& host, ArtHandle path) {
  return host.document().Art().Path(FromArtHandle(path));
}

PathArt* EditPath(Host& host, ArtHandle path) {
  return host.document().Art().EditPath(FromArtHandle(path));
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
    channel = color.kind == ColorKind::kRgb ? 1.0f - (1.0f - channel) * tint : channel * tint;
  }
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
      const Swatch* swatch = host.FindSwatch(color.c.custom.color);
      // A swatch defined by another swatch is not a definition.
      if (swatch == nullptr || depth > 0) return false;
      Color definition;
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

bool FromInterface(Host& host, const ::PathStyle& style, PathStyle* result) {
  PathStyle converted;
  if (!FromInterface(host, style.fillColor, &converted.fill.color)) return false;
  if (!FromInterface(host, style.strokeColor, &converted.stroke.color)) return false;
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
    if (count > kMaxPathSegments) return kTooManySegmentsError;
    if (count < 0) return kBadParameterError;
    return EditPath(host, path)->SetSegmentCount(count);
  });
}

static ErrorCode PathGetSegments(ArtHandle path, int16_t first, int16_t count, ::PathSegment* segments) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const PathArt* found = FindPath(host, path);
    if (found == nullptr || segments == nullptr) return kBadParameterError;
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
    if (first < 0 || count < 0 || int32_t{first} + count > found->SegmentCount()) return kBadParameterError;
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
    if (state < kSegmentSelectNone || state > kSegmentSelectInAndOutHandles) return kBadParameterError;
    return EditPath(host, path)->SetSelectState(index, static_cast<SegmentSelectState>(state));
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

}  // extern "C"

constexpr PathSuite kPathSuite{kPathSuiteVersion, PathGetSegmentCount,    PathSetSegmentCount,
                               PathGetSegments,   PathSetSegments,        PathGetClosed,
                               PathSetClosed,     PathGetSegmentSelected, PathSetSegmentSelected,
                               nullptr,           nullptr};
constexpr PathStyleSuite kPathStyleSuite{kPathStyleSuiteVersion, StyleGetPathStyle, StyleSetPathStyle,
                                         StyleGetCurrentPathStyle};
constexpr RealBezierSuite kRealBezierSuite{kRealBezierSuiteVersion, nullptr, nullptr, nullptr};
constexpr HitTestSuite kHitTestSuite{kHitTestSuiteVersion, nullptr};
constexpr TransformArtSuite kTransformArtSuite{kTransformArtSuiteVersion, nullptr};

}  // namespace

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
