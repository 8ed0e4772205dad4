// The toolkit's paint pass over the items the plug-in draws itself (user
// items, such as the preview area): a real toolkit paints invalidated items
// from its event loop, after the message that invalidated them; the host
// calls PaintPendingItems at the same moment, and keeps what each draw
// procedure drew so that a page or a test can show it as pixels.
#ifndef CONTORNEUM_HOST_TOOLKIT_ITEM_PAINTING_H
#define CONTORNEUM_HOST_TOOLKIT_ITEM_PAINTING_H

#include <cstdint>
#include <vector>

#include "toolkit/floating_palettes.h"

namespace contorneum::host {

// Runs the draw procedure of every visible item with a pending paint on every
// visible palette, into a recording drawer of the item's own rectangle
// (0, 0, width, height in dialog units), and keeps the drawing in the item.
// Returns how many items were drawn. A procedure may destroy palettes: each
// is looked up again before its items are drawn.
int32_t PaintPendingItems(FloatingPalettes& palettes);

// An item's last drawing as pixels, one per dialog unit: red, green, blue,
// rows top down, on the toolkit's background colour. Fills, frames and
// images are drawn, clipped to the item; texts are not (the drawing keeps
// them for readers of the drawing).
struct ItemPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;
};
ItemPicture ComposeItemPicture(const DialogItem& item);

}  // namespace contorneum::host

#endif
