// What the two annotators draw over the document views: the dotted marquee
// of a tool drag (the dragee rectangle) in the view where the mouse went
// down, and the red outline of the area the preview palette shows.
#pragma once

#include "contorneum/message.h"

namespace contorneum {

// The dragee rectangle from the press point to the current point, once per
// drag step, exclusive-or'ed over the view so that drawing the previous
// rectangle again erases it.
[[nodiscard]] ErrorCode DrawDrageeAnnotation(const AnnotatorMessage& message);

// The preview's bounds widened by 2 pixels, when the preview has bounds.
[[nodiscard]] ErrorCode DrawPreviewBoundsAnnotation(const AnnotatorMessage& message);

}  // namespace contorneum
