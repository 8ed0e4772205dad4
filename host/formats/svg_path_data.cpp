/*
 * Reads path data in one pass, one set of arguments at a time, into subpaths whose anchors hold
 * absolute points. Parse picks the command, and Command reads its numbers and passes them to
 * Start, LineTo, CubicTo, Close or AppendSvgArc. A curve's first handle is written to the anchor
 * before it, so a subpath must have its starting anchor before a curve is added. The subpath being
 * built moves to the result at the next moveto, at a closepath or at the end of the data.
 */
#include "formats/svg_path_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace contorneum::host {
namespace {

// Beyond this an arc gains nothing from more pieces: float coordinates hold
// less than the extra precision.
constexpr int32_t kMaxArcPieces = 256;
// Most of the tolerance: the rest is for rounding to float coordinates
// (their spacing is 0.002 px at 10^4 px from the origin).
constexpr double kArcPieceError = kSvgArcTolerancePx * 0.8;

// The largest distance between a unit circle's arc of angle theta and the
// cubic with handles 4/3 tan(theta/4) long: 2/27 sin^6(theta/4) /
// cos^2(theta/4), 2.7e-4 at 90 degrees (measured by sampling to match to
// seven digits from 10 to 90 degrees).
double UnitArcError(double theta) {
  const double s = std::sin(theta / 4);
  const double c = std::cos(theta / 4);
  return 2.0 / 27.0 * std::pow(s, 6) / (c * c);
}

// Signed angle from u to v in radians, -pi to pi, from their cross and dot products; neither needs
// unit length. Positive turns from the x axis towards the y axis, as SVG's sweep flag does.
double VectorAngle(double ux, double uy, double vx, double vy) {
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

SvgPoint Lerp(SvgPoint a, SvgPoint b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// What may begin an implicit repeat. A separator is not among these, as Parse skips it first.
bool StartsNumber(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
}

// The state of one parse: the pen, the subpath in progress and what the last command leaves for S
// and T. The result is moved out, so one object serves one Parse call.
class PathDataParser {
 public:
  PathDataParser(std::string_view d, double pageScale, size_t maxAnchors)
      : scanner_(d), pageScale_(pageScale), maxAnchors_(maxAnchors) {}

  // Loops over argument sets rather than letters: "M0 0 10 0 10 10" runs Command as M, L and L.
  SvgPathData Parse() {
    scanner_.SkipSpace();
    char command = 0;
    while (!scanner_.AtEnd()) {
      const char c = scanner_.Peek();
      if (std::isalpha(static_cast<unsigned char>(c))) {
        command = c;
        scanner_.Advance();
        if (!Command(command)) return Fail();
      } else {
        // An implicit repeat: numbers after a command's last set, a moveto's
        // turning into lineto. Nothing repeats a closepath.
        if (command == 0 || command == 'Z' || command == 'z' || !StartsNumber(c)) return Fail();
        if (command == 'M') command = 'L';
        if (command == 'm') command = 'l';
        if (!Command(command)) return Fail();
      }
      // The anchor limit shows up here, not as a false from Command, and ends the parse with the
      // unfinished subpath left out.
      if (result_.outcome != SvgPathData::Outcome::kParsed) return std::move(result_);
      scanner_.SkipSeparator();
    }
    EndSubpath();
    return std::move(result_);
  }

 private:
  // Drops the subpaths read so far, so malformed data yields no partial geometry.
  SvgPathData Fail() {
    result_.outcome = SvgPathData::Outcome::kMalformed;
    result_.subpaths.clear();
    return std::move(result_);
  }

  // Skips separators between the numbers but leaves the one after the last to the caller. On
  // false, out may be partly filled.
  bool Numbers(double* out, int count) {
    for (int i = 0; i < count; ++i) {
      if (i > 0) scanner_.SkipSeparator();
      const std::optional<double> value = scanner_.Number();
      if (!value) return false;
      out[i] = *value;
    }
    return true;
  }

  // Offsets count from current_ as it was before the command, so a curve's points are all
  // converted before CubicTo moves it.
  SvgPoint Absolute(bool relative, double x, double y) const {
    return relative ? SvgPoint{current_.x + x, current_.y + y} : SvgPoint{x, y};
  }

  // A lone moveto still counts: "M5 5" gives an open subpath of one anchor.
  void EndSubpath() {
    if (open_) result_.subpaths.push_back(std::move(subpath_));
    subpath_ = SvgSubpath{};
    open_ = false;
  }

  void Start(SvgPoint p) {
    EndSubpath();
    subpath_.nodes.push_back(SvgNode{p, p, p});
    open_ = true;
    start_ = current_ = p;
  }

  // A drawing command after a closepath starts its subpath at the closed one's start.
  void EnsureOpen() {
    if (!open_) Start(current_);
  }

  // Runs after the anchors are in; an arc may add up to kMaxArcPieces of them before the count is
  // looked at.
  void CheckSize() {
    if (subpath_.nodes.size() > maxAnchors_) result_.outcome = SvgPathData::Outcome::kTooManyAnchors;
  }

  void LineTo(SvgPoint p) {
    EnsureOpen();
    subpath_.nodes.push_back(SvgNode{p, p, p});
    current_ = p;
    CheckSize();
  }

  // The first control point belongs to the anchor the curve leaves, the second to the one it
  // reaches.
  void CubicTo(SvgPoint c1, SvgPoint c2, SvgPoint p) {
    EnsureOpen();
    subpath_.nodes.back().out = c1;
    subpath_.nodes.push_back(SvgNode{p, c2, p});
    current_ = p;
    lastCubic_ = c2;
    CheckSize();
  }

  // Ends the subpath and takes the pen back to its start. A last anchor already lying on the first
  // would make two in one place, so it is merged into it.
  void Close() {
    if (!open_) return;  // "Z Z": the second closes nothing
    std::vector<SvgNode>& nodes = subpath_.nodes;
    if (nodes.size() > 1) {
      const SvgPoint first = nodes.front().p;
      const SvgPoint last = nodes.back().p;
      // The slack grows with the coordinates, 1.51e-7 at (100, 50), to allow for the rounding that
      // summing relative steps leaves.
      const double slack = 1e-9 * (1 + std::fabs(first.x) + std::fabs(first.y));
      if (std::fabs(first.x - last.x) <= slack && std::fabs(first.y - last.y) <= slack) {
        const SvgNode& closing = nodes.back();
        const bool retracted = closing.in.x == closing.p.x && closing.in.y == closing.p.y;
        // A retracted handle is put on the first point itself: the last anchor may be off by the
        // slack, and its copy would leave a tiny handle sticking out.
        nodes.front().in = retracted ? first : closing.in;
        nodes.pop_back();
      }
    }
    subpath_.closed = true;
    current_ = start_;
    EndSubpath();
  }

  // One set of a command's arguments.
  bool Command(char command) {
    const bool relative = std::islower(static_cast<unsigned char>(command)) != 0;
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
    if (!started_ && upper != 'M') return false;  // path data starts with a moveto
    started_ = true;
    scanner_.SkipSpace();
    double v[7];
    // S and T need the command before this one, and previous_ is overwritten at once.
    char previous = previous_;
    previous_ = upper;
    switch (upper) {
      case 'M':
        if (!Numbers(v, 2)) return false;
        Start(Absolute(relative, v[0], v[1]));
        return true;
      case 'L':
        if (!Numbers(v, 2)) return false;
        LineTo(Absolute(relative, v[0], v[1]));
        return true;
      case 'H':
        if (!Numbers(v, 1)) return false;
        LineTo(SvgPoint{relative ? current_.x + v[0] : v[0], current_.y});
        return true;
      case 'V':
        if (!Numbers(v, 1)) return false;
        LineTo(SvgPoint{current_.x, relative ? current_.y + v[0] : v[0]});
        return true;
      case 'C':
        if (!Numbers(v, 6)) return false;
        CubicTo(Absolute(relative, v[0], v[1]), Absolute(relative, v[2], v[3]),
                Absolute(relative, v[4], v[5]));
        return true;
      case 'S': {
        if (!Numbers(v, 4)) return false;
        // The first handle mirrors the last one about the current point: at (10, 0) with a last
        // handle of (8, 4) it is (12, -4). The check on previous matters because Q and T also
        // leave a handle in lastCubic_.
        const SvgPoint c1 = (previous == 'C' || previous == 'S')
                                ? SvgPoint{2 * current_.x - lastCubic_.x, 2 * current_.y - lastCubic_.y}
                                : current_;
        CubicTo(c1, Absolute(relative, v[0], v[1]), Absolute(relative, v[2], v[3]));
        return true;
      }
      case 'Q':
      case 'T': {
        SvgPoint control;
        SvgPoint end;
        if (upper == 'Q') {
          if (!Numbers(v, 4)) return false;
          control = Absolute(relative, v[0], v[1]);
          end = Absolute(relative, v[2], v[3]);
        } else {
          if (!Numbers(v, 2)) return false;
          // A mirrored control point is stored below like a given one, so a chain of T commands
          // keeps reflecting.
          control = (previous == 'Q' || previous == 'T')
                        ? SvgPoint{2 * current_.x - lastQuadratic_.x, 2 * current_.y - lastQuadratic_.y}
                        : current_;
          end = Absolute(relative, v[0], v[1]);
        }
        // The cubic equal to the quadratic: its handles two thirds of the way
        // from each end to the control point.
        const SvgPoint from = current_;
        // From (0, 0) to (6, 0) with control (3, 3) the handles are (2, 2) and (4, 2).
        CubicTo(Lerp(from, control, 2.0 / 3.0), Lerp(end, control, 2.0 / 3.0), end);
        lastQuadratic_ = control;
        return true;
      }
      case 'A': {
        if (!Numbers(v, 3)) return false;
        scanner_.SkipSeparator();
        // Flags are single digits that may run together, as in "0 01 5 5", so they are not read as
        // numbers.
        const std::optional<bool> large = scanner_.Flag();
        if (!large) return false;
        scanner_.SkipSeparator();
        const std::optional<bool> sweep = scanner_.Flag();
        if (!sweep) return false;
        scanner_.SkipSeparator();
        if (!Numbers(v + 3, 2)) return false;
        const SvgPoint end = Absolute(relative, v[3], v[4]);
        // The arc starts from the last anchor, so there must be one, even right after a closepath.
        EnsureOpen();
        AppendSvgArc(subpath_.nodes, v[0], v[1], v[2], *large, *sweep, end, pageScale_);
        current_ = end;
        CheckSize();
        return true;
      }
      case 'Z':
        Close();
        return true;
      default:
        return false;
    }
  }

  SvgNumberScanner scanner_;
  double pageScale_;
  size_t maxAnchors_;
  SvgPathData result_;
  SvgSubpath subpath_;
  // True from a moveto to the end of its subpath; subpath_ then holds at least one anchor.
  bool open_ = false;
  bool started_ = false;
  // The pen, the point a closepath takes it back to, and the control points that S and T mirror.
  SvgPoint current_, start_, lastCubic_, lastQuadratic_;
  char previous_ = 0;
};

}  // namespace

// Finds the ellipse's centre and sweep from the end points, cuts the sweep into equal pieces and
// appends an anchor for each, also setting the out handle of the anchor before. nodes must not be
// empty. With radii of 5 from (0, 0) to (5, 5), large off and sweep on, the centre is (0, 5) and
// the arc runs from -90 degrees to 0.
void AppendSvgArc(std::vector<SvgNode>& nodes, double rx, double ry, double rotationDegrees, bool largeArc,
                  bool sweep, SvgPoint to, double pageScale) {
  const SvgPoint from = nodes.back().p;
  if (from.x == to.x && from.y == to.y) return;  // no arc at all
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx == 0 || ry == 0) {
    nodes.push_back(SvgNode{to, to, to});
    return;
  }
  const double phi = std::fmod(rotationDegrees, 360.0) * std::numbers::pi / 180;
  const double cosPhi = std::cos(phi);
  const double sinPhi = std::sin(phi);
  // The endpoint to centre conversion of SVG's implementation notes.
  const double hx = (from.x - to.x) / 2;
  const double hy = (from.y - to.y) / 2;
  const double x1 = cosPhi * hx + sinPhi * hy;
  const double y1 = -sinPhi * hx + cosPhi * hy;
  // Over 1 when the ellipse cannot span the end points: radii of 2 with ends 10 apart give 6.25,
  // and both radii grow 2.5 times to 5.
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) {
    const double grow = std::sqrt(lambda);
    rx *= grow;
    ry *= grow;
  }
  const double rx2 = rx * rx;
  const double ry2 = ry * ry;
  const double denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
  double coefficient = 0;
  // Grown radii bring the numerator to about zero, and rounding can take it below, where the root
  // would be NaN.
  if (denominator > 0) coefficient = std::sqrt(std::max(0.0, (rx2 * ry2 - denominator) / denominator));
  // Two such ellipses pass through both ends; the flags choose between their centres.
  if (largeArc == sweep) coefficient = -coefficient;
  const double cx1 = coefficient * rx * y1 / ry;
  const double cy1 = -coefficient * ry * x1 / rx;
  const double cx = cosPhi * cx1 - sinPhi * cy1 + (from.x + to.x) / 2;
  const double cy = sinPhi * cx1 + cosPhi * cy1 + (from.y + to.y) / 2;
  const double ux = (x1 - cx1) / rx;
  const double uy = (y1 - cy1) / ry;
  const double vx = (-x1 - cx1) / rx;
  const double vy = (-y1 - cy1) / ry;
  const double theta1 = VectorAngle(1, 0, ux, uy);
  double delta = VectorAngle(ux, uy, vx, vy);
  // VectorAngle gives the short way round. Where that runs against the sweep, a full turn corrects
  // it: -90 degrees with sweep on becomes 270.
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  // Very large input can overflow the squares above; a straight line then takes the arc's place.
  if (!std::isfinite(theta1) || !std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) {
    nodes.push_back(SvgNode{to, to, to});
    return;
  }

