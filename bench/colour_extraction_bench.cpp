// Colour extraction on synthetic images: a smooth gradient with flat shapes on
// it, at 1 and 4 source megapixels. Extraction halves the source in both
// directions before clustering, so the clustering runs on the half-size image
// (made here by 2 x 2 averaging, outside the timing).
//
// Counters: ms_per_source_MP, the clustering time per megapixel of the source;
// peak_MB, the most heap bytes held at once during one clustering, counted by
// replacing the global operator new and delete (glibc's usable size of each
// block; allocations made before the call are not counted); colours found.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "colours/colour_clustering.h"
#include "heap_tracking.h"

namespace {

struct Image32 {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bytes;  // blue, green, red, unused; rows back to back
};

// A diagonal gradient through many hues, with flat discs and rectangles of 24
// colours on it.
Image32 MakeSource(int32_t side) {
  Image32 image{side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4)};
  constexpr int32_t kShapeCount = 24;
  struct Shape {
    int32_t x, y, radius;
    bool disc;
    uint8_t red, green, blue;
  };
  std::vector<Shape> shapes;
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int32_t i = 0; i < kShapeCount; ++i) {
    shapes.push_back(Shape{static_cast<int32_t>(next() % side), static_cast<int32_t>(next() % side),
                           static_cast<int32_t>(side / 40 + next() % (side / 10)), i % 2 == 0,
                           static_cast<uint8_t>(next()), static_cast<uint8_t>(next()),
                           static_cast<uint8_t>(next())});
  }
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      const double u = static_cast<double>(x) / side;
      const double v = static_cast<double>(y) / side;
      uint8_t red = static_cast<uint8_t>(127.5 + 127.5 * std::sin(6.0 * u + 1.0 * v));
      uint8_t green = static_cast<uint8_t>(255.0 * v);
      uint8_t blue = static_cast<uint8_t>(127.5 + 127.5 * std::cos(4.0 * v - 3.0 * u));
      for (const Shape& shape : shapes) {
        const int32_t dx = x - shape.x;
        const int32_t dy = y - shape.y;
        const bool inside = shape.disc ? dx * dx + dy * dy < shape.radius * shape.radius
                                       : std::abs(dx) < shape.radius && std::abs(dy) < shape.radius / 2;
        if (inside) {
          red = shape.red;
          green = shape.green;
          blue = shape.blue;
        }
      }
      uint8_t* pixel = image.bytes.data() + (static_cast<size_t>(y) * side + x) * 4;
      pixel[0] = blue;
      pixel[1] = green;
      pixel[2] = red;
    }
  }
  return image;
}

Image32 Halve(const Image32& source) {
  Image32 half{source.width / 2, source.height / 2, {}};
  half.bytes.resize(static_cast<size_t>(half.width) * half.height * 4);
  for (int32_t y = 0; y < half.height; ++y) {
    for (int32_t x = 0; x < half.width; ++x) {
      for (int32_t channel = 0; channel < 4; ++channel) {
        int32_t sum = 0;
        for (int32_t dy = 0; dy < 2; ++dy) {
          for (int32_t dx = 0; dx < 2; ++dx) {
            sum +=
                source.bytes[((static_cast<size_t>(2 * y + dy) * source.width) + 2 * x + dx) * 4 + channel];
          }
        }
        half.bytes[(static_cast<size_t>(y) * half.width + x) * 4 + channel] = static_cast<uint8_t>(sum / 4);
      }
    }
  }
  return half;
}

const Image32& HalfImage(int32_t sourceSide) {
  static const Image32 oneMegapixel = Halve(MakeSource(1000));
  static const Image32 fourMegapixels = Halve(MakeSource(2000));
  return sourceSide == 1000 ? oneMegapixel : fourMegapixels;
}

// Arguments: source side in pixels, wanted count as the command or tool gives it.
void BM_ClusterColours(benchmark::State& state) {
  const auto sourceSide = static_cast<int32_t>(state.range(0));
  const int32_t wanted = contorneum::ExtractionColourCount(static_cast<int32_t>(state.range(1)));
  const Image32& image = HalfImage(sourceSide);
  const double sourceMegapixels = static_cast<double>(sourceSide) * sourceSide / 1e6;
  std::vector<contorneum::Rgb16> colours;
  colours.reserve(contorneum::kMaxExtractedColours);
  double totalMs = 0.0;
  int64_t peakBytes = 0;
  for (auto _ : state) {
    const int64_t before = contorneum::bench::HeapBytes();
    contorneum::bench::ResetHeapPeak();
    const auto start = std::chrono::steady_clock::now();
    const ErrorCode error = contorneum::ClusterPixelColours(image.bytes.data(), image.width * 4, image.width,
                                                            image.height, 32, wanted, {}, &colours);
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    peakBytes = std::max(peakBytes, contorneum::bench::HeapPeak() - before);
    if (error != kNoError) {
      state.SkipWithError("clustering failed");
      break;
    }
    benchmark::DoNotOptimize(colours.data());
  }
  state.counters["ms_per_source_MP"] = totalMs / static_cast<double>(state.iterations()) / sourceMegapixels;
  state.counters["peak_MB"] = static_cast<double>(peakBytes) / (1024.0 * 1024.0);
  state.counters["colours"] = static_cast<double>(colours.size());
}

BENCHMARK(BM_ClusterColours)
    ->ArgNames({"source_side", "n"})
    ->ArgsProduct({{1000, 2000}, {0, 8, 30}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
