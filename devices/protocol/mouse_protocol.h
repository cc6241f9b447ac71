#pragma once
// The mouse's payloads, byte for byte: the settings block, DPI index conversions, the device
// key table and its map to the page's keys, the macro and recoil images, the status record.
// Pure functions over plain records, so that they build and are tested without any UI.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "macros/model/macro_event.h"
#include "profiles/model/profile_records.h"

namespace vantor {

inline constexpr size_t kMouseSettingsWriteSize = 95;
inline constexpr size_t kMouseSettingsReadSize = 100;
inline constexpr size_t kMouseProfileBlockSize = 128;
inline constexpr size_t kMouseDpiStageCount = 8;
inline constexpr int kDpiIndexMax = 73;
// Effects 9 and above are played by the program (custom sequences); the mouse is told effect 0.
inline constexpr uint8_t kFirstProgramEffect = 9;

// DPI shown for a slider index: 200..5000 in steps of 100 (0..48), 5200..10000 in steps of 200
// (49..73). Indexes outside 0..73 are clamped.
int DpiFromIndex(int index);
// The index whose DPI is nearest to dpi.
int DpiIndexFromDpi(int dpi);

using MouseSettingsBlock = std::array<uint8_t, kMouseSettingsWriteSize>;

// The 95-byte block written at profile index x 128. Stages beyond the eighth are not sent;
// missing ones are zeros. In receiver mode the mouse takes the speed level itself in byte 3.
MouseSettingsBlock EncodeMouseSettings(const LightSetting& light, std::span<const DpiStage> stages,
                                       uint8_t activeStage, uint8_t reportRateIndex, uint8_t byte0,
                                       bool receiverMode);

// What a block read back from the mouse changes: the light state (the direction stays as it
// was), the active DPI stage and the report rate.
struct MouseSettingsReadBack {
  LightSetting light;
  uint8_t activeStage = 0;
  uint8_t reportRateIndex = 0;
};
MouseSettingsReadBack DecodeMouseSettings(std::span<const uint8_t> block,
                                          const LightSetting& current);

// The device key table: 3 bytes per entry; the ten keys of the mouse page are found by their
// factory codes. kUnmappedKey marks an entry index that belongs to no page key.
inline constexpr uint8_t kUnmappedKey = 126;
inline constexpr size_t kMousePageKeyCount = 10;
inline constexpr size_t kMaxKeyTableEntries = 170;
const std::array<KeyFunctionCode, kMousePageKeyCount>& MousePageKeyFactoryCodes();

// Map A: for entry indexes below entryCount, kUnmappedKey; then for each page key j the index of
// the first entry holding its factory code. An entry count above what the image holds is cut to
// the image.
std::vector<uint8_t> BuildMouseKeyMap(std::span<const uint8_t> keyTable, size_t entryCount);

// The key table to write: the image as read at ready (padded to 512 bytes), with each page key
// that the map places (not absentMarker, inside the image) set to the current code of the key
// list's entry of the same index. The keyboard marks its absent keys with 255, since 126 is one
// of its entries.
std::vector<uint8_t> BuildMouseKeyTableImage(std::span<const uint8_t> keyTableImage,
                                             std::span<const uint8_t> keyMap,
                                             std::span<const KeyAssignment> keyList,
                                             uint8_t absentMarker = kUnmappedKey);

// Bytes an image of these macros needs: 16 + 6 n + 4 x (all events).
size_t EventImageSize(std::span<const size_t> eventCounts);
// The image: magic 0x55AA, total size, macro count, 10 reserved bytes, one offset per macro,
// then each macro's event count, 2 reserved bytes and its events, four bytes each.
std::vector<uint8_t> BuildEventImage(std::span<const std::vector<MacroEvent>> macros);
// How far an image overflows the macro memory (128-byte units): 0 when it fits, else
// (total - memory) / 4 + 1, the number of events to remove.
size_t MacroMemoryExcess(size_t imageSize, uint8_t memoryUnits);

// The 6-byte status record.
struct MouseStatus {
  uint8_t batteryPercent = 0;
  uint8_t chargeState = 0;  // 0 external power, 1 charging, 2 on battery
  uint8_t byte2 = 0;
  uint8_t wireless = 0;  // set by the page: 1 in receiver mode
  uint8_t byte4 = 0;
  uint8_t phoneType = 0;  // 1 iPhone, 2 Samsung, 3 other
  std::array<uint8_t, 6> Bytes() const;
};
MouseStatus DecodeMouseStatus(std::span<const uint8_t> record, bool receiverMode);

}  // namespace vantor
