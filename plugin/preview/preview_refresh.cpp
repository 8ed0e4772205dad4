#include "preview/preview_refresh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "tools/align_points.h"
#include "tools/path_walks.h"
#include "tools/right_drawing.h"
#include "tools/sharpen_corners.h"
#include "tools/simplify_path.h"
#include "tools/smooth_points.h"

namespace contorneum {

namespace {

constexpr int32_t kPreviewAreaItem = 1;
constexpr double kMaxFitScale = 10;
constexpr int32_t kNeutralZoom = 8;
constexpr double kZoomStep = 1.259921049894873;  // the cube root of 2
// Paths leave 6 pixels on the limiting side and keep the bottom row for the
// palette's line.
constexpr int32_t kPathMargin = 12;
// A sharpen preview run in mode 2 rewrites the copy without asking.
constexpr int32_t kSharpenPreviewMode = 2;
// Pieces per curve when flattening; a preview curve spans at most a few
// hundred pixels.
constexpr int32_t kCurvePieces = 24;
constexpr float kBoundsMargin = 0.1f;

ImageRef gPreviewImage = nullptr;
bool gComputing = false;

struct Rgb {
  uint8_t red, green, blue;
};
constexpr Rgb kBlack{0, 0, 0};
// The highlight of selected parts: the host's first layer colour.
constexpr Rgb kHighlight{79, 128, 255};

Rgb TowardWhite(Rgb colour) {
  auto half = [](uint8_t c) { return static_cast<uint8_t>(c + (255 - c) / 2); };
  return Rgb{half(colour.red), half(colour.green), half(colour.blue)};
}

class Canvas {
 public:
  explicit Canvas(ImageRef image)
      : width_(suites::Image()->GetWidth(image)),
        height_(suites::Image()->GetHeight(image)),
        stride_(suites::Image()->GetByteWidth(image)),
        pixels_(suites::Image()->GetBaseAddress(image)) {}

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  void Clear() {
    for (int32_t row = 0; row < height_; ++row) std::memset(pixels_ + row * stride_, 0xFF, width_ * 4);
  }
  void Plot(int32_t x, int32_t y, Rgb c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* pixel = pixels_ + y * stride_ + x * 4;
    pixel[0] = c.blue;
    pixel[1] = c.green;
    pixel[2] = c.red;
  }
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgb c) {
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t error = dx + dy;
    for (;;) {
      Plot(x0, y0, c);
      if (x0 == x1 && y0 == y1) return;
      const int32_t twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x0 += sx;
      }
      if (twice <= dx) {
        error += dx;
        y0 += sy;
      }
    }
  }
  // The box (x - 1, y - 1) to (x + 3, y + 3), exclusive, as the anchors' squares.
  void Square(int32_t x, int32_t y, Rgb c) {
    for (int32_t row = y - 1; row < y + 3; ++row)
      for (int32_t column = x - 1; column < x + 3; ++column) Plot(column, row, c);
  }

 private:
  int32_t width_, height_, stride_;
  uint8_t* pixels_;
};

// Temporary groups of the render, disposed of when it ends, however it ends.
class TemporaryGroups {
 public:
  ~TemporaryGroups() {
    for (ArtHandle group : groups_) (void)suites::Art()->DisposeArt(group);
  }
  [[nodiscard]] ErrorCode New(ArtHandle* group) {
    if (ErrorCode error = suites::Art()->NewArt(kArtTypeGroup, kPlaceAbove, nullptr, group)) return error;
    gTemporaryArtFlag = true;
    groups_.push_back(*group);
    return kNoError;
  }

 private:
  std::vector<ArtHandle> groups_;
};

ErrorCode AddTarget(ArtHandle path, void* userData) {
  static_cast<std::vector<ArtHandle>*>(userData)->push_back(path);
  return kNoError;
}

