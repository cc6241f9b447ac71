#pragma once
// Everything the mouse page says to the mouse, in the order the mouse expects it: the ready
// sequence with its key table and map, the settings block, the key table, the macro and recoil
// images, the status and the re-read after the mouse's own change. No UI: the page calls these
// and shows the results.

#include <optional>
#include <span>
#include <vector>

#include "devices/protocol/mouse_protocol.h"
#include "transport/report_channel.h"

namespace vantor {

class MouseController {
 public:
  explicit MouseController(ReportChannel& channel) : channel_(channel) {}

  // In receiver mode every command but the status read waits for an online check first.
  bool Online();

  // Begin, device information, bulk length, key table, end; then map A. False where it stopped
  // (channel closed, mouse offline at any check, a failed read, an entry count the channel
  // refuses); the table and map then stay as they were. Every write sequence below, like this
  // one, ends what it began on every path while the channel is opened.
  bool ReadDeviceTables();

  // The active profile's block read back (after the mouse changed it itself), or nothing.
  std::optional<MouseSettingsReadBack> ReadActiveSettings(const LightSetting& current);

  // The 95-byte block at profileIndex x 128. 1, or 0 when an online check failed.
  int WriteSettings(const LightSetting& light, std::span<const DpiStage> stages,
                    uint8_t activeStage, uint8_t reportRateIndex, int profileIndex, uint8_t byte0);

  // The ten page keys written into the table read at ready. 1, or 0 when the channel is closed,
  // offline or the information read fails; 0 without sending anything when no ready has read
  // the table yet.
  int WriteKeyTable(int profileIndex, std::span<const KeyAssignment> keys);

  // The events of the library's macros, in library order: 0 when sent, and when there are none
  // (the mouse then keeps the macros it has); -1 when the mouse is offline; else the image is
  // not sent and the result is the number of events too many for the mouse's macro memory.
  int WriteMacros(std::span<const std::vector<MacroEvent>> macros);
  // The events of the recoil patterns, one entry each. 0.
  int WriteRecoilData(std::span<const std::vector<MacroEvent>> patterns);

  // The status record, or nothing when the channel is closed or the read failed.
  std::optional<MouseStatus> PollStatus();

  const DeviceInfoBlock& Info() const { return info_; }
  const std::vector<uint8_t>& KeyTableImage() const { return keyTable_; }
  const std::vector<uint8_t>& KeyMap() const { return keyMap_; }

 private:
  bool Ready() { return channel_.IsOpened() && Online(); }
  // Reads the information block; keeps it only when the read succeeded.
  int ReadInfo();

  ReportChannel& channel_;
  DeviceInfoBlock info_;
  std::vector<uint8_t> keyTable_;
  std::vector<uint8_t> keyMap_;
};

}  // namespace vantor
