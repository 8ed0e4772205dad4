// The pseudo-random generator of colour extraction: a 32-bit linear
// congruential generator returning bits 16 to 30 of its state. It is seeded
// with the same value at the start of every extraction, so the same image and
// colour count always give the same colours.
#pragma once

#include <cstdint>

namespace contorneum {

class ExtractionRandom {
 public:
  // The seed every extraction starts from, so that one image always gives the
  // same colours.
  static constexpr uint32_t kSeed = 29254088;
  // The largest value Next returns.
  static constexpr int32_t kMaxValue = 32767;

  // 0 to kMaxValue.
  int32_t Next() {
    state_ = state_ * kMultiplier + kIncrement;  // wraps modulo 2^32
    return static_cast<int32_t>((state_ >> 16) & 0x7FFFu);
  }

 private:
  // The classic 15-bit linear congruential generator of C runtimes (the
  // extraction's random start windows have always come from it).
  static constexpr uint32_t kMultiplier = 214013;
  static constexpr uint32_t kIncrement = 2531011;

  uint32_t state_ = kSeed;
};

}  // namespace contorneum
