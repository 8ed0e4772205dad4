// The path suites; their operations come with the commands that read and
// write paths, over the document model.
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

constexpr PathSuite kPathSuite{kPathSuiteVersion};
constexpr PathStyleSuite kPathStyleSuite{kPathStyleSuiteVersion};
constexpr RealBezierSuite kRealBezierSuite{kRealBezierSuiteVersion};
constexpr HitTestSuite kHitTestSuite{kHitTestSuiteVersion};
constexpr TransformArtSuite kTransformArtSuite{kTransformArtSuiteVersion};

}  // namespace

const PathSuite* PathSuiteTable() {
  return &kPathSuite;
}
const PathStyleSuite* PathStyleSuiteTable() {
  return &kPathStyleSuite;
}
const RealBezierSuite* RealBezierSuiteTable() {
  return &kRealBezierSuite;
}
const HitTestSuite* HitTestSuiteTable() {
  return &kHitTestSuite;
}
const TransformArtSuite* TransformArtSuiteTable() {
  return &kTransformArtSuite;
}

}  // namespace contorneum::host
