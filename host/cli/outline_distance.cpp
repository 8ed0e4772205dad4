/*
 * Measures how far two versions of a document's outlines differ, in counts of anchors and in
 * distance. CompareOutlines pairs paths by id, and a pair whose geometry differs goes two ways:
 * EditScript counts the anchor edits, and SampleOutline turns both versions into polylines for
 * PolylineHausdorffDistance. The latter builds a SegmentGrid over each polyline, so that each
 * sample finds the nearest segment of the other without trying them all. Paths found on one side
 * only add to the counts but not to the distance.
 */
#include "cli/outline_distance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace contorneum::host {
namespace {

// A minimal edit script costs n * m steps; past this many the middle of a
// path that changed everywhere is counted as changed anchors plus the
// difference in count, which is what the script would say for unrelated runs.
constexpr int64_t kMaxEditScriptCells = 4'000'000;

// The grid of a polyline never has more cells than this per axis.
constexpr int32_t kMaxGridCells = 1024;

struct Point {
  double x = 0, y = 0;
};

Point Of(const RealPoint& p) {
  return Point{p.h, p.v};
}

// Projects q onto the line through a and b, then clamps the parameter to the segment. For q (5,
// 3), a (0, 0) and b (4, 0), t is 20 / 16, clamped to 1, and the distance is hypot(1, 3), about
// 3.16.
double SegmentDistance(Point q, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = dx * dx + dy * dy;
  double t = 0;
  // length is the squared length. For a segment of no length t stays 0, which gives the distance
  // to a.
  if (length > 0) t = std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / length, 0.0, 1.0);
  return std::hypot(q.x - (a.x + t * dx), q.y - (a.y + t * dy));
}

// The segments of a polyline bucketed in a uniform grid, so that the nearest
// one to a point is found by looking at rings of cells around it: a cell r
// rings out is at least r cell widths away, so the search ends once the best
// distance is within that.
class SegmentGrid {
 public:
  // Needs at least one point, since the bounds start at infinity; PolylineHausdorffDistance turns
  // empty input away first.
  explicit SegmentGrid(std::span<const RealPoint> points) {
    for (const RealPoint& p : points) points_.push_back(Of(p));
    double right = -std::numeric_limits<double>::infinity(), top = right;
    left_ = bottom_ = std::numeric_limits<double>::infinity();
    for (const Point& p : points_) {
      left_ = std::min(left_, p.x);
      right = std::max(right, p.x);
      bottom_ = std::min(bottom_, p.y);
      top = std::max(top, p.y);
    }
    const double width = right - left_;
    const double height = top - bottom_;
    // The floor of 1 keeps a single point from dividing by zero below. As an example, 100 segments
    // in a box of 320 x 80 give cells of sqrt(25600 / 100) = 16, so 21 columns and 6 rows.
    const double segments = std::max<double>(1, static_cast<double>(points_.size()) - 1);
    // About one segment per cell.
    cell_ =
        width > 0 && height > 0 ? std::sqrt(width * height / segments) : std::max(width, height) / segments;
    // Widens the cells of a large or very thin box until neither axis needs more than
    // kMaxGridCells.
    cell_ = std::max({cell_, width / kMaxGridCells, height / kMaxGridCells});
    // Zero when all points coincide; any positive size will do then, but the divisions below need
    // one.
    if (!(cell_ > 0)) cell_ = 1;
    // The extra column takes the points on the right edge, where width / cell_ can be a whole
    // number. When the clamp removes it, Column puts those points in the last cell.
    columns_ = std::clamp(static_cast<int32_t>(width / cell_) + 1, 1, kMaxGridCells);
    rows_ = std::clamp(static_cast<int32_t>(height / cell_) + 1, 1, kMaxGridCells);
    cells_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
    // A lone point has no segment to register, so it is entered as segment 0, which
    // SegmentDistanceOf reads as starting and ending at that point.
    if (points_.size() == 1) cells_[CellIndex(Column(points_[0].x), Row(points_[0].y))].push_back(0);
    for (uint32_t s = 0; s + 1 < points_.size(); ++s) Register(s);
  }

