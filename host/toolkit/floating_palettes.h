// The floating palettes the plug-in has created, by creation order. A palette
// lives from Create to Destroy (or until the host goes); the DialogRef handed
// to the plug-in points at it and is checked against this list before any
// palette call that could free or reach freed memory.
#ifndef CONTORNEUM_HOST_TOOLKIT_FLOATING_PALETTES_H
#define CONTORNEUM_HOST_TOOLKIT_FLOATING_PALETTES_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/dialog.h"

namespace contorneum::host {

class FloatingPalettes {
 public:
  // A new hidden palette built from description.
  Dialog& Create(const DialogDescription& description, std::string name, int32_t style, void* userData);
  // Frees the palette; false (and nothing freed) when it is not one of ours.
  bool Destroy(const Dialog* palette);
  bool Contains(const Dialog* palette) const;
  // By the name it was created with, or null.
  Dialog* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<Dialog>>& palettes() const { return palettes_; }
  // The screen area where palettes may lie, in dialog units.
  const ViewRect& area() const { return area_; }
  void SetArea(const ViewRect& area) { area_ = area; }

 private:
  std::vector<std::unique_ptr<Dialog>> palettes_;
  ViewRect area_{0, 0, 1280, 800};
};

// What a list box shows, row by row, as its row procedure draws it: the last
// colour filled (the swatch, when the row has one) and the texts drawn.
struct ListRowImage {
  int32_t id = 0;
  bool selected = false;
  bool hasFill = false;
  PixelColor fill{};
  std::string text;  // every text of the row, in drawing order
};

// Draws every row of list into a recording drawer.
std::vector<ListRowImage> DrawListRows(ListBox& list);

}  // namespace contorneum::host

#endif
