// The search for the next alignment: every segment of the usable art that a
// line could pass along becomes a candidate; from the longest down, the
// candidates that lie on one candidate's line (refitted as they join) form an
// alignment, and the first alignment that is not already straight is selected
// and marked in its paths' flags so that the next search moves on.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/host_suites.h"
#include "tools/align_flags.h"
#include "tools/align_line.h"
#include "tools/align_points.h"
#include "tools/art_filters.h"
#include "tools/art_walk.h"
#include "tools/path_walks.h"
#include "tools/selection_bits.h"

namespace contorneum {

namespace {

constexpr const char* kCandidateBlockName = "ContorneumAlignData";
// The candidate block grows by this many records at a time.
constexpr int32_t kCandidateChunk = 32;
// Largest slope of a segment against the line it would join: sin 15 degrees.
constexpr double kSearchSlope = 0.25881904510252;
// A run whose points all lie nearer the line than this is straight already.
constexpr double kSmallestDeviation = 0.001;

// One segment, A to B, that a line could pass along. The anchor points and the
// points at 1/3 and 2/3 are kept so that the passes never go back to the host.
struct AlignCandidate {
  double length;  // |p(B) - p(A)|
  ArtHandle path;
  int32_t first;   // A
  int32_t second;  // B, the anchor after A
  int32_t inLine;
  int32_t order;  // collection order: equal lengths keep it, so a search is repeatable
  int32_t curved;
  AlignVector a, b, third, twoThirds;
};

// The candidates, in a host block grown a chunk at a time.
class CandidateList {
 public:
  CandidateList() = default;
  CandidateList(const CandidateList&) = delete;
  CandidateList& operator=(const CandidateList&) = delete;
  ~CandidateList() {
    if (data_ != nullptr) (void)suites::Blocks()->FreeBlock(data_);
  }

  [[nodiscard]] ErrorCode Append(const AlignCandidate& candidate) {
    if (count_ == capacity_) {
      void* grown = nullptr;
      const size_t size = static_cast<size_t>(capacity_ + kCandidateChunk) * sizeof(AlignCandidate);
      const ErrorCode error =
          data_ == nullptr ? suites::Blocks()->AllocateBlock(size, kCandidateBlockName, &grown)
                           : suites::Blocks()->ReallocateBlock(data_, size, kCandidateBlockName, &grown);
      if (error != kNoError) return error;
      data_ = static_cast<AlignCandidate*>(grown);
      capacity_ += kCandidateChunk;
    }
    AlignCandidate numbered = candidate;
    numbered.order = count_;
    std::memcpy(data_ + count_, &numbered, sizeof(AlignCandidate));
    ++count_;
    return kNoError;
  }

  int32_t size() const { return count_; }
  AlignCandidate& operator[](int32_t i) { return data_[i]; }
  AlignCandidate* begin() { return data_; }
  AlignCandidate* end() { return data_ + count_; }