  // The distance from q to the nearest point of the polyline.
  double Distance(Point q) const {
    // A point outside the box starts from the nearest border cell. It is then farther from the
    // cells than that cell suggests, so the stopping rule below still holds.
    const int32_t column = Column(q.x);
    const int32_t row = Row(q.y);
    double best = std::numeric_limits<double>::infinity();
    // Enough rings to reach the whole grid from any starting cell, so best ends up finite.
    const int32_t rings = std::max(columns_, rows_);
    const auto visit = [&](int32_t c, int32_t w) {
      if (c < 0 || w < 0 || c >= columns_ || w >= rows_) return;
      for (uint32_t s : cells_[CellIndex(c, w)]) best = std::min(best, SegmentDistanceOf(q, s));
    };
    for (int32_t r = 0; r <= rings; ++r) {
      if (r == 0) {
        visit(column, row);
      } else {
        // The ring's top and bottom rows, then its sides between them.
        for (int32_t c = std::max(column - r, 0); c <= std::min(column + r, columns_ - 1); ++c) {
          visit(c, row - r);
          visit(c, row + r);
        }
        // Leaves out the corners, which the rows above have visited: for r = 1 only the cells
        // directly left and right remain.
        for (int32_t w = std::max(row - r + 1, 0); w <= std::min(row + r - 1, rows_ - 1); ++w) {
          visit(column - r, w);
          visit(column + r, w);
        }
      }
      // Cells of ring r + 1 are at least r cell widths from q, so none can hold anything nearer.
      // After ring 0 only an exact hit stops the search, as q may lie at its cell's edge with a
      // nearer segment next door.
      if (best <= r * cell_) break;
    }
    return best;
  }

 private:
  double SegmentDistanceOf(Point q, uint32_t s) const {
    const Point& a = points_[s];
    const Point& b = points_[std::min<size_t>(s + 1, points_.size() - 1)];
    return SegmentDistance(q, a, b);
  }
  int32_t Column(double x) const {
    return std::clamp(static_cast<int32_t>(std::floor((x - left_) / cell_)), 0, columns_ - 1);
  }
  int32_t Row(double y) const {
    return std::clamp(static_cast<int32_t>(std::floor((y - bottom_) / cell_)), 0, rows_ - 1);
  }
  size_t CellIndex(int32_t column, int32_t row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
  }
  void Add(int32_t column, int32_t row, uint32_t s) {
    std::vector<uint32_t>& cell = cells_[CellIndex(column, row)];
    // Segments are registered in rising order, so if s is already in the cell it is the last
    // entry, and checking that one is enough to prevent duplicates.
    if (cell.empty() || cell.back() != s) cell.push_back(s);
  }
  // Every cell the segment passes through: steps of half a cell, and both
  // cells beside a diagonal step, which the segment may cut through.
  void Register(uint32_t s) {
    const Point a = points_[s];
    const Point b = points_[s + 1];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // A segment of length 3 with cells of 2 takes 3 steps of 1. At half a cell or less, a step
    // can't jump over a column or row. The minimum of one step also covers segments of no length.
    const int64_t steps = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(2 * length / cell_)));
    int32_t column = Column(a.x);
    int32_t row = Row(a.y);
    Add(column, row, s);
    for (int64_t i = 1; i <= steps; ++i) {
      const double t = static_cast<double>(i) / static_cast<double>(steps);
      const int32_t c = Column(a.x + t * (b.x - a.x));
      const int32_t w = Row(a.y + t * (b.y - a.y));
      if (c != column && w != row) {
        Add(c, row, s);
        Add(column, w, s);
      }
      if (c != column || w != row) Add(c, w, s);
      column = c;
      row = w;
    }
  }

  std::vector<Point> points_;
  double left_ = 0, bottom_ = 0, cell_ = 1;
  int32_t columns_ = 1, rows_ = 1;
  std::vector<std::vector<uint32_t>> cells_;
};

// Only the points of from are measured, but against whole segments of the other line, so extra
// points along a straight piece add no distance.
double DirectedDistance(std::span<const RealPoint> from, const SegmentGrid& to) {
  double largest = 0;
  for (const RealPoint& p : from) largest = std::max(largest, to.Distance(Of(p)));
  return largest;
}

struct AnchorEdits {
  int64_t moved = 0, added = 0, removed = 0, reshaped = 0;
};

// Exact comparison without tolerance: the smallest difference in a coordinate makes an anchor
// count as moved.
bool SameAnchorPoint(const PathSegment& a, const PathSegment& b) {
  return a.p.h == b.p.h && a.p.v == b.p.v;
}

