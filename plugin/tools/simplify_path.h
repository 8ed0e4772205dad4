// Simplify Path: finds anchors whose removal barely changes a path, selects
// them, and replaces each selected run by one curve (or cuts it off at the
// open end of a path). A null root is the whole document.
//
// Measures are squared lengths (document units squared): the integrated
// squared distance of a merge, or the squared bounding-box diagonal of what a
// cut removes. A measure is acceptable when it is at most the square of the
// tolerance SuppPointsTolerance; an unmeasurable section (a chain of zero
// length) measures infinity and is never acceptable.
#pragma once

#include "contorneum/art_types.h"

namespace contorneum {

// Treats the c anchors b .. b+c-1 (modulo the count) as removable: with a
// residual output it only measures the merge of the c + 1 curves around them
// into one; without, it replaces them by that curve. Nothing happens (residual
// 0) when the path has at most one anchor or c is not within 1 .. count-1.
// kCannotSimplifyError when the section holds an end anchor of an open path.
[[nodiscard]] ErrorCode MergeSection(ArtHandle path, int32_t b, int32_t c, double* residual);
// The measure of removing anchor q alone: the merge residual, or at the end of
// an open path the squared bounding-box diagonal of the end curve. Infinity on
// a path with fewer than two anchors.
[[nodiscard]] ErrorCode RemovalMeasure(ArtHandle path, int32_t q, double* measure);

// Select the next acceptable anchor after the first selected one (or from the
// start), or every acceptable run; beep when nothing is found.
[[nodiscard]] ErrorCode SearchNextSection(ArtHandle root, bool* found);
[[nodiscard]] ErrorCode SearchAllSections(ArtHandle root, bool* found);
// Replaces every run of selected anchors of the selected paths; a path whose
// anchors are all selected is deleted.
[[nodiscard]] ErrorCode SimplifySections(ArtHandle root, bool* found);
// The tolerance at which the selected runs would just be found: the largest
// square root of their measures plus 0.01.
[[nodiscard]] ErrorCode ReadSimplifyTolerance(ArtHandle root, double* tolerance, bool* found);

}  // namespace contorneum
