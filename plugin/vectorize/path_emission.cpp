#include "vectorize/path_emission.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "colours/colour_list.h"
#include "curves/fit_primitive.h"
#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "raster/handle_array.h"
#include "raster/handle_lock.h"
#include "raster/handle_span.h"
#include "vectorize/document_art.h"
#include "vectorize/region_building.h"

namespace contorneum {

namespace {

// --- Regions in emission order ---------------------------------------------------

struct RegionKey {
  MemHandle region;
  uint32_t value;      // the value it is painted with
  uint32_t walkValue;  // the value on the walk's right, which orients its contours
  int32_t area;
};

// Trap gathers one value's paths into one compound path, so regions go by
// value, the largest first; Overlap paints the smaller areas over the larger.
bool TrapBefore(const RegionKey& a, const RegionKey& b) {
  if (a.value != b.value) return a.value < b.value;
  return std::abs(static_cast<int64_t>(a.area)) > std::abs(static_cast<int64_t>(b.area));
}
bool OverlapBefore(const RegionKey& a, const RegionKey& b) {
  const bool aHole = a.area < 0;
  const bool bHole = b.area < 0;
  if (aHole != bHole) return aHole;
  return std::abs(static_cast<int64_t>(a.area)) > std::abs(static_cast<int64_t>(b.area));
}

// The sorted keys live in a handle of their own (growable data stays in host
// memory); the handle is locked once for the sort.
[[nodiscard]] ErrorCode SortRegions(MemHandle regionList, int32_t nested, OwnedHandle* keys, size_t* count) {
  std::vector<MemHandle> regions;
  if (ErrorCode error = CopyHandles(regionList, 0, &regions)) return error;
  *count = regions.size();
  if (ErrorCode error = keys->New(*count * sizeof(RegionKey))) return error;
  if (*count == 0) return kNoError;
  HandleSpan<RegionKey> sorted;
  if (ErrorCode error = sorted.Open(keys->Get())) return error;
  for (size_t i = 0; i < *count; ++i) {
    RegionKey& key = sorted[i];
    key.region = regions[i];
    Region header{};
    if (ErrorCode error = ReadRecord(key.region, 0, &header)) return error;
    key.value = header.paintValue != kPaintOwnValue ? header.paintValue : header.value;
    key.walkValue = header.value;
    key.area = header.area;
  }
  // Stable, so that equal keys keep the order region building gave them and a
  // run is reproducible.
  std::stable_sort(sorted.begin(), sorted.end(), nested != 0 ? TrapBefore : OverlapBefore);
  return sorted.Close();
}

// --- Styles ----------------------------------------------------------------------

[[nodiscard]] ErrorCode RegionStyle(const EmissionSettings& settings, MemHandle colorList, uint32_t value,
                                    PathStyle* style) {
  if (ErrorCode error = GetCurrentPathStyle(style)) return error;
  switch (settings.method) {
    case kMethodColors: {
      HostColor color{};
      PixelColor check{};
      if (!GetColorAtIndex(colorList, static_cast<int32_t>(value), &color) ||
          ColorToPixelColor(color, &check) != kNoError) {
        return kVectorizeError;
      }
      style->fillPaint = true;
      style->fillColor = color;
      style->fillOverprint = false;
      style->strokePaint = false;
      style->clip = false;
      return kNoError;
    }
    case kMethodMaskPath:
      style->clip = true;
      return kNoError;
    default: {
      HostColor grey{};
      grey.kind = kColorKindGrey;
      grey.c.grey.grey = value != 0 ? 1.0f : 0.0f;
      style->fillPaint = true;
      style->fillColor = grey;
      style->strokePaint = false;
      style->clip = false;
      return kNoError;
    }
  }
}

// --- Append contour --------------------------------------------------------------

// The primitives of one contour, locked for the length of the append.
class PrimitiveArray {
 public:
  [[nodiscard]] ErrorCode Lock(MemHandle primitives) {
    size_t count = 0;
    if (ErrorCode error = CountRecords(primitives, 0, sizeof(FitPrimitive), &count)) return error;
    count_ = count;
    return lock_.Lock(primitives);
  }
  size_t Count() const { return count_; }
  // A copy, so that no alignment of the host's block is assumed.
  FitPrimitive At(size_t i) const {
    FitPrimitive piece;
    std::memcpy(&piece, lock_.Bytes() + i * sizeof(FitPrimitive), sizeof piece);
    return piece;
  }
  [[nodiscard]] ErrorCode Unlock() { return lock_.Unlock(); }

