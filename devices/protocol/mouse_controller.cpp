/*
 * Drives the mouse over the shared report channel. In receiver mode, online checks sit between the
 * steps, and a failed check ends the call early. ReadDeviceTables caches the information block,
 * the raw key table and its key map; WriteKeyTable builds on that cache, and ReadInfo replaces
 * info_ only on a good read. Device exchanges are bracketed by a CommandSequence Begin/End pair.
 * The status poll makes no online check.
 */
#include "devices/protocol/mouse_controller.h"

#include <algorithm>
#include <cstdint>

#include "devices/protocol/command_sequence.h"

namespace vantor {
namespace {

// Positions within the information block of the key table entry count and of the macro memory
// units.
constexpr size_t kInfoKeyEntries = 5;
constexpr size_t kInfoMacroUnits = 6;
// Bytes in the status record read at offset 0.
constexpr uint8_t kStatusRecordSize = 6;

}  // namespace

bool MouseController::Online() {
  // Outside receiver mode the mouse counts as online without any exchange; only receiver mode asks
  // the device.
  return !channel_.ReceiverMode() || channel_.CmdCheckOnline();
}

int MouseController::ReadInfo() {
  DeviceInfoBlock read;
  const int result = channel_.CmdReadInfo(read);
  if (result == kResultOk) info_ = read;
  return result;
}

bool MouseController::ReadDeviceTables() {
  if (!Ready()) return false;
  CommandSequence sequence(channel_);
  sequence.Begin();
  // Checked again after Begin, because the mouse can drop out between steps.
  if (!Online() || ReadInfo() != kResultOk) return false;
  const size_t entries = info_.bytes[kInfoKeyEntries];
  // 3 bytes per entry, e.g. 16 entries give 48.
  if (!channel_.SetBulkLength(static_cast<uint16_t>(3 * entries))) return false;
  // Sized from the length the channel reports back, because CmdReadKeyTable receives only a
  // pointer.
  std::vector<uint8_t> table(channel_.BulkLength());
  if (!Online() || channel_.CmdReadKeyTable(table.data()) != kResultOk) return false;
  // A mouse that left before the end changes nothing: the table and its map stay as they were.
  if (!Online()) return false;
  sequence.End();
  keyTable_ = std::move(table);
  // The map is built from the table just stored and the entry count of this read.
  keyMap_ = BuildMouseKeyMap(keyTable_, entries);
  return true;
}

std::optional<MouseSettingsReadBack> MouseController::ReadActiveSettings(const LightSetting& current) {
  if (!Ready()) return std::nullopt;
  uint8_t active = 0;
  if (channel_.CmdReadBlock(&active, 1, 0) != kResultOk) return std::nullopt;
  std::vector<uint8_t> block(kMouseSettingsReadSize);
  if (!Online()) return std::nullopt;
  // Byte 0 gives the active index and profile blocks lie kMouseProfileBlockSize apart, e.g. index
  // 2 reads from 2 x 128 = 256.
  const auto offset = static_cast<uint16_t>(active * kMouseProfileBlockSize);
  if (channel_.CmdReadBlock(block.data(), block.size(), offset) != kResultOk) return std::nullopt;
  return DecodeMouseSettings(block, current);
}

int MouseController::WriteSettings(const LightSetting& light, std::span<const DpiStage> stages,
                                   uint8_t activeStage, uint8_t reportRateIndex, int profileIndex,
                                   uint8_t byte0) {
  // The receiver mode goes into the encoder, so the block bytes may differ by mode.
  const MouseSettingsBlock block = EncodeMouseSettings(light, stages, activeStage, reportRateIndex,
                                                       byte0, channel_.ReceiverMode());
  if (!channel_.IsOpened()) return 1;  // the document changed; nothing to send
  // Results are not looked at: a refused step does not stop the ones after it.
  if (!Online()) return 0;
  CommandSequence sequence(channel_);
  sequence.Begin();
  if (!Online()) return 0;
  channel_.CmdWriteBlock(block.data(), block.size(),
                         static_cast<uint16_t>(profileIndex * static_cast<int>(kMouseProfileBlockSize)));
  if (!Online()) return 0;
  sequence.End();
  return 1;
}

int MouseController::WriteKeyTable(int profileIndex, std::span<const KeyAssignment> keys) {
  // Without the table read at ready every entry would go out as zeros, the left button's too.
  if (keyTable_.empty()) return 0;
  if (!Ready()) return 0;
  // A failed information read stops the write here, whereas the keyboard goes on with its last
  // good block.
  if (ReadInfo() != kResultOk) return 0;
  // The image is cut to the cache size, e.g. 20 reported entries with a 48-byte cache give 48.
  const size_t imageSize = std::min<size_t>(3u * info_.bytes[kInfoKeyEntries], keyTable_.size());
  const std::vector<uint8_t> buffer = BuildMouseKeyTableImage(
      std::span(keyTable_).first(imageSize), keyMap_, keys);
  if (!Online()) return 0;
  CommandSequence sequence(channel_);
  sequence.Begin();
  if (!Online()) return 0;
  channel_.CmdWriteKeyTable(buffer.data(), profileIndex);
  if (!Online()) return 0;
  sequence.End();
  return 1;
}

int MouseController::WriteMacros(std::span<const std::vector<MacroEvent>> macros) {
  const bool opened = channel_.IsOpened();
  if (opened) {
    // -1 only for an offline mouse; a closed channel goes straight on to the local size check.
    if (!Online()) return -1;
    ReadInfo();  // the macro memory size of the last good read is used either way
  }
  if (macros.empty()) return 0;  // the mouse keeps the macros it has
  std::vector<size_t> counts;
  for (const auto& macro : macros) counts.push_back(macro.size());
  const size_t excess = MacroMemoryExcess(EventImageSize(counts), info_.bytes[kInfoMacroUnits]);
  // Clamped so a very large excess still fits a positive int.
  if (excess > 0) return static_cast<int>(std::min<size_t>(excess, INT32_MAX));
  // Built even while the channel is closed, so the size check above still applies; only the
  // sending needs the channel.
  const std::vector<uint8_t> image = BuildEventImage(macros);
  if (opened) {
    if (!Online()) return -1;
    CommandSequence sequence(channel_);
    sequence.Begin();
    if (!Online()) return -1;
    channel_.CmdWriteMacros(image.data(), image.size());
    if (!Online()) return -1;
    sequence.End();
  }
  return 0;
}

int MouseController::WriteRecoilData(std::span<const std::vector<MacroEvent>> patterns) {
  const bool opened = channel_.IsOpened();
  if (opened) {
    if (!Online()) return 0;
    ReadInfo();
  }
  // Unlike WriteMacros, there is no memory size check, so the image is sent whatever its size.
  const std::vector<uint8_t> image = BuildEventImage(patterns);
  if (opened) {
    if (!Online()) return 0;
    CommandSequence sequence(channel_);
    sequence.Begin();
    if (!Online()) return 0;
    channel_.CmdWriteRecoil(image.data(), image.size());
    if (!Online()) return 0;
    sequence.End();
  }
  return 0;
}

std::optional<MouseStatus> MouseController::PollStatus() {
  if (!channel_.IsOpened()) return std::nullopt;
  std::array<uint8_t, kStatusRecordSize> record{};
  if (channel_.CmdReadStatus(record.data(), kStatusRecordSize, 0) != kResultOk) return std::nullopt;
  // The receiver mode goes into the decoder, so the same record can decode differently by mode.
  return DecodeMouseStatus(record, channel_.ReceiverMode());
}

}  // namespace vantor
