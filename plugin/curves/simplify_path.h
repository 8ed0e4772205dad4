// Simplify Path: finds anchors whose removal barely changes a path, selects
// them, and replaces each selected run by one curve (or cuts it off at the
// open end of a path). A null root is the whole document.
#pragma once

#include "contorneum/art_types.h"

namespace contorneum {

// Treats the c anchors b .. b+c-1 (modulo the count) as removable: with a
// residual output it only measures the merge; without, it replaces them.
[[nodiscard]] ErrorCode MergeSection(ArtHandle path, int32_t b, int32_t c, double* residual);
// The measure of removing anchor q alone.
[[nodiscard]] ErrorCode RemovalMeasure(ArtHandle path, int32_t q, double* measure);

[[nodiscard]] ErrorCode SearchNextSection(ArtHandle root, bool* found);
[[nodiscard]] ErrorCode SearchAllSections(ArtHandle root, bool* found);
[[nodiscard]] ErrorCode SimplifySections(ArtHandle root, bool* found);
[[nodiscard]] ErrorCode ReadSimplifyTolerance(ArtHandle root, double* tolerance, bool* found);

}  // namespace contorneum
