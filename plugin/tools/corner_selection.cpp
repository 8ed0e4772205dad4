/*
 * Turns the selection bytes of a path, one for each anchor, back into corner runs. NextSelectedRun
 * scans in index order and so cuts a run that passes anchor 0; JoinAcrossAnchorZero then repairs
 * its start or end, and RunHasSurroundingCurves judges the finished run.
 */
#include "tools/corner_selection.h"

#include "tools/selection_bits.h"

namespace contorneum {

bool NextSelectedRun(const uint8_t* bits, int32_t count, int32_t from, int32_t stop, SelectedCornerRun* run) {
  const int32_t end = stop == kNoAnchor || stop > count ? count : stop;
  bool open = false;
  int32_t i = from < 0 ? 0 : from;
  for (; i < end; ++i) {
    const uint8_t b = bits[i];
    if (open) {
      if ((b & kBitInHandle) == 0) {
        // Not part of the run: the scan looks at it again.
        run->closedAt = i;
        run->endsAtClose = false;
        return true;
      }
      run->e = i;
      run->endBits = b;
      if ((b & kBitAnchor) != 0) continue;  // an inner anchor
      run->closedAt = i;
      run->endsAtClose = true;
      return true;
    }
    if ((b & kBitOutHandle) != 0) {
      open = true;
      *run = SelectedCornerRun{};
      run->s = i;
      run->startBits = b;
    }
  }
  // A run still open here keeps the last fully selected anchor as its end, or kNoAnchor if it
  // opened at the last anchor scanned.
  if (!open) return false;
  run->closedAt = i;
  run->endsAtClose = false;
  return true;
}

void JoinAcrossAnchorZero(const uint8_t* bits, int32_t count, bool closed, bool wrapAtEnd,
                          SelectedCornerRun* run, int32_t* stop) {
  if (!closed || count < 2) return;
  if (run->e == kNoAnchor && wrapAtEnd && run->s == count - 1 && (bits[0] & kBitInHandle) != 0) {
    run->e = 0;
    run->endBits = bits[0];
    return;
  }
  if (run->e == kNoAnchor) return;
  if (run->s == 0 && (run->startBits & kBitAnchor) != 0) {
    // With 8 anchors, a run from 0 to 2, anchor 7 fully selected and only the out handle on 6, the
    // start moves to 7, then 6, and *stop becomes 6.
    for (int32_t j = count - 1; j > run->e && (bits[j] & kBitOutHandle) != 0; --j) {
      run->s = j;
      run->startBits = bits[j];
      *stop = j;
      if ((bits[j] & kBitAnchor) == 0) break;
    }
  } else if (run->e == count - 1 && (run->endBits & kBitAnchor) != 0) {
    for (int32_t j = 0; j < run->s && (bits[j] & kBitInHandle) != 0; ++j) {
      run->e = j;
      run->endBits = bits[j];
      if ((bits[j] & kBitAnchor) == 0) break;
    }
  }
}

bool RunHasSurroundingCurves(const SelectedCornerRun& run, int32_t count, bool closed) {
  if (run.s == kNoAnchor || run.e == kNoAnchor || run.s == run.e) return false;
  if (!closed) return run.s > 0 && run.e < count - 1 && run.s < run.e;
  // The remainder of a negative number is negative in C++, hence the added count. For 10 anchors,
  // run (8, 1) leaves out 6 and run (1, 8) leaves out 2.
  const int32_t outside = ((run.s - run.e) % count + count) % count - 1;  // anchors left out of the run
  return outside >= 1;
}

}  // namespace contorneum
