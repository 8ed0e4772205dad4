// The click and marquee rules on the selection bits of one path,
// case by case, with the bits before and after side by side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/click_selection.h"
#include "tools/selection_bits.h"

namespace contorneum {
namespace {

using Bits = std::vector<uint8_t>;
constexpr SelectionRules kGeneral = SelectionRules::kGeneral;
constexpr SelectionRules kCorner = SelectionRules::kCorner;

// The bit lists hold one byte for each anchor: 1 is the anchor itself, 2 its in handle, 4 its out
// handle, and 7 the whole anchor. A curve selected alone is therefore a 4 on the anchor it leaves
// and a 2 on the anchor it reaches.
struct ClickCase {
  const char* name;
  bool closed;
  Bits before;
  // The anchor hit or, for a curve, the anchor the curve arrives at. Index 2 means the curve from
  // anchor 1 to anchor 2, and index 0 on a closed path means the closing curve from the last
  // anchor.
  int16_t index;
  int32_t part;
  bool shift;
  SelectionRules rules;
  Bits after;
};

TEST(ClickRulesTest, EveryCaseOfTheTable) {
  // Deselecting an anchor also takes the far ends of its curves. From {4, 7, 7, 7, 2}, Shift on
  // anchor 2 clears it, takes 4 from anchor 1 (7 to 3) and 2 from anchor 3 (7 to 5). When the
  // corner rules toggle a curve off between whole anchors, the anchor bits go too: {4, 7, 7, 2, 0}
  // becomes {4, 2, 4, 2, 0}, leaving just the handles of the outer curves.
  const ClickCase cases[] = {
      {"anchor, no Shift", false, {7, 7, 0, 0, 0}, 2, kHitPartAnchor, false, kGeneral, {0, 0, 7, 0, 0}},
      {"anchor, no Shift, corner rules",
       false,
       {7, 7, 0, 0, 0},
       2,
       kHitPartAnchor,
       false,
       kCorner,
       {0, 0, 7, 0, 0}},
      {"anchor, Shift, not selected",
       false,
       {7, 2, 0, 0, 0},
       3,
       kHitPartAnchor,
       true,
       kGeneral,
       {7, 2, 0, 7, 0}},
      {"anchor, Shift, only its handles selected",
       false,
       {0, 4, 6, 2, 0},
       2,
       kHitPartAnchor,
       true,
       kGeneral,
       {0, 4, 7, 2, 0}},
      {"anchor, Shift, selected: it and its curves' ends go",
       false,
       {4, 7, 7, 7, 2},
       2,
       kHitPartAnchor,
       true,
       kGeneral,
       {4, 3, 0, 5, 2}},
      {"anchor, Shift, selected, corner rules",
       false,
       {4, 7, 7, 7, 2},
       2,
       kHitPartAnchor,
       true,
       kCorner,
       {4, 3, 0, 5, 2}},
      {"anchor 0 of a closed path, Shift, selected",
       true,
       {7, 2, 0, 4},
       0,
       kHitPartAnchor,
       true,
       kGeneral,
       {0, 0, 0, 0}},
      {"curve, no Shift: both end anchors",
       false,
       {0, 0, 0, 7, 0},
       2,
       kHitPartCurve,
       false,
       kGeneral,
       {0, 7, 7, 0, 0}},
      {"curve, no Shift, corner rules: the curve alone",
       false,
       {0, 0, 0, 7, 0},
       2,
       kHitPartCurve,
       false,
       kCorner,
       {0, 4, 2, 0, 0}},
      {"closing curve, no Shift", true, {0, 0, 0, 0}, 0, kHitPartCurve, false, kGeneral, {7, 0, 0, 7}},
      {"closing curve, no Shift, corner rules",
       true,
       {0, 0, 0, 0},
       0,
       kHitPartCurve,
       false,
       kCorner,
       {2, 0, 0, 4}},
      {"curve, Shift, no previous anchor: as the anchor",
       false,
       {7, 2, 0},
       0,
       kHitPartCurve,
       true,
       kGeneral,
       {0, 0, 0}},
      {"curve, Shift, no previous anchor, corner rules",
       false,
       {0, 0, 0},
       0,
       kHitPartCurve,
       true,
       kCorner,
       {2, 0, 0}},
      {"curve, Shift, both ends selected: both go with their outer curves' ends",
       false,
       {4, 7, 7, 7, 2},
       2,
       kHitPartCurve,
       true,
       kGeneral,
       {0, 0, 0, 5, 2}},
      {"curve, Shift, one end selected: both become selected",
       false,
       {0, 0, 7, 0, 0},
       2,
       kHitPartCurve,
       true,
       kGeneral,
       {0, 7, 7, 0, 0}},
      {"curve, Shift, corner rules: toggled on",
       false,
       {0, 0, 0, 0, 0},
       2,
       kHitPartCurve,
       true,
       kCorner,
       {0, 4, 2, 0, 0}},
      {"curve, Shift, corner rules: toggled off",
       false,
       {0, 4, 2, 0, 0},
       2,
       kHitPartCurve,
       true,
       kCorner,
       {0, 0, 0, 0, 0}},
      {"curve, Shift, corner rules: off between whole anchors",
       false,
       {4, 7, 7, 2, 0},
       2,
       kHitPartCurve,
       true,
       kCorner,
       {4, 2, 4, 2, 0}},
      {"segment part selects as a curve", false, {0, 0, 0}, 1, kHitPartSegment, false, kGeneral, {7, 7, 0}},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The rules change the bits in place, so they work on a copy of the row's list.
    Bits bits = c.before;
    // The result is true for anchor, curve and segment hits, with or without Shift and under both
    // sets of rules. The handle test below covers the false result.
    EXPECT_TRUE(ApplyClickRules(bits.data(), static_cast<int16_t>(bits.size()), c.closed, c.index, c.part,
                                c.shift, c.rules));
    EXPECT_EQ(bits, c.after);
  }
}

TEST(ClickRulesTest, AHandleChangesNothing) {
  // The braces give the three constants one common type, which the loop's initializer list needs.
  for (int32_t part : {int32_t{kHitPartOutHandle}, int32_t{kHitPartInHandle}, int32_t{kHitPartNone}}) {
    for (bool shift : {false, true}) {
      for (SelectionRules rules : {kGeneral, kCorner}) {
        SCOPED_TRACE(testing::Message() << "part " << part << " shift " << shift);
        // The hit anchor is wholly selected and its neighbours hold their curve ends, so either
        // selecting or toggling it would show as a change.
        Bits bits = {4, 7, 2};
        EXPECT_FALSE(ApplyClickRules(bits.data(), 3, false, 1, part, shift, rules));
        EXPECT_EQ(bits, (Bits{4, 7, 2}));
      }
    }
  }
}

// The MarqueeBits from which anchors lie inside (x) and which
// curves arriving at an anchor touch the marquee (x), added to bits.
Bits WithMarqueeBits(Bits bits, const std::string& inside, const std::string& touching, bool closed) {
  const int n = static_cast<int>(bits.size());
  for (int i = 0; i < n; ++i) {
    // The first pass sets what is known of each anchor and its arriving curve separately. Both
    // strings need one character for each anchor, because they are indexed along with the bits.
    if (inside[i] == 'x') bits[i] |= kBitInsideMarquee;
    if (touching[i] == 'x') bits[i] |= kBitCurveTouchesMarquee;
  }
  for (int i = 0; i < n; ++i) {
    // The two outside flags describe the ends of a run of enclosed anchors, so anchors outside the
    // marquee never get them.
    if (inside[i] != 'x') continue;
    // A closed path wraps round at its ends. An open one has no neighbour there, and the -1 counts
    // as outside, so its end anchors can still begin or end a run.
    const int previous = i > 0 ? i - 1 : (closed ? n - 1 : -1);
    const int next = i < n - 1 ? i + 1 : (closed ? 0 : -1);
    // For ".xxxxx." anchor 1 gets the previous-outside flag and anchor 5 the next-outside flag.
    // For ".x." the single anchor gets both, which sets a lone anchor apart from the end of a
    // longer run.
    if (previous < 0 || inside[previous] != 'x') bits[i] |= kBitPreviousOutside;
    if (next < 0 || inside[next] != 'x') bits[i] |= kBitNextOutside;
  }
  return bits;
}

struct MarqueeCase {
  const char* name;
  bool closed;
  Bits before;
  // An x in inside marks an enclosed anchor; an x in touching marks a touched curve by the anchor
  // it arrives at. The first place in touching thus stands for the closing curve and is used only
  // for closed paths.
  const char* inside;
  const char* touching;
  bool shift;
  SelectionRules rules;
  Bits after;  // low three bits
};

TEST(MarqueeRulesTest, EveryCaseOfTheRules) {
  // Under the corner rules a run keeps only its inward halves at the ends: ".xxxxx." gives 4 on
  // anchor 1, 7 on anchors 2 to 4 and 2 on anchor 5, while the general rules give 7 on all five. A
  // lone enclosed anchor is taken whole by both. A touched curve is selected by itself only when
  // neither of its ends is enclosed, which is why anchors 0 and 6 stay 0 here.
  const MarqueeCase cases[] = {
      {"a corner run, corner rules",
       false,
       {0, 0, 0, 0, 0, 0, 0},
       ".xxxxx.",
       ".xxxxxx",
       false,
       kCorner,
       {0, 4, 7, 7, 7, 2, 0}},
      {"a corner run, general rules",
       false,
       {0, 0, 0, 0, 0, 0, 0},
       ".xxxxx.",
       ".xxxxxx",
       false,
       kGeneral,
       {0, 7, 7, 7, 7, 7, 0}},
      {"one anchor alone inside, corner rules: the whole anchor",
       false,
       {0, 0, 0},
       ".x.",
       ".xx",
       false,
       kCorner,
       {0, 7, 0}},
      {"a crossed curve without anchors inside", false, {0, 0}, "..", ".x", false, kGeneral, {4, 2}},
      {"a crossed curve without anchors inside, corner rules",
       false,
       {0, 0},
       "..",
       ".x",
       false,
       kCorner,
       {4, 2}},
      {"the closing curve crossed", true, {0, 0, 0}, "...", "x..", false, kGeneral, {2, 0, 4}},
      {"only the touched curve is selected", false, {0, 0, 0}, "...", "..x", false, kGeneral, {0, 4, 2}},
      {"the selection outside stays", false, {7, 2, 0, 0}, "...x", "...x", false, kGeneral, {7, 2, 0, 7}},
      {"Shift: a crossed curve selected alone is deselected",
       false,
       {4, 2},
       "..",
       ".x",
       true,
       kGeneral,
       {0, 0}},
      {"Shift: a crossed curve between selected anchors stays",
       false,
       {7, 7},
       "..",
       ".x",
       true,
       kGeneral,
       {7, 7}},
      {"Shift: a selected anchor inside is deselected with its curves",
       false,
       {4, 7, 2},
       ".x.",
       ".xx",
       true,
       kGeneral,
       {0, 0, 0}},
      {"Shift: an unselected anchor inside is selected",
       false,
       {0, 0, 0},
       ".x.",
       ".xx",
       true,
       kGeneral,
       {0, 7, 0}},
      {"Shift: a selected corner curve inside is deselected, corner rules",
       false,
       {0, 4, 2, 0},
       ".xx.",
       ".xxx",
       true,
       kCorner,
       {0, 0, 0, 0}},
      {"Shift: a corner run's ends are added, corner rules",
       false,
       {0, 0, 0, 0},
       ".xx.",
       ".xxx",
       true,
       kCorner,
       {0, 4, 2, 0}},
  };
  for (const MarqueeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bits bits = WithMarqueeBits(c.before, c.inside, c.touching, c.closed);
    // Without Shift the rules only add to the bits they are given: {7, 2, 0, 0} with anchor 3
    // enclosed becomes {7, 2, 0, 7}. Any clearing of an older selection has to happen before this
    // call.
    ApplyMarqueeRules(bits.data(), static_cast<int16_t>(bits.size()), c.closed, c.shift, c.rules);
    // Drops the marquee flags that went in along with the selection, so that the table needs to
    // state just the selection itself.
    for (uint8_t& b : bits) b &= kBitWholeAnchor;
    EXPECT_EQ(bits, c.after);
  }
}

}  // namespace
}  // namespace contorneum
