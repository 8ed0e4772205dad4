// A plain copy of a ContourGraph, read through the handles, for assertions.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "graph/contour_graph.h"

namespace contorneum {

struct JunctionCopy {
  MemHandle handle;
  Junction header;
  // The handles stored after the fixed header, in stored order. A loop is listed here twice, once
  // for each end, so two entries can mean a single contour.
  std::vector<MemHandle> contours;
};

struct ContourCopy {
  MemHandle handle;
  Contour record;
  std::vector<Run> runs;
};

struct RegionCopy {
  MemHandle handle;
  Region header;
  std::vector<MemHandle> contours;
};

// Holds copies, so its contents stay as they were when the graph changes later and a test can
// compare before with after. The lookups return pointers into these vectors, valid no longer than
// the snapshot itself; no match gives null.
struct GraphSnapshot {
  std::vector<JunctionCopy> junctions;
  std::vector<ContourCopy> contours;
  std::vector<RegionCopy> regions;

  const JunctionCopy* JunctionAt(int32_t x, int32_t y) const {
    for (const JunctionCopy& junction : junctions) {
      if (junction.header.x == x && junction.header.y == y) return &junction;
    }
    return nullptr;
  }
  const JunctionCopy* FindJunction(MemHandle handle) const {
    for (const JunctionCopy& junction : junctions) {
      if (junction.handle == handle) return &junction;
    }
    return nullptr;
  }
  const ContourCopy* FindContour(MemHandle handle) const {
    for (const ContourCopy& contour : contours) {
      if (contour.handle == handle) return &contour;
    }
    return nullptr;
  }
  const RegionCopy* FindRegion(MemHandle handle) const {
    for (const RegionCopy& region : regions) {
      if (region.handle == handle) return &region;
    }
    return nullptr;
  }
};

// Reads the handles that follow headerSize bytes: 0 for the graph's own lists, the header size for
// a junction or region. Checks use EXPECT because ASSERT can't stand in a function that returns a
// value, so reading goes on after a failure.
inline std::vector<MemHandle> ReadHandleList(MemHandle handle, size_t headerSize) {
  size_t count = 0;
  EXPECT_EQ(CountRecords(handle, headerSize, sizeof(MemHandle), &count), kNoError);
  std::vector<MemHandle> values(count);
  size_t read = 0;
  if (count > 0) {
    EXPECT_EQ(ReadHandles(handle, headerSize, values.data(), count, &read), kNoError);
  }
  return values;
}

inline std::vector<Run> ReadRunList(MemHandle runs) {
  size_t count = 0;
  EXPECT_EQ(CountRecords(runs, 0, sizeof(Run), &count), kNoError);
  std::vector<Run> records(count);
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(ReadRecord(runs, i * sizeof(Run), &records[i]), kNoError);
  }
  return records;
}

inline GraphSnapshot Snapshot(const ContourGraph& graph) {
  GraphSnapshot snapshot;
  for (MemHandle handle : ReadHandleList(graph.JunctionList(), 0)) {
    JunctionCopy copy{handle, {}, ReadHandleList(handle, kJunctionHeaderSize)};
    EXPECT_EQ(ReadJunction(handle, &copy.header), kNoError);
    snapshot.junctions.push_back(copy);
  }
  for (MemHandle handle : ReadHandleList(graph.ContourList(), 0)) {
    ContourCopy copy{handle, {}, {}};
    // The record has to be read first, since it supplies the handle of the runs.
    EXPECT_EQ(ReadContour(handle, &copy.record), kNoError);
    copy.runs = ReadRunList(copy.record.runs);
    snapshot.contours.push_back(copy);
  }
  // Region list 0 leaves regions empty, so a graph can also be copied between tracing and region
  // building.
  if (graph.RegionList() != 0) {
    for (MemHandle handle : ReadHandleList(graph.RegionList(), 0)) {
      RegionCopy copy{handle, {}, ReadHandleList(handle, kRegionHeaderSize)};
      EXPECT_EQ(ReadRecord(handle, 0, &copy.header), kNoError);
      snapshot.regions.push_back(copy);
    }
  }
  return snapshot;
}

// Compares the low two bits of direction, so 1 and 5 count as equal; fields besides these four are
// left out.
inline bool SameRun(const Run& a, const Run& b) {
  return a.x == b.x && a.y == b.y && a.length == b.length && (a.direction & 3) == (b.direction & 3);
}

// Prints the masked direction, so a failure message shows the same four values that SameRun
// compares.
inline std::ostream& operator<<(std::ostream& out, const Run& run) {
  return out << "(" << run.x << ", " << run.y << ", " << run.length << ", " << (run.direction & 3) << ")";
}

inline std::string RunsText(const std::vector<Run>& runs) {
  std::ostringstream out;
  for (const Run& run : runs) out << run;
  return out.str();
}

}  // namespace contorneum
