#include "macros/model/macro_keys.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

KeyAssignment Key(uint16_t index, KeyFunctionCode current, KeyFunctionCode defaultCode = {0x10, 0x01, 0}) {
  return {index, current, index, defaultCode};
}

TEST(MacroKeys, RemovingAMacroSendsItsKeysHomeAndMovesLaterOnesDown) {
  // Macros 0, 1 and 2; macro 1 is removed.
  const std::vector<KeyAssignment> keys{
      Key(0, {0x70, 1, 2}, {0x10, 0x04, 0}),  // plays the removed macro: back to its default
      Key(1, {0x71, 2, 5}),                   // plays macro 2: now 1, repeat count kept
      Key(2, {0x70, 0, 0}),                   // an earlier macro stays
      Key(3, {0x10, 0x02, 0}),                // not a macro, b1 2 notwithstanding
      Key(4, {0x72, 2, 0}),                   // a recoil slot is not a macro
      Key(5, {0x71, 1, 3}, {0x20, 0, 4}),
  };
  EXPECT_TRUE(AnyKeyUsesMacro(keys, 1));
  EXPECT_FALSE(AnyKeyUsesMacro(keys, 3));
  const KeysAfterMacroRemoval after = RenumberKeysForRemovedMacro(keys, 1);
  EXPECT_TRUE(after.changed);
  const std::vector<KeyAssignment> expected{
      Key(0, {0x10, 0x04, 0}, {0x10, 0x04, 0}), Key(1, {0x71, 1, 5}), Key(2, {0x70, 0, 0}),
      Key(3, {0x10, 0x02, 0}), Key(4, {0x72, 2, 0}), Key(5, {0x20, 0, 4}, {0x20, 0, 4}),
  };
  EXPECT_EQ(after.keys, expected);
}

TEST(MacroKeys, RemovingTheLastMacroChangesNothingWhenNoKeyPlaysIt) {
  const std::vector<KeyAssignment> keys{Key(0, {0x70, 0, 1}), Key(1, {0x71, 1, 3}), Key(2, {0x10, 0x01, 0})};
  EXPECT_FALSE(AnyKeyUsesMacro(keys, 2));
  const KeysAfterMacroRemoval after = RenumberKeysForRemovedMacro(keys, 2);
  EXPECT_FALSE(after.changed);
  EXPECT_EQ(after.keys, keys);
}

}  // namespace
}  // namespace vantor
