#pragma once
// The 21-byte settings blocks that the mouse pad and the headset keep, one per profile, and the
// two ways their memory is addressed: a write (0x06) at byte offset o changes byte o % 64 of
// profile o / 64, a read (0x05) at o answers byte o % 25 of profile o / 25. Only bytes 0 to 20
// exist: a write that touches any other byte is refused (0xFE); bytes 21 to 24 read 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "transport/report_channel.h"

namespace vantor {

inline constexpr size_t kSimSettingsBlockSize = 21;
inline constexpr size_t kSimSettingsWriteStride = 64;
inline constexpr size_t kSimSettingsReadStride = 25;
using SimSettingsBlock = std::array<uint8_t, kSimSettingsBlockSize>;

// The status byte of the request (0 done, 0xFE refused and nothing read or changed).
uint8_t ReadSettingsBlocks(std::span<const SimSettingsBlock> blocks, const Report& request, Report& response);
uint8_t WriteSettingsBlocks(std::span<SimSettingsBlock> blocks, const Report& request);

}  // namespace vantor
