// The path preview. The source copy holds the targets as they are; the
// result copy is the source copy after the tool's operation. Both are drawn
// through one view: the document rectangle that frames what is marked, scaled
// to the image and moved by the scroll offsets.
#include "preview/path_preview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/host_suites.h"
#include "preview/preview_canvas.h"
#include "preview/preview_refresh.h"
#include "tools/align_points.h"
#include "tools/art_filters.h"
#include "tools/path_walks.h"
#include "tools/right_drawing.h"
#include "tools/sharpen_corners.h"
#include "tools/simplify_path.h"
#include "tools/smooth_points.h"

namespace contorneum {

namespace {

// Paths leave 6 pixels on the limiting side and keep the bottom row for the
// palette's line.
constexpr int32_t kPathMargin = 12;
// A sharpen preview run in mode 2 rewrites the copy without asking.
constexpr int32_t kSharpenPreviewMode = 2;
// Bounds are widened by a tenth of a unit on every side (Widened).
constexpr float kBoundsMargin = 0.1f;
// The largest float: the start of an empty bounds union.
constexpr float kFarAway = 3.4028235e38f;
// A curve is split in halves at most this deep when it is drawn: its
// smallest piece is 1/512 of it, and the stack stays small and fixed.
constexpr int32_t kMaxPendingPieces = 9;

constexpr uint8_t kCornerOffHandleFlag = 0x40;
constexpr uint8_t kOpenEndFlag = 0x80;

constexpr PixelColor kBlack{0, 0, 0, 0};
// The highlight of selected parts: the colour of the host's first layer (the
// layer suite tells no colour).
constexpr PixelColor kLayerColour{0, 0x4F4F, 0x8080, 0xFFFF};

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
  void Dispose(ArtHandle group) {
    const auto found = std::find(groups_.begin(), groups_.end(), group);
    if (found == groups_.end()) return;
    (void)suites::Art()->DisposeArt(group);
    groups_.erase(found);
  }

