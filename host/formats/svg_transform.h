// SVG's affine transforms: the matrix type the reader and writer compose, the
// parser of the transform attribute, and the viewBox mapping of the root.
#ifndef CONTORNEUM_HOST_FORMATS_SVG_TRANSFORM_H
#define CONTORNEUM_HOST_FORMATS_SVG_TRANSFORM_H

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace contorneum::host {

struct SvgPoint {
  double x = 0, y = 0;
};

// (x, y) goes to (a x + c y + e, b x + d y + f), as matrix(a b c d e f).
struct SvgMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static SvgMatrix FromArray(const std::array<double, 6>& m) { return {m[0], m[1], m[2], m[3], m[4], m[5]}; }
  std::array<double, 6> ToArray() const { return {a, b, c, d, e, f}; }

  SvgPoint Apply(SvgPoint p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // This after inner: (this * inner)(p) = this(inner(p)).
  SvgMatrix operator*(const SvgMatrix& inner) const;
  // Nothing for a singular or non-finite matrix.
  std::optional<SvgMatrix> Inverted() const;
  // The largest factor by which the matrix stretches a length.
  double MaxScale() const;
  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
};

// The transform attribute's list (matrix, translate, scale, rotate, skewX,
// skewY, separated by white space or commas), composed left to right as SVG
// does; nothing when the text is not such a list or a number is not finite.
std::optional<SvgMatrix> ParseSvgTransform(std::string_view text);

// The mapping of a viewBox (minX minY width height) onto a viewport of width
// by height under preserveAspectRatio (default "xMidYMid meet"); nothing when
// the viewBox is malformed or has no area.
std::optional<SvgMatrix> ViewBoxTransform(std::string_view viewBox, std::string_view preserveAspectRatio,
                                          double width, double height);

// Parses numbers of a list (viewBox, points) separated by white space and/or
// one comma; false when anything else is found. Numbers stop at a sign, a
// second point or a letter that cannot continue them ("-1-2", ".5.5").
class SvgNumberScanner {
 public:
  explicit SvgNumberScanner(std::string_view text) : text_(text) {}
  // Skips white space and at most one comma.
  void SkipSeparator();
  void SkipSpace();
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void Advance() { ++pos_; }
  size_t Position() const { return pos_; }
  // A number, or nothing (and the position unchanged) when none starts here.
  std::optional<double> Number();
  // A flag of an arc: a lone 0 or 1, which needs no separator after it.
  std::optional<bool> Flag();

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace contorneum::host

#endif
