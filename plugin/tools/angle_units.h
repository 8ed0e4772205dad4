// Angles are degrees in the settings and the palettes and radians inside: the
// factors between the two.
#pragma once

#include <numbers>

namespace contorneum {

inline constexpr double kDegreesToRadians = std::numbers::pi / 180.0;
inline constexpr double kRadiansToDegrees = 180.0 / std::numbers::pi;

}  // namespace contorneum
