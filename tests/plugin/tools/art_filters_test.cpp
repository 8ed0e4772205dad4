// The layer and art filters with every combination of the host's flags and
// of SelectionPending, AnythingSelected, and DeselectAll over nested art.
#include "tools/art_filters.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "frame/host_suites.h"
#include "selection_fixture.h"
#include "tools/selection_bits.h"

namespace contorneum {
namespace {

// Adds to the document fixture just the conversion from a layer id to the opaque reference that
// the layer filters take.
class ArtFiltersTest : public SelectionDocumentTest {
 protected:
  // Casts the serial number itself to a pointer value, without looking the layer up. A reference
  // can therefore still be formed for a layer that has been deleted, which the rejection test
  // below needs.
  LayerRef Ref(host::LayerId layer) {
    return reinterpret_cast<LayerRef>(static_cast<uintptr_t>(layer.serial));
  }
};

TEST_F(ArtFiltersTest, LayerFilters) {
  struct Case {
    bool visible, editable, holdsSelected, pending;
    bool usable, selected;
  };
  // A usable layer is visible and editable. A selected one is also usable and either holds
  // selected art or is asked about while the selection is pending. So {visible, editable, no
  // selected art, pending} gives true for both filters, while selected art in a hidden layer gives
  // false for both.
  const Case cases[] = {
      {true, true, false, false, true, false},  {true, true, true, false, true, true},
      {true, true, false, true, true, true},    {false, true, true, false, false, false},
      {true, false, true, false, false, false}, {false, true, false, true, false, false},
      {true, false, false, true, false, false}, {false, false, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "visible " << c.visible << " editable " << c.editable
                                    << " selected art " << c.holdsSelected << " pending " << c.pending);
    NextCase();
    host::LayerId layer = AddLayer(c.visible, c.editable);
    AddPath(LayerGroup(layer), {Straight(0, 0), Straight(1, 1)}, false,
            c.holdsSelected ? uint32_t{host::kArtSelected} : 0u);
    // Set after the art is built, so that the filters are asked in exactly the pending state the
    // row names.
    SetSelectionPending(c.pending);
    EXPECT_EQ(UsableLayerFilter(Ref(layer)), c.usable);
    EXPECT_EQ(SelectedLayerFilter(Ref(layer)), c.selected);
  }
}

TEST_F(ArtFiltersTest, ArtFilters) {
  struct Case {
    uint32_t attributes;
    bool pending;
    bool usable, selected;
  };
  using host::kArtHidden;
  using host::kArtLocked;
  using host::kArtSelected;
  // Usable means neither hidden nor locked. Selected means usable and either carrying the selected
  // attribute or asked about while pending, so plain art with attributes 0 turns from unselected
  // to selected as soon as pending is on.
  const Case cases[] = {
      {0, false, true, false},
      {kArtSelected, false, true, true},
      {kArtLocked, false, false, false},
      {kArtHidden, false, false, false},
      {kArtSelected | kArtLocked, false, false, false},  // a tool never changes locked art
      {kArtSelected | kArtHidden, false, false, false},
      {0, true, true, true},
      {kArtLocked, true, false, false},  // not even while everything counts as selected
      {kArtHidden, true, false, false},
      {kArtSelected | kArtHidden, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attributes " << c.attributes << " pending " << c.pending);
    NextCase();
    ArtHandle path = AddPath(FirstLayerGroup(), {Straight(0, 0)}, false, c.attributes);
    // The group gets the same attributes as the path and has no children, so its answer can come
    // only from its own attributes and the pending state.
    ArtHandle group = AddGroup(FirstLayerGroup(), c.attributes);
    SetSelectionPending(c.pending);
    for (ArtHandle art : {path, group}) {
      EXPECT_EQ(UsableArtFilter(art), c.usable);
      EXPECT_EQ(SelectedArtFilter(art), c.selected);
    }
  }
}

TEST_F(ArtFiltersTest, FiltersRejectWhatTheHostCannotAnswerFor) {
  ArtHandle path = AddPath(FirstLayerGroup(), {Straight(0, 0)});
  // The handle is kept after its art is disposed of, so the filters are asked about an object the
  // host no longer knows. They must answer false rather than pass an error on.
  ASSERT_EQ(Tree().Dispose(Id(path)), kNoError);
  host::LayerId layer = AddLayer();
  ASSERT_EQ(Doc().DeleteLayer(layer), kNoError);
  // Pending is the harder half: it makes usable art count as selected without the selected
  // attribute, and must still not turn a failed host query into a yes.
  for (bool pending : {false, true}) {
    SCOPED_TRACE(pending);
    SetSelectionPending(pending);
    EXPECT_FALSE(UsableArtFilter(path));
    EXPECT_FALSE(SelectedArtFilter(path));
    EXPECT_FALSE(UsableLayerFilter(Ref(layer)));
    EXPECT_FALSE(SelectedLayerFilter(Ref(layer)));
  }
}

TEST_F(ArtFiltersTest, AnythingSelected) {
  // Visible but not editable, so selected art in it must not count when the whole document is
  // asked about.
  host::LayerId locked = AddLayer(true, false);
  ArtHandle inLocked = AddPath(LayerGroup(locked), {Straight(0, 0)}, false, host::kArtSelected);
  host::LayerId usable = AddLayer();
  ArtHandle path = AddPath(LayerGroup(usable), {Straight(0, 0), Straight(5, 0)});
  // Lies in the same locked layer as inLocked and differs from it by the hidden attribute. Given
  // as root, inLocked counts and this one does not: the object's own attributes are examined, its
  // layer's are not.
  ArtHandle hidden =
      AddPath(LayerGroup(locked), {Straight(0, 0)}, false, host::kArtSelected | host::kArtHidden);

  EXPECT_FALSE(AnythingSelected(nullptr)) << "selected art in a locked layer is no usable selection";
  EXPECT_TRUE(AnythingSelected(inLocked)) << "with a root, only the object itself counts";
  EXPECT_FALSE(AnythingSelected(hidden));
  EXPECT_FALSE(AnythingSelected(path));

  // The plug-in selects an anchor; the host need not have marked the art or
  // its layer yet.
  uint8_t bits[2] = {kBitAnchor, 0};
  // Writing the bits also turns the pending state on. The next line takes the selected attribute
  // off the path again, so the three checks that follow can be true only because of that state.
  ASSERT_EQ(WriteSelectionBits(path, bits), kNoError);
  SetAttributes(path, host::kArtSelected, 0);
  EXPECT_TRUE(AnythingSelected(nullptr));
  EXPECT_TRUE(AnythingSelected(path));
  // This is wider than SelectedArtFilter, which still refuses hidden art while the selection is
  // pending.
  EXPECT_TRUE(AnythingSelected(hidden)) << "while pending every question answers yes";

  // With pending off, the answer rests on the host's attributes again. The path has lost its
  // selected attribute, and the selected art in the locked layer does not count, so the document
  // has no usable selection until the attribute is set below.
  SetSelectionPending(false);
  EXPECT_FALSE(AnythingSelected(nullptr));
  SetAttributes(path, host::kArtSelected, host::kArtSelected);
  EXPECT_TRUE(AnythingSelected(nullptr));
}

TEST_F(ArtFiltersTest, DeselectAllReachesSelectedArtInsideSelectedContainersOnEveryLayer) {
  using host::kArtSelected;
  ArtHandle top = FirstLayerGroup();
  ArtHandle path = AddPath(top, {Straight(0, 0)}, false, kArtSelected);
  // The containers are selected as well as their contents, two levels deep. Clearing a container
  // must not end the descent, or inGroup and inCompound would stay selected.
  ArtHandle group = AddGroup(top, kArtSelected);
  ArtHandle inGroup = AddPath(group, {Straight(0, 0)}, false, kArtSelected);
  ArtHandle compound = AddCompoundPath(group, kArtSelected);
  ArtHandle inCompound = AddPath(compound, {Straight(0, 0)}, false, kArtSelected);
  ArtHandle raster = AddRaster(top, {0, 10, 10, 0}, kArtSelected);
  // Locked art, and below it art in a layer that is neither visible nor editable, must be cleared
  // too. DeselectAll therefore cannot use the usable filters, which would pass over both.
  ArtHandle lockedArt = AddPath(top, {Straight(0, 0)}, false, kArtSelected | host::kArtLocked);
  host::LayerId lockedLayer = AddLayer(false, false);
  ArtHandle inLockedLayer = AddPath(LayerGroup(lockedLayer), {Straight(0, 0)}, false, kArtSelected);
  ArtHandle unselected = AddPath(top, {Straight(0, 0)});

  // Turned on beforehand to show that DeselectAll ends the pending state. If it stayed on,
  // AnythingSelected would answer true at the end although nothing is selected.
  SetSelectionPending(true);
  ASSERT_EQ(DeselectAll(nullptr), kNoError);
  const ArtHandle all[] = {path,   group,     inGroup,       compound,  inCompound,
                           raster, lockedArt, inLockedLayer, unselected};
  for (size_t i = 0; i < std::size(all); ++i) EXPECT_FALSE(Selected(all[i])) << "art " << i;
  EXPECT_FALSE(SelectionPending());
  EXPECT_FALSE(AnythingSelected(nullptr));
}

TEST_F(ArtFiltersTest, DeselectAllUnderARootLeavesTheRestSelected) {
  using host::kArtSelected;
  ArtHandle top = FirstLayerGroup();
  ArtHandle outside = AddPath(top, {Straight(0, 0)}, false, kArtSelected);
  ArtHandle group = AddGroup(top, kArtSelected);
  ArtHandle inGroup = AddPath(group, {Straight(0, 0)}, false, kArtSelected);
  // A group inside the root checks both that a nested container is cleared itself and that its
  // contents are reached.
  ArtHandle inner = AddGroup(group, kArtSelected);
  ArtHandle inInner = AddPath(inner, {Straight(0, 0)}, false, kArtSelected);

  // The root marks where to start, as it does for WalkArt: its descendants are cleared, while the
  // root and its siblings keep their selection.
  ASSERT_EQ(DeselectAll(group), kNoError);
  EXPECT_FALSE(Selected(inGroup));
  EXPECT_FALSE(Selected(inner));
  EXPECT_FALSE(Selected(inInner));
  EXPECT_TRUE(Selected(group)) << "the root itself is not dispatched";
  EXPECT_TRUE(Selected(outside));
}

TEST_F(ArtFiltersTest, DeselectAllPassesTheHostsErrorOn) {
  ArtHandle path = AddPath(FirstLayerGroup(), {Straight(0, 0)}, false, host::kArtSelected);
  struct Refusing {
    static ErrorCode SetArtUserAttributes(ArtHandle, int32_t, int32_t) { return kLayerLockedError; }
  };
  // A copy of the real suite with one entry replaced, so that walking and reading the art still
  // work and only the change of attributes fails.
  ArtSuite refusing = *suites::Art();
  refusing.SetArtUserAttributes = Refusing::SetArtUserAttributes;
  SetSelectionPending(true);
  {
    // The swap is confined to this block, so the checks after it ask the real suite.
    SuiteSlotSwap swap(SuiteSlot::kArt, &refusing);
    EXPECT_EQ(DeselectAll(nullptr), kLayerLockedError);
  }
  EXPECT_TRUE(Selected(path));
  // Pending is cleared even though the deselection failed and the path is still selected. Callers
  // cannot take a cleared pending state as a sign of success.
  EXPECT_FALSE(SelectionPending());
}

TEST_F(ArtFiltersTest, RedrawAlwaysSucceeds) {
  EXPECT_EQ(RedrawDocument(), kNoError);
}

}  // namespace
}  // namespace contorneum
