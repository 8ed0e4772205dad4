// How a correction tool's click or marquee changes the selection of anchors
// and curves. The general rules (Right Drawing, Align Points, Smooth Points,
// Simplify Path) select whole anchors; the corner rules (Sharpen Corners)
// select the curves of a corner without its end anchors, so that a marquee
// around a rounded corner and its two end anchors selects exactly that corner
// run: the first end anchor's out handle, the inner anchors whole, the last
// end anchor's in handle.
#pragma once

#include <cstdint>

#include "tools/raster_hit_test.h"

namespace contorneum {

enum class SelectionRules { kGeneral, kCorner };

// For a hit of kind path: unless Shift is held, deselects everything first;
// then applies the click rules to the hit path (click) or the marquee rules to
// every usable path (marquee), and asks for a redraw. Host errors end the
// selection and are returned; every selection block is freed.
[[nodiscard]] ErrorCode SelectByClick(const HitRequest& request, const HitResult& result,
                                      SelectionRules rules);

// The marquee branch of SelectByClick without the deselection and the
// redraw: the marquee rules applied to every usable path whose bounds overlap
// the request's rectangle.
[[nodiscard]] ErrorCode SelectByMarquee(const HitRequest& request, SelectionRules rules);

// The click rules on the SelectionBits of one path of count anchors: a click
// on part (HitPart) of anchor index, with or without Shift. Only anchors and
// curves change anything (a handle leaves the bits as they are and the result
// is false); without Shift the bits are cleared first. The caller writes the
// bits (WriteSelectionBits) when the result is true.
[[nodiscard]] bool ApplyClickRules(uint8_t* bits, int16_t count, bool closed, int16_t index, int32_t part,
                                   bool shift, SelectionRules rules);

// The marquee rules on the MarqueeBits of one path (SelectionBits with bits
// 3 to 6 of MarkMarqueeBits); only the low three bits are changed.
void ApplyMarqueeRules(uint8_t* bits, int16_t count, bool closed, bool shift, SelectionRules rules);

// Adds to the SelectionBits of path the marquee bits for rect: bit 3 where
// the anchor lies in rect, bit 6 where the curve arriving at the anchor
// touches it (within 1 point), and for the anchors inside, bit 4 when the
// previous anchor is outside or missing and bit 5 when the next one is.
[[nodiscard]] ErrorCode MarkMarqueeBits(ArtHandle path, const RealRect& rect, uint8_t* bits, int16_t count);

}  // namespace contorneum