  // The ellipse's largest radius on the page bounds how far its cubics stray.
  const double stretch = std::max(rx, ry) * (std::isfinite(pageScale) && pageScale > 0 ? pageScale : 1);
  // The small subtraction keeps a quarter turn that rounding made slightly larger from being cut
  // in two.
  int32_t pieces = std::max<int32_t>(
      1, static_cast<int32_t>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-12)));
  // A quarter turn of radius 29 on the page passes as one piece (29 * 2.7e-4 is just under 0.008);
  // one of radius 100 needs two.
  while (pieces < kMaxArcPieces && stretch * UnitArcError(std::fabs(delta) / pieces) > kArcPieceError)
    ++pieces;

  const auto point = [&](double t) {
    const double ex = rx * std::cos(t);
    const double ey = ry * std::sin(t);
    return SvgPoint{cx + cosPhi * ex - sinPhi * ey, cy + sinPhi * ex + cosPhi * ey};
  };
  const auto tangent = [&](double t) {
    const double ex = -rx * std::sin(t);
    const double ey = ry * std::cos(t);
    return SvgPoint{cosPhi * ex - sinPhi * ey, sinPhi * ex + cosPhi * ey};
  };
  const double step = delta / pieces;
  // k has the sign of step, so the handles follow the direction of travel in either sweep.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int32_t i = 0; i < pieces; ++i) {
    const double t0 = theta1 + step * i;
    const double t1 = theta1 + step * (i + 1);
    const SvgPoint p0 = nodes.back().p;
    const SvgPoint d0 = tangent(t0);
    const SvgPoint d1 = tangent(t1);
    // The last piece ends exactly where the command said.
    const SvgPoint p1 = i + 1 == pieces ? to : point(t1);
    const SvgPoint q1 = point(t1);
    nodes.back().out = SvgPoint{p0.x + k * d0.x, p0.y + k * d0.y};
    nodes.push_back(SvgNode{p1, SvgPoint{q1.x - k * d1.x, q1.y - k * d1.y}, p1});
  }
}

SvgPathData ParseSvgPathData(std::string_view d, double pageScale, size_t maxAnchors) {
  return PathDataParser(d, pageScale, maxAnchors).Parse();
}

}  // namespace contorneum::host
