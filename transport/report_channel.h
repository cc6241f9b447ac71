#pragma once
// The 64-byte request/response channel over a device's command collection: framing and checksum,
// the exchange with its echo rule and time-outs, the three locks, and the chunked transfers of
// every command the pages send.
//
// An exchange is one step under the ioLock, from the write of the request to the read of its
// answer, so that no other thread's request can come between them. The answer is the first
// report that repeats the request's command byte (byte 3); any other report read meanwhile (the
// late answer of an exchange that timed out, a device repeating an earlier answer) is passed
// over. The time-out bounds the whole exchange: 1000 ms, 5000 ms for Transact in receiver mode.
// The commandLock or streamLock is always taken before the ioLock, never after it. A light-stream
// step never waits: it is skipped while an exchange runs or is waiting for the ioLock, and in
// receiver mode.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "transport/hid_device.h"

namespace vantor {

inline constexpr size_t kReportSize = 64;
inline constexpr uint8_t kCommandReportId = 0x04;
inline constexpr uint8_t kChunkSize = 56;
inline constexpr size_t kReportDataOffset = 8;
inline constexpr uint16_t kMaxBulkLength = 512;
inline constexpr int kExchangeTimeoutMs = 1000;
inline constexpr int kReceiverExchangeTimeoutMs = 5000;
inline constexpr int kEndCommandPauseMs = 10;

using Report = std::array<uint8_t, kReportSize>;

// Command codes.
enum class Command : uint8_t {
  Begin = 0x01,
  End = 0x02,
  ReadInfo = 0x03,
  ReadBlock = 0x05,
  WriteBlock = 0x06,
  ReadKeyTable = 0x07,
  WriteKeyTable = 0x09,
  WriteIndexed = 0x0B,
  StreamLight = 0x12,
  WriteMacros = 0x15,
  WriteRecoil = 0x17,
  ReadStatus = 0x1A,
  ReadThird = 0x1B,
  Command1C = 0x1C,
  CheckOnline = 0xAA,
};

// Result codes of the command operations.
inline constexpr int kResultOk = 1;
inline constexpr int kResultNoResponse = 0;  // not opened, or the response read failed
inline constexpr int kResultWriteFailed = -1;
inline constexpr int kResultStatusFF = -102;
inline constexpr int kResultStatusFE = -103;
inline constexpr int kResultBadBank = -201;

inline constexpr uint8_t kStatusErrorFF = 0xFF;
inline constexpr uint8_t kStatusErrorFE = 0xFE;

// Sum of bytes 3..63 as 16 bits.
uint16_t ReportChecksum(const Report& report);
// Places the checksum of bytes 3..63 into bytes 1 (low) and 2 (high).
void SealReport(Report& report);
// A zeroed request: report ID, command, length, offset, the data (at most 56 bytes), checksum.
Report BuildRequest(Command command, uint8_t length = 0, uint16_t offset = 0,
                    std::span<const uint8_t> data = {});

// The 34-byte device information block: 32 bytes and a 16-bit value.
struct DeviceInfoBlock {
  std::array<uint8_t, 34> bytes{};
};

class ReportChannel {
 public:
  explicit ReportChannel(std::shared_ptr<HidBackend> backend);
  ~ReportChannel();
  ReportChannel(const ReportChannel&) = delete;
  ReportChannel& operator=(const ReportChannel&) = delete;

  // Opening and closing, as the owner does them: open under the ioLock with read, write,
  // overlapped and shared access and set opened; close clears opened, then closes the device
  // (which ends a waiting read at once).
  bool Open(const std::string& path);
  void Close();
  bool IsOpened() const { return opened_.load(std::memory_order_relaxed); }

