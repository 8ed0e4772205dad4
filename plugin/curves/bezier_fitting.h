// Bezier fitting, the vectorization stage between region building and path
// emission: takes the ContourGraph (each contour a chain of pixel-edge runs
// between junctions) and gives every contour its fitted pieces. Per contour it
// builds the outline polygon, cuts it into lines and arcs within the
// tolerance, gives each piece cubic control points, refines them against the
// polygon and decides which joins are smooth and which are corners; finally
// the ends of all contours that meet at a junction are moved to one point, so
// that neighbouring regions share their border exactly.
//
// Pixel space of the traced image throughout. Emission reads, per piece of a
// contour's primitives list (FitPrimitive): kCurvePiece (emit P1 and P2 as
// handles; clear, the handles lie on the anchors), kSmoothJoin (the anchor
// shared with the next piece is a smooth point; clear, a corner), P0 to P3.
#pragma once

#include "curves/binomial_table.h"
#include "frame/stage_progress.h"
#include "graph/contour_graph.h"

namespace contorneum {

// Fits one contour: outline polygon, near-collinear removal, segmentation and,
// when a primitive list results, the join, flattening and tangent passes.
// The contour's runs are released; its points and primitives are replaced.
[[nodiscard]] ErrorCode FitContour(MemHandle contour, double tolerance, const BinomialTable& binomial);

// The stage entry. tolerance is the vectorization Tolerance in pixels (> 0);
// binomial must be built. Returns kUserCanceledError when the user has asked
// to cancel before the stage starts and kVectorizeError when the graph has no
// contour or junction list; a cancel seen before a later contour or before
// the junction averaging ends the stage with kUserCanceledError too. Progress: the number of contours is the
// stage's work, reported as 0 before the first contour and i + 1 after contour i. A memory error ends the
// stage with its code.
[[nodiscard]] ErrorCode FitAllContours(ContourGraph* graph, double tolerance, const BinomialTable& binomial,
                                       ProgressMeter* progress);

}  // namespace contorneum
