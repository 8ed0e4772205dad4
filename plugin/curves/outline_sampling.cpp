/*
 * Fills in the side lengths and vertex weights of an outline polygon, then finds points by their
 * distance along its sides. ComputeLengthsAndWeights must run again whenever vertices move,
 * because both walks measure by the stored len. PointAtDistance interpolates on one side, while
 * SmoothedPoint blends several such samples from a window around s.
 */
#include "curves/outline_sampling.h"

#include <cmath>

namespace contorneum {
namespace {

constexpr int32_t kMaxTaps = BinomialTable::kRowCount - 1;

}  // namespace

void ComputeLengthsAndWeights(const Outline& outline) {
  OutlinePoint* v = outline.vertices;
  const int32_t n = outline.count;
  if (n == 0) return;
  for (int32_t i = outline.cyclic ? 0 : 1; i < n; ++i) {
    const int32_t previous = outline.Previous(i);
    v[i].len = static_cast<float>(Distance(outline.At(i), outline.At(previous)));
  }
  if (!outline.cyclic) v[0].len = 0;
  // Weights need a loop of their own: each reads the next vertex's len, which for the last vertex
  // of a cyclic outline is v[0].len.
  for (int32_t i = 0; i < n; ++i) {
    if (!outline.cyclic && i == n - 1) {
      v[i].weight = v[i].len;
    } else {
      v[i].weight = static_cast<float>((static_cast<double>(v[i].len) + v[outline.Next(i)].len) / 2);
    }
  }
}

DistancePoint PointAtDistance(const Outline& outline, int32_t start, double s) {
  int32_t i = outline.Next(start);
  // At most one lap; an open outline ends on its last vertex.
  for (int32_t steps = 1; outline.Len(i) < s && steps < outline.count; ++steps) {
    if (!outline.cyclic && i == outline.count - 1) break;
    s -= outline.Len(i);
    i = outline.Next(i);
  }
  const double len = outline.Len(i);
  // With sides 2 and 3 long and s = 4, the first side leaves s = 2 and the point lies 2/3 along
  // the second. For finite s, a side of length 0 returns here or just below, before the division.
  if (s >= len) return {i, outline.At(i)};
  if (s <= 0) return {i, outline.At(outline.Previous(i))};
  const double r = s / len;
  return {i, r * outline.At(i) + (1 - r) * outline.At(outline.Previous(i))};
}

Point2 SmoothedPoint(const Outline& outline, const BinomialTable& binomial, double tolerance, int32_t start,
                     int32_t stop, double s, double h) {
  const int32_t taps = TruncateClamped(2 * h / tolerance, 1, kMaxTaps);
  // For h = 3 and tolerance 1 there are 6 taps, so 7 samples one pixel apart.
  const double step = 2 * h / taps;
  const double* weights = binomial.Row(taps);
  Point2 sum;
  for (int32_t j = 0; j <= taps; ++j) {
    double remaining = s - h + j * step;
    int32_t previous = start;
    int32_t current = outline.Next(start);
    for (int32_t steps = 1; current != stop && remaining > outline.Len(current) && steps < outline.count;
         ++steps) {
      remaining -= outline.Len(current);
      previous = current;
      current = outline.Next(current);
    }
    const double len = outline.Len(current);
    Point2 sample;
    if (remaining <= 0) {
      sample = outline.At(previous);
    } else if (remaining >= len) {
      sample = outline.At(current);
    } else {
      const double r = remaining / len;
      sample = r * outline.At(current) + (1 - r) * outline.At(previous);
    }
    sum = sum + weights[j] * sample;
  }
  return sum;
}

int32_t TruncateClamped(double value, int32_t low, int32_t high) {
  // Both tests precede the cast, which is undefined for values outside int32_t.
  if (!(value >= low)) return low;  // NaN too
  if (value >= high) return high;
  return static_cast<int32_t>(value);
}

}  // namespace contorneum