  // One exchange, busy while it runs: returns 1 (its answer read), 0 (not opened, or no answer
  // within the time-out) or -1 (write failed). The request is cut or zero-padded to 64 bytes; at
  // most 64 bytes of the answer reach response, zero-padded to 64 when the device sent fewer;
  // answerLength, when given, receives the length the device sent.
  int Transact(const uint8_t* request, size_t requestLength, uint8_t* response,
               size_t responseLength, uint32_t& bytesRead, uint32_t* answerLength = nullptr);
  // The same without the busy flag, always with the wired time-out (the light stream's).
  int TransactNoEcho(const uint8_t* request, size_t requestLength, uint8_t* response,
                     size_t responseLength, uint32_t& bytesRead, uint32_t* answerLength = nullptr);

  bool SetBulkLength(uint16_t n);
  uint16_t BulkLength() const { return bulkLength_.load(std::memory_order_relaxed); }
  bool IsBusy() const { return busy_.load(std::memory_order_relaxed) > 0; }
  void SetReceiverMode(bool on) { receiverMode_.store(on, std::memory_order_relaxed); }
  bool ReceiverMode() const { return receiverMode_.load(std::memory_order_relaxed); }
  void SetSynchronisedLighting(bool on) { synchronisedLighting_.store(on, std::memory_order_relaxed); }
  bool SynchronisedLighting() const { return synchronisedLighting_.load(std::memory_order_relaxed); }

  int CmdBegin();
  int CmdEnd();
  int CmdReadInfo(DeviceInfoBlock& info);
  int CmdReadBlock(uint8_t* output, size_t n, uint16_t base);
  int CmdWriteBlock(const uint8_t* data, size_t n, uint16_t base);
  int CmdReadKeyTable(uint8_t* output);  // bulkLength bytes
  int CmdWriteKeyTable(const uint8_t* data, int bank);  // bulkLength bytes
  int CmdWriteIndexed(const uint8_t* data, size_t n, uint16_t index, uint16_t stride);
  int CmdStreamLight(const uint8_t* data, size_t n);
  int CmdWriteMacros(const uint8_t* data, size_t n);
  int CmdWriteRecoil(const uint8_t* data, size_t n);
  int CmdReadStatus(uint8_t* output, uint8_t count, uint16_t param);
  int CmdReadThird(uint8_t* output);  // bulkLength / 3 bytes
  int CmdCommand1C();
  bool CmdCheckOnline();

  HidDevice& Device() { return device_; }

 private:
  enum class LockKind { Command, Stream, None };
  enum class Exchange { Echo, NoEcho };
  // `needed` is how many bytes of an answer the caller reads (report ID, checksum, echo and
  // status, then data): a device that answers with a shorter report is treated as one that did
  // not answer, never read as zeros.
  int Single(Command command, uint8_t length, uint16_t offset, Report* response,
             size_t needed = kReportDataOffset);
  int ChunkedWrite(Command command, const uint8_t* data, size_t n, uint32_t base, size_t step,
                   LockKind lock, Exchange exchange);
  int ChunkedRead(Command command, uint8_t* output, size_t n, uint32_t base);
  int Exchange1(const Report& request, Report& response, Exchange exchange, bool& sent,
                size_t needed);
  // Write and answer under the ioLock, within timeoutMs for both.
  int RoundTrip(const Report& request, uint8_t* response, size_t responseLength,
                uint32_t& bytesRead, uint32_t* answerLength, int timeoutMs);
  int ExchangeTimeout() const;

  HidDevice device_;
  std::atomic<uint16_t> bulkLength_{kMaxBulkLength};
  std::atomic<int> busy_{0};  // exchanges of Transact running or waiting for the ioLock
  std::atomic<bool> opened_{false};
  std::atomic<bool> synchronisedLighting_{false};
  std::atomic<bool> receiverMode_{false};
  std::recursive_mutex ioLock_;
  std::recursive_mutex commandLock_;
  std::recursive_mutex streamLock_;
};

// Reads a response's status byte as a result code: 1, -102 or -103.
int CheckResponseStatus(const Report& response);

}  // namespace vantor
