#pragma once
// Where the keyboard's keys sit: the key matrix of a full-size board (LED i is page key i) and
// everything the keyboard's effects derive from it: the sweep order, the twelve key groups, the
// 52 steps of the diagonal sweep, the neighbourhood of a key and the lists of the staged show.

#include <array>
#include <cstdint>
#include <span>

#include "devices/lighting/led_color.h"

namespace vantor {

inline constexpr int kKeyboardLeds = kMaxLeds;  // 126, one per key
inline constexpr int kKeyColumns = 23;
inline constexpr int kKeyRows = 6;
// A matrix cell without a key, and an LED without a place.
inline constexpr uint8_t kNoKey = 126;
inline constexpr uint8_t kNoPlace = 255;

using KeyMatrix = std::array<std::array<uint8_t, kKeyColumns>, kKeyRows>;  // [row][column]
const KeyMatrix& KeyboardMatrix();

// The keys of the matrix, row by row, each row run in the other direction than the one
// before, so that a sweep along it never jumps.
std::span<const uint8_t> KeyboardKeyOrder();

// Each LED's place; kNoPlace for an LED that is not in the matrix.
struct KeyPlaces {
  std::array<uint8_t, kKeyboardLeds> column, row, order, group;
};
const KeyPlaces& KeyboardPlaces();

// Twelve groups of twelve cells: group g is columns 2g and 2g + 1 (the last has one column).
inline constexpr int kKeyGroups = 12;
inline constexpr int kKeysPerGroup = 12;
using KeyGroupTable = std::array<std::array<uint8_t, kKeysPerGroup>, kKeyGroups>;
const KeyGroupTable& KeyboardGroups();

// The diagonal sweep: step s lights the keys of two neighbouring diagonals (column + row = b
// and b + 1), b running 0 -> 26 and back to 1: a slanted bar that crosses the board and
// returns. At most 12 keys a step; kNoKey fills the rest.
inline constexpr int kSweepSteps = 52;
using SweepTable = std::array<std::array<uint8_t, kKeysPerGroup>, kSweepSteps>;
const SweepTable& KeyboardSweepSteps();

// The keys within radius cells of led in the matrix (not led itself), written to out; the
// count written. Nothing for an LED without a place.
inline constexpr int kMaxNeighbourRadius = 2;
inline constexpr int kMaxNeighbours = (2 * kMaxNeighbourRadius + 1) * (2 * kMaxNeighbourRadius + 1) - 1;
int KeyNeighbours(int led, int radius, std::span<uint8_t, kMaxNeighbours> out);

// The staged show's three lists of keys it lights at random: the letters, the function and
// number rows, the navigation, number pad and macro keys. And the key its ripple starts from.
inline constexpr int kShowLists = 3;
std::span<const uint8_t> KeyboardShowList(int list);
inline constexpr uint8_t kShowRippleKey = 52;

}  // namespace vantor
