// A drawer without a screen: every fill, frame and text a drawing procedure
// asks for is kept, in order, with the colour it was drawn in, so that the
// command line and the tests can read what a palette shows.
#ifndef CONTORNEUM_HOST_TOOLKIT_RECORDING_DRAWER_H
#define CONTORNEUM_HOST_TOOLKIT_RECORDING_DRAWER_H

#include <string>
#include <vector>

#include "contorneum/toolkit_suites.h"

namespace contorneum::host {

enum class DrawKind { kFill, kFrame, kText };

struct DrawOperation {
  DrawKind kind = DrawKind::kFill;
  ViewRect rect{};     // fills and frames
  PixelColor color{};  // 16-bit channels, kind word 0
  std::string text;    // texts
  ViewPoint point{};   // texts: the left end of the baseline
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
  void Fill(const ViewRect& rect) { operations_.push_back({DrawKind::kFill, rect, color_, {}, {}}); }
  void Frame(const ViewRect& rect) { operations_.push_back({DrawKind::kFrame, rect, color_, {}, {}}); }
  void Text(std::string text, ViewPoint point) {
    operations_.push_back({DrawKind::kText, {}, color_, std::move(text), point});
  }

  const std::vector<DrawOperation>& operations() const { return operations_; }

  DrawerRef ref() { return reinterpret_cast<DrawerRef>(this); }
  static RecordingDrawer* FromRef(DrawerRef drawer) { return reinterpret_cast<RecordingDrawer*>(drawer); }

 private:
  ViewRect bounds_;
  PixelColor color_{};
  std::vector<DrawOperation> operations_;
};

}  // namespace contorneum::host

#endif