// Both spans must have the same length, as they do for the matched head and tail in EditScript.
int64_t Reshaped(std::span<const PathSegment> a, std::span<const PathSegment> b) {
  int64_t count = 0;
  for (size_t i = 0; i < a.size(); ++i) count += a[i] == b[i] ? 0 : 1;
  return count;
}

// The fewest moved, added and removed anchors that turn before into after,
// anchors being told apart by their points; of the anchors that stay where
// they were, those whose handles or corner flag changed are reshaped.
AnchorEdits EditScript(std::span<const PathSegment> before, std::span<const PathSegment> after) {
  // Anchors matching at both ends are set aside first, so a local edit on a long path leaves only
  // a small table to fill.
  size_t head = 0;
  while (head < before.size() && head < after.size() && SameAnchorPoint(before[head], after[head])) ++head;
  // Bounded by what the head left over, so no anchor is matched twice. When A A becomes A A A, the
  // head takes two, the tail none, and one anchor is left as added.
  size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         SameAnchorPoint(before[before.size() - 1 - tail], after[after.size() - 1 - tail]))
    ++tail;
  AnchorEdits edits;
  edits.reshaped =
      Reshaped(before.first(head), after.first(head)) + Reshaped(before.last(tail), after.last(tail));
  const std::span<const PathSegment> a = before.subspan(head, before.size() - head - tail);
  const std::span<const PathSegment> b = after.subspan(head, after.size() - head - tail);
  const int64_t n = static_cast<int64_t>(a.size());
  const int64_t m = static_cast<int64_t>(b.size());
  // With one side empty this count is exact: pure additions or pure removals. Past the cell limit
  // it is an estimate: 3000 anchors against 2000 give 2000 moved and 1000 removed, and nothing in
  // the middle is counted as reshaped.
  if (n == 0 || m == 0 || n * m > kMaxEditScriptCells) {
    const int64_t common = std::min(n, m);
    edits.moved += common;
    edits.added += m - common;
    edits.removed += n - common;
    return edits;
  }
  // Levenshtein over anchor points, keeping for each cell the script's counts.
  struct Cell {
    // cost is the sum of moved, added and removed. reshaped travels along without adding to it, so
    // it doesn't influence which script wins.
    int64_t cost = 0, moved = 0, added = 0, removed = 0, reshaped = 0;
  };
  // Each cell depends only on its own row and the one above, so two rows replace the full table.
  std::vector<Cell> previous(static_cast<size_t>(m) + 1);
  std::vector<Cell> current(previous.size());
  // Row 0 turns nothing into the first j anchors of after, which takes j additions; column 0 below
  // likewise takes i removals.
  for (int64_t j = 0; j <= m; ++j) previous[static_cast<size_t>(j)] = Cell{j, 0, j, 0, 0};
  for (int64_t i = 1; i <= n; ++i) {
    current[0] = Cell{i, 0, 0, i, 0};
    for (int64_t j = 1; j <= m; ++j) {
      const size_t jj = static_cast<size_t>(j);
      const PathSegment& from = a[static_cast<size_t>(i - 1)];
      const PathSegment& to = b[jj - 1];
      // The diagonal pairs the two anchors: free when their points agree, at a cost of one move
      // otherwise.
      Cell best = previous[jj - 1];
      if (!SameAnchorPoint(from, to)) {
        ++best.cost;
        ++best.moved;
      } else if (!(from == to)) {
        ++best.reshaped;
      }
      Cell remove = previous[jj];
      ++remove.cost;
      ++remove.removed;
      Cell add = current[jj - 1];
      ++add.cost;
      ++add.added;
      // Strict comparisons let the pairing win ties. X Y becoming Y Z costs 2 either way and is
      // counted as two moved, not as one removed and one added.
      if (remove.cost < best.cost) best = remove;
      if (add.cost < best.cost) best = add;
      current[jj] = best;
    }
    // The row just filled becomes previous, which is why the result is read from previous after
    // the loop.
    std::swap(previous, current);
  }
  const Cell& last = previous[static_cast<size_t>(m)];
  edits.moved += last.moved;
  edits.added += last.added;
  edits.removed += last.removed;
  edits.reshaped += last.reshaped;
  return edits;
}

// Bernstein form of a cubic Bézier: at t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8. The sums are
// made in double and narrowed only at the end.
RealPoint CubicPoint(const RealPoint& p0, const RealPoint& p1, const RealPoint& p2, const RealPoint& p3,
                     double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return RealPoint{static_cast<float>(a * p0.h + b * p1.h + c * p2.h + d * p3.h),
                   static_cast<float>(a * p0.v + b * p1.v + c * p2.v + d * p3.v)};
}

}  // namespace