 private:
  AlignCandidate* data_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

struct SearchContext {
  CandidateList* candidates;
  bool useReference;
  AlignVector reference;
  double tolerance;
};

// The search runs on a deselected document, but a host may keep the states of
// a path's anchors when the path itself is deselected; once SelectionPending
// is set again such leftovers would count as selected and be aligned with the
// next alignment found.
ErrorCode ClearAnchorStates(ArtHandle path, int16_t count) {
  const PathSuite& paths = *suites::Path();
  for (int16_t i = 0; i < count; ++i) {
    SegmentSelectState state = kSegmentSelectNone;
    if (ErrorCode error = paths.GetPathSegmentSelected(path, i, &state)) return error;
    if (state == kSegmentSelectNone) continue;
    if (ErrorCode error = paths.SetPathSegmentSelected(path, i, kSegmentSelectNone)) return error;
  }
  return kNoError;
}

ErrorCode CollectPath(ArtHandle path, void* data) {
  SearchContext& context = *static_cast<SearchContext*>(data);
  const PathSuite& paths = *suites::Path();
  int16_t count = 0;
  if (ErrorCode error = paths.GetPathSegmentCount(path, &count)) return error;
  if (ErrorCode error = ClearAnchorStates(path, count)) return error;
  if (count < 2) return kNoError;
  bool closed = false;
  if (ErrorCode error = paths.GetPathClosed(path, &closed)) return error;
  AlignFlags flags;
  if (ErrorCode error = flags.Read(path)) return error;
  PathSegment from{};
  if (ErrorCode error = paths.GetPathSegments(path, 0, 1, &from)) return error;
  const int32_t segments = closed ? count : count - 1;
  for (int32_t first = 0; first < segments; ++first) {
    const int32_t second = first + 1 < count ? first + 1 : 0;
    PathSegment to{};
    if (ErrorCode error = paths.GetPathSegments(path, static_cast<int16_t>(second), 1, &to)) return error;
    const PathSegment start = from;
    from = to;
    if (flags.IsSet(second)) continue;
    AlignCandidate candidate{};
    candidate.a = ToAlignVector(start.p);
    candidate.b = ToAlignVector(to.p);
    const AlignVector d = candidate.b - candidate.a;
    candidate.length = Length(d);
    if (!(candidate.length > kAlignDegenerate) || !std::isfinite(candidate.length)) continue;
    AlignLine test;
    if (context.useReference) {
      if (std::fabs(Cross(d, context.reference)) > 2 * context.tolerance) continue;
      test.point = 0.5 * (candidate.a + candidate.b);
      test.direction = context.reference;
    } else {
      test.point = candidate.a;
      test.direction = (1.0 / candidate.length) * d;
    }
    candidate.curved = CurveIsBent(start, to);
    if (candidate.curved) {
      const AlignVector c1 = ToAlignVector(start.out);
      const AlignVector c2 = ToAlignVector(to.in);
      candidate.third = CurveThird(candidate.a, c1, c2, candidate.b);
      candidate.twoThirds = CurveTwoThirds(candidate.a, c1, c2, candidate.b);
      if (!(DistanceFromLine(test, candidate.third) <= context.tolerance) ||
          !(DistanceFromLine(test, candidate.twoThirds) <= context.tolerance)) {
        continue;
      }
    }
    candidate.path = path;
    candidate.first = first;
    candidate.second = second;
    if (ErrorCode error = context.candidates->Append(candidate)) return error;
  }
  return kNoError;
}

// The line through the in-line candidates from k on: least squares in the
// frame of the current direction from candidate k's A to its B, or, along the
// reference direction, through their mean across offset.
bool Refit(CandidateList& candidates, int32_t k, bool useReference, AlignLine* line) {
  const AlignCandidate& lead = candidates[k];
  AlignLine fit = *line;
  StartSums(&fit, lead.a, line->direction);
  for (int32_t j = k; j < candidates.size(); ++j) {
    const AlignCandidate& c = candidates[j];
    if (!c.inLine) continue;
    FeedPoint(&fit, c.a);
    FeedPoint(&fit, c.b);
    if (c.curved) {
      FeedPoint(&fit, c.third);
      FeedPoint(&fit, c.twoThirds);
    }
  }
  if (!(useReference ? MeanAcrossLine(&fit) : FitSums(&fit, lead.a, lead.b))) return false;
  line->point = fit.point;
  line->direction = fit.direction;
  return true;
}

// Grows the alignment of candidate k until a pass adds nothing. Returns its
// deviation, the farthest any of its points was from the line when it joined;
// negative when a refit was degenerate (the alignment cannot be measured).
double GrowAlignment(CandidateList& candidates, int32_t k, const SearchContext& context, AlignLine line,
                     double deviation) {
  for (;;) {
    bool accepted = false;
    for (int32_t j = k + 1; j < candidates.size(); ++j) {
      AlignCandidate& c = candidates[j];
      if (c.inLine) continue;
      const double toB = DistanceFromLine(line, c.b);
      if (!(toB <= context.tolerance)) continue;
      if (!(std::fabs(Cross(c.b - c.a, line.direction)) / c.length < kSearchSlope)) continue;
      const double toA = DistanceFromLine(line, c.a);
      if (!(toA <= context.tolerance)) continue;
      c.inLine = 1;
      deviation = std::max(deviation, std::max(toA, toB));
      accepted = true;
    }
    if (!accepted) return deviation;
    if (!Refit(candidates, k, context.useReference, &line)) return -1;
  }
}

// Selects the anchors of every in-line candidate and marks their segments in
// their paths' flags, one path at a time.
ErrorCode ReportAlignment(CandidateList& candidates, int32_t k) {
  for (int32_t i = k; i < candidates.size(); ++i) {
    if (!candidates[i].inLine) continue;
    const ArtHandle path = candidates[i].path;
    bool seen = false;
    for (int32_t j = k; j < i && !seen; ++j) seen = candidates[j].inLine && candidates[j].path == path;
    if (seen) continue;
    SelectionBitsBlock bits;
    if (ErrorCode error = bits.Read(path)) return error;
    if (bits.size() <= 0) continue;
    std::memset(bits.data(), 0, static_cast<size_t>(bits.size()));
    AlignFlags flags;
    if (ErrorCode error = flags.Read(path)) return error;
    for (int32_t j = i; j < candidates.size(); ++j) {
      const AlignCandidate& c = candidates[j];
      if (!c.inLine || c.path != path || c.second >= bits.size()) continue;
      bits[c.first] = kBitAnchor;
      bits[c.second] = kBitAnchor;
      flags.Set(c.second);
    }
    if (ErrorCode error = WriteSelectionBits(path, bits.data())) return error;
    if (ErrorCode error = flags.Write(path, bits.size())) return error;
  }
  return kNoError;
}

}  // namespace

ErrorCode SearchNextAlignment(ArtHandle root, bool* found) {
  *found = false;
  // A search without a selection starts over; one from a reported alignment
  // goes on past everything reported so far.
  if (!AnythingSelected(root)) {
    if (ErrorCode error = RemoveAlignFlagsOfUsableArt(root)) return error;
  } else if (ErrorCode error = DeselectAll(root)) {
    return error;
  }

  CandidateList candidates;
  SearchContext context{&candidates, UseReferenceAngle(), ReferenceDirection(), AlignTolerance()};
  if (ErrorCode error = WalkPaths(root, PathScope::kUsable, CollectPath, &context)) return error;

  std::sort(candidates.begin(), candidates.end(), [](const AlignCandidate& x, const AlignCandidate& y) {
    return x.length != y.length ? x.length > y.length : x.order < y.order;
  });

  for (int32_t k = 0; k < candidates.size(); ++k) {
    AlignCandidate& lead = candidates[k];
    double deviation = lead.curved ? 1.0 : 0.0;
    AlignLine line;
    if (context.useReference) {
      const double d = std::fabs(Cross(lead.b - lead.a, context.reference));
      if (!(d / lead.length < kSearchSlope)) continue;
      deviation = std::max(deviation, d / 2);
      line.point = 0.5 * (lead.a + lead.b);
      line.direction = context.reference;
    } else {
      line.point = lead.a;
      line.direction = (1.0 / lead.length) * (lead.b - lead.a);
    }
    lead.inLine = 1;
    for (int32_t j = k + 1; j < candidates.size(); ++j) candidates[j].inLine = 0;
    deviation = GrowAlignment(candidates, k, context, line, deviation);
    // A degenerate refit gives up this candidate only: ending the whole search
    // there would find the same candidate again at every later search.
    if (deviation >= kSmallestDeviation) {
      if (ErrorCode error = ReportAlignment(candidates, k)) return error;
      *found = true;
      return kNoError;
    }
    lead.inLine = 0;
  }

  if (ErrorCode error = RemoveAlignFlagsOfUsableArt(root)) return error;
  suites::ToolkitBasic()->Beep();
  return kNoError;
}

}  // namespace contorneum
