/*
 * Drives the keyboard through the shared report channel. ReadDeviceTables caches the information
 * block, the raw key table and the LED positions, then builds the two maps that the key table
 * writer, the custom colour writer and the light stream reuse later. ReadInfo replaces info_ only
 * on a good read, so EntryCount and the macro memory size come from the last good read, or from
 * the default block before any read. Device exchanges are bracketed by a CommandSequence Begin/End
 * pair. Only maps_ is shared across threads; it is replaced and read only under mapsLock_, either
 * as a copy (Maps) or inside a short locked section.
 */
#include "devices/protocol/keyboard_controller.h"

#include <algorithm>

#include "devices/protocol/command_sequence.h"
#include "devices/protocol/mouse_protocol.h"

namespace vantor {

int KeyboardController::ReadInfo() {
  // The read goes into a local, so info_ is left untouched by a failed exchange; the caller still
  // gets the raw result code.
  DeviceInfoBlock read;
  const int result = channel_.CmdReadInfo(read);
  if (result == kResultOk) info_ = read;
  return result;
}

bool KeyboardController::ReadDeviceTables() {
  if (!channel_.IsOpened()) return false;
  CommandSequence sequence(channel_);
  sequence.Begin();
  if (ReadInfo() != kResultOk) return false;
  // The entry count is byte 5 of the block just read; the bulk length is 3 bytes per entry, e.g.
  // 104 entries give 312.
  const size_t entries = EntryCount();
  if (!channel_.SetBulkLength(static_cast<uint16_t>(3 * entries))) return false;
  // Sized from the length the channel reports back, because CmdReadKeyTable receives only a
  // pointer.
  std::vector<uint8_t> table(channel_.BulkLength());
  if (channel_.CmdReadKeyTable(table.data()) != kResultOk) return false;
  // One position byte per table entry: bulk length / 3, e.g. 312 / 3 = 104.
  std::vector<uint8_t> positions(channel_.BulkLength() / 3u);
  if (channel_.CmdReadThird(positions.data()) != kResultOk) return false;
  // The members change only after every read has succeeded, so a stop at any earlier step leaves
  // the old table, positions and maps in place.
  sequence.End();
  // The maps are built from the locals before locking, so the lock is held only for the final move
  // that the light and sync threads may be waiting on.
  KeyboardKeyMaps maps = BuildKeyboardKeyMaps(table, positions, entries);
  keyTable_ = std::move(table);
  ledPositions_ = std::move(positions);
  const std::lock_guard lock(mapsLock_);
  maps_ = std::move(maps);
  return true;
}

std::optional<KeyboardSettingsReadBack> KeyboardController::ReadActiveSettings(const LightSetting& light,
                                                                               const KeyboardSystemSettings& system) {
  if (!channel_.IsOpened()) return std::nullopt;
  uint8_t active = 0;
  if (channel_.CmdReadBlock(&active, 1, 0) != kResultOk) return std::nullopt;
  KeyboardSettingsBlock block{};
  // Byte 0 holds the active profile index, and that profile's block starts at index x 25, e.g.
  // profile 2 reads from offset 50.
  const auto offset = static_cast<uint16_t>(active * kKeyboardSettingsSize);
  if (channel_.CmdReadBlock(block.data(), block.size(), offset) != kResultOk) return std::nullopt;
  std::optional<KeyboardSettingsReadBack> read = DecodeKeyboardSettings(block, light, system);
  // The block is exactly 25 bytes, so decoding succeeds here; mirror_ is refreshed only together
  // with a real read-back.
  if (read) mirror_ = read->mirror;
  return read;
}

int KeyboardController::WriteSettings(const LightSetting& light, const KeyboardSystemSettings& system,
                                      int profileIndex, uint8_t byte0) {
  const KeyboardSettingsBlock block = EncodeKeyboardSettings(light, system, byte0);
  if (!channel_.IsOpened()) return 1;  // the document changed; nothing to send
  // Results are not looked at: a refused step does not stop the ones after it.
  CommandSequence sequence(channel_);
  sequence.Begin();
  // Offset profileIndex x 25, e.g. profile 3 writes at 75, computed in int and then narrowed to 16
  // bits.
  channel_.CmdWriteBlock(block.data(), block.size(),
                         static_cast<uint16_t>(profileIndex * static_cast<int>(kKeyboardSettingsSize)));
  sequence.End();
  return 1;
}

int KeyboardController::WriteKeyTable(int profileIndex, std::span<const KeyAssignment> keys) {
  if (!channel_.IsOpened()) return 0;
  // Without the table read at ready every entry would go out as zeros: the keyboard would lose
  // every key.
  if (keyTable_.empty()) return 0;
  ReadInfo();  // its result is not looked at; the entry count of the last good read is used
  // The image is at most 3 x entry count bytes of the cached table, cut to the cache size. E.g.
  // 104 entries and a 312-byte cache give 312; if a later info read reports more entries than the
  // cache holds, the cache size wins.
  const size_t imageSize = std::min<size_t>(3u * EntryCount(), keyTable_.size());
  // Map A is copied under the lock by Maps() and turned into one entry byte per page key.
  const std::vector<uint8_t> entries = KeyboardEntryOfPageKey(Maps().a);
  const std::vector<uint8_t> buffer = BuildMouseKeyTableImage(std::span(keyTable_).first(imageSize), entries, keys,
                                                              static_cast<uint8_t>(kKeyboardAbsent));
  CommandSequence sequence(channel_);
  sequence.Begin();
  channel_.CmdWriteKeyTable(buffer.data(), profileIndex);
  sequence.End();
  return 1;
}

int KeyboardController::WriteMacros(std::span<const std::vector<MacroEvent>> macros) {
  const bool opened = channel_.IsOpened();
  if (opened) ReadInfo();  // the macro memory size of the last good read is used either way
  // Checked only after the info read, so an empty call still refreshes info_ while the channel is
  // opened.
  if (macros.empty()) return 0;
  std::vector<size_t> counts;
  for (const auto& macro : macros) counts.push_back(macro.size());
  // Each macro's event count feeds the image size, which is compared against the macro memory
  // units in byte 6 of the information block.
  const size_t excess = MacroMemoryExcess(EventImageSize(counts), info_.bytes[kInfoMacroUnits]);
  if (excess > 0) return static_cast<int>(std::min<size_t>(excess, INT32_MAX));
  // The image is built even while the channel is closed, so an over-full library is still
  // reported; only the sending needs the channel.
  const std::vector<uint8_t> image = BuildEventImage(macros);
  if (opened) {
    CommandSequence sequence(channel_);
    sequence.Begin();
    channel_.CmdWriteMacros(image.data(), image.size());
    sequence.End();
  }
  return 0;
}

int KeyboardController::WriteCustomColours(int group, std::span<const LedColor> leds) {
  // A negative group would turn into a large value in the uint16_t cast below, so it is answered
  // with kResultNoResponse instead.
  if (group < 0) return kResultNoResponse;
  // Working on a copy means the lock is not held while the buffer is built or sent.
  const KeyboardKeyMaps maps = Maps();
  const std::vector<uint8_t> buffer = BuildCustomColourBuffer(leds, maps.b);
  // The buffer is 3 bytes per element of map B, so it is empty only while map B is empty, that is
  // before any ready has built it.
  if (buffer.empty()) return kResultNoResponse;
  return channel_.CmdWriteIndexed(buffer.data(), buffer.size(), static_cast<uint16_t>(group),
                                  static_cast<uint16_t>(3u * EntryCount()));
}

int KeyboardController::StartLighting() { return channel_.CmdCommand1C(); }

bool KeyboardController::StreamFrame(std::span<const LedColor> leds) {
  std::vector<uint8_t> stream;
  {
    const std::lock_guard lock(mapsLock_);
    // The stream is built inside the lock because it reads maps_ directly; the send comes after
    // the lock is released, so a slow exchange does not hold up a ready that is replacing the
    // maps.
    stream = BuildKeyboardLightStream(leds, maps_.b);
  }
  if (stream.empty()) return false;
  return channel_.CmdStreamLight(stream.data(), stream.size()) == kResultOk;
}

std::optional<int> KeyboardController::EntryToPageKey(int entry) const {
  const std::lock_guard lock(mapsLock_);
  // The lock covers the lookup, because the sync thread can run while a ready replaces maps_.
  return PageKeyOfEntry(maps_.a, entry);
}

KeyboardKeyMaps KeyboardController::Maps() const {
  const std::lock_guard lock(mapsLock_);
  // Returned by value under the lock, so the caller keeps a matching pair of maps even if a ready
  // replaces them afterwards.
  return maps_;
}

}  // namespace vantor
