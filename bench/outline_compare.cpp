// outline_compare BEFORE.svg AFTER.svg: what a path correction did to a
// drawing, measured the same way whichever program wrote AFTER, so that two
// simplifiers are held to one ruler.
//
// Both files go through our SVG reader, so geometry is in document space
// whatever transforms either file uses. The documents are read apart, so art
// identities mean nothing across them: drawn elements (a <path> or shape with
// its subpaths) are paired by their SVG id when it is unique in both files,
// the rest in document order; the subpaths of a pair in order. Pairing in
// order is an alignment, not a zip: a simplifier may drop a subpath or a
// whole element, and everything after it must still meet its own partner.
// The alignment leaves out as few items as the counts allow, and where it
// must leave one out, it picks the places where the pairs' bounding boxes
// differ least (the largest difference of a box edge, summed).
//
// Printed, one "name value" per line:
//   anchors_before, anchors_after  every path's anchors in each file
//   largest_distance  the largest Hausdorff distance between paired subpaths
//                     (SampleOutline and PolylineHausdorffDistance, as
//                     --stats measures); a subpath left without partner
//                     counts as collapsed to its box's centre
//   largest_at        the id of BEFORE's element there, and its box
//   corners, corners_lost  BEFORE's anchors whose two tangents turn by more
//                     than --corner-angle degrees, and those with no anchor
//                     of the paired element within --corner-radius units
//   elements_paired, elements_removed, elements_added, subpaths_removed,
//   subpaths_added
// With --list, every lost corner follows as "lost ID X Y" (document space).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/outline_distance.h"
#include "formats/vector_document.h"

namespace contorneum::host {
namespace {

struct Box {
  double left = std::numeric_limits<double>::infinity();
  double bottom = std::numeric_limits<double>::infinity();
  double right = -std::numeric_limits<double>::infinity();
  double top = -std::numeric_limits<double>::infinity();

