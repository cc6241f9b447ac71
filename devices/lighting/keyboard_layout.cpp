#include "devices/lighting/keyboard_layout.h"

#include <algorithm>

namespace vantor {
namespace {

constexpr uint8_t N = kNoKey;

// Page keys by the keyboard usage of their factory codes: macro keys M1-M5 (120-124) in a
// column left of the main block; the main block in columns 1-15 with the Japanese, Korean and
// ISO extra keys where those boards have them (Yen beside Backspace, the ISO backslash beside
// the left Shift, Ro before the right Shift, the conversion and language keys around the
// space bar); the navigation block in 16-18 and the number pad in 19-22, its comma below the
// plus key. The two special keys 16 and 17 sit above the number pad. Page keys 18, 19, 20, 62
// and 104 carry the unused code and are left out: they all stand for one and the same device
// entry, so none of them is a key of its own, and the effects that walk the matrix keep them
// dark.
constexpr KeyMatrix kMatrix{{
    // 0   1    2    3    4    5    6    7    8    9    10   11   12   13   14   15   16   17   18   19   20   21   22
    {N, 0, N, 1, 2, 3, 4, N, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, N, N},
    {120, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 101, 34, 35, 36, 37, 38, 39, 40, 41},
    {121, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, N, 55, 56, 57, 58, 59, 60, 61, 119},
    {122, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, N, N, 75, N, N, N, 76, 77, 78, 103},
    {123, 84, 102, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 100, N, 95, N, 96, N, 97, 98, 99, 118},
    {124, 105, 106, 107, 80, 82, N, 108, 81, 79, 83, 109, 125, 110, 111, 112, 113, 114, 115, 116, N, 117, N},
}};

constexpr int CountKeys() {
  int n = 0;
  for (const auto& row : kMatrix) {
    for (const uint8_t led : row) n += led != N ? 1 : 0;
  }
  return n;
}
constexpr int kKeyCount = CountKeys();

constexpr std::array<uint8_t, kKeyCount> MakeOrder() {
  std::array<uint8_t, kKeyCount> order{};
  size_t n = 0;
  for (int r = 0; r < kKeyRows; ++r) {
    for (int j = 0; j < kKeyColumns; ++j) {
      const int c = r % 2 == 0 ? j : kKeyColumns - 1 - j;
      const uint8_t led = kMatrix[static_cast<size_t>(r)][static_cast<size_t>(c)];
      if (led != N) order[n++] = led;
    }
  }
  return order;
}
constexpr auto kOrder = MakeOrder();

constexpr KeyPlaces MakePlaces() {
  KeyPlaces p{};
  p.column.fill(kNoPlace);
  p.row.fill(kNoPlace);
  p.order.fill(kNoPlace);
  p.group.fill(kNoPlace);
  for (size_t r = 0; r < kKeyRows; ++r) {
    for (size_t c = 0; c < kKeyColumns; ++c) {
      const uint8_t led = kMatrix[r][c];
      if (led == N) continue;
      p.column[led] = static_cast<uint8_t>(c);
      p.row[led] = static_cast<uint8_t>(r);
      p.group[led] = static_cast<uint8_t>(c / 2);
    }
  }
  for (size_t j = 0; j < kOrder.size(); ++j) p.order[kOrder[j]] = static_cast<uint8_t>(j);
  return p;
}
constexpr KeyPlaces kPlaces = MakePlaces();

constexpr KeyGroupTable MakeGroups() {
  KeyGroupTable groups{};
  for (size_t g = 0; g < kKeyGroups; ++g) {
    groups[g].fill(N);
    size_t n = 0;
    for (size_t c = 2 * g; c < 2 * g + 2 && c < kKeyColumns; ++c) {
      for (size_t r = 0; r < kKeyRows; ++r) groups[g][n++] = kMatrix[r][c];
    }
  }
  return groups;
}
constexpr KeyGroupTable kGroups = MakeGroups();

constexpr int kDiagonals = kKeyColumns + kKeyRows - 1;  // column + row = 0 .. 27
constexpr int kBands = kDiagonals - 1;                  // two neighbouring diagonals: 27 places
static_assert(2 * kBands - 2 == kSweepSteps, "the sweep crosses and returns in its 52 steps");

constexpr SweepTable MakeSweep() {
  SweepTable steps{};
  for (int s = 0; s < kSweepSteps; ++s) {
    const int band = s < kBands ? s : kSweepSteps - s;
    auto& step = steps[static_cast<size_t>(s)];
    step.fill(N);
    size_t n = 0;
    for (int r = 0; r < kKeyRows; ++r) {
      for (int d = band; d <= band + 1; ++d) {
        const int c = d - r;
        if (c < 0 || c >= kKeyColumns) continue;
        const uint8_t led = kMatrix[static_cast<size_t>(r)][static_cast<size_t>(c)];
        if (led != N) step[n++] = led;
      }
    }
  }
  return steps;
}
constexpr SweepTable kSweep = MakeSweep();

// The staged show's lists, by what the keys are.
constexpr uint8_t kLetters[] = {43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 64, 65, 66,
                                67, 68, 69, 70, 71, 72, 85, 86, 87, 88, 89, 90, 91};
constexpr uint8_t kTopRows[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                16, 17, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
constexpr uint8_t kSideBlocks[] = {35, 36, 37, 38, 39,  40,  41,  56,  57,  58,  59,  60,  61,  76,
                                   77, 78, 96, 97, 98,  99,  113, 114, 115, 116, 117, 118, 119, 120,
                                   121, 122, 123, 124};

}  // namespace

const KeyMatrix& KeyboardMatrix() { return kMatrix; }

std::span<const uint8_t> KeyboardKeyOrder() { return kOrder; }

const KeyPlaces& KeyboardPlaces() { return kPlaces; }

const KeyGroupTable& KeyboardGroups() { return kGroups; }

const SweepTable& KeyboardSweepSteps() { return kSweep; }

int KeyNeighbours(int led, int radius, std::span<uint8_t, kMaxNeighbours> out) {
  if (led < 0 || led >= kKeyboardLeds || kPlaces.column[static_cast<size_t>(led)] == kNoPlace) return 0;
  radius = std::clamp(radius, 0, kMaxNeighbourRadius);
  const int col = kPlaces.column[static_cast<size_t>(led)];
  const int row = kPlaces.row[static_cast<size_t>(led)];
  int n = 0;
  for (int r = std::max(0, row - radius); r <= std::min(kKeyRows - 1, row + radius); ++r) {
    for (int c = std::max(0, col - radius); c <= std::min(kKeyColumns - 1, col + radius); ++c) {
      const uint8_t other = kMatrix[static_cast<size_t>(r)][static_cast<size_t>(c)];
      if (other != N && other != led) out[static_cast<size_t>(n++)] = other;
    }
  }
  return n;
}

std::span<const uint8_t> KeyboardShowList(int list) {
  switch (list) {
    case 0:
      return kLetters;
    case 1:
      return kTopRows;
    case 2:
      return kSideBlocks;
    default:
      return {};
  }
}

}  // namespace vantor
