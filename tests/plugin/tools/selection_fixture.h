// A started plug-in whose suites the test holds, and a document built in the
// test out of layers, groups, compound paths, paths and images, for the art
// walk, the selection bits, the filters and the hit tests called directly.
//
// Art is made in the order the plug-in sees it: each new layer goes below the
// layers made before it, each new art below the art made before it in the
// same container (the plug-in walks front to back).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "plugin_host_fixture.h"
#include "suites/art_handle.h"
#include "tools/selection_state.h"

namespace contorneum {

inline constexpr const char* kSelectionBitsBlockName = "ContorneumHitTestData";

// One anchor of a test path: the point and its handles; handles default to
// the point (a straight join).
struct TestAnchor {
  RealPoint p;
  RealPoint in;
  RealPoint out;
  bool corner = true;
};

inline TestAnchor Straight(float h, float v) {
  return TestAnchor{{h, v}, {h, v}, {h, v}, true};
}

// Puts table in the plug-in's slot for one suite while it lives, so that a
// test can watch or fail the calls of that suite; the host's table returns at
// the end. Only while the test holds the suites (they are not acquired again).
class SuiteSlotSwap {
 public:
  SuiteSlotSwap(SuiteSlot slot, const void* table) : slot_(slot), saved_(gSuiteSlots[int(slot)]) {
    gSuiteSlots[int(slot)] = table;
  }
  ~SuiteSlotSwap() { gSuiteSlots[int(slot_)] = saved_; }
  SuiteSlotSwap(const SuiteSlotSwap&) = delete;
  SuiteSlotSwap& operator=(const SuiteSlotSwap&) = delete;