 private:
  std::vector<ArtHandle> groups_;
};

ErrorCode AddTarget(ArtHandle path, void* userData) {
  static_cast<std::vector<ArtHandle>*>(userData)->push_back(path);
  return kNoError;
}

// A copy of path's anchors, closed flag, style, attributes and anchor
// selection on top of group.
ErrorCode CopyPath(ArtHandle path, ArtHandle group) {
  const PathSuite& paths = *suites::Path();
  int16_t count = 0;
  if (ErrorCode error = paths.GetPathSegmentCount(path, &count)) return error;
  std::vector<PathSegment> segments(static_cast<size_t>(std::max<int16_t>(count, 0)));
  if (count > 0) {
    if (ErrorCode error = paths.GetPathSegments(path, 0, count, segments.data())) return error;
  }
  bool closed = false;
  if (ErrorCode error = paths.GetPathClosed(path, &closed)) return error;
  int32_t attributes = 0;
  if (ErrorCode error = suites::Art()->GetArtUserAttributes(path, kArtSelected, &attributes)) return error;
  ArtHandle copy = nullptr;
  if (ErrorCode error = suites::Art()->NewArt(kArtTypePath, kPlaceInsideOnTop, group, &copy)) return error;
  if (ErrorCode error = paths.SetPathSegmentCount(copy, count)) return error;
  if (count > 0) {
    if (ErrorCode error = paths.SetPathSegments(copy, 0, count, segments.data())) return error;
  }
  if (ErrorCode error = paths.SetPathClosed(copy, closed)) return error;
  PathStyle style{};
  if (suites::PathStyle()->GetPathStyle(path, &style) == kNoError)
    (void)suites::PathStyle()->SetPathStyle(copy, &style);
  if (ErrorCode error = suites::Art()->SetArtUserAttributes(copy, kArtSelected, attributes)) return error;
  for (int16_t i = 0; i < count; ++i) {
    SegmentSelectState state = kSegmentSelectNone;
    if (ErrorCode error = paths.GetPathSegmentSelected(path, i, &state)) return error;
    if (ErrorCode error = paths.SetPathSegmentSelected(copy, i, state)) return error;
  }
  return kNoError;
}

// Every path directly or deeper inside group, in the walk's order.
ErrorCode PathsOf(ArtHandle group, std::vector<ArtHandle>* paths) {
  ArtVisitor visitor{};
  visitor.pathAction = AddTarget;
  visitor.userData = paths;
  return WalkArt(group, visitor);
}

ErrorCode CopyGroup(ArtHandle from, ArtHandle to) {
  std::vector<ArtHandle> paths;
  if (ErrorCode error = PathsOf(from, &paths)) return error;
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

// Widened by 0.1 on every side, so that a straight horizontal or vertical
// path (what Right Drawing makes) still has an area to show.
RealRect Widened(const RealRect& rect) {
  return RealRect{rect.left - kBoundsMargin, rect.top + kBoundsMargin, rect.right + kBoundsMargin,
                  rect.bottom - kBoundsMargin};
}

ErrorCode ArtBounds(ArtHandle group, RealRect* bounds) {
  if (ErrorCode error = suites::Art()->GetArtBounds(group, bounds)) return error;
  *bounds = Widened(*bounds);
  return kNoError;
}

bool EmptyRect(const RealRect& rect) {
  return rect.left >= rect.right || rect.bottom >= rect.top;
}

RealRect Union(const RealRect& a, const RealRect& b) {
  return RealRect{std::min(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
}

bool HandlesOnAnchors(const PathSegment& from, const PathSegment& to) {
  return from.out.h == from.p.h && from.out.v == from.p.v && to.in.h == to.p.h && to.in.v == to.p.v;
}

bool HandleOff(const PathSegment& segment) {
  return segment.in.h != segment.p.h || segment.in.v != segment.p.v || segment.out.h != segment.p.h ||
         segment.out.v != segment.p.v;
}

// One path as the drawing and the bounds walk read it.
struct PathAnchors {
  std::vector<PathSegment> segments;
  std::vector<uint8_t> flags;
  bool closed = false;
};

ErrorCode ReadPath(ArtHandle path, PathAnchors* anchors) {
  const PathSuite& suite = *suites::Path();
  int16_t count = 0;
  if (ErrorCode error = suite.GetPathSegmentCount(path, &count)) return error;
  const size_t n = static_cast<size_t>(std::max<int16_t>(count, 0));
  anchors->segments.resize(n);
  anchors->flags.assign(n, 0);
  if (count > 0) {
    if (ErrorCode error = suite.GetPathSegments(path, 0, count, anchors->segments.data())) return error;
  }
  if (ErrorCode error = suite.GetPathClosed(path, &anchors->closed)) return error;
  int32_t attributes = 0;
  if (ErrorCode error = suites::Art()->GetArtUserAttributes(path, kArtSelected | kArtLocked, &attributes))
    return error;
  const bool selectable = (attributes & kArtSelected) != 0 && (attributes & kArtLocked) == 0;
  for (size_t i = 0; i < n; ++i) {
    SegmentSelectState state = kSegmentSelectNone;
    if (selectable) {
      if (ErrorCode error = suite.GetPathSegmentSelected(path, static_cast<int16_t>(i), &state)) return error;
    }
    const int32_t s = std::clamp(static_cast<int32_t>(state), 0, 4);
    uint8_t flags = static_cast<uint8_t>(1u << s);
    if (anchors->segments[i].corner && HandleOff(anchors->segments[i])) flags |= kCornerOffHandleFlag;
    if (!anchors->closed && (i == 0 || i + 1 == n)) flags |= kOpenEndFlag;
    anchors->flags[i] = flags;
  }
  return kNoError;
}

bool Meets(uint8_t flags, uint8_t mask) {
  return (flags & mask) != 0;
}

void Include(RealRect* rect, const RealPoint& point) {
  rect->left = std::min(rect->left, point.h);
  rect->right = std::max(rect->right, point.h);
  rect->bottom = std::min(rect->bottom, point.v);
  rect->top = std::max(rect->top, point.v);
}

// What will be marked on group's paths, widened by 0.1: marked anchors, the
// handles of anchors whose handles show, and the four points of every
// highlighted segment.
ErrorCode MarkedBounds(ArtHandle group, const PathMarks& marks, RealRect* bounds) {
  RealRect rect{kFarAway, -kFarAway, -kFarAway, kFarAway};
  std::vector<ArtHandle> paths;
  if (ErrorCode error = PathsOf(group, &paths)) return error;
  PathAnchors anchors;
  for (ArtHandle path : paths) {
    if (ErrorCode error = ReadPath(path, &anchors)) return error;
    const size_t n = anchors.segments.size();
    for (size_t j = 0; j < n; ++j) {
      const PathSegment& segment = anchors.segments[j];
      const uint8_t flags = anchors.flags[j];
      if (Meets(flags, marks.filledAnchor | marks.framedAnchor | marks.handles)) Include(&rect, segment.p);
      if (Meets(flags, marks.handles)) {
        Include(&rect, segment.in);
        Include(&rect, segment.out);
      }
      if (j == 0 && !anchors.closed) continue;
      const size_t previous = (j + n - 1) % n;
      if (Meets(anchors.flags[previous], marks.segmentFrom) && Meets(flags, marks.segmentTo)) {
        Include(&rect, anchors.segments[previous].p);
        Include(&rect, anchors.segments[previous].out);
        Include(&rect, segment.in);
        Include(&rect, segment.p);
      }
    }
  }
  *bounds = Widened(rect);
  return kNoError;
}

// The four colours of one drawing.
struct ArtColours {
  PreviewRgb curve, highlightedCurve, straight, highlightedStraight;
};

struct Counters {
  int32_t filledAnchors = 0;
  int32_t highlightedSegments = 0;
};

// Document space to image pixels: scale s about the view centre, y flipped,
// the centre landing on the centre of the drawing bounds.
struct DrawingMatrix {
  double scale, centreH, centreV, originX, originY;
  double X(double h) const { return (h - centreH) * scale + originX; }
  double Y(double v) const { return (centreV - v) * scale + originY; }
};

int32_t Nearest(double value) {
  return static_cast<int32_t>(std::lround(value));
}

struct IntPoint {
  int32_t x, y;
};

struct Piece {
  double x[4], y[4];
  bool inside;
};

// Chord estimate of (dx, dy): the longer side plus half the shorter.
int64_t ChordEstimate(int64_t dx, int64_t dy) {
  const int64_t a = std::abs(dx), b = std::abs(dy);
  return std::max(a, b) + std::min(a, b) / 2;
}

// Draws the cubic by splitting it in halves until each piece is flat within
// one pixel against its chord, keeping at most kMaxPendingPieces pending;
// pieces whose bounding box misses the image are dropped whole.
void DrawCubic(const PreviewCanvas& canvas, const Piece& first, PreviewRgb colour) {
  Piece stack[kMaxPendingPieces + 1];
  int32_t pending = 0;
  Piece piece = first;
  for (;;) {
    IntPoint p[4];
    for (int i = 0; i < 4; ++i) p[i] = IntPoint{Nearest(piece.x[i]), Nearest(piece.y[i])};
    bool drawn = false;
    bool dropped = false;
    const bool straight = p[1].x == p[0].x && p[1].y == p[0].y && p[2].x == p[3].x && p[2].y == p[3].y;
    if (straight) {
      canvas.Line(p[0].x, p[0].y, p[3].x, p[3].y, colour);
      drawn = true;
    }
    if (!drawn && !piece.inside) {
      int32_t left = p[0].x, right = p[0].x, top = p[0].y, bottom = p[0].y;
      for (const IntPoint& q : p) {
        left = std::min(left, q.x);
        right = std::max(right, q.x);
        top = std::min(top, q.y);
        bottom = std::max(bottom, q.y);
      }
      ++right;
      ++bottom;
      if (right <= 0 || bottom <= 0 || left >= canvas.width() || top >= canvas.height()) {
        dropped = true;
      } else if (left >= 0 && top >= 0 && right <= canvas.width() && bottom <= canvas.height()) {
        piece.inside = true;
      }
    }
    if (!drawn && !dropped) {
      const int64_t dx = p[3].x - p[0].x, dy = p[3].y - p[0].y;
      const int64_t dx1 = p[1].x - p[0].x, dy1 = p[1].y - p[0].y;
      const int64_t dx2 = p[2].x - p[0].x, dy2 = p[2].y - p[0].y;
      int64_t chord = 0, deviation = 0;
      if (dx == 0 && dy == 0) {
        chord = 1;
        deviation = std::max(ChordEstimate(dx1, dy1), ChordEstimate(dx2, dy2));
      } else {
        chord = ChordEstimate(dx, dy);
        deviation = std::max(std::abs(dx1 * dy - dy1 * dx), std::abs(dx2 * dy - dy2 * dx));
      }
      if (deviation > chord && pending < kMaxPendingPieces) {
        // de Casteljau at t = 1/2: piece becomes the first half, the second waits.
        Piece second;
        second.inside = piece.inside;
        double* const xs = piece.x;
        double* const ys = piece.y;
        const double x01 = (xs[0] + xs[1]) / 2, x12 = (xs[1] + xs[2]) / 2, x23 = (xs[2] + xs[3]) / 2;
        const double y01 = (ys[0] + ys[1]) / 2, y12 = (ys[1] + ys[2]) / 2, y23 = (ys[2] + ys[3]) / 2;
        const double x012 = (x01 + x12) / 2, x123 = (x12 + x23) / 2, xm = (x012 + x123) / 2;
        const double y012 = (y01 + y12) / 2, y123 = (y12 + y23) / 2, ym = (y012 + y123) / 2;
        second.x[0] = xm, second.x[1] = x123, second.x[2] = x23, second.x[3] = xs[3];
        second.y[0] = ym, second.y[1] = y123, second.y[2] = y23, second.y[3] = ys[3];
        xs[1] = x01, xs[2] = x012, xs[3] = xm;
        ys[1] = y01, ys[2] = y012, ys[3] = ym;
        stack[pending++] = second;
        continue;
      }
      canvas.Line(p[0].x, p[0].y, p[3].x, p[3].y, colour);
    }
    if (pending == 0) return;
    piece = stack[--pending];
  }
}

// The filled oval of a handle end, in the anchors' 4-pixel box.
void Oval(const PreviewCanvas& canvas, int32_t x, int32_t y, PreviewRgb colour) {
  canvas.Fill(x, y - 1, x + 2, y + 3, colour);
  canvas.Fill(x - 1, y, x + 3, y + 2, colour);
}

// Draws the paths of group: segments first, then the marked anchors.
ErrorCode DrawArt(const PreviewCanvas& canvas, const DrawingMatrix& matrix, ArtHandle group,
                  const PathMarks& marks, const ArtColours& colours, Counters* counters) {
  std::vector<ArtHandle> paths;
  if (ErrorCode error = PathsOf(group, &paths)) return error;
  PathAnchors anchors;
  std::vector<PathAnchors> read;
  read.reserve(paths.size());
  for (ArtHandle path : paths) {
    int32_t hidden = 0;
    if (ErrorCode error = suites::Art()->GetArtUserAttributes(path, kArtHidden, &hidden)) return error;
    if (hidden != 0) continue;
    if (ErrorCode error = ReadPath(path, &anchors)) return error;
    read.push_back(anchors);
  }
  for (const PathAnchors& path : read) {
    const size_t n = path.segments.size();
    for (size_t j = path.closed ? 0 : 1; j < n; ++j) {
      const size_t previous = (j + n - 1) % n;
      const PathSegment& a = path.segments[previous];
      const PathSegment& b = path.segments[j];
      const bool lit =
          Meets(path.flags[previous], marks.segmentFrom) && Meets(path.flags[j], marks.segmentTo);
      if (lit) ++counters->highlightedSegments;
      PreviewRgb colour = lit ? colours.highlightedCurve : colours.curve;
      if (marks.straightColours && HandlesOnAnchors(a, b))
        colour = lit ? colours.highlightedStraight : colours.straight;
      Piece piece{{matrix.X(a.p.h), matrix.X(a.out.h), matrix.X(b.in.h), matrix.X(b.p.h)},
                  {matrix.Y(a.p.v), matrix.Y(a.out.v), matrix.Y(b.in.v), matrix.Y(b.p.v)},
                  false};
      DrawCubic(canvas, piece, colour);
    }
  }
  const PreviewRgb mark = colours.highlightedCurve;
  for (const PathAnchors& path : read) {
    for (size_t j = 0; j < path.segments.size(); ++j) {
      const PathSegment& segment = path.segments[j];
      const uint8_t flags = path.flags[j];
      const int32_t x = Nearest(matrix.X(segment.p.h)), y = Nearest(matrix.Y(segment.p.v));
      if (Meets(flags, marks.handles)) {
        for (const RealPoint& handle : {segment.in, segment.out}) {
          const int32_t hx = Nearest(matrix.X(handle.h)), hy = Nearest(matrix.Y(handle.v));
          canvas.Line(x, y, hx, hy, mark);
          Oval(canvas, hx, hy, mark);
        }
      }
      if (Meets(flags, marks.filledAnchor)) {
        canvas.Fill(x - 1, y - 1, x + 3, y + 3, mark);
        ++counters->filledAnchors;
      } else if (Meets(flags, marks.framedAnchor)) {
        canvas.Fill(x - 1, y - 1, x + 3, y + 3, PreviewRgb{255, 255, 255});
        canvas.Frame(x - 1, y - 1, x + 3, y + 3, mark);
      }
    }
  }
  return kNoError;
}

PreviewRgb Half(const PixelColor& colour) {
  return ToPreviewRgb(BlendTowardWhite(0.5, colour));
}

// The mark of a preview that would change nothing, 4 pixels inside the
// top-left corner: a framed tick.
void DrawUnchangedMark(const PreviewCanvas& canvas) {
  const PreviewRgb black{0, 0, 0};
  canvas.Frame(4, 4, 16, 16, black);
  canvas.Line(7, 10, 9, 12, black);
  canvas.Line(9, 12, 13, 7, black);
}

}  // namespace

PathMarks SourceMarks(int32_t tool) {
  switch (tool) {
    case kRightDrawingTool:
      return PathMarks{2, 2, 2, 0, 0, false};
    case kSharpenCornersTool:
    case kSimplifyPathTool:
      return PathMarks{26, 22, 2, 30, 0, true};
    case kAlignPointsTool:
      return PathMarks{2, 2, 2, 0, 0, true};
    case kSmoothPointsTool:
      return PathMarks{26, 22, 2, 64, 2, true};
    default:
      return PathMarks{0, 0, 0, 0, 0, false};
  }
}

PathMarks ResultMarks(int32_t tool) {
  return tool == kSharpenCornersTool ? PathMarks{0, 0, 2, 0, 0, true} : SourceMarks(tool);
}

ErrorCode RenderPathPreview(ImageRef image, PluginGlobals& globals) {
  if (image == nullptr || (globals.ShowOriginal == 0 && globals.ShowPreview == 0)) return kVectorizeError;
  const int32_t tool = globals.currentTool;
  std::vector<ArtHandle> targets;
  const PathScope scope = tool == kRightDrawingTool ? PathScope::kUsable : PathScope::kSelection;
  if (ErrorCode error = WalkPaths(nullptr, scope, AddTarget, &targets)) return error;
  if (targets.empty()) return kNoError;

  TemporaryGroups groups;
  ArtHandle source = nullptr;
  if (ErrorCode error = groups.New(&source)) return error;
  // Copies go on top: from the last target down keeps the document's order.
  for (auto target = targets.rbegin(); target != targets.rend(); ++target) {
    if (ErrorCode error = CopyPath(*target, source)) return error;
  }
  ArtHandle result = nullptr;
  bool changed = false;
  const bool showPreview = globals.ShowPreview != 0;
  if (showPreview) {
    if (ErrorCode error = groups.New(&result)) return error;
    if (ErrorCode error = CopyGroup(source, result)) return error;
    (void)RedrawDocument();
    if (ErrorCode error = RunOperation(tool, result, &changed)) return error;
  }

  const PathMarks sourceMarks = SourceMarks(tool);
  const PathMarks resultMarks = ResultMarks(tool);
  RealRect shown{};
  if (tool == kRightDrawingTool) {
    if (ErrorCode error = ArtBounds(source, &shown)) return error;
  } else if (ErrorCode error = MarkedBounds(source, sourceMarks, &shown)) {
    return error;
  }
  if (showPreview) {
    RealRect after{};
    if (tool == kRightDrawingTool) {
      if (ErrorCode error = ArtBounds(result, &after)) return error;
    } else if (ErrorCode error = MarkedBounds(result, resultMarks, &after)) {
      return error;
    }
    const bool withSource = globals.ShowOriginal != 0 || tool == kSharpenCornersTool;
    shown = withSource ? Union(shown, after) : after;
  }
  if (EmptyRect(shown)) return kNoError;

  const PreviewCanvas canvas(image);
  const int32_t height = canvas.height() - 1;
  const double scale = PreviewScale(canvas.width(), height, shown, kPathMargin, globals.previewZoom);
  const double centreH =
      (static_cast<double>(shown.left) + shown.right) / 2 - globals.previewScrollOffsets[0] / scale;
  const double centreV =
      (static_cast<double>(shown.top) + shown.bottom) / 2 + globals.previewScrollOffsets[1] / scale;
  const DrawingMatrix matrix{scale, centreH, centreV, canvas.width() / 2.0, height / 2.0};

  bool unchanged = showPreview && !changed;
  if (globals.ShowOriginal != 0) {
    const bool faded = showPreview && changed;
    const PixelColor curve = faded ? BlendTowardWhite(0.5, kBlack) : kBlack;
    const PixelColor highlighted = faded ? BlendTowardWhite(0.5, kLayerColour) : kLayerColour;
    const ArtColours colours{ToPreviewRgb(curve), ToPreviewRgb(highlighted), Half(curve), Half(highlighted)};
    Counters counters;
    if (ErrorCode error = DrawArt(canvas, matrix, source, sourceMarks, colours, &counters)) return error;
    groups.Dispose(source);
    if (tool == kRightDrawingTool) {
      unchanged = unchanged || counters.filledAnchors < 2;
    } else if (tool == kSmoothPointsTool) {
      unchanged = unchanged || counters.filledAnchors == 0;
    } else {
      unchanged = unchanged || counters.highlightedSegments == 0;
    }
  }
  if (showPreview && !unchanged) {
    const ArtColours colours{ToPreviewRgb(kBlack), ToPreviewRgb(kLayerColour), Half(kBlack),
                             Half(kLayerColour)};
    Counters counters;
    if (ErrorCode error = DrawArt(canvas, matrix, result, resultMarks, colours, &counters)) return error;
  }
  if (unchanged) DrawUnchangedMark(canvas);
  if (globals.ShowPreviewBounds != 0)
    StorePreviewBounds(globals, centreH, centreV, canvas.width(), height, scale);
  return kNoError;
}

}  // namespace contorneum
