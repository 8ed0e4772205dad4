// The raster and colour suites; their operations come with the raster and
// colour commands, over the document model.
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

constexpr RasterSuite kRasterSuite{kRasterSuiteVersion};
constexpr RasterizeSuite kRasterizeSuite{kRasterizeSuiteVersion};
constexpr ColorConversionSuite kColorConversionSuite{kColorConversionSuiteVersion};
constexpr CustomColorSuite kCustomColorSuite{kCustomColorSuiteVersion};

}  // namespace

const RasterSuite* RasterSuiteTable() {
  return &kRasterSuite;
}
const RasterizeSuite* RasterizeSuiteTable() {
  return &kRasterizeSuite;
}
const ColorConversionSuite* ColorConversionSuiteTable() {
  return &kColorConversionSuite;
}
const CustomColorSuite* CustomColorSuiteTable() {
  return &kCustomColorSuite;
}

}  // namespace contorneum::host
