/*
 * Builds and parses the mouse's byte payloads as pure functions over plain records, with no device
 * I/O. Encode and decode of the settings block share byte positions. The map from BuildMouseKeyMap
 * is the index input BuildMouseKeyTableImage uses to patch the device table. EventImageSize fixes
 * the length BuildEventImage fills and MacroMemoryExcess measures.
 */
#include "devices/protocol/mouse_protocol.h"

#include <algorithm>
#include <cstring>

namespace vantor {
namespace {

constexpr int kLastHundredStepIndex = 48;
constexpr size_t kKeyTableBufferSize = 512;
constexpr uint16_t kEventImageMagic = 0x55AA;
constexpr size_t kEventImageHeaderSize = 16;

// Writes the low 16 bits of value little-endian at at and at+1, so higher bits are dropped; out
// must already hold both bytes.
void PutLe16(std::vector<uint8_t>& out, size_t at, size_t value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

int DpiFromIndex(int index) {
  index = std::clamp(index, 0, kDpiIndexMax);
  // The two ranges meet without a gap: 48 gives 100*48+200 = 5000, 49 gives 200*49-4600 = 5200 and
  // 73 gives 10000.
  return index <= kLastHundredStepIndex ? 100 * index + 200 : 200 * index - 4600;
}

int DpiIndexFromDpi(int dpi) {
  int best = 0;
  for (int i = 1; i <= kDpiIndexMax; ++i) {
    // Strict less-than keeps the lower index on ties, so 5100, equally far from 5000 (index 48)
    // and 5200 (index 49), yields 48.
    if (std::abs(DpiFromIndex(i) - dpi) < std::abs(DpiFromIndex(best) - dpi)) best = i;
  }
  return best;
}

MouseSettingsBlock EncodeMouseSettings(const LightSetting& light, std::span<const DpiStage> stages,
                                       uint8_t activeStage, uint8_t reportRateIndex, uint8_t byte0,
                                       bool receiverMode) {
  MouseSettingsBlock block{};
  block[0] = byte0;
  block[1] = light.selectItem >= kFirstProgramEffect ? 0 : light.selectItem;
  block[2] = light.light;
  // The mouse keeps the speed inverted; through a receiver it takes the level itself.
  block[3] = receiverMode ? light.speed : static_cast<uint8_t>(4 - light.speed);
  block[4] = light.fx;
  block[5] = light.multiColor;
  block[6] = light.red;
  block[7] = light.green;
  block[8] = light.blue;
  block[9] = light.reserved[0];
  block[14] = reportRateIndex;
  // At most eight stages are written, each splitting dpiX into a low byte at 15+i and a high byte
  // at 54+i. For example, 1600 (0x0640) puts 0x40 at 15 and 0x06 at 54, and the stage colour takes
  // three bytes from 25+3i.
  const size_t count = std::min(stages.size(), kMouseDpiStageCount);
  for (size_t i = 0; i < count; ++i) {
    const DpiStage& stage = stages[i];
    block[15 + i] = static_cast<uint8_t>(stage.dpiX & 0xFF);
    block[54 + i] = static_cast<uint8_t>(stage.dpiX >> 8);
    block[25 + 3 * i] = stage.red;
    block[26 + 3 * i] = stage.green;
    block[27 + 3 * i] = stage.blue;
  }
  // Byte 23 lies just past the eighth stage's low DPI byte (22), so the loop never touches it.
  block[23] = activeStage;
  return block;
}

MouseSettingsReadBack DecodeMouseSettings(std::span<const uint8_t> block,
                                          const LightSetting& current) {
  MouseSettingsReadBack out;
  out.light = current;
  // A block too short to reach byte 23 changes nothing: the light comes back as given, with stage
  // and report rate left at 0.
  if (block.size() < 24) return out;
  out.light.selectItem = block[1];
  out.light.light = block[2];
  // The speed is inverted here whatever the mode, so a stored 1 reads back as level 3; byte 4 is
  // not read, so fx keeps current's value.
  out.light.speed = static_cast<uint8_t>(4 - block[3]);
  out.light.multiColor = block[5];
  out.light.red = block[6];
  out.light.green = block[7];
  out.light.blue = block[8];
  out.light.reserved[0] = block[9];
  out.reportRateIndex = block[14];
  out.activeStage = block[23];
  return out;
}

const std::array<KeyFunctionCode, kMousePageKeyCount>& MousePageKeyFactoryCodes() {
  static const std::array<KeyFunctionCode, kMousePageKeyCount> codes = {{
      {0x10, 0x01, 0x00}, {0x10, 0x02, 0x00}, {0x10, 0x04, 0x00}, {0x10, 0x10, 0x00},
      {0x10, 0x08, 0x00}, {0x13, 0x03, 0x00}, {0x13, 0x01, 0x00}, {0x13, 0x02, 0x00},
      {0xA0, 0x1B, 0x00}, {0x16, 0x90, 0x01},
  }};
  return codes;
}

std::vector<uint8_t> BuildMouseKeyMap(std::span<const uint8_t> keyTable, size_t entryCount) {
  // With a 30-byte table, only 10 entries are searched. The map is never shorter than ten, so
  // every page key has a slot.
  entryCount = std::min({entryCount, keyTable.size() / 3, kMaxKeyTableEntries});
  // Page keys whose code is not found stay unmapped, also beyond the entry count, so that no
  // key is ever written over entry 0 by mistake.
  std::vector<uint8_t> map(std::max(entryCount, kMousePageKeyCount), kUnmappedKey);
  const auto& codes = MousePageKeyFactoryCodes();
  // Each page key takes the first matching entry; a later entry with the same code is never
  // chosen, and an empty table leaves all ten at kUnmappedKey.
  for (size_t key = 0; key < kMousePageKeyCount; ++key) {
    for (size_t entry = 0; entry < entryCount; ++entry) {
      const KeyFunctionCode found{keyTable[3 * entry], keyTable[3 * entry + 1], keyTable[3 * entry + 2]};
      if (found == codes[key]) {
        map[key] = static_cast<uint8_t>(entry);
        break;
      }
    }
  }
  return map;
}

std::vector<uint8_t> BuildMouseKeyTableImage(std::span<const uint8_t> keyTableImage,
                                             std::span<const uint8_t> keyMap,
                                             std::span<const KeyAssignment> keyList,
                                             uint8_t absentMarker) {
  // The buffer is zero-filled to 512 bytes. A key is patched only when its whole 3-byte entry lies
  // in the copied image, so entry 170 (bytes 510..512) is skipped.
  std::vector<uint8_t> buffer(kKeyTableBufferSize, 0);
  const size_t imageSize = std::min(keyTableImage.size(), kKeyTableBufferSize);
  std::copy_n(keyTableImage.begin(), imageSize, buffer.begin());
  for (size_t key = 0; key < keyMap.size() && key < keyList.size(); ++key) {
    const uint8_t entry = keyMap[key];
    if (entry == absentMarker || 3u * entry + 3 > imageSize) continue;
    const KeyFunctionCode& code = keyList[key].current;
    buffer[3u * entry] = code.type;
    buffer[3u * entry + 1] = code.b1;
    buffer[3u * entry + 2] = code.b2;
  }
  return buffer;
}

size_t EventImageSize(std::span<const size_t> eventCounts) {
  size_t events = 0;
  for (size_t count : eventCounts) events += count;
  // Each macro costs a 2-byte offset, a 4-byte count header and 4 bytes per event: macros of 3 and
  // 1 events need 16+12+16 = 44.
  return kEventImageHeaderSize + 6 * eventCounts.size() + 4 * events;
}

std::vector<uint8_t> BuildEventImage(std::span<const std::vector<MacroEvent>> macros) {
  std::vector<size_t> counts;
  for (const auto& macro : macros) counts.push_back(macro.size());
  const size_t total = EventImageSize(counts);
  std::vector<uint8_t> image(total, 0);
  PutLe16(image, 0, kEventImageMagic);
  PutLe16(image, 2, total);
  PutLe16(image, 4, macros.size());
  // Bodies start right after the offset table. With two macros, they begin at 20 and 36, and the
  // first macro's events fill bytes 24..35.
  size_t at = kEventImageHeaderSize + 2 * macros.size();
  for (size_t i = 0; i < macros.size(); ++i) {
    PutLe16(image, kEventImageHeaderSize + 2 * i, at);
    PutLe16(image, at, macros[i].size());
    at += 4;
    for (const MacroEvent& event : macros[i]) {
      const auto record = PackMacroEvent(event);
      std::copy(record.begin(), record.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
      at += 4;
    }
  }
  return image;
}

size_t MacroMemoryExcess(size_t imageSize, uint8_t memoryUnits) {
  const size_t memory = 128u * memoryUnits;
  // With 4 units (512 bytes), an image of 530 gives 18/4+1 = 5. An image of exactly 512 gives 0.
  return imageSize > memory ? (imageSize - memory) / 4 + 1 : 0;
}

std::array<uint8_t, 6> MouseStatus::Bytes() const {
  return {batteryPercent, chargeState, byte2, wireless, byte4, phoneType};
}

MouseStatus DecodeMouseStatus(std::span<const uint8_t> record, bool receiverMode) {
  MouseStatus status;
  if (record.size() >= 6) {
    status.batteryPercent = record[0];
    status.chargeState = record[1];
    status.byte2 = record[2];
    status.byte4 = record[4];
    status.phoneType = record[5];
  }
  // The wireless byte comes from receiverMode, never from record[3]. A record under six bytes
  // leaves every other field 0.
  status.wireless = receiverMode ? 1 : 0;
  return status;
}

}  // namespace vantor
