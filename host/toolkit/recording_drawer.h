// A drawer without a screen: every fill, frame and text a drawing procedure
// asks for is kept, in order, with the colour it was drawn in, so that the
// command line and the tests can read what a palette shows.
#ifndef CONTORNEUM_HOST_TOOLKIT_RECORDING_DRAWER_H
#define CONTORNEUM_HOST_TOOLKIT_RECORDING_DRAWER_H

#include <cstdint>
#include <string>
#include <vector>

#include "contorneum/toolkit_suites.h"

namespace contorneum::host {

enum class DrawKind { kFill, kFrame, kText, kImage };

struct DrawOperation {
  DrawKind kind = DrawKind::kFill;
  ViewRect rect{};     // fills and frames
  PixelColor color{};  // 16-bit channels, kind word 0
  std::string text;    // texts
  ViewPoint point{};   // texts: the left end of the baseline; images: the top-left corner
  // Images: width x height pixels of 4 bytes (blue, green, red, unused), rows
  // top down, copied when drawn.
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  std::vector<uint8_t> pixels;
};

// The toolkit's colour scheme, as SetToolkitColor resolves it.
PixelColor ToolkitSchemeColor(int32_t toolkitColor);

class RecordingDrawer {
 public:
  // Draws inside bounds (the drawn object's coordinates); the colour starts black.
  explicit RecordingDrawer(ViewRect bounds) : bounds_(bounds) {}
  RecordingDrawer(const RecordingDrawer&) = delete;
  RecordingDrawer& operator=(const RecordingDrawer&) = delete;

  const ViewRect& bounds() const { return bounds_; }
  void SetColor(const PixelColor& color) { color_ = color; }
  void SetToolkitColor(int32_t toolkitColor) { color_ = ToolkitSchemeColor(toolkitColor); }
  void Fill(const ViewRect& rect) { Add(DrawKind::kFill).rect = rect; }
  void Frame(const ViewRect& rect) { Add(DrawKind::kFrame).rect = rect; }
  void Text(std::string text, ViewPoint point) {
    DrawOperation& operation = Add(DrawKind::kText);
    operation.text = std::move(text);
    operation.point = point;
  }
  void Image(int32_t width, int32_t height, const uint8_t* pixels, ViewPoint point) {
    DrawOperation& operation = Add(DrawKind::kImage);
    operation.point = point;
    operation.imageWidth = width;
    operation.imageHeight = height;
    operation.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  }

  const std::vector<DrawOperation>& operations() const { return operations_; }

  DrawerRef ref() { return reinterpret_cast<DrawerRef>(this); }
  static RecordingDrawer* FromRef(DrawerRef drawer) { return reinterpret_cast<RecordingDrawer*>(drawer); }

 private:
  DrawOperation& Add(DrawKind kind) {
    DrawOperation& operation = operations_.emplace_back();
    operation.kind = kind;
    operation.color = color_;
    return operation;
  }

  ViewRect bounds_;
  PixelColor color_{};
  std::vector<DrawOperation> operations_;
};

}  // namespace contorneum::host

#endif