 private:
  HandleLock lock_;
  size_t count_ = 0;
};

RealPoint ToDocument(const RealMatrix& matrix, RealPoint pixel) {
  const RealPoint raster{pixel.h, -pixel.v};
  RealPoint document{};
  suites::RealMath()->TransformPoint(&matrix, &raster, &document);
  return document;
}

PathSegment CornerAt(RealPoint anchor, bool corner) {
  PathSegment segment{};
  segment.p = anchor;
  segment.in = anchor;
  segment.out = anchor;
  segment.corner = corner;
  return segment;
}

[[nodiscard]] ErrorCode IsLoneContour(const Contour& contour, bool* lone) {
  *lone = false;
  if (contour.startJunction != contour.endJunction || contour.startJunction == 0) return kNoError;
  size_t entries = 0;
  if (ErrorCode error =
          CountRecords(contour.startJunction, kJunctionHeaderSize, sizeof(MemHandle), &entries)) {
    return error;
  }
  *lone = entries <= 2;
  return kNoError;
}

}  // namespace

ErrorCode AppendContour(MemHandle contour, ArtHandle path, const RealMatrix& matrix, bool reversed,
                        bool closesRegion) {
  Contour record{};
  if (ErrorCode error = ReadContour(contour, &record)) return error;
  const bool closedLoop = record.startJunction == record.endJunction;
  if (record.primitives == 0) return closedLoop ? kNoError : kVectorizeError;

  PrimitiveArray pieces;
  if (ErrorCode error = pieces.Lock(record.primitives)) return error;
  const size_t count = pieces.Count();
  if (count == 0) return kVectorizeError;
  bool lone = false;
  if (ErrorCode error = IsLoneContour(record, &lone)) return error;

  int16_t existing = 0;
  if (ErrorCode error = GetSegmentCount(path, &existing)) return error;
  // Counted in 64 bits and refused before the host is asked: the interface's
  // count is signed 16-bit and must never wrap.
  const int64_t total = int64_t{existing} + static_cast<int64_t>(count) + (existing == 0 && !lone ? 1 : 0);
  if (total > kMaxSegmentCount) return kTooManySegmentsError;
  if (ErrorCode error = SetSegmentCount(path, static_cast<int32_t>(total))) return error;

  // Walk order: forwards P0 P1 P2 P3; reversed the records last to first with
  // P3 P2 P1 P0.
  auto piece = [&](size_t k) { return pieces.At(reversed ? count - 1 - k : k); };
  auto start = [&](const FitPrimitive& p) { return reversed ? p.p3 : p.p0; };
  auto end = [&](const FitPrimitive& p) { return reversed ? p.p0 : p.p3; };
  auto firstControl = [&](const FitPrimitive& p) { return reversed ? p.p2 : p.p1; };
  auto secondControl = [&](const FitPrimitive& p) { return reversed ? p.p1 : p.p2; };
  // The join at the anchor where walk record k ends.
  auto smoothAfter = [&](size_t k) {
    const bool last = k + 1 == count;
    if (last && !lone) return false;
    if (!reversed) return HasSmoothJoin(pieces.At(last ? count - 1 : k));
    const size_t arrayIndex = count - 1 - k;  // its end is P0, the end of the record before it
    return HasSmoothJoin(pieces.At(last ? count - 1 : arrayIndex - 1));
  };

  PathSegment pending{};
  int32_t index = 0;
  if (existing == 0) {
    pending = CornerAt(ToDocument(matrix, start(piece(0))), !(lone && HasSmoothJoin(pieces.At(count - 1))));
  } else {
    index = existing - 1;
    if (ErrorCode error = GetSegment(path, index, &pending)) return error;
  }

  for (size_t k = 0; k < count; ++k) {
    const FitPrimitive current = piece(k);
    PathSegment next = CornerAt(ToDocument(matrix, end(current)), !smoothAfter(k));
    if (IsCurve(current)) {
      pending.out = ToDocument(matrix, firstControl(current));
      next.in = ToDocument(matrix, secondControl(current));
    }
    if (ErrorCode error = SetSegment(path, index, pending)) return error;
    pending = next;
    ++index;
  }

  if (closesRegion || lone) {
    // The last anchor lies on anchor 0: anchor 0 takes its in handle and join.
    PathSegment first{};
    if (ErrorCode error = GetSegment(path, 0, &first)) return error;
    first.in = pending.in;
    first.corner = pending.corner;
    if (ErrorCode error = SetSegment(path, 0, first)) return error;
    if (closesRegion) {
      if (ErrorCode error = SetSegmentCount(path, static_cast<int32_t>(total - 1))) return error;
    }
  } else {
    pending.corner = true;  // a junction
    if (ErrorCode error = SetSegment(path, index, pending)) return error;
  }
  return pieces.Unlock();
}

namespace {

// Makes the path of one region inside container; nothing for a region
// without contours or whose first contour has no primitives.
[[nodiscard]] ErrorCode MakeRegionPath(const RegionKey& key, ArtHandle container, const OffscreenImage& work,
                                       MemHandle colorList, const EmissionSettings& settings) {
  std::vector<MemHandle> contours;
  if (ErrorCode error = CopyHandles(key.region, kRegionHeaderSize, &contours)) return error;
  const size_t contourCount = contours.size();
  if (contourCount == 0) return kNoError;
  Contour first{};
  if (ErrorCode error = ReadContour(contours[0], &first)) return error;
  if (first.primitives == 0) return kNoError;

  OwnedArt path;
  if (ErrorCode error = path.New(kArtTypePath, container)) return error;
  for (size_t k = 0; k < contourCount; ++k) {
    const MemHandle contour = contours[k];
    Contour record{};
    if (ErrorCode error = ReadContour(contour, &record)) return error;
    const bool reversed = record.rightValue != key.walkValue;
    const bool closesRegion = k + 1 == contourCount && contourCount > 1;
    if (ErrorCode error = AppendContour(contour, path.Get(), work.matrix, reversed, closesRegion))
      return error;
  }
  if (ErrorCode error = SetPathClosed(path.Get(), true)) return error;
  PathStyle style{};
  if (ErrorCode error = RegionStyle(settings, colorList, key.value, &style)) return error;
  if (ErrorCode error = SetPathStyle(path.Get(), style)) return error;
  if (ErrorCode error = SetSelected(path.Get())) return error;
  path.Keep();
  return kNoError;
}

}  // namespace

uint32_t WhiteValue(const OffscreenImage& work, int32_t includeWhite) {
  if (includeWhite != 0) return kNoWhiteValue;
  const uint32_t index = work.NearestIndex(PixelColor{0, 65535, 65535, 65535});
  PixelColor color{};
  if (index == kPixelOutside || !work.GetPixelColor(index, &color)) return kNoWhiteValue;
  if (color.red < kWhiteChannelFloor || color.green < kWhiteChannelFloor || color.blue < kWhiteChannelFloor) {
    return kNoWhiteValue;
  }
  return index;
}

ErrorCode EmitPaths(ContourGraph* graph, const OffscreenImage& work, MemHandle colorList,
                    const EmissionSettings& settings, ProgressMeter* progress, ArtHandle* group) {
  *group = nullptr;
  if (settings.method == kMethodColors && colorList == 0) return kVectorizeError;
  if (ProgressMeter::CancelRequested()) return kUserCanceledError;
  if (graph->RegionList() == 0) {
    const RegionSettings regionSettings{settings.minimumSurface, settings.method, settings.nested};
    if (ErrorCode error = BuildRegions(graph, regionSettings)) return error;
    if (graph->RegionList() == 0) return kVectorizeError;
  }

  OwnedHandle keys;
  size_t regionCount = 0;
  if (ErrorCode error = SortRegions(graph->RegionList(), settings.nested, &keys, &regionCount)) return error;
  progress->SetStageWork(static_cast<int64_t>(regionCount));
  progress->ReportProgress(0);

  const uint32_t white = WhiteValue(work, settings.includeWhite);
  const bool trap = settings.nested != 0;
  OwnedArt output;  // the group: disposed of with everything in it unless kept
  ArtHandle compound = nullptr;
  uint32_t collected = kNoWhiteValue;  // the value the current compound path gathers

  // Locked for the whole walk: nothing below changes the keys' handle.
  HandleSpan<RegionKey> sorted;
  if (ErrorCode error = sorted.Open(keys.Get())) return error;
  for (size_t i = 0; i < regionCount; ++i) {
    const RegionKey key = sorted[i];
    if (key.value != white) {
      if (output.Get() == nullptr) {
        if (ErrorCode error = output.New(kArtTypeGroup, nullptr)) return error;
      }
      ArtHandle container = output.Get();
      if (trap) {
        if (compound == nullptr || key.value != collected) {
          bool empty = compound == nullptr;
          if (compound != nullptr) {
            if (ErrorCode error = HoldsNoArt(compound, &empty)) return error;
          }
          if (compound == nullptr || !empty) {
            if (ErrorCode error = NewArtIn(kArtTypeCompoundPath, output.Get(), &compound)) return error;
          }
          collected = key.value;
        }
        container = compound;
      }
      if (ErrorCode error = MakeRegionPath(key, container, work, colorList, settings)) return error;
    }
    progress->ReportProgress(static_cast<int64_t>(i + 1));
    if (ProgressMeter::CancelRequested()) return kUserCanceledError;
  }
  if (ErrorCode error = sorted.Close()) return error;

  if (output.Get() == nullptr) return kNoError;
  if (compound != nullptr) {
    bool empty = false;
    if (ErrorCode error = HoldsNoArt(compound, &empty)) return error;
    if (empty) {
      if (ErrorCode error = DisposeArt(compound)) return error;
    }
  }
  bool emptyGroup = false;
  if (ErrorCode error = HoldsNoArt(output.Get(), &emptyGroup)) return error;
  if (emptyGroup) return kNoError;  // the guard disposes of it
  if (ErrorCode error = SetSelected(output.Get())) return error;
  *group = output.Keep();
  return kNoError;
}

}  // namespace contorneum
