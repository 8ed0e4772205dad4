/*
 * Reads a number, takes the text after it as the unit, and multiplies by that unit's size in user
 * units.
 */
#include "formats/svg_length.h"

#include <cmath>

#include "formats/svg_transform.h"

namespace contorneum::host {

std::optional<double> ParseSvgLength(std::string_view text, double percentBase) {
  SvgNumberScanner scanner(text);
  scanner.SkipSpace();
  const std::optional<double> number = scanner.Number();
  if (!number) return std::nullopt;
  std::string_view unit = text.substr(scanner.Position());
  while (!unit.empty() &&
         (unit.back() == ' ' || unit.back() == '\t' || unit.back() == '\n' || unit.back() == '\r'))
    unit.remove_suffix(1);
  double factor = 0;
  // The comparison is exact, case included: "10PX" answers nothing.
  if (unit.empty() || unit == "px") {
    factor = 1;
  } else if (unit == "pt") {
    // 72 points make an inch of 96 units, so 12pt is 16.
    factor = 96.0 / 72.0;
  } else if (unit == "pc") {
    factor = 16;
  } else if (unit == "mm") {
    factor = 96.0 / 25.4;
  } else if (unit == "cm") {
    factor = 96.0 / 2.54;
  } else if (unit == "in") {
    factor = 96;
  } else if (unit == "em") {
    factor = 16;
  } else if (unit == "ex") {
    factor = 8;
  } else if (unit == "%") {
    // 50% of a base of 300 gives 150.
    factor = percentBase / 100;
  } else {
    return std::nullopt;
  }
  const double value = *number * factor;
  // The product can overflow even when the number itself was finite.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace contorneum::host