std::vector<RealPoint> SampleOutline(const PathArt& path) {
  const std::span<const PathSegment> segments = path.Segments();
  std::vector<RealPoint> samples;
  if (segments.empty()) return samples;
  // A closed path has one more curve, from the last anchor back to the first: with 32 samples per
  // curve, four anchors give 129 samples closed and 97 open. A single open anchor has no curve and
  // yields just its own point.
  const size_t curves = path.Closed() ? segments.size() : segments.size() - 1;
  samples.reserve(curves * kSamplesPerCurve + 1);
  samples.push_back(segments[0].p);
  for (size_t j = 0; j < curves; ++j) {
    const PathSegment& from = segments[j];
    // The remainder matters only for the closing curve, whose end is anchor 0.
    const PathSegment& to = segments[(j + 1) % segments.size()];
    for (int32_t k = 1; k < kSamplesPerCurve; ++k)
      samples.push_back(CubicPoint(from.p, from.out, to.in, to.p, static_cast<double>(k) / kSamplesPerCurve));
    // The anchor itself is copied, not computed at t = 1, so it carries no rounding. It also
    // serves as the next curve's start, which is why k begins at 1.
    samples.push_back(to.p);
  }
  return samples;
}

double PolylineHausdorffDistance(std::span<const RealPoint> a, std::span<const RealPoint> b) {
  if (a.empty() || b.empty()) return 0;
  const SegmentGrid gridA(a);
  const SegmentGrid gridB(b);
  // One direction isn't enough: from a line (0, 0)-(1, 0) to (0, 0)-(5, 0) the distance is 0, but
  // the other way the far end is 4 away.
  return std::max(DirectedDistance(a, gridB), DirectedDistance(b, gridA));
}

OutlineChanges CompareOutlines(const Document& before, const Document& after) {
  OutlineChanges changes;
  // Paths of before by identity.
  std::unordered_map<uint64_t, const PathArt*> old;
  // The map holds pointers into before, which stays unchanged while they are used.
  before.Walk([&](ArtId art) {
    if (const PathArt* path = before.Art().Path(art)) {
      old.emplace(art.ToBits(), path);
      changes.anchorsBefore += path->SegmentCount();
    }
    return WalkStep::kContinue;
  });
  after.Walk([&](ArtId art) {
    const PathArt* path = after.Art().Path(art);
    if (path == nullptr) return WalkStep::kContinue;
    changes.anchorsAfter += path->SegmentCount();
    const auto found = old.find(art.ToBits());
    if (found == old.end()) {
      ++changes.pathsAdded;
      changes.added += path->SegmentCount();
      return WalkStep::kContinue;
    }
    const PathArt& was = *found->second;
    // Whatever is still in the map after this walk has no counterpart and is counted as removed at
    // the end. was refers to the path, not to the map's entry, so it outlives the erase.
    old.erase(found);
    // The four-iterator std::equal compares the lengths too, so paths with different anchor counts
    // are handled without a separate test.
    const bool sameGeometry =
        was.Closed() == path->Closed() && std::equal(was.Segments().begin(), was.Segments().end(),
                                                     path->Segments().begin(), path->Segments().end());
    if (sameGeometry) return WalkStep::kContinue;
    // Opening or closing a path is enough to get here, so a path can count as changed with no
    // anchor edits at all.
    ++changes.pathsChanged;
    const AnchorEdits edits = EditScript(was.Segments(), path->Segments());
    changes.moved += edits.moved;
    changes.added += edits.added;
    changes.removed += edits.removed;
    changes.reshaped += edits.reshaped;
    // Only changed pairs are sampled and measured; an unchanged one has left above and would add a
    // distance of 0.
    const std::vector<RealPoint> oldSamples = SampleOutline(was);
    const std::vector<RealPoint> newSamples = SampleOutline(*path);
    changes.largestDistance =
        std::max(changes.largestDistance, PolylineHausdorffDistance(oldSamples, newSamples));
    return WalkStep::kContinue;
  });
  // The map's order is unspecified, which doesn't matter for sums.
  for (const auto& [id, path] : old) {
    ++changes.pathsRemoved;
    changes.removed += path->SegmentCount();
  }
  return changes;
}

}  // namespace contorneum::host
