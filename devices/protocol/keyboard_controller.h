#pragma once
// Everything the keyboard page says to the keyboard, in the order the keyboard expects it: the
// ready sequence with its key table, LED positions and maps; the settings block and its read-back;
// the key table and the macro image (the mouse's payloads); the custom colour groups; the start of
// lighting; the LED frames. No UI. The keyboard has no receiver: no online checks here.
//
// Threads: everything runs on the UI thread except StreamFrame (light thread) and EntryToPageKey
// (sync thread), which read the maps under a lock while ready may replace them.

#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "devices/lighting/led_color.h"
#include "devices/protocol/keyboard_protocol.h"
#include "macros/model/macro_event.h"
#include "transport/report_channel.h"

namespace vantor {

class KeyboardController {
 public:
  explicit KeyboardController(ReportChannel& channel) : channel_(channel) {}

  // Begin, information, bulk length (3 x entries; an entry count above 170 is refused and the
  // sequence stops), key table, LED positions, end; then the maps. False where it stopped
  // (channel closed, a failed read, a refused length): the tables and maps stay as they were. A
  // begun sequence is ended on every path while the channel is opened.
  bool ReadDeviceTables();

  // Byte 0 (the active profile p), then p's 25-byte block; the read-back, or nothing when either
  // read failed (the mirror then stays as it was).
  std::optional<KeyboardSettingsReadBack> ReadActiveSettings(const LightSetting& light,
                                                             const KeyboardSystemSettings& system);

  // Begin, the block at profileIndex x 25, end. 1 (results are not looked at; nothing is sent
  // while the channel is closed).
  int WriteSettings(const LightSetting& light, const KeyboardSystemSettings& system, int profileIndex,
                    uint8_t byte0);

  // The table read at ready with every page key that map A places set to its key list entry's
  // current code; information, begin, write key table, end. 1; 0 when the channel is closed, and
  // without sending anything when no ready has read the table yet.
  int WriteKeyTable(int profileIndex, std::span<const KeyAssignment> keys);

  // The mouse's macro image of these macros: 0 when sent, and when there are none (the keyboard
  // keeps its own); else nothing is sent and the result is the number of events too many for the
  // macro memory.
  int WriteMacros(std::span<const std::vector<MacroEvent>> macros);

  // Custom colour group group: LED i's colour (not scaled) at 3 x B[i], 3 x (elements of map B)
  // bytes written at group x 3 x entry count. The result of the write (0 when closed).
  int WriteCustomColours(int group, std::span<const LedColor> leds);

  // The keyboard starts its lighting again (0x1C). The result of the exchange.
  int StartLighting();

  // One LED frame through map B, scaled by brightness, whatever the effect. False when it was not
  // taken (or no ready has built map B yet).
  bool StreamFrame(std::span<const LedColor> leds);

  // The page key whose key table entry the keyboard reported; nothing for an entry no key owns.
  std::optional<int> EntryToPageKey(int entry) const;

  const DeviceInfoBlock& Info() const { return info_; }
  uint8_t EntryCount() const { return info_.bytes[kInfoKeyEntries]; }
  const std::vector<uint8_t>& KeyTableImage() const { return keyTable_; }
  const std::vector<uint8_t>& LedPositions() const { return ledPositions_; }
  // A copy: the maps may be replaced by the next ready.
  KeyboardKeyMaps Maps() const;
  const KeyboardSettingsBlock& Mirror() const { return mirror_; }

 private:
  static constexpr size_t kInfoKeyEntries = 5;
  static constexpr size_t kInfoMacroUnits = 6;

  // Reads the information block; keeps it only when the read succeeded.
  int ReadInfo();

  ReportChannel& channel_;
  DeviceInfoBlock info_;
  std::vector<uint8_t> keyTable_;
  std::vector<uint8_t> ledPositions_;
  KeyboardSettingsBlock mirror_{};
  mutable std::mutex mapsLock_;
  KeyboardKeyMaps maps_;
};

}  // namespace vantor
