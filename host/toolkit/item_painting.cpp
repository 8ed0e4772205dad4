/*
 * Runs the plug-in's draw procedures for items waiting to be painted, and separately turns a
 * stored drawing into RGB pixels. PaintPendingItems records the operations into each item;
 * ComposeItemPicture later replays them in order, so later ones cover earlier ones. The two share
 * nothing but the drawing kept in the item.
 */
#include "toolkit/item_painting.h"

#include <algorithm>
#include <utility>

namespace contorneum::host {
namespace {

// Holds the item's number instead of its address, because a draw procedure that runs earlier in
// the pass may free the item.
struct PendingItem {
  const Dialog* palette;
  int32_t itemId;
};

// Keeps the upper byte of a 16-bit channel: 0x80FF becomes 0x80 and 65535 becomes 255.
uint8_t High(uint16_t channel) {
  return static_cast<uint8_t>(channel >> 8);
}

}  // namespace

// Works in two passes, collecting first and drawing second, because a draw procedure may alter the
// palette list and would invalidate a loop running over it.
int32_t PaintPendingItems(FloatingPalettes& palettes) {
  std::vector<PendingItem> pending;
  for (const auto& palette : palettes.palettes()) {
    if (!palette->visible()) continue;
    for (const auto& item : palette->items()) {
      if (item->drawProc() != nullptr && item->paintPending() && item->visible())
        pending.push_back({palette.get(), item->id()});
    }
  }
  int32_t painted = 0;
  for (const PendingItem& entry : pending) {
    // Must come before entry.palette is followed, as the pointer may refer to a palette destroyed
    // since it was collected.
    if (!palettes.Contains(entry.palette)) continue;
    DialogItem* item = entry.palette->Item(entry.itemId);
    if (item == nullptr || item->drawProc() == nullptr) continue;
    const ViewRect& bounds = item->bounds();
    // The procedure draws in the item's own coordinates: bounds of 10, 20, 110, 60 give a drawer
    // of 0, 0, 100, 40.
    RecordingDrawer drawer(ViewRect{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top});
    item->drawProc()(item->ref(), drawer.ref());
    // The procedure may have destroyed the palette it draws on.
    if (!palettes.Contains(entry.palette) || entry.palette->Item(entry.itemId) != item) continue;
    item->SetDrawing(drawer.operations());
    ++painted;
  }
  return painted;
}

ItemPicture ComposeItemPicture(const DialogItem& item) {
  ItemPicture picture;
  const ViewRect& bounds = item.bounds();
  // Inverted bounds count as empty, which keeps the buffer size below from being computed from a
  // negative number.
  picture.width = std::max(0, bounds.right - bounds.left);
  picture.height = std::max(0, bounds.bottom - bounds.top);
  const PixelColor background = ToolkitSchemeColor(kToolkitColorBackground);
  picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  for (size_t i = 0; i < picture.rgb.size(); i += 3) {
    picture.rgb[i] = High(background.red);
    picture.rgb[i + 1] = High(background.green);
    picture.rgb[i + 2] = High(background.blue);
  }
  const auto plot = [&](int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue) {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
    // Three bytes per pixel, row by row: in a picture 20 wide, x 3 and y 2 start at byte (2 * 20 +
    // 3) * 3 = 129.
    uint8_t* pixel = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
    pixel[0] = red;
    pixel[1] = green;
    pixel[2] = blue;
  };
  // Clips before looping, so an oversized rectangle costs no more than the picture itself. Right
  // and bottom are exclusive.
  const auto fill = [&](const ViewRect& rect, const PixelColor& color) {
    const int32_t left = std::max(rect.left, 0), right = std::min(rect.right, picture.width);
    const int32_t top = std::max(rect.top, 0), bottom = std::min(rect.bottom, picture.height);
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x) plot(x, y, High(color.red), High(color.green), High(color.blue));
  };
  for (const DrawOperation& operation : item.drawing()) {
    const ViewRect& r = operation.rect;
    switch (operation.kind) {
      case DrawKind::kFill:
        fill(r, operation.color);
        break;
      case DrawKind::kFrame:
        // The frame is four strips one pixel thick, lying just inside the rectangle because its
        // right and bottom edges are exclusive.
        fill(ViewRect{r.left, r.top, r.right, r.top + 1}, operation.color);
        fill(ViewRect{r.left, r.bottom - 1, r.right, r.bottom}, operation.color);
        fill(ViewRect{r.left, r.top, r.left + 1, r.bottom}, operation.color);
        fill(ViewRect{r.right - 1, r.top, r.right, r.bottom}, operation.color);
        break;
      case DrawKind::kImage:
        for (int32_t row = 0; row < operation.imageHeight; ++row) {
          // Source pixels take four bytes with blue first, hence the reversed indices below; the
          // fourth byte is not used. Parts outside the item are dropped by plot.
          const uint8_t* source = &operation.pixels[static_cast<size_t>(row) * operation.imageWidth * 4];
          for (int32_t x = 0; x < operation.imageWidth; ++x, source += 4)
            plot(operation.point.h + x, operation.point.v + row, source[2], source[1], source[0]);
        }
        break;
      case DrawKind::kText:
        break;
    }
  }
  return picture;
}

}  // namespace contorneum::host
