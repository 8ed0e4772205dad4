#include "tools/right_drawing.h"

#include <cmath>

#include "frame/host_suites.h"
#include "tools/align_points.h"
#include "tools/angle_units.h"
#include "tools/art_filters.h"
#include "tools/art_walk.h"
#include "tools/undo_texts.h"

namespace contorneum {

namespace {

// The empty rectangle that any bounds united into it replace.
constexpr float kLargestFloat = 3.4028235e38f;

struct TransformContext {
  RealMatrix matrix;
  int32_t transformed = 0;
};

// The rotation, in degrees, that puts a line at angle (-90 to 90) on the
// nearest axis; a line at 45 degrees either way goes to the horizontal.
double RotationToAxis(double angle) {
  if (std::fabs(angle) <= 45) return -angle;
  return angle > 0 ? 90 - angle : -90 - angle;
}

// A rotation by degrees about centre. False when it is not finite.
bool RotationAbout(RealPoint centre, double degrees, RealMatrix* matrix) {
  const RealMathSuite& math = *suites::RealMath();
  math.SetMatrixRotate(matrix, degrees * kDegreesToRadians);
  RealPoint moved{};
  math.TransformPoint(matrix, &centre, &moved);
  matrix->tx += centre.h - moved.h;
  matrix->ty += centre.v - moved.v;
  return std::isfinite(matrix->a) && std::isfinite(matrix->b) && std::isfinite(matrix->c) &&
         std::isfinite(matrix->d) && std::isfinite(matrix->tx) && std::isfinite(matrix->ty);
}

RealPoint CentreOf(const RealRect& rect) {
  return {static_cast<float>((double{rect.left} + rect.right) / 2),
          static_cast<float>((double{rect.top} + rect.bottom) / 2)};
}

// Groups and compound paths are only containers: the walk reaches their
// members and rotates those, so each path turns exactly once whatever the
// host's transform does with a container.
ErrorCode TransformObject(ArtHandle art, void* data) {
  TransformContext& context = *static_cast<TransformContext*>(data);
  int16_t type = 0;
  if (ErrorCode error = suites::Art()->GetArtType(art, &type)) return error;
  if (type == kArtTypeGroup || type == kArtTypeCompoundPath) return kNoError;
  if (ErrorCode error = suites::TransformArt()->TransformArt(art, &context.matrix, 1.0f)) return error;
  ++context.transformed;
  return kNoError;
}

ErrorCode UniteLayerBounds(LayerRef layer, ArtVisitor& visitor) {
  RealRect& united = *static_cast<RealRect*>(visitor.userData);
  ArtHandle group = nullptr;
  if (ErrorCode error = suites::Art()->GetFirstArtOfLayer(layer, &group)) return error;
  ArtHandle child = nullptr;
  if (ErrorCode error = suites::Art()->GetArtFirstChild(group, &child)) return error;
  // An empty layer's bounds are a point at the origin, which would pull the
  // centre towards it.
  if (child == nullptr) return kNoError;
  RealRect bounds{};
  if (ErrorCode error = suites::Art()->GetArtBounds(group, &bounds)) return error;
  united.left = std::fmin(united.left, bounds.left);
  united.bottom = std::fmin(united.bottom, bounds.bottom);
  united.right = std::fmax(united.right, bounds.right);
  united.top = std::fmax(united.top, bounds.top);
  return kNoError;
}

}  // namespace

ErrorCode RightDrawing(ArtHandle root, bool* transformed) {
  *transformed = false;
  double angle = 0;
  bool measured = false;
  if (ErrorCode error = ReadAverageAngle(root, &angle, &measured)) return error;
  if (!measured) return kNoError;
  const double rotation = RotationToAxis(angle);

  TransformContext context{};
  ArtVisitor visitor{};
  visitor.anyArtAction = TransformObject;
  visitor.userData = &context;
  if (root != nullptr) {
    RealRect bounds{};
    if (ErrorCode error = suites::Art()->GetArtBounds(root, &bounds)) return error;
    if (!RotationAbout(CentreOf(bounds), rotation, &context.matrix)) return kNoError;
    if (ErrorCode error = WalkArt(root, visitor)) return error;
    *transformed = context.transformed > 0;
    return kNoError;
  }

  RealRect united{kLargestFloat, -kLargestFloat, -kLargestFloat, kLargestFloat};
  ArtVisitor layers{};
  layers.layerFilter = UsableLayerFilter;
  layers.layerAction = UniteLayerBounds;
  layers.skipLayerContents = true;
  layers.userData = &united;
  if (ErrorCode error = WalkArt(nullptr, layers)) return error;
  if (united.left > united.right || united.bottom > united.top) return kNoError;
  if (!RotationAbout(CentreOf(united), rotation, &context.matrix)) return kNoError;

  if (ErrorCode error = SetUndoTexts()) return error;
  // Locked and hidden art, and everything inside it, stays where it is.
  visitor.layerFilter = UsableLayerFilter;
  visitor.artFilter = UsableArtFilter;
  if (ErrorCode error = WalkArt(nullptr, visitor)) return error;
  *transformed = context.transformed > 0;
  return kNoError;
}

}  // namespace contorneum
