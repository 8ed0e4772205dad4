#include "formats/compound_regions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace contorneum::host {
namespace {

// Lines across the whole height: enough that every subpath of a pixel or
// more in height holds one (a 16384-row image has a line every 0.5 row), so
// that one pass over each line places many subpaths.
constexpr int32_t kLines = 32768;
// Keeps the lines off the whole and half coordinates where traced vertices lie.
constexpr double kLineOffset = 0.2371;

struct Edge {
  double low, high;  // y range, low < high
  double x0, y0, x1, y1;
  int32_t subpath;
};

struct Event {
  double x;
  int32_t subpath;
  bool query;  // a point inside subpath, not a crossing
};

double SignedArea(const std::vector<RegionPoint>& points) {
  double twice = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const RegionPoint& a = points[i];
    const RegionPoint& b = points[(i + 1) % points.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2;
}

}  // namespace

std::optional<std::vector<int32_t>> CompoundRegions(const std::vector<std::vector<RegionPoint>>& subpaths,
                                                    bool evenOdd) {
  const int32_t count = static_cast<int32_t>(subpaths.size());
  std::vector<double> area(subpaths.size());
  std::vector<double> top(subpaths.size()), bottom(subpaths.size());
  double minY = std::numeric_limits<double>::infinity();
  double maxY = -minY;
  std::vector<Edge> edges;
  for (int32_t i = 0; i < count; ++i) {
    const std::vector<RegionPoint>& points = subpaths[i];
    area[i] = points.size() >= 3 ? SignedArea(points) : 0;
    top[i] = std::numeric_limits<double>::infinity();
    bottom[i] = -top[i];
    for (size_t k = 0; k < points.size(); ++k) {
      const RegionPoint& a = points[k];
      const RegionPoint& b = points[(k + 1) % points.size()];
      top[i] = std::min(top[i], a.y);
      bottom[i] = std::max(bottom[i], a.y);
      if (a.y != b.y) edges.push_back(Edge{std::min(a.y, b.y), std::max(a.y, b.y), a.x, a.y, b.x, b.y, i});
    }
    minY = std::min(minY, top[i]);
    maxY = std::max(maxY, bottom[i]);
  }

  // Each subpath's line: the shared line nearest its middle when one lies
  // strictly inside it, else one of its own.
  const double spacing = maxY > minY ? (maxY - minY) / kLines : 1;
  std::vector<std::pair<double, int32_t>> queries;  // line y, subpath
  for (int32_t i = 0; i < count; ++i) {
    if (!(bottom[i] > top[i]) || area[i] == 0) continue;
    const double middle = (top[i] + bottom[i]) / 2;
    double y = minY + (std::round((middle - minY) / spacing - kLineOffset) + kLineOffset) * spacing;
    if (!(y > top[i] && y < bottom[i])) y = top[i] + (bottom[i] - top[i]) * (0.5 - kLineOffset / 10);
    queries.emplace_back(y, i);
  }
  std::sort(queries.begin(), queries.end());
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.low < b.low; });

  std::vector<int32_t> parent(subpaths.size(), -1);
  std::vector<int32_t> queryLine(subpaths.size(), -1);
  std::vector<double> firstCrossing(subpaths.size()), secondCrossing(subpaths.size());
  std::vector<int8_t> crossings(subpaths.size(), 0);
  std::vector<int32_t> openAt(subpaths.size(), -1);  // position in open, -1: closed
  std::vector<int32_t> active;
  std::vector<int32_t> open;
  std::vector<Event> events;
  size_t nextEdge = 0;
  for (size_t q = 0; q < queries.size();) {
    const double y = queries[q].first;
    size_t end = q;
    while (end < queries.size() && queries[end].first == y) {
      queryLine[queries[end].second] = static_cast<int32_t>(q);
      crossings[queries[end].second] = 0;
      ++end;
    }
    while (nextEdge < edges.size() && edges[nextEdge].low <= y)
      active.push_back(static_cast<int32_t>(nextEdge++));
    std::erase_if(active, [&](int32_t e) { return edges[e].high <= y; });

    events.clear();
    for (int32_t e : active) {
      const Edge& edge = edges[e];
      if (edge.low > y) continue;
      const double x = edge.x0 + (y - edge.y0) * (edge.x1 - edge.x0) / (edge.y1 - edge.y0);
      events.push_back(Event{x, edge.subpath, false});
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.x < b.x; });
    // A point inside each subpath placed on this line: the middle of the
    // span between its first two crossings.
    for (const Event& event : events) {
      const int32_t s = event.subpath;
      if (queryLine[s] != static_cast<int32_t>(q) || crossings[s] >= 2) continue;
      (crossings[s] == 0 ? firstCrossing[s] : secondCrossing[s]) = event.x;
      ++crossings[s];
    }
    const size_t crossingCount = events.size();
    for (size_t k = q; k < end; ++k) {
      const int32_t s = queries[k].second;
      if (crossings[s] == 2) events.push_back(Event{(firstCrossing[s] + secondCrossing[s]) / 2, s, true});
    }
    const auto byX = [](const Event& a, const Event& b) { return a.x < b.x; };
    std::sort(events.begin() + static_cast<std::ptrdiff_t>(crossingCount), events.end(), byX);
    std::inplace_merge(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(crossingCount),
                       events.end(), byX);

    // The subpaths open at a point hold it; the smallest larger one is the parent.
    for (const Event& event : events) {
      const int32_t s = event.subpath;
      if (event.query) {
        double best = std::numeric_limits<double>::infinity();
        for (int32_t candidate : open) {
          const double size = std::fabs(area[candidate]);
          if (candidate != s && size > std::fabs(area[s]) && size < best) {
            best = size;
            parent[s] = candidate;
          }
        }
      } else if (openAt[s] >= 0) {
        const int32_t last = open.back();
        open[openAt[s]] = last;
        openAt[last] = openAt[s];
        open.pop_back();
        openAt[s] = -1;
      } else {
        openAt[s] = static_cast<int32_t>(open.size());
        open.push_back(s);
      }
    }
    for (int32_t s : open) openAt[s] = -1;
    open.clear();
    q = end;
  }

  // Parents are larger, so depths follow in order of size.
  std::vector<int32_t> bySize(subpaths.size());
  for (int32_t i = 0; i < count; ++i) bySize[i] = i;
  std::sort(bySize.begin(), bySize.end(),
            [&](int32_t a, int32_t b) { return std::fabs(area[a]) > std::fabs(area[b]); });
  std::vector<int32_t> depth(subpaths.size(), 0);
  for (int32_t i : bySize) depth[i] = parent[i] < 0 ? 0 : depth[parent[i]] + 1;

  std::vector<int32_t> region(subpaths.size());
  for (int32_t i = 0; i < count; ++i) region[i] = depth[i] % 2 == 0 ? i : parent[i];
  if (evenOdd) return region;

  // With the nonzero rule a point is painted when the turns of the subpaths
  // around it add up to anything but 0; once split, when the turns of any
  // one region's subpaths around it do. Along every chain of nesting (pairs
  // of outline and hole, and a last outline) the two must agree.
  struct Sum {
    int32_t turns = 0;
    bool anyRegion = false;  // some region's own turns are not 0
  };
  const auto turn = [&](int32_t i) { return area[i] > 0 ? 1 : area[i] < 0 ? -1 : 0; };
  std::vector<Sum> through(subpaths.size());  // a hole's: its chain's pairs, its own included
  for (int32_t i : bySize) {
    const int32_t p = parent[i];
    if (depth[i] % 2 == 0) {
      const Sum above = p >= 0 ? through[p] : Sum{};
      const int32_t total = above.turns + turn(i);
      if (total == 0 && (above.anyRegion || turn(i) != 0)) return std::nullopt;
    } else {
      const int32_t grand = parent[p];
      const Sum above = grand >= 0 ? through[grand] : Sum{};
      const int32_t pair = turn(p) + turn(i);
      through[i] = Sum{above.turns + pair, above.anyRegion || pair != 0};
      if (through[i].turns == 0 && through[i].anyRegion) return std::nullopt;
    }
  }
  return region;
}

}  // namespace contorneum::host
