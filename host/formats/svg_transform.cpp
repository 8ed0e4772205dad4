/*
 * Parses SVG numbers, transform lists and viewBox values, and does the affine matrix arithmetic
 * they need. SvgNumberScanner moves one position through a text; ParseSvgTransform gives it the
 * arguments of each function, and ViewBoxTransform the viewBox numbers. Both build an SvgMatrix
 * and return nothing when those numbers are malformed or the result is not finite. Number does not
 * skip leading space, so SkipSpace has to come before the first number and SkipSeparator after
 * each one.
 */
#include "formats/svg_transform.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace contorneum::host {
namespace {

// Unlike std::isspace, this does not depend on the locale.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

double Radians(double degrees) {
  return degrees * std::numbers::pi / 180;
}

}  // namespace

// The product applies m first and then this matrix. With this a translation by 10 and m a scale by
// 2, x = 3 goes to 6 and then 16; swapped, it would go to 26.
SvgMatrix SvgMatrix::operator*(const SvgMatrix& m) const {
  return SvgMatrix{a * m.a + c * m.b, b * m.a + d * m.b,     a * m.c + c * m.d,
                   b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
}

std::optional<SvgMatrix> SvgMatrix::Inverted() const {
  const double det = a * d - b * c;
  // A zero determinant means the matrix flattens the plane and cannot be undone. A tiny one can
  // still overflow the divisions, hence the second check on the finished values.
  if (!std::isfinite(det) || det == 0) return std::nullopt;
  SvgMatrix inverse{d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
  for (double value : inverse.ToArray()) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return inverse;
}

double SvgMatrix::MaxScale() const {
  // The largest singular value of the linear part.
  const double p = a * a + b * b + c * c + d * d;
  const double det = a * d - b * c;
  // For a scale by 3 and 2, p is 13 and det is 6, so q is sqrt(42.25 - 36) = 2.5 and the result
  // sqrt(6.5 + 2.5) = 3. The difference is zero for a plain rotation, where rounding could push it
  // below zero; max keeps the root from giving NaN.
  const double q = std::sqrt(std::max(0.0, p * p / 4 - det * det));
  return std::sqrt(std::max(0.0, p / 2 + q));
}

void SvgNumberScanner::SkipSpace() {
  while (!AtEnd() && IsSpace(text_[pos_])) ++pos_;
}

// Takes at most one comma, so in "1,,2" the second comma stays and the next Number fails.
void SvgNumberScanner::SkipSeparator() {
  SkipSpace();
  if (Peek() == ',') {
    ++pos_;
    SkipSpace();
  }
}

// The position moves only on success, so after a failure the scanner still stands at the text it
// could not read.
std::optional<double> SvgNumberScanner::Number() {
  // The grammar of SVG numbers: sign? (digits ('.' digits?)? | '.' digits) exponent?
  size_t end = pos_;
  if (end < text_.size() && (text_[end] == '+' || text_[end] == '-')) ++end;
  const size_t mantissa = end;
  while (end < text_.size() && IsDigit(text_[end])) ++end;
  bool digits = end > mantissa;
  if (end < text_.size() && text_[end] == '.') {
    const size_t fraction = ++end;
    while (end < text_.size() && IsDigit(text_[end])) ++end;
    digits = digits || end > fraction;
  }
  if (!digits) return std::nullopt;
  if (end < text_.size() && (text_[end] == 'e' || text_[end] == 'E')) {
    // An e counts as an exponent only when a digit follows, after an optional sign. In "2em" the
    // number therefore ends after the 2 and the unit is left for the caller.
    size_t exponent = end + 1;
    if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
    if (exponent < text_.size() && IsDigit(text_[exponent])) {
      while (exponent < text_.size() && IsDigit(text_[exponent])) ++exponent;
      end = exponent;
    }
  }
  // from_chars takes no leading '+'.
  const size_t first = text_[pos_] == '+' ? pos_ + 1 : pos_;
  double value = 0;
  const auto result = std::from_chars(text_.data() + first, text_.data() + end, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; an overflow is no usable coordinate.
    const bool negativeExponent = text_.substr(first, end - first).find("e-") != std::string_view::npos ||
                                  text_.substr(first, end - first).find("E-") != std::string_view::npos;
    if (!negativeExponent) return std::nullopt;
    value = 0;
  } else if (result.ec != std::errc() || result.ptr != text_.data() + end) {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  pos_ = end;
  return value;
}

// Reads exactly one character, because path data may run the two arc flags and the next number
// together: in "015" the flags are 0 and 1 and the number is 5, where Number would take all three
// digits.
std::optional<bool> SvgNumberScanner::Flag() {
  if (Peek() == '0' || Peek() == '1') {
    const bool flag = Peek() == '1';
    ++pos_;
    return flag;
  }
  return std::nullopt;
}

// An empty list gives the starting matrix. One unknown function, wrong argument count or missing
// bracket refuses the whole list, so no partial transform is returned.
std::optional<SvgMatrix> ParseSvgTransform(std::string_view text) {
  SvgMatrix result;
  size_t pos = 0;
  const auto skipSpace = [&] {
    while (pos < text.size() && (IsSpace(text[pos]) || text[pos] == ',')) ++pos;
  };
  skipSpace();
  while (pos < text.size()) {
    size_t nameEnd = pos;
    while (nameEnd < text.size() && std::isalpha(static_cast<unsigned char>(text[nameEnd]))) ++nameEnd;
    const std::string_view name = text.substr(pos, nameEnd - pos);
    pos = nameEnd;
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    if (pos >= text.size() || text[pos] != '(') return std::nullopt;
    const size_t close = text.find(')', pos);
    if (close == std::string_view::npos) return std::nullopt;
    SvgNumberScanner arguments(text.substr(pos + 1, close - pos - 1));
    std::vector<double> values;
    arguments.SkipSpace();
    while (!arguments.AtEnd()) {
      const std::optional<double> value = arguments.Number();
      // Stopping at a seventh number keeps the list of values short however long the text is; no
      // function takes more than six.
      if (!value || values.size() == 6) return std::nullopt;
      values.push_back(*value);
      arguments.SkipSeparator();
    }
    const size_t n = values.size();
    // The cases below that set only one or two members rely on a new SvgMatrix being the identity.
    SvgMatrix m;
    if (name == "matrix" && n == 6) {
      m = SvgMatrix{values[0], values[1], values[2], values[3], values[4], values[5]};
    } else if (name == "translate" && (n == 1 || n == 2)) {
      m.e = values[0];
      m.f = n == 2 ? values[1] : 0;
    } else if (name == "scale" && (n == 1 || n == 2)) {
      m.a = values[0];
      m.d = n == 2 ? values[1] : values[0];
    } else if (name == "rotate" && (n == 1 || n == 3)) {
      const double angle = Radians(values[0]);
      const double cosine = std::cos(angle);
      const double sine = std::sin(angle);
      const SvgMatrix rotation{cosine, sine, -sine, cosine, 0, 0};
      if (n == 3) {
        const SvgMatrix to{1, 0, 0, 1, values[1], values[2]};
        const SvgMatrix back{1, 0, 0, 1, -values[1], -values[2]};
        // Read from right to left: move the centre to the origin, turn, move back. For rotate(90
        // 10 0) the point (11, 0) goes to (1, 0), (0, 1) and finally (10, 1).
        m = to * rotation * back;
      } else {
        m = rotation;
      }
    } else if (name == "skewX" && n == 1) {
      m.c = std::tan(Radians(values[0]));
    } else if (name == "skewY" && n == 1) {
      m.b = std::tan(Radians(values[0]));
    } else {
      return std::nullopt;
    }
    // Multiplying on the right makes the last function in the list act first on a point, as SVG
    // nests them: "translate(10) scale(2)" takes x = 3 to 16.
    result = result * m;
    pos = close + 1;
    skipSpace();
  }
  // Finite arguments can still overflow when multiplied together.
  for (double value : result.ToArray()) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return result;
}

std::optional<SvgMatrix> ViewBoxTransform(std::string_view viewBox, std::string_view preserveAspectRatio,
                                          double width, double height) {
  SvgNumberScanner scanner(viewBox);
  double box[4];
  scanner.SkipSpace();
  for (double& value : box) {
    const std::optional<double> number = scanner.Number();
    if (!number) return std::nullopt;
    value = *number;
    scanner.SkipSeparator();
  }
  if (!scanner.AtEnd() || !(box[2] > 0) || !(box[3] > 0)) return std::nullopt;
  double sx = width / box[2];
  double sy = height / box[3];
  // "[defer] <align> [meet | slice]"
  std::string align = "xMidYMid";
  bool slice = false;
  {
    std::string words(preserveAspectRatio);
    std::vector<std::string> tokens;
    std::string token;
    // The added space ends the last word, which would otherwise never reach tokens.
    for (char c : words + " ") {
      if (IsSpace(c)) {
        if (!token.empty()) tokens.push_back(token);
        token.clear();
      } else {
        token += c;
      }
    }
    size_t i = 0;
    if (i < tokens.size() && tokens[i] == "defer") ++i;
    if (i < tokens.size()) align = tokens[i++];
    if (i < tokens.size()) slice = tokens[i] == "slice";
  }
  SvgMatrix m;
  if (align == "none") {
    m = SvgMatrix{sx, 0, 0, sy, -box[0] * sx, -box[1] * sy};
  } else {
    // The smaller scale fits the whole box inside the viewport, the larger covers it. A 100 by 50
    // box in 200 by 200 has scales 2 and 4: meet takes 2 and leaves 100 spare in height, slice
    // takes 4 and has -200 spare in width, so centring shifts x by -100.
    const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
    double tx = -box[0] * s;
    double ty = -box[1] * s;
    const double spareX = width - box[2] * s;
    const double spareY = height - box[3] * s;
    // In an eight-letter word such as xMidYMax, letters 1 to 3 and 5 to 7 hold the two alignments.
    // Min matches neither test and adds nothing, which keeps the box at the left or top edge. A
    // word of another length is centred.
    if (align.size() == 8) {
      const std::string_view x = std::string_view(align).substr(1, 3);
      const std::string_view y = std::string_view(align).substr(5, 3);
      if (x == "Mid") tx += spareX / 2;
      if (x == "Max") tx += spareX;
      if (y == "Mid") ty += spareY / 2;
      if (y == "Max") ty += spareY;
    } else {
      tx += spareX / 2;
      ty += spareY / 2;
    }
    m = SvgMatrix{s, 0, 0, s, tx, ty};
  }
  for (double value : m.ToArray()) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return m;
}

}  // namespace contorneum::host
