// The tables are built at compile time; these checks catch a mistyped entry in the ramps.
#include "devices/lighting/light_tables.h"

namespace vantor {
namespace {

template <size_t N>
constexpr bool StrictlyRising(const std::array<uint8_t, N>& values) {
  for (size_t j = 1; j < N; ++j) {
    if (values[j] <= values[j - 1]) return false;
  }
  return true;
}

template <size_t N>
constexpr bool StrictlyFalling(const std::array<uint8_t, N>& values) {
  for (size_t j = 1; j < N; ++j) {
    if (values[j] >= values[j - 1]) return false;
  }
  return true;
}

static_assert(StrictlyRising(kRiseRamp) && kRiseRamp.back() == 255);
static_assert(StrictlyFalling(kFallRamp) && kFallRamp.back() == 0);
static_assert(StrictlyRising(kBreathingRise) && kBreathingRise.front() == 0 && kBreathingRise.back() == 255);
static_assert(kWaveCurve.front() == 22 && kWaveCurve[47] == 255 && kWaveCurve[48] == 255 && kWaveCurve.back() == 22);

}  // namespace
}  // namespace vantor