 private:
  SuiteSlot slot_;
  const void* saved_;
};

class SelectionDocumentTest : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    StartAndHoldSuites();
  }

  void TearDown() override {
    SetSelectionPending(false);
    EXPECT_EQ(host().memory().LiveBlockCount(kSelectionBitsBlockName), 0u)
        << "every selection block was freed";
    suites_.reset();
    PluginHostTest::TearDown();
  }

  void StartAndHoldSuites() {
    Start();
    suites_ = std::make_unique<AcquiredSuites>(host().basicSuite());
    ASSERT_EQ(suites_->error(), kNoError);
    ASSERT_NE(gGlobals, nullptr);
  }

  // A fresh host and document for the next case of a table.
  void NextCase(host::HostOptions options = {}) {
    SetSelectionPending(false);
    suites_.reset();
    ASSERT_EQ(Stop(), kNoError);
    CreateHost(std::move(options));
    StartAndHoldSuites();
  }

  host::Document& Doc() { return host().document(); }
  host::ArtTree& Tree() { return host().document().Art(); }
  static host::ArtId Id(ArtHandle art) { return host::FromArtHandle(art); }
  static ArtHandle Handle(host::ArtId art) { return host::ToArtHandle(art); }

  // A layer below every layer made before.
  host::LayerId AddLayer(bool visible = true, bool editable = true) {
    host::LayerId layer;
    EXPECT_EQ(Doc().NewLayer("Layer " + std::to_string(Doc().LayerCount() + 1), 0, &layer), kNoError);
    EXPECT_EQ(Doc().SetLayerVisible(layer, visible), kNoError);
    EXPECT_EQ(Doc().SetLayerEditable(layer, editable), kNoError);
    return layer;
  }

  // The group the layer owns.
  ArtHandle LayerGroup(host::LayerId layer) { return Handle(Doc().FindLayer(layer)->group); }

  // The first layer's group, the layer made when there is none.
  ArtHandle FirstLayerGroup() {
    if (Doc().LayerCount() == 0) AddLayer();
    return Handle(Doc().LayerAt(Doc().LayerCount() - 1)->group);
  }

  ArtHandle AddGroup(ArtHandle container, uint32_t attributes = 0) {
    return AddContainer(host::ArtKind::kGroup, container, attributes);
  }

  ArtHandle AddCompoundPath(ArtHandle container, uint32_t attributes = 0) {
    return AddContainer(host::ArtKind::kCompoundPath, container, attributes);
  }

  ArtHandle AddPath(ArtHandle container, std::initializer_list<TestAnchor> anchors, bool closed = false,
                    uint32_t attributes = 0) {
    return AddPath(container, std::vector<TestAnchor>(anchors), closed, attributes);
  }

  ArtHandle AddPath(ArtHandle container, const std::vector<TestAnchor>& anchors, bool closed = false,
                    uint32_t attributes = 0) {
    host::PathArt path;
    std::vector<host::PathSegment> segments;
    for (const TestAnchor& anchor : anchors)
      segments.push_back({anchor.p, anchor.in, anchor.out, anchor.corner});
    EXPECT_EQ(path.AssignSegments(segments), kNoError);
    path.SetClosed(closed);
    return AddBody(host::ArtBody{std::move(path)}, container, attributes);
  }

  // An RGB raster of 4 x 4 pixels covering bounds.
  ArtHandle AddRaster(ArtHandle container, RealRect bounds, uint32_t attributes = 0) {
    host::RasterArt raster;
    const host::RasterFormat format{host::RasterColorSpace::kRgb, 8, false};
    EXPECT_EQ(raster.Allocate(format, host::PixelRect{0, 0, 4, 4}), kNoError);
    host::ArtMatrix matrix;
    matrix.a = (bounds.right - bounds.left) / 4;
    matrix.d = (bounds.top - bounds.bottom) / 4;
    matrix.tx = bounds.left;
    matrix.ty = bounds.top;
    raster.SetMatrix(matrix);
    return AddBody(host::ArtBody{std::move(raster)}, container, attributes);
  }

  ArtHandle AddPlaced(ArtHandle container, uint32_t attributes = 0) {
    return AddBody(host::ArtBody{host::PlacedArt{}}, container, attributes);
  }

  ArtHandle AddOther(ArtHandle container, uint32_t attributes = 0) {
    return AddBody(host::ArtBody{host::OtherArt{}}, container, attributes);
  }

  // The host's selection state of every anchor, as numbers.
  std::vector<int> States(ArtHandle path) {
    std::vector<int> states;
    const host::PathArt* body = Tree().Path(Id(path));
    if (body == nullptr) return states;
    for (int32_t i = 0; i < body->SegmentCount(); ++i)
      states.push_back(static_cast<int>(body->SelectState(i)));
    return states;
  }

  void SetStates(ArtHandle path, const std::vector<int>& states) {
    host::PathArt* body = Tree().EditPath(Id(path));
    ASSERT_NE(body, nullptr);
    for (size_t i = 0; i < states.size(); ++i) {
      ASSERT_EQ(
          body->SetSelectState(static_cast<int32_t>(i), static_cast<host::SegmentSelectState>(states[i])),
          kNoError);
    }
  }

  uint32_t Attributes(ArtHandle art, uint32_t mask = host::kAllArtAttributes) {
    return Tree().Attributes(Id(art), mask);
  }
  bool Selected(ArtHandle art) { return Attributes(art, host::kArtSelected) != 0; }

  void SetAttributes(ArtHandle art, uint32_t mask, uint32_t value) {
    ASSERT_EQ(Tree().SetAttributes(Id(art), mask, value), kNoError);
  }

  // Test names for art, for readable records of what a walk visited.
  void Name(ArtHandle art, std::string name) { names_[art] = std::move(name); }

 public:
  std::string NameOf(ArtHandle art) const {
    auto found = names_.find(art);
    return found != names_.end() ? found->second : std::string("?");
  }

 private:
  ArtHandle AddContainer(host::ArtKind kind, ArtHandle container, uint32_t attributes) {
    host::ArtId created;
    EXPECT_EQ(Tree().NewArt(kind, host::PaintOrder::kInsideOnBottom, Id(container), &created), kNoError);
    EXPECT_EQ(Tree().SetAttributes(created, host::kAllArtAttributes, attributes), kNoError);
    return Handle(created);
  }

  ArtHandle AddBody(host::ArtBody body, ArtHandle container, uint32_t attributes) {
    host::ArtId created;
    EXPECT_EQ(Tree().NewArt(std::move(body), host::PaintOrder::kInsideOnBottom, Id(container), &created),
              kNoError);
    EXPECT_EQ(Tree().SetAttributes(created, host::kAllArtAttributes, attributes), kNoError);
    return Handle(created);
  }

  std::unique_ptr<AcquiredSuites> suites_;
  std::map<ArtHandle, std::string> names_;
};

}  // namespace contorneum
