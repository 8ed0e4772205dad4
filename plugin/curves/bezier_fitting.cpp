/*
 * Turns the contours of a graph into Bezier pieces and then reconciles them with each other.
 * FitAllContours drives the stage: it fits contour by contour, averages the junctions once all the
 * pieces exist, and last holds each contour to the tolerance. FitContour chooses the route for one
 * contour, and its steps pass results on through the record stored in the contour's handle. The
 * first error or cancel ends the stage, and contours fitted by then stay fitted.
 */
#include "curves/bezier_fitting.h"

#include "curves/arc_segmentation.h"
#include "curves/frame_contour.h"
#include "curves/junction_averaging.h"
#include "curves/outline_polygon.h"
#include "curves/primitive_joins.h"
#include "curves/tolerance_hold.h"
#include "raster/handle_span.h"

namespace contorneum {
namespace {

[[nodiscard]] ErrorCode SegmentContour(MemHandle contour, double tolerance, Contour* record, bool* cyclic) {
  if (ErrorCode error = ReadContour(contour, record)) return error;
  if (ErrorCode error = IsCyclicContour(*record, cyclic)) return error;
  MemHandle primitives = 0;
  if (ErrorCode error = SegmentContourOutline(record->points, *cyclic, tolerance, &primitives)) return error;
  // The old list is disposed of only after the record naming the new one is written, so a failed
  // write costs the new list and the caller's record gets the old handle back.
  const MemHandle old = record->primitives;
  record->primitives = primitives;
  if (ErrorCode error = WriteContour(contour, *record)) {
    (void)suites::Memory()->DisposeHandle(primitives);
    record->primitives = old;
    return error;
  }
  return suites::Memory()->DisposeHandle(old);
}

[[nodiscard]] ErrorCode RunPiecePasses(const Contour& record, bool cyclic, double tolerance,
                                       const BinomialTable& binomial) {
  size_t vertexCount = 0;
  size_t pieceCount = 0;
  if (ErrorCode error = CountRecords(record.points, 0, sizeof(OutlinePoint), &vertexCount)) return error;
  if (ErrorCode error = CountRecords(record.primitives, 0, sizeof(FitPrimitive), &pieceCount)) return error;
  HandleLock points;
  HandleLock pieces;
  if (ErrorCode error = points.Lock(record.points)) return error;
  if (ErrorCode error = pieces.Lock(record.primitives)) return error;
  // Both views point straight into the locked handles, so the locks must outlast the three passes.
  // The pieces change in place and the record keeps the same handle, hence no WriteContour
  // afterwards.
  const Outline outline{points.As<OutlinePoint>(), static_cast<int32_t>(vertexCount), cyclic};
  const ContourPieces contour{pieces.As<FitPrimitive>(), static_cast<int32_t>(pieceCount), cyclic};
  if (ErrorCode error = JoinPieces(contour, outline, binomial, tolerance)) return error;
  FlattenShallowCurves(contour, tolerance);
  AlignTangents(contour, tolerance);
  if (ErrorCode error = pieces.Unlock()) return error;
  return points.Unlock();
}

}  // namespace

ErrorCode FitContour(MemHandle contour, double tolerance, const BinomialTable& binomial) {
  Contour traced{};
  if (ErrorCode error = ReadContour(contour, &traced)) return error;
  // Must come before BuildOutlinePolygon, which releases the runs that FitFrameContour reads.
  if (IsFrameContour(traced)) return FitFrameContour(contour);
  if (ErrorCode error = BuildOutlinePolygon(contour)) return error;
  if (ErrorCode error = RemoveNearCollinearVertices(contour)) return error;
  // Read afresh by SegmentContour, because the two steps above may have changed the stored contour
  // since traced was read.
  Contour record{};
  bool cyclic = false;
  if (ErrorCode error = SegmentContour(contour, tolerance, &record, &cyclic)) return error;
  if (record.primitives == 0) return kNoError;
  return RunPiecePasses(record, cyclic, tolerance, binomial);
}

ErrorCode FitAllContours(ContourGraph* graph, double tolerance, const BinomialTable& binomial,
                         ProgressMeter* progress) {
  if (ProgressMeter::CancelRequested()) return kUserCanceledError;
  const MemHandle contours = graph->ContourList();
  if (contours == 0 || graph->JunctionList() == 0) return kVectorizeError;
  // Locked once for the stage: fitting changes the contours, never the list.
  HandleSpan<MemHandle> list;
  if (ErrorCode error = list.Open(contours)) return error;
  const size_t count = list.size();
  progress->SetStageWork(static_cast<int64_t>(count));
  progress->ReportProgress(0);
  for (size_t i = 0; i < count; ++i) {
    if (ProgressMeter::CancelRequested()) return kUserCanceledError;
    if (ErrorCode error = FitContour(list[i], tolerance, binomial)) return error;
    progress->ReportProgress(static_cast<int64_t>(i + 1));
  }
  // Last point at which this function heeds a cancel; the averaging and the tolerance pass then
  // run one after the other.
  if (ProgressMeter::CancelRequested()) return kUserCanceledError;
  // Needs every contour fitted first, since a junction's average draws on the piece ends of all
  // contours meeting there.
  if (ErrorCode error = AverageAllJunctions(graph->JunctionList())) return error;
  // Once the junctions have their last place: the averages move the ends.
  for (MemHandle contour : list) {
    if (ErrorCode error = HoldContourWithinTolerance(contour, tolerance)) return error;
  }
  return list.Close();
}

}  // namespace contorneum
