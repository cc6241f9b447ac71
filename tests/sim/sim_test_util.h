#pragma once
// Helpers for the simulator tests: requests framed independently of the report channel, and one
// raw exchange over a connection.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/sim_backend.h"
#include "sim/sim_command_device.h"
#include "transport/device_identity.h"
#include "transport/report_channel.h"

namespace vantor::simtest {

inline std::string CommandPath(std::string_view node, uint16_t productId) {
  return MakeInterfacePath(node, MAKER_VENDOR_ID, productId, 1, 4);
}

inline std::string ConsumerPath(std::string_view node, uint16_t productId) {
  return MakeInterfacePath(node, MAKER_VENDOR_ID, productId, 1, 3);
}

// A request as the protocol frames it, checksum computed here from scratch.
inline Report Request(uint8_t command, uint8_t length = 0, uint16_t offset = 0,
                      std::span<const uint8_t> data = {}) {
  Report r{};
  r[0] = 0x04;
  r[3] = command;
  r[4] = length;
  r[5] = static_cast<uint8_t>(offset & 0xFF);
  r[6] = static_cast<uint8_t>(offset >> 8);
  for (size_t i = 0; i < data.size() && i < 56; ++i) r[8 + i] = data[i];
  unsigned sum = 0;
  for (size_t i = 3; i < 64; ++i) sum += r[i];
  r[1] = static_cast<uint8_t>(sum & 0xFF);
  r[2] = static_cast<uint8_t>((sum >> 8) & 0xFF);
  return r;
}

inline bool ChecksumHolds(const Report& r) {
  unsigned sum = 0;
  for (size_t i = 3; i < 64; ++i) sum += r[i];
  return r[1] == (sum & 0xFF) && r[2] == ((sum >> 8) & 0xFF);
}

// The next report with ID 0x04 within timeoutMs (others of the interface are passed over).
inline std::optional<Report> ReadCommandReport(HidConnection& connection, int timeoutMs,
                                               HidIoStatus* status = nullptr) {
  std::vector<uint8_t> raw;
  for (;;) {
    HidIoStatus s = connection.Read(raw, timeoutMs);
    if (status) *status = s;
    if (s != HidIoStatus::Ok) return std::nullopt;
    if (raw.size() == kReportSize && raw[0] == kCommandReportId) {
      Report r{};
      std::copy(raw.begin(), raw.end(), r.begin());
      return r;
    }
  }
}

inline std::optional<Report> Exchange(HidConnection& connection, const Report& request,
                                      int timeoutMs = 1000) {
  if (connection.Write(request, timeoutMs) != HidIoStatus::Ok) return std::nullopt;
  return ReadCommandReport(connection, timeoutMs);
}

inline std::vector<uint8_t> Data(const Report& response, size_t length) {
  return {response.begin() + 8, response.begin() + 8 + static_cast<std::ptrdiff_t>(length)};
}

inline HidAccess ReadWrite() { return HidAccess{true, true, true, false}; }

}  // namespace vantor::simtest