  void Add(const Box& other) {
    left = std::min(left, other.left);
    bottom = std::min(bottom, other.bottom);
    right = std::max(right, other.right);
    top = std::max(top, other.top);
  }
};

struct Subpath {
  const PathArt* path = nullptr;
  std::vector<RealPoint> samples;
  Box box;
};

// One drawn element: the art the reader made of it and its subpaths in order.
struct Element {
  std::string id;  // empty when the element had none
  std::vector<Subpath> subpaths;
  Box box;
};

std::string SvgId(const ArtTree& tree, ArtId art) {
  if (const SourceMarkup* source = tree.Source(art)) {
    for (const auto& [name, value] : source->attributes)
      if (name == "id") return value;
  }
  return {};
}

Subpath SubpathOf(const PathArt& path) {
  Subpath subpath{&path, SampleOutline(path), {}};
  for (const RealPoint& p : subpath.samples) subpath.box.Add(Box{p.h, p.v, p.h, p.v});
  return subpath;
}

// Paths in document order; the paths of a compound path (one <path> of
// several subpaths) form one element.
std::vector<Element> ElementsOf(const Document& document) {
  std::vector<Element> elements;
  const ArtTree& tree = document.Art();
  ArtId compound;
  document.Walk([&](ArtId art) {
    if (tree.Kind(art) == ArtKind::kCompoundPath) {
      compound = art;
      elements.push_back(Element{SvgId(tree, art), {}, {}});
      return WalkStep::kContinue;
    }
    const PathArt* path = tree.Path(art);
    if (path == nullptr || path->SegmentCount() == 0) return WalkStep::kContinue;
    if (compound.IsNull() || tree.Parent(art) != compound)
      elements.push_back(Element{SvgId(tree, art), {}, {}});
    elements.back().subpaths.push_back(SubpathOf(*path));
    elements.back().box.Add(elements.back().subpaths.back().box);
    return WalkStep::kContinue;
  });
  std::erase_if(elements, [](const Element& e) { return e.subpaths.empty(); });
  return elements;
}

double BoxDifference(const Box& a, const Box& b) {
  return std::max({std::fabs(a.left - b.left), std::fabs(a.bottom - b.bottom), std::fabs(a.right - b.right),
                   std::fabs(a.top - b.top)});
}

// The alignment of two sequences of boxes that keeps their order and leaves
// out fewest items, of least box difference among those: for each of a, the
// index of its partner in b, if any. Only cells within a band around the
// diagonal as wide as the difference in length and some slack are filled,
// which is all that dropping items from one side needs.
std::vector<std::optional<size_t>> Align(const std::vector<Box>& a, const std::vector<Box>& b) {
  constexpr size_t kSlack = 16;
  const size_t n = a.size(), m = b.size();
  const size_t band = (n > m ? n - m : m - n) + kSlack;
  const auto inBand = [&](size_t i, size_t j) { return (i > j ? i - j : j - i) <= band; };
  constexpr double kOut = std::numeric_limits<double>::infinity();
  // Above any sum of box differences in a drawing: one item fewer left out
  // always wins.
  constexpr double kLeftOut = 1e15;
  enum class Step : uint8_t { kPair, kSkipA, kSkipB };
  const size_t width = 2 * band + 1;
  std::vector<double> cost((n + 1) * width, kOut);
  std::vector<Step> step(cost.size(), Step::kPair);
  const auto at = [&](size_t i, size_t j) { return i * width + (j + band - i); };
  cost[at(0, 0)] = 0;
  for (size_t i = 0; i <= n; ++i) {
    for (size_t j = i > band ? i - band : 0; j <= m && j <= i + band; ++j) {
      if (i == 0 && j == 0) continue;
      double best = kOut;
      Step chosen = Step::kPair;
      if (i > 0 && j > 0) best = cost[at(i - 1, j - 1)] + BoxDifference(a[i - 1], b[j - 1]);
      if (i > 0 && inBand(i - 1, j) && cost[at(i - 1, j)] + kLeftOut < best) {
        best = cost[at(i - 1, j)] + kLeftOut;
        chosen = Step::kSkipA;
      }
      if (j > 0 && inBand(i, j - 1) && cost[at(i, j - 1)] + kLeftOut < best) {
        best = cost[at(i, j - 1)] + kLeftOut;
        chosen = Step::kSkipB;
      }
      cost[at(i, j)] = best;
      step[at(i, j)] = chosen;
    }
  }
  std::vector<std::optional<size_t>> partner(n);
  for (size_t i = n, j = m; i > 0 || j > 0;) {
    switch (step[at(i, j)]) {
      case Step::kPair:
        partner[--i] = --j;
        break;
      case Step::kSkipA:
        --i;
        break;
      case Step::kSkipB:
        --j;
        break;
    }
  }
  return partner;
}

// For each element of before, the index of its partner in after, if any: the
// one of the same id when both files give it to exactly one element, else
// by alignment of the rest in order.
std::vector<std::optional<size_t>> Pair(const std::vector<Element>& before,
                                        const std::vector<Element>& after) {
  std::unordered_map<std::string, int32_t> countBefore, countAfter;
  std::unordered_map<std::string, size_t> indexAfter;
  for (const Element& e : before)
    if (!e.id.empty()) ++countBefore[e.id];
  for (size_t j = 0; j < after.size(); ++j) {
    if (after[j].id.empty()) continue;
    ++countAfter[after[j].id];
    indexAfter[after[j].id] = j;
  }
  const auto unique = [&](const std::string& id) {
    return !id.empty() && countBefore[id] == 1 && countAfter[id] == 1;
  };
  std::vector<std::optional<size_t>> partner(before.size());
  std::vector<size_t> restBefore, restAfter;
  std::vector<Box> boxesBefore, boxesAfter;
  for (size_t i = 0; i < before.size(); ++i) {
    if (unique(before[i].id)) {
      partner[i] = indexAfter[before[i].id];
    } else {
      restBefore.push_back(i);
      boxesBefore.push_back(before[i].box);
    }
  }
  for (size_t j = 0; j < after.size(); ++j) {
    if (unique(after[j].id)) continue;
    restAfter.push_back(j);
    boxesAfter.push_back(after[j].box);
  }
  const std::vector<std::optional<size_t>> aligned = Align(boxesBefore, boxesAfter);
  for (size_t k = 0; k < restBefore.size(); ++k)
    if (aligned[k]) partner[restBefore[k]] = restAfter[*aligned[k]];
  return partner;
}

// The distance of a subpath left without partner: as if it had collapsed to
// the centre of its box.
double CollapseDistance(const Subpath& subpath) {
  const RealPoint centre{static_cast<float>((subpath.box.left + subpath.box.right) / 2),
                         static_cast<float>((subpath.box.bottom + subpath.box.top) / 2)};
  return PolylineHausdorffDistance(subpath.samples, std::span<const RealPoint>(&centre, 1));
}

struct Vector {
  double x = 0, y = 0;
};

Vector Between(const RealPoint& from, const RealPoint& to) {
  return Vector{double{to.h} - from.h, double{to.v} - from.v};
}

bool IsZero(Vector v) {
  return v.x == 0 && v.y == 0;
}

// The turn at anchor i in degrees, between the tangent arriving and the one
// leaving (a handle on its anchor gives way to the curve's next control
// point); none at the ends of an open path.
std::optional<double> TurnDegrees(const PathArt& path, size_t i) {
  const std::span<const PathSegment> s = path.Segments();
  const size_t n = s.size();
  if (n < 2 || (!path.Closed() && (i == 0 || i + 1 == n))) return std::nullopt;
  const PathSegment& previous = s[(i + n - 1) % n];
  const PathSegment& here = s[i];
  const PathSegment& next = s[(i + 1) % n];
  Vector in = Between(here.in, here.p);
  if (IsZero(in)) in = Between(previous.out, here.p);
  if (IsZero(in)) in = Between(previous.p, here.p);
  Vector out = Between(here.p, here.out);
  if (IsZero(out)) out = Between(here.p, next.in);
  if (IsZero(out)) out = Between(here.p, next.p);
  if (IsZero(in) || IsZero(out)) return std::nullopt;
  const double angle = std::atan2(in.x * out.y - in.y * out.x, in.x * out.x + in.y * out.y);
  return std::fabs(angle) * 180 / std::numbers::pi;
}

// The anchors of an element bucketed by cells of the search radius, so that
// a query looks at nine cells.
class AnchorGrid {
 public:
  AnchorGrid(const Element& element, double radius) : radius_(radius) {
    for (const Subpath& subpath : element.subpaths)
      for (const PathSegment& s : subpath.path->Segments()) cells_[Key(s.p.h, s.p.v)].push_back(s.p);
  }