// A copy of path's anchors, closed flag, style and anchor selection on top
// of group.
ErrorCode CopyPath(ArtHandle path, ArtHandle group) {
  const PathSuite& paths = *suites::Path();
  int16_t count = 0;
  if (ErrorCode error = paths.GetPathSegmentCount(path, &count)) return error;
  std::vector<PathSegment> segments(static_cast<size_t>(count));
  if (count > 0) {
    if (ErrorCode error = paths.GetPathSegments(path, 0, count, segments.data())) return error;
  }
  bool closed = false;
  if (ErrorCode error = paths.GetPathClosed(path, &closed)) return error;
  ArtHandle copy = nullptr;
  if (ErrorCode error = suites::Art()->NewArt(kArtTypePath, kPlaceInsideOnTop, group, &copy)) return error;
  if (ErrorCode error = paths.SetPathSegmentCount(copy, count)) return error;
  if (count > 0) {
    if (ErrorCode error = paths.SetPathSegments(copy, 0, count, segments.data())) return error;
  }
  if (ErrorCode error = paths.SetPathClosed(copy, closed)) return error;
  PathStyle style{};
  if (suites::PathStyle()->GetPathStyle(path, &style) == kNoError) (void)suites::PathStyle()->SetPathStyle(copy, &style);
  if (ErrorCode error = suites::Art()->SetArtUserAttributes(copy, kArtSelected, kArtSelected)) return error;
  for (int16_t i = 0; i < count; ++i) {
    SegmentSelectState state = kSegmentSelectNone;
    if (ErrorCode error = paths.GetPathSegmentSelected(path, i, &state)) return error;
    if (ErrorCode error = paths.SetPathSegmentSelected(copy, i, state)) return error;
  }
  return kNoError;
}

ErrorCode CopyGroup(ArtHandle from, ArtHandle to) {
  std::vector<ArtHandle> paths;
  if (ErrorCode error = WalkPaths(from, PathScope::kUsable, AddTarget, &paths)) return error;
  // Copies go on top, so the walk's order is kept by copying from the bottom.
  for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
    if (ErrorCode error = CopyPath(*path, to)) return error;
  }
  return kNoError;
}

ErrorCode RunOperation(int32_t tool, ArtHandle root, bool* changed) {
  switch (tool) {
    case kRightDrawingTool:
      return RightDrawing(root, changed);
    case kSharpenCornersTool:
      return SharpenCorners(root, kSharpenPreviewMode, changed);
    case kAlignPointsTool:
      return AlignPoints(root, changed);
    case kSmoothPointsTool:
      return SmoothPoints(root, changed);
    case kSimplifyPathTool:
      return SimplifySections(root, changed);
    default:
      *changed = false;
      return kNoError;
  }
}

bool EmptyRect(const RealRect& rect) { return rect.left >= rect.right || rect.bottom >= rect.top; }

