#include "curves/chain_merge.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "frame/host_block.h"

namespace contorneum {
namespace {

constexpr const char* kLengthBlockName = "ContorneumSimplyfyData";
constexpr int kLengthChords = 10;

// A cubic polynomial in t, power basis: a[0] + a[1] t + a[2] t^2 + a[3] t^3.
struct Cubic {
  double a[4] = {0, 0, 0, 0};
};

Cubic Scaled(const Cubic& p, double k) {
  return {{k * p.a[0], k * p.a[1], k * p.a[2], k * p.a[3]}};
}
Cubic Sum(const Cubic& p, const Cubic& q) {
  return {{p.a[0] + q.a[0], p.a[1] + q.a[1], p.a[2] + q.a[2], p.a[3] + q.a[3]}};
}

// The integral over [0, 1] of p(t) q(t): sum of p_m q_l / (m + l + 1).
double IntegralOfProduct(const Cubic& p, const Cubic& q) {
  double sum = 0;
  for (int m = 0; m < 4; ++m) {
    for (int l = 0; l < 4; ++l) sum += p.a[m] * q.a[l] / (m + l + 1);
  }
  return sum;
}

// The four Bernstein polynomials of the merged curve restricted to one curve
// of the chain, s = g + h t, in the power basis of t.
struct RestrictedBasis {
  Cubic b[4];
};

RestrictedBasis RestrictBasis(double g, double h) {
  const double p = 1 - g;
  const double q = -h;  // 1 - s = p + q t
  RestrictedBasis basis;
  basis.b[0] = {{p * p * p, 3 * p * p * q, 3 * p * q * q, q * q * q}};
  basis.b[1] = Scaled({{p * p * g, p * p * h + 2 * p * q * g, 2 * p * q * h + q * q * g, q * q * h}}, 3);
  basis.b[2] = Scaled({{p * g * g, 2 * p * g * h + q * g * g, p * h * h + 2 * q * g * h, q * h * h}}, 3);
  basis.b[3] = {{g * g * g, 3 * g * g * h, 3 * g * h * h, h * h * h}};
  return basis;
}

// One coordinate of a chain curve with Bernstein values c0..c3, power basis.
Cubic CurveInPowerBasis(double c0, double c1, double c2, double c3) {
  return {{c0, 3 * (c1 - c0), 3 * (c2 - 2 * c1 + c0), c3 - 3 * c2 + 3 * c1 - c0}};
}

float Coordinate(const RealPoint& point, int axis) {
  return axis == 0 ? point.h : point.v;
}

// Sums the objective of one coordinate over the chain: for each curve the
// difference B(g + h t) - C(t) = alpha + beta X1 + gamma X2, squared,
// integrated and weighted by h.
MergeObjective BuildMergeObjective(const RealPoint* points, int32_t k, const double* lengths, double total,
                                   int axis) {
  const double first = Coordinate(points[0], axis);
  const double last = Coordinate(points[3 * k], axis);
  MergeObjective objective;
  double before = 0;
  for (int32_t i = 0; i < k; ++i) {
    const double g = before / total;
    const double h = lengths[i] / total;
    before += lengths[i];
    const RealPoint* curve = points + 3 * i;
    const RestrictedBasis basis = RestrictBasis(g, h);
    const Cubic chain = CurveInPowerBasis(Coordinate(curve[0], axis), Coordinate(curve[1], axis),
                                          Coordinate(curve[2], axis), Coordinate(curve[3], axis));
    const Cubic alpha = Sum(Sum(Scaled(basis.b[0], first), Scaled(basis.b[3], last)), Scaled(chain, -1));
    const Cubic& beta = basis.b[1];
    const Cubic& gamma = basis.b[2];
    objective.c[0] += h * IntegralOfProduct(alpha, alpha);
    objective.c[1] += 2 * h * IntegralOfProduct(alpha, beta);
    objective.c[2] += 2 * h * IntegralOfProduct(alpha, gamma);
    objective.c[3] += 2 * h * IntegralOfProduct(beta, gamma);
    objective.c[4] += h * IntegralOfProduct(beta, beta);
    objective.c[5] += h * IntegralOfProduct(gamma, gamma);
  }
  return objective;
}

bool FitsInCoordinate(double value) {
  return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

}  // namespace

bool MinimizeMergeObjective(const MergeObjective& objective, double* x1, double* x2) {
  const double* c = objective.c;
  const double determinant = 4 * c[4] * c[5] - c[3] * c[3];
  if (!(std::fabs(determinant) > 0) || !std::isfinite(determinant)) return false;
  const double first = (c[2] * c[3] - 2 * c[1] * c[5]) / determinant;
  const double second = (c[1] * c[3] - 2 * c[2] * c[4]) / determinant;
  if (!FitsInCoordinate(first) || !FitsInCoordinate(second)) return false;
  *x1 = first;
  *x2 = second;
  return true;
}

double CityBlockLength(const RealPoint* curve) {
  float length = 0;
  float previousX = curve[0].h;
  float previousY = curve[0].v;
  for (int r = 1; r <= kLengthChords; ++r) {
    const float a = static_cast<float>(kLengthChords - r);
    const float b = static_cast<float>(r);
    const float k0 = a * a * a;
    const float k1 = 3 * a * a * b;
    const float k2 = 3 * a * b * b;
    const float k3 = b * b * b;
    const float x = (k0 * curve[0].h + k1 * curve[1].h + k2 * curve[2].h + k3 * curve[3].h) * 0.001f;
    const float y = (k0 * curve[0].v + k1 * curve[1].v + k2 * curve[2].v + k3 * curve[3].v) * 0.001f;
    length += std::fabs(x - previousX) + std::fabs(y - previousY);
    previousX = x;
    previousY = y;
  }
  return length;
}

ErrorCode MergeChain(RealPoint* points, int32_t k, double* residual) {
  if (points == nullptr || k < 1) return kBadParameterError;
  HostBlock block;
  if (ErrorCode error = block.Allocate(k * sizeof(double), kLengthBlockName)) return error;
  double* lengths = static_cast<double*>(block.Data());
  double total = 0;
  for (int32_t i = 0; i < k; ++i) {
    lengths[i] = CityBlockLength(points + 3 * i);
    total += lengths[i];
  }
  const double unusable = std::numeric_limits<double>::infinity();
  if (!(total > 0) || !std::isfinite(total)) {
    if (residual != nullptr) *residual = unusable;
    return kNoError;
  }
  double solution[2][2];
  double sum = 0;
  for (int axis = 0; axis < 2; ++axis) {
    const MergeObjective objective = BuildMergeObjective(points, k, lengths, total, axis);
    if (!MinimizeMergeObjective(objective, &solution[axis][0], &solution[axis][1])) {
      if (residual != nullptr) *residual = unusable;
      return kNoError;
    }
    sum += objective.At(solution[axis][0], solution[axis][1]);
  }
  points[1] = {static_cast<float>(solution[0][0]), static_cast<float>(solution[1][0])};
  points[3 * k - 1] = {static_cast<float>(solution[0][1]), static_cast<float>(solution[1][1])};
  // Rounding can leave an exact fit a hair below zero; a residual is a squared length.
  if (residual != nullptr) *residual = std::isfinite(sum) ? std::fmax(sum, 0.0) : unusable;
  return kNoError;
}

}  // namespace contorneum
