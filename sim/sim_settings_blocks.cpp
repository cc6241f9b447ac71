/*
 * Serves settings reads and writes against per-profile blocks, taking the length and offset from
 * the request and checking every addressed byte before touching any, so a refused request leaves
 * the response data or the blocks as they were.
 */
#include "sim/sim_settings_blocks.h"

namespace vantor {
namespace {

size_t Length(const Report& request) { return request[4]; }
// Little-endian: byte 5 is the low half and byte 6 the high, so 0x2C, 0x01 gives offset 300.
size_t Offset(const Report& request) { return static_cast<size_t>(request[5] | (request[6] << 8)); }

}  // namespace

uint8_t ReadSettingsBlocks(std::span<const SimSettingsBlock> blocks, const Report& request, Report& response) {
  const size_t length = Length(request);
  const size_t offset = Offset(request);
  if (length > kChunkSize) return kStatusErrorFE;
  for (size_t i = 0; i < length; ++i) {
    // Every byte is checked before any is copied, so a range running past the last block is
    // refused without partly filling the response; offset 40, for example, reads block 1, byte 15.
    if ((offset + i) / kSimSettingsReadStride >= blocks.size()) return kStatusErrorFE;
  }
  for (size_t i = 0; i < length; ++i) {
    const size_t at = offset + i;
    const size_t byte = at % kSimSettingsReadStride;
    // Positions 21 to 24 of each 25-byte step lie past the block and read as 0.
    response[kReportDataOffset + i] = byte < kSimSettingsBlockSize ? blocks[at / kSimSettingsReadStride][byte] : 0;
  }
  return 0;
}

uint8_t WriteSettingsBlocks(std::span<SimSettingsBlock> blocks, const Report& request) {
  const size_t length = Length(request);
  const size_t offset = Offset(request);
  if (length > kChunkSize) return kStatusErrorFE;
  for (size_t i = 0; i < length; ++i) {
    const size_t at = offset + i;
    // Unlike reads, a byte in the gap is refused: offset 70 is block 1, byte 6, while offset 85
    // would be byte 21 and fails.
    if (at / kSimSettingsWriteStride >= blocks.size() || at % kSimSettingsWriteStride >= kSimSettingsBlockSize) {
      return kStatusErrorFE;
    }
  }
  for (size_t i = 0; i < length; ++i) {
    const size_t at = offset + i;
    blocks[at / kSimSettingsWriteStride][at % kSimSettingsWriteStride] = request[kReportDataOffset + i];
  }
  return 0;
}

}  // namespace vantor
