#include "vectorize/vectorize_command.h"

#include <algorithm>
#include <cmath>

#include "colours/colour_extraction.h"
#include "colours/colour_list.h"
#include "curves/bezier_fitting.h"
#include "curves/binomial_table.h"
#include "frame/action_registration.h"
#include "frame/host_suites.h"
#include "frame/length_prefixed_text.h"
#include "frame/plugin_globals.h"
#include "frame/resource_ids.h"
#include "graph/contour_graph.h"
#include "raster/pixel_rect.h"
#include "raster/raster_acquisition.h"
#include "tools/art_filters.h"
#include "vectorize/bit_tables.h"
#include "vectorize/boundary_tracing.h"
#include "vectorize/colour_cleanup.h"
#include "vectorize/path_emission.h"
#include "vectorize/pixel_classification.h"
#include "vectorize/progress_plan.h"
#include "vectorize/region_building.h"

namespace contorneum {

namespace {

constexpr int32_t kVectorizingText = 1;  // of kProgressTextsList

// The run's module state: the current image (the source until classification,
// the work image after it) and the graph of tracing. One run at a time.
OffscreenImage gSourceImage;
OffscreenImage gCurrentImage;
ContourGraph gContourGraph;
bool gRunActive = false;

// The settings a run reads, copied once at its start: colour extraction and
// the stages then all see the same values.
struct RunSettings {
  double tolerance;
  int32_t minimumSurface;
  int32_t method;
  int32_t nested;
  int32_t includeWhite;
};

RunSettings CurrentSettings() {
  return RunSettings{gGlobals->PixelThreshold, gGlobals->MinPathSurface, gGlobals->Method,
                     gGlobals->TrapColors, gGlobals->IncludeWhite};
}

// Everything a run holds, released once, in the destructor, whatever the
// step that ended it: the images, the graph, the resource access and the
// progress bar.
class RunScope {
 public:
  RunScope() : owner_(!gRunActive) {
    if (!owner_) return;
    gRunActive = true;
    if (suites::Access()->AcquirePluginAccess(gPluginRef, &access_) != kNoError) access_ = nullptr;
  }
  ~RunScope() {
    if (!owner_) return;
    gContourGraph.Release();
    gSourceImage.Reset();
    gCurrentImage.Reset();
    suites::User()->CloseProgress();
    if (access_ != nullptr) (void)suites::Access()->ReleasePluginAccess(access_);
    gRunActive = false;
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

  bool Owner() const { return owner_; }

 private:
  bool owner_;
  AccessRef access_ = nullptr;
};

void ShowProgressText() {
  char text[kTextBufferSize] = {};
  if (suites::ToolkitBasic()->GetIndexString(gPluginRef, kProgressTextsList, kVectorizingText, text,
                                             static_cast<int32_t>(kTextBufferSize)) == kNoError) {
    suites::User()->SetProgressText(text);
  }
}

// The part of the raster a run traces, in the image's pixel space (the
// raster's pixel bounds moved to (0, 0)).
struct CropArea {
  PixelRect rect;
  bool cropped;         // a drag that chose a part of the image
  RealPoint pickPoint;  // document space: where Mask Path picks its colour
};

// Rounds a raster point to the nearest pixel corner: x to floor(x + 0.5),
// the row to -floor(y + 0.5) (rows grow downwards, raster y upwards).
void NearestCorner(const RealMatrix& inverse, RealPoint document, int32_t* x, int32_t* row) {
  RealPoint raster{};
  suites::RealMath()->TransformPoint(&inverse, &document, &raster);
  *x = static_cast<int32_t>(std::floor(raster.h + 0.5f));
  *row = -static_cast<int32_t>(std::floor(raster.v + 0.5f));
}

CropArea ChooseArea(const OffscreenImage& source, const VectorizeRequest& request) {
  const PixelRect& bounds = source.description.bounds;
  const PixelRect image{0, 0, RectWidth(bounds), RectHeight(bounds)};
  const RealRect& area = request.area;
  CropArea crop{image, false, RealPoint{(area.left + area.right) / 2, (area.top + area.bottom) / 2}};
  if (request.dragged == 0 || area.right == area.left || area.top == area.bottom) return crop;

  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  NearestCorner(source.inverseMatrix, RealPoint{area.left, area.top}, &x1, &y1);
  NearestCorner(source.inverseMatrix, RealPoint{area.right, area.bottom}, &x2, &y2);
  // A raster turned by its matrix may bring the corners in the other order.
  PixelRect dragged{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  OffsetRect(&dragged, -bounds.left, -bounds.top);
  (void)IntersectRects(dragged, image, &crop.rect);
  crop.cropped = true;
  crop.pickPoint = RealPoint{area.left, area.top};
  return crop;
}

// The document position of the crop's top-left pixel corner.
RealPoint CropOrigin(const OffscreenImage& image, const PixelRect& crop) {
  const PixelRect& bounds = image.description.bounds;
  const RealPoint raster{static_cast<float>(crop.left + bounds.left),
                         -static_cast<float>(crop.top + bounds.top)};
  RealPoint origin{};
  suites::RealMath()->TransformPoint(&image.matrix, &raster, &origin);
  return origin;
}

// Mask Path with an empty list: the colour under the pick point, clamped into
// the cropped source, becomes the list's one colour.
[[nodiscard]] ErrorCode PickMaskColor(const OffscreenImage& source, const CropArea& crop) {
  RealPoint raster{};
  suites::RealMath()->TransformPoint(&source.inverseMatrix, &crop.pickPoint, &raster);
  const PixelRect& bounds = source.description.bounds;
  int32_t x = static_cast<int32_t>(raster.h) - bounds.left - crop.rect.left;
  int32_t y = static_cast<int32_t>(-raster.v) - bounds.top - crop.rect.top;
  x = std::clamp(x, 0, source.Width() - 1);
  y = std::clamp(y, 0, source.Height() - 1);
  PixelColor color{};
  if (!source.GetPixelColor(source.GetPixel(x, y), &color)) return kOffscreenImageError;
  int32_t position = kAppendPosition;
  return InsertPixelColor(color, gColorList, &position);
}

[[nodiscard]] ErrorCode PrepareColorList(ArtHandle raster, const RunSettings& settings,
                                         const OffscreenImage& source, const CropArea& crop) {
  int32_t count = 0;
  if (settings.method == kMethodColors) {
    if (ErrorCode error = CountColorEntries(gColorList, &count)) return error;
    if (count < 2) return ExtractColors(raster, 0);
  } else if (settings.method == kMethodMaskPath) {
    if (ErrorCode error = CountColorEntries(gColorList, &count)) return error;
    if (count == 0) return PickMaskColor(source, crop);
  }
  return kNoError;
}

// The work image of the crop's size: 1-bit white (0) and black (1) for the
// two-tone methods, palettised on the colour list for "Colors"; cleared, with
// the raster's description.
[[nodiscard]] ErrorCode CreateWorkImage(const OffscreenImage& source, const RunSettings& settings,
                                        OffscreenImage* work) {
  const PixelRect rect{0, 0, source.Width(), source.Height()};
  if (settings.method == kMethodColors) {
    ImagePalette palette;
    if (ErrorCode error = MakeImagePalette(gColorList, false, &palette)) return error;
    if (ErrorCode error = work->Create(rect, kRasterColorSpaceGrey, 0, &palette)) return error;
  } else {
    if (ErrorCode error = work->Create(rect, kRasterColorSpaceGrey, 1, nullptr)) return error;
  }
  work->art = source.art;
  work->description = source.description;
  work->artBounds = source.artBounds;
  work->rasterBoundingBox = source.rasterBoundingBox;
  work->matrix = source.matrix;
  work->inverseMatrix = source.inverseMatrix;
  work->Clear();
  return kNoError;
}

[[nodiscard]] ErrorCode Classify(const OffscreenImage& source, const OffscreenImage& work,
                                 const RunSettings& settings) {
  if (settings.method == kMethodMaskPath) return ClassifyToMask(source, work, gColorList);
  return ClassifyToPalette(source, work);
}

// Between stages the host is asked once more, so that a cancel made while a
// stage finished is seen before the next one starts; a stage that sees a
// cancel itself ends with kUserCanceledError.
[[nodiscard]] ErrorCode CheckCancel() {
  return ProgressMeter::CancelRequested() ? kUserCanceledError : kNoError;
}

// Steps 13 to 20: the stages on the work image, in their fixed order.
[[nodiscard]] ErrorCode RunStages(const RunSettings& settings, const CropArea& crop,
                                  const BinomialTable& binomial) {
  OffscreenImage& work = gCurrentImage;
  const ProgressPlan& plan = SelectProgressPlan(settings.method);
  ProgressMeter meter;
  meter.SetStage(plan.start, plan.spans[0]);
  const bool colors = settings.method == kMethodColors;

  if (colors) {
    if (ErrorCode error = CheckCancel()) return error;
    int32_t recoloured = 0;
    if (ErrorCode error = CleanThinPixels(work, &meter, &recoloured)) return error;
  }
  meter.NextStage(plan.spans[1]);
  if (colors && settings.minimumSurface >= 2) {
    if (ErrorCode error = CheckCancel()) return error;
    if (ErrorCode error = AbsorbSmallRegions(work, settings.minimumSurface, &meter)) return error;
  }
  meter.NextStage(plan.spans[2]);
  if (ErrorCode error = CheckCancel()) return error;
  if (ErrorCode error = TraceAll(work, &gContourGraph, &meter)) return error;
  meter.NextStage(plan.spans[3]);
  if (ErrorCode error = CheckCancel()) return error;
  const RegionSettings regions{settings.minimumSurface, settings.method, settings.nested};
  if (ErrorCode error = BuildRegions(&gContourGraph, regions, &meter)) return error;
  meter.NextStage(plan.spans[4]);
  if (ErrorCode error = CheckCancel()) return error;
  if (ErrorCode error = FitAllContours(&gContourGraph, settings.tolerance, binomial, &meter)) return error;
  meter.NextStage(plan.spans[5]);
  if (ErrorCode error = CheckCancel()) return error;

  if (crop.cropped) {
    // Pixel (0, 0) of the cropped image lands where it lay in the raster.
    const RealPoint origin = CropOrigin(work, crop.rect);
    work.matrix.tx = origin.h;
    work.matrix.ty = origin.v;
    if (ErrorCode error = suites::RealMath()->InvertMatrix(&work.matrix, &work.inverseMatrix)) return error;
  }
  const EmissionSettings emission{settings.method, settings.nested, settings.includeWhite,
                                  settings.minimumSurface};
  ArtHandle group = nullptr;
  return EmitPaths(&gContourGraph, work, gColorList, emission, &meter, &group);
}

[[nodiscard]] ErrorCode LoadActionText(int32_t index, char (&text)[kTextBufferSize]) {
  return suites::ToolkitBasic()->GetIndexString(gPluginRef, kActionTextsList, index, text,
                                                static_cast<int32_t>(kTextBufferSize));
}

// A parameter value disposed of on every path.
class OwnedParamValue {
 public:
  OwnedParamValue() = default;
  ~OwnedParamValue() {
    if (value_ != nullptr) (void)suites::ActionManager()->DisposeParamValue(value_);
  }
  OwnedParamValue(const OwnedParamValue&) = delete;
  OwnedParamValue& operator=(const OwnedParamValue&) = delete;

  ParamValueRef* Address() { return &value_; }
  ParamValueRef Get() const { return value_; }

 private:
  ParamValueRef value_ = nullptr;
};

}  // namespace

ErrorCode RunVectorize(const VectorizeRequest& request) {
  if (gGlobals == nullptr || request.target == nullptr) return kVectorizeError;
  RunScope scope;
  if (!scope.Owner()) return kVectorizeError;  // the module state belongs to the run in progress
  const RunSettings settings = CurrentSettings();
  if (!(settings.tolerance > 0) || !std::isfinite(settings.tolerance)) return kVectorizeError;
  if (settings.method < kMethodBlackAndWhite || settings.method > kMethodMaskPath) return kVectorizeError;

  ShowProgressText();
  suites::User()->UpdateProgress(0, 1000);
  if (ErrorCode error = DeselectAll(nullptr)) return error;
  (void)GetBitTables();
  const BinomialTable* binomial = nullptr;
  if (ErrorCode error = GetSharedBinomialTable(&binomial)) return error;
  if (settings.method != kMethodBlackAndWhite) {
    if (ErrorCode error = EnsureColorList()) return error;
  }

  OffscreenImage& source = gSourceImage;
  if (ErrorCode error = DescribeRaster(request.target, &source)) return error;
  const CropArea crop = ChooseArea(source, request);
  if (IsRectEmpty(crop.rect)) return kNoError;  // nothing of the image lies in the rectangle
  PixelRect rasterRect = crop.rect;
  OffsetRect(&rasterRect, source.description.bounds.left, source.description.bounds.top);
  if (ErrorCode error = ReadRasterPixels(&source, rasterRect)) return error;
  if (ErrorCode error = PrepareColorList(request.target, settings, source, crop)) return error;
  ShowProgressText();  // an extraction showed its own

  if (ErrorCode error = CreateWorkImage(source, settings, &gCurrentImage)) return error;
  if (ErrorCode error = Classify(source, gCurrentImage, settings)) return error;
  source.Reset();

  if (ErrorCode error = RunStages(settings, crop, *binomial)) return error;
  gContourGraph.Release();
  gCurrentImage.Reset();
  return RecordVectorizeAction();
}

ErrorCode VectorizeFromTool(const VectorizeRequest& request) {
  const ErrorCode result = RunVectorize(request);
  suites::ToolkitBasic()->Beep();
  return result == kUserCanceledError ? kNoError : result;
}

ErrorCode RecordVectorizeAction() {
  const ActionManagerSuite* actions = suites::ActionManager();
  if (actions == nullptr || gGlobals == nullptr) return kNoError;
  bool recording = false;
  if (ErrorCode error = actions->InRecordMode(&recording)) return error;
  if (!recording) return kNoError;

  const RunSettings settings = CurrentSettings();
  char methodName[kTextBufferSize] = {};
  char nestedName[kTextBufferSize] = {};
  if (ErrorCode error = LoadActionText(kFirstMethodName + settings.method, methodName)) return error;
  if (ErrorCode error = LoadActionText(settings.nested != 0 ? kTrapName : kOverlapName, nestedName)) {
    return error;
  }
  OwnedParamValue value;
  if (ErrorCode error = actions->NewParamValue(value.Address())) return error;
  // The tolerance travels as a 32-bit real, as the action has always stored it.
  const double tolerance = static_cast<float>(settings.tolerance);
  if (ErrorCode error =
          actions->SetRealWithUnit(value.Get(), kVectorizeToleranceKey, tolerance, kVectorizeToleranceUnit))
    return error;
  if (ErrorCode error = actions->SetInteger(value.Get(), kVectorizeIgnoreDustKey, settings.minimumSurface))
    return error;
  if (ErrorCode error = actions->SetEnumerated(value.Get(), kVectorizeMethodKey, methodName, settings.method))
    return error;
  if (ErrorCode error =
          actions->SetEnumerated(value.Get(), kVectorizeNestedAreasKey, nestedName, settings.nested)) {
    return error;
  }
  if (ErrorCode error =
          actions->SetBoolean(value.Get(), kVectorizeIncludeWhiteKey, settings.includeWhite != 0)) {
    return error;
  }
  return actions->RecordActionEvent(kVectorizeActionName, 0, value.Get());
}

}  // namespace contorneum