RealRect Union(const RealRect& a, const RealRect& b) {
  return RealRect{std::min(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
}

struct View {
  double scale;
  double centreH, centreV;  // document point drawn at the image's centre
  double imageCentreX, imageCentreY;
  int32_t X(double h) const { return static_cast<int32_t>(std::lround((h - centreH) * scale + imageCentreX)); }
  int32_t Y(double v) const { return static_cast<int32_t>(std::lround((centreV - v) * scale + imageCentreY)); }
};

bool Selected(SegmentSelectState state) { return state != kSegmentSelectNone; }

struct Counters {
  int32_t filledAnchors = 0;
  int32_t highlightedSegments = 0;
};

// Outlines every path of group; segments between two selected anchors and
// the selected anchors themselves in the highlight colour.
ErrorCode DrawGroup(Canvas& canvas, const View& view, ArtHandle group, Rgb normal, Rgb highlight,
                    Counters* counters) {
  std::vector<ArtHandle> paths;
  if (ErrorCode error = WalkPaths(group, PathScope::kUsable, AddTarget, &paths)) return error;
  const PathSuite& suite = *suites::Path();
  for (ArtHandle path : paths) {
    int16_t count = 0;
    if (ErrorCode error = suite.GetPathSegmentCount(path, &count)) return error;
    if (count == 0) continue;
    std::vector<PathSegment> segments(static_cast<size_t>(count));
    if (ErrorCode error = suite.GetPathSegments(path, 0, count, segments.data())) return error;
    std::vector<SegmentSelectState> states(static_cast<size_t>(count));
    for (int16_t i = 0; i < count; ++i) {
      if (ErrorCode error = suite.GetPathSegmentSelected(path, i, &states[static_cast<size_t>(i)])) return error;
    }
    bool closed = false;
    if (ErrorCode error = suite.GetPathClosed(path, &closed)) return error;
    for (int32_t j = closed ? 0 : 1; j < count; ++j) {
      const int32_t previous = (j + count - 1) % count;
      const PathSegment& a = segments[static_cast<size_t>(previous)];
      const PathSegment& b = segments[static_cast<size_t>(j)];
      const bool lit = Selected(states[static_cast<size_t>(previous)]) && Selected(states[static_cast<size_t>(j)]);
      if (lit) ++counters->highlightedSegments;
      const Rgb colour = lit ? highlight : normal;
      int32_t x = view.X(a.p.h), y = view.Y(a.p.v);
      for (int32_t k = 1; k <= kCurvePieces; ++k) {
        const double t = static_cast<double>(k) / kCurvePieces, u = 1 - t;
        const double h = u * u * u * a.p.h + 3 * u * u * t * a.out.h + 3 * u * t * t * b.in.h + t * t * t * b.p.h;
        const double v = u * u * u * a.p.v + 3 * u * u * t * a.out.v + 3 * u * t * t * b.in.v + t * t * t * b.p.v;
        const int32_t nx = view.X(h), ny = view.Y(v);
        canvas.Line(x, y, nx, ny, colour);
        x = nx;
        y = ny;
      }
    }
    for (int32_t j = 0; j < count; ++j) {
      if (!Selected(states[static_cast<size_t>(j)])) continue;
      const PathSegment& anchor = segments[static_cast<size_t>(j)];
      canvas.Square(view.X(anchor.p.h), view.Y(anchor.p.v), highlight);
      ++counters->filledAnchors;
    }
  }
  return kNoError;
}

// The mark of a preview that would change nothing: a framed tick, 4 pixels in.
void DrawUnchangedMark(Canvas& canvas) {
  for (int32_t i = 0; i < 12; ++i) {
    canvas.Plot(4 + i, 4, kBlack);
    canvas.Plot(4 + i, 15, kBlack);
    canvas.Plot(4, 4 + i, kBlack);
    canvas.Plot(15, 4 + i, kBlack);
  }
  canvas.Line(7, 10, 9, 12, kBlack);
  canvas.Line(9, 12, 13, 7, kBlack);
}

ErrorCode RenderPathPreview(Canvas& canvas, PluginGlobals& globals) {
  if (globals.ShowOriginal == 0 && globals.ShowPreview == 0) return FourCharCode("!VEC");
  const int32_t tool = globals.currentTool;
  std::vector<ArtHandle> targets;
  const PathScope scope = tool == kRightDrawingTool ? PathScope::kUsable : PathScope::kSelection;
  if (ErrorCode error = WalkPaths(nullptr, scope, AddTarget, &targets)) return error;
  if (targets.empty()) return kNoError;

  TemporaryGroups groups;
  ArtHandle source = nullptr;
  if (ErrorCode error = groups.New(&source)) return error;
  for (ArtHandle target : targets) {
    if (ErrorCode error = CopyPath(target, source)) return error;
  }
  ArtHandle result = nullptr;
  bool changed = false;
  if (globals.ShowPreview != 0) {
    if (ErrorCode error = groups.New(&result)) return error;
    if (ErrorCode error = CopyGroup(source, result)) return error;
    if (ErrorCode error = RunOperation(tool, result, &changed)) return error;
  }

  RealRect shown{};
  if (ErrorCode error = suites::Art()->GetArtBounds(source, &shown)) return error;
  if (result != nullptr) {
    RealRect after{};
    if (ErrorCode error = suites::Art()->GetArtBounds(result, &after)) return error;
    shown = globals.ShowOriginal != 0 || tool == kSharpenCornersTool ? Union(shown, after) : after;
  }
  // Widened so that a straight horizontal or vertical run still has an area.
  shown = RealRect{shown.left - kBoundsMargin, shown.top + kBoundsMargin, shown.right + kBoundsMargin,
                   shown.bottom - kBoundsMargin};
  if (EmptyRect(shown)) return kNoError;

  const int32_t height = canvas.height() - 1;
  const double scale = PreviewScale(canvas.width(), height, shown, kPathMargin, globals.previewZoom);
  View view{scale, (shown.left + shown.right) / 2 - globals.previewScrollOffsets[0] / scale,
            (shown.top + shown.bottom) / 2 + globals.previewScrollOffsets[1] / scale, canvas.width() / 2.0,
            height / 2.0};
  if (globals.ShowPreviewBounds != 0) {
    globals.previewBounds = RealRect{static_cast<float>(view.centreH - canvas.width() / (2 * scale)),
                                     static_cast<float>(view.centreV + height / (2 * scale)),
                                     static_cast<float>(view.centreH + canvas.width() / (2 * scale)),
                                     static_cast<float>(view.centreV - height / (2 * scale))};
    globals.boundsAvailable = 1;
  }

  bool unchanged = result != nullptr && !changed;
  if (globals.ShowOriginal != 0) {
    const bool faded = result != nullptr && changed;
    Counters counters;
    if (ErrorCode error = DrawGroup(canvas, view, source, faded ? TowardWhite(kBlack) : kBlack,
                                    faded ? TowardWhite(kHighlight) : kHighlight, &counters))
      return error;
  }
  if (result != nullptr && !unchanged) {
    Counters counters;
    if (ErrorCode error = DrawGroup(canvas, view, result, kBlack, kHighlight, &counters)) return error;
  }
  if (unchanged) DrawUnchangedMark(canvas);
  return kNoError;
}

}  // namespace

double PreviewScale(int32_t width, int32_t height, const RealRect& rect, int32_t margin, int32_t zoom) {
  const double across = static_cast<double>(rect.right) - rect.left;
  const double down = static_cast<double>(rect.top) - rect.bottom;
  double scale = std::min((width - margin) / across, (height - margin) / down);
  scale = std::min(scale, kMaxFitScale);
  return scale * std::pow(kZoomStep, zoom - kNeutralZoom);
}

ImageRef PreviewImage() { return gPreviewImage; }

void DiscardPreviewImage() {
  if (gPreviewImage != nullptr && suites::Image() != nullptr) suites::Image()->Dispose(gPreviewImage);
  gPreviewImage = nullptr;
}

ErrorCode RenderPreview() {
  if (gGlobals == nullptr || gGlobals->previewPalette == nullptr) return kNoError;
  PluginGlobals& globals = *gGlobals;
  if (gPreviewImage == nullptr) {
    ItemRef area = suites::Dialog()->GetItem(globals.previewPalette, kPreviewAreaItem);
    ViewRect bounds{};
    if (area != nullptr) suites::Item()->GetBounds(area, &bounds);
    gPreviewImage = suites::Image()->Create(bounds.right - bounds.left, bounds.bottom - bounds.top);
    if (gPreviewImage == nullptr) return kOutOfMemoryError;
  }
  Canvas canvas(gPreviewImage);
  canvas.Clear();
  if (globals.currentTool >= kRightDrawingTool && globals.currentTool <= kSimplifyPathTool) {
    gComputing = true;
    const ErrorCode error = RenderPathPreview(canvas, globals);
    gComputing = false;
    return error;
  }
  return kNoError;
}

ErrorCode RefreshPreview() {
  if (gComputing || gGlobals == nullptr || gGlobals->previewPalette == nullptr) return kNoError;
  gGlobals->boundsAvailable = 0;
  gGlobals->AnnotationRefreshPending = 1;
  if (!suites::Dialog()->IsVisible(gGlobals->previewPalette)) return kNoError;
  suites::Dialog()->Invalidate(gGlobals->previewPalette);
  return RenderPreview();
}

}  // namespace contorneum
