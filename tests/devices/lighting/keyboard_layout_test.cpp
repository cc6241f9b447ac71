/*
 * These tests check the keyboard lighting tables against each other. The tables are the cell
 * matrix of LED codes, the key order, the KeyPlaces lookup indexed by LED, the column-pair groups,
 * the sweep steps, the neighbour query and the show lists. Each test walks one table and checks
 * the result against another, so a change to any table must keep all of them consistent. The five
 * codes in kUnused have no key anywhere; every other code below kKeyboardLeds must appear exactly
 * once.
 */
#include "devices/lighting/keyboard_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace vantor {
namespace {

// Page keys without a key of their own (they share the unused code).
const std::set<int> kUnused{18, 19, 20, 62, 104};

// Drops the kNoKey gap cells and keeps the LED codes in cell order. The exact comparison of sweep
// step 0 relies on that order being kept.
std::vector<int> KeysOf(std::span<const uint8_t> cells) {
  std::vector<int> keys;
  for (const uint8_t led : cells) {
    if (led != kNoKey) keys.push_back(led);
  }
  return keys;
}

// Counts how often each LED appears in the matrix and in the key order, then checks that
// KeyboardPlaces points back to the same cell and order slot.
TEST(KeyboardLayoutTest, EveryKeyHasOneCellAndOnePlaceInTheOrder) {
  std::vector<int> cells(kKeyboardLeds, 0);
  for (const auto& row : KeyboardMatrix()) {
    for (const uint8_t led : row) {
      // Any byte above kNoKey fails here before it can be used as an index into the counting
      // vector.
      ASSERT_LE(led, kNoKey);
      if (led != kNoKey) ++cells[led];
    }
  }
  std::vector<int> inOrder(kKeyboardLeds, 0);
  for (const uint8_t led : KeyboardKeyOrder()) {
    ASSERT_LT(led, kKeyboardLeds);
    ++inOrder[led];
  }
  const KeyPlaces& places = KeyboardPlaces();
  for (int led = 0; led < kKeyboardLeds; ++led) {
    // Unused codes must appear zero times and every other code exactly once, in both tables.
    const int expected = kUnused.count(led) != 0 ? 0 : 1;
    EXPECT_EQ(cells[static_cast<size_t>(led)], expected) << led;
    EXPECT_EQ(inOrder[static_cast<size_t>(led)], expected) << led;
    const auto i = static_cast<size_t>(led);
    if (expected == 0) {
      // An LED without a key has kNoPlace as its column, so its row, order and group are not
      // checked.
      EXPECT_EQ(places.column[i], kNoPlace) << led;
      continue;
    }
    // This is a round trip: reading the matrix at the LED's stored row and column must give the
    // LED back.
    EXPECT_EQ(KeyboardMatrix()[places.row[i]][places.column[i]], led);
    EXPECT_EQ(KeyboardKeyOrder()[places.order[i]], led);
    // Groups are column pairs: columns 0 and 1 form group 0, columns 2 and 3 form group 1, and so
    // on.
    EXPECT_EQ(places.group[i], places.column[i] / 2) << led;
  }
}

// The keys sit where a full-size board has them: what the factory code of each page key names.
TEST(KeyboardLayoutTest, KeysSitWhereTheBoardHasThem) {
  struct Pair {
    int first, second;
    const char* what;
  };
  // For each pair, the first key sits exactly one row above the second, in the same column.
  const Pair above[] = {
      {0, 21, "Esc over `"},     {44, 65, "W over S"},         {65, 85, "S over Z"},      {96, 114, "Up over Down"},
      {1, 23, "F1 over 2"},      {38, 59, "NumLock over KP7"}, {59, 76, "KP7 over KP4"},  {97, 116, "KP1 over KP0"},
      {120, 121, "M1 over M2"},  {34, 55, "Backspace over \\"}, {55, 75, "\\ over Enter"}, {75, 95, "Enter over RShift"},
  };
  // For each pair, the first key is on the same row as the second and in a smaller column, though
  // not necessarily the adjacent one.
  const Pair leftOf[] = {
      {64, 65, "A S"},         {65, 66, "S D"},           {84, 102, "LShift ISO \\"}, {102, 85, "ISO \\ Z"},
      {113, 114, "Left Down"}, {114, 115, "Down Right"},  {105, 106, "LCtrl LWin"},   {109, 125, "RAlt RWin"},
      {110, 111, "Fn Menu"},   {111, 112, "Menu RCtrl"},  {101, 34, "Yen Backspace"}, {124, 105, "M5 LCtrl"},
  };
  const KeyPlaces& p = KeyboardPlaces();
  for (const Pair& c : above) {
    EXPECT_EQ(p.row[static_cast<size_t>(c.first)] + 1, p.row[static_cast<size_t>(c.second)]) << c.what;
    EXPECT_EQ(p.column[static_cast<size_t>(c.first)], p.column[static_cast<size_t>(c.second)]) << c.what;
  }
  for (const Pair& c : leftOf) {
    EXPECT_EQ(p.row[static_cast<size_t>(c.first)], p.row[static_cast<size_t>(c.second)]) << c.what;
    EXPECT_LT(p.column[static_cast<size_t>(c.first)], p.column[static_cast<size_t>(c.second)]) << c.what;
  }
}

// Between consecutive keys of the order, the row either stays the same or goes down by one, so the
// order never climbs back up. The column moves by at most 4 in either direction.
TEST(KeyboardLayoutTest, TheKeyOrderRunsOnWithoutJumps) {
  const KeyPlaces& p = KeyboardPlaces();
  const auto order = KeyboardKeyOrder();
  for (size_t j = 1; j < order.size(); ++j) {
    const int dr = p.row[order[j]] - p.row[order[j - 1]];
    const int dc = std::abs(p.column[order[j]] - p.column[order[j - 1]]);
    EXPECT_TRUE(dr == 0 || dr == 1) << j;
    EXPECT_LE(dc, 4) << j;  // at most over the gap between the main and side blocks
  }
}

// Every key must be in exactly one group, and that group's index must match places.group. Every
// key must also be in at least one sweep step, and no step may be empty.
TEST(KeyboardLayoutTest, GroupsAndSweepStepsCoverEveryKey) {
  std::vector<int> inGroups(kKeyboardLeds, 0);
  for (size_t g = 0; g < KeyboardGroups().size(); ++g) {
    for (const int led : KeysOf(KeyboardGroups()[g])) {
      ++inGroups[static_cast<size_t>(led)];
      EXPECT_EQ(KeyboardPlaces().group[static_cast<size_t>(led)], g);
    }
  }
  std::vector<int> inSweep(kKeyboardLeds, 0);
  const SweepTable& steps = KeyboardSweepSteps();
  for (size_t s = 0; s < steps.size(); ++s) {
    const std::vector<int> keys = KeysOf(steps[s]);
    EXPECT_FALSE(keys.empty()) << s;
    for (const int led : keys) ++inSweep[static_cast<size_t>(led)];
    // The bar moves by one diagonal a step: neighbouring steps share a diagonal.
    const std::vector<int> next = KeysOf(steps[(s + 1) % steps.size()]);
    bool shared = false;
    for (const int led : keys) shared = shared || std::find(next.begin(), next.end(), led) != next.end();
    EXPECT_TRUE(shared) << s;
  }
  for (int led = 0; led < kKeyboardLeds; ++led) {
    const bool key = kUnused.count(led) == 0;
    EXPECT_EQ(inGroups[static_cast<size_t>(led)], key ? 1 : 0) << led;
    EXPECT_EQ(inSweep[static_cast<size_t>(led)] > 0, key) << led;
  }
  // The bar reaches both corners: Esc's corner first, the number pad's far corner at the turn.
  EXPECT_EQ(KeysOf(steps[0]), (std::vector<int>{0, 120}));
  // Step 26 is the step this test treats as the turn, and it must contain LED 117.
  const std::vector<int> turn = KeysOf(steps[26]);
  EXPECT_NE(std::find(turn.begin(), turn.end(), 117), turn.end());
}

// KeyNeighbours writes the keys within radius cells of the given key into out and returns their
// count. It leaves out gap cells and the key itself. A radius of 0, a code with no place, and a
// code outside 0 to kKeyboardLeds - 1 all give no neighbours.
TEST(KeyboardLayoutTest, NeighboursAreTheKeysAroundInTheMatrix) {
  struct Case {
    int led, radius;
    std::set<int> expected;
  };
  const Case cases[] = {
      {68, 1, {46, 47, 48, 67, 69, 87, 88, 89}},  // G: R T Y / F H / C V B
      {0, 1, {120, 21, 22}},                      // Esc: the gaps beside it are no keys
      {0, 2, {1, 120, 21, 22, 23, 121, 42, 43, 44}},
      {0, 9, {1, 120, 21, 22, 23, 121, 42, 43, 44}},  // the radius is capped at 2
      {68, 0, {}},
      {18, 1, {}},  // no place in the matrix
      {-1, 1, {}},
      {126, 1, {}},
  };
  for (const Case& c : cases) {
    std::array<uint8_t, kMaxNeighbours> out{};
    const int n = KeyNeighbours(c.led, c.radius, out);
    // Only the first n entries are valid. Building a set from them ignores order, and the size
    // check below catches any key listed twice.
    const std::set<int> got(out.begin(), out.begin() + n);
    EXPECT_EQ(static_cast<size_t>(n), got.size()) << c.led << " listed a key twice";
    EXPECT_EQ(got, c.expected) << c.led << " radius " << c.radius;
  }
}

// Every show list from 0 to kShowLists - 1 must be non-empty and hold only keys that have a place
// in the matrix. Index kShowLists is past the end and gives an empty list.
TEST(KeyboardLayoutTest, TheShowLightsOnlyKeysOfTheMatrix) {
  for (int list = 0; list < kShowLists; ++list) {
    ASSERT_FALSE(KeyboardShowList(list).empty()) << list;
    for (const uint8_t led : KeyboardShowList(list)) EXPECT_NE(KeyboardPlaces().column[led], kNoPlace) << list << " " << int{led};
  }
  EXPECT_TRUE(KeyboardShowList(kShowLists).empty());
  EXPECT_NE(KeyboardPlaces().column[kShowRippleKey], kNoPlace);
}

}  // namespace
}  // namespace vantor