  bool AnyWithin(const RealPoint& p) const {
    const int64_t cx = Cell(p.h), cy = Cell(p.v);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        const auto found = cells_.find(Pack(cx + dx, cy + dy));
        if (found == cells_.end()) continue;
        for (const RealPoint& q : found->second)
          if (std::hypot(double{q.h} - p.h, double{q.v} - p.v) <= radius_) return true;
      }
    return false;
  }

 private:
  int64_t Cell(double x) const { return static_cast<int64_t>(std::floor(x / radius_)); }
  static uint64_t Pack(int64_t x, int64_t y) {
    return (static_cast<uint64_t>(x) << 32) ^ static_cast<uint64_t>(y & 0xFFFFFFFF);
  }
  uint64_t Key(double x, double y) const { return Pack(Cell(x), Cell(y)); }

  double radius_;
  std::unordered_map<uint64_t, std::vector<RealPoint>> cells_;
};

struct Options {
  std::string before, after;
  double cornerDegrees = 30;
  double cornerRadius = 0.5;
  bool list = false;
};

int Usage(const char* message) {
  std::fprintf(stderr,
               "outline_compare: %s\n"
               "usage: outline_compare BEFORE.svg AFTER.svg [--corner-angle DEGREES] [--corner-radius UNITS] "
               "[--list]\n",
               message);
  return 2;
}

int Run(const Options& options) {
  StatusOr<Document> before = ReadVectorDocument(options.before);
  if (!before.ok()) {
    std::fprintf(stderr, "outline_compare: %s\n", before.message().c_str());
    return 1;
  }
  StatusOr<Document> after = ReadVectorDocument(options.after);
  if (!after.ok()) {
    std::fprintf(stderr, "outline_compare: %s\n", after.message().c_str());
    return 1;
  }
  const std::vector<Element> old = ElementsOf(before.value());
  const std::vector<Element> now = ElementsOf(after.value());
  const std::vector<std::optional<size_t>> partner = Pair(old, now);

  int64_t anchorsBefore = 0, anchorsAfter = 0, corners = 0, cornersLost = 0;
  int64_t paired = 0, subpathsRemoved = 0, subpathsAdded = 0;
  double largest = 0;
  std::string largestAt = "-";
  std::vector<std::string> lost;
  const auto consider = [&](double distance, const Element& element, size_t index, const Box& box) {
    if (distance <= largest) return;
    largest = distance;
    char text[256];
    std::snprintf(text, sizeof text, "%s %.2f,%.2f,%.2f,%.2f",
                  element.id.empty() ? ("#" + std::to_string(index)).c_str() : element.id.c_str(), box.left,
                  box.bottom, box.right, box.top);
    largestAt = text;
  };
  std::vector<bool> pairedAfter(now.size(), false);
  for (const Element& e : now)
    for (const Subpath& subpath : e.subpaths) anchorsAfter += subpath.path->SegmentCount();
  for (size_t i = 0; i < old.size(); ++i) {
    const Element& was = old[i];
    for (const Subpath& subpath : was.subpaths) anchorsBefore += subpath.path->SegmentCount();
    const Element* is = partner[i] ? &now[*partner[i]] : nullptr;
    if (is == nullptr) {
      subpathsRemoved += static_cast<int64_t>(was.subpaths.size());
      for (const Subpath& subpath : was.subpaths) consider(CollapseDistance(subpath), was, i, subpath.box);
    } else {
      ++paired;
      pairedAfter[*partner[i]] = true;
      std::vector<Box> boxesWas, boxesIs;
      for (const Subpath& subpath : was.subpaths) boxesWas.push_back(subpath.box);
      for (const Subpath& subpath : is->subpaths) boxesIs.push_back(subpath.box);
      const std::vector<std::optional<size_t>> pairs = Align(boxesWas, boxesIs);
      std::vector<bool> taken(is->subpaths.size(), false);
      for (size_t k = 0; k < was.subpaths.size(); ++k) {
        const Subpath& subpath = was.subpaths[k];
        if (!pairs[k]) {
          ++subpathsRemoved;
          consider(CollapseDistance(subpath), was, i, subpath.box);
          continue;
        }
        taken[*pairs[k]] = true;
        consider(PolylineHausdorffDistance(subpath.samples, is->subpaths[*pairs[k]].samples), was, i,
                 subpath.box);
      }
      for (size_t k = 0; k < is->subpaths.size(); ++k) {
        if (taken[k]) continue;
        ++subpathsAdded;
        consider(CollapseDistance(is->subpaths[k]), was, i, is->subpaths[k].box);
      }
    }
    std::optional<AnchorGrid> grid;
    if (is != nullptr) grid.emplace(*is, options.cornerRadius);
    for (const Subpath& subpath : was.subpaths) {
      const std::span<const PathSegment> segments = subpath.path->Segments();
      for (size_t a = 0; a < segments.size(); ++a) {
        const std::optional<double> turn = TurnDegrees(*subpath.path, a);
        if (!turn || *turn <= options.cornerDegrees) continue;
        ++corners;
        const RealPoint& p = segments[a].p;
        if (grid && grid->AnyWithin(p)) continue;
        ++cornersLost;
        if (options.list) {
          char line[256];
          std::snprintf(line, sizeof line, "lost %s %.3f %.3f", was.id.empty() ? "-" : was.id.c_str(), p.h,
                        p.v);
          lost.emplace_back(line);
        }
      }
    }
  }
  int64_t added = 0;
  for (size_t j = 0; j < now.size(); ++j) {
    if (pairedAfter[j]) continue;
    ++added;
    subpathsAdded += static_cast<int64_t>(now[j].subpaths.size());
    for (const Subpath& subpath : now[j].subpaths)
      consider(CollapseDistance(subpath), now[j], j, subpath.box);
  }
  std::printf("anchors_before %lld\nanchors_after %lld\nlargest_distance %.6f\nlargest_at %s\n",
              static_cast<long long>(anchorsBefore), static_cast<long long>(anchorsAfter), largest,
              largestAt.c_str());
  std::printf(
      "corners %lld\ncorners_lost %lld\nelements_paired %lld\nelements_removed %lld\n"
      "elements_added %lld\nsubpaths_removed %lld\nsubpaths_added %lld\n",
      static_cast<long long>(corners), static_cast<long long>(cornersLost), static_cast<long long>(paired),
      static_cast<long long>(old.size()) - paired, static_cast<long long>(added),
      static_cast<long long>(subpathsRemoved), static_cast<long long>(subpathsAdded));
  for (const std::string& line : lost) std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace
}  // namespace contorneum::host

int main(int argc, char** argv) {
  contorneum::host::Options options;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const auto number = [&](double* value) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      *value = std::strtod(argv[++i], &end);
      return *end == '\0' && *value > 0;
    };
    if (argument == "--corner-angle") {
      if (!number(&options.cornerDegrees))
        return contorneum::host::Usage("--corner-angle takes degrees above 0");
    } else if (argument == "--corner-radius") {
      if (!number(&options.cornerRadius))
        return contorneum::host::Usage("--corner-radius takes units above 0");
    } else if (argument == "--list") {
      options.list = true;
    } else if (argument.starts_with("--")) {
      return contorneum::host::Usage("unknown option");
    } else {
      files.emplace_back(argument);
    }
  }
  if (files.size() != 2) return contorneum::host::Usage("two SVG files are needed");
  options.before = files[0];
  options.after = files[1];
  return contorneum::host::Run(options);
}
