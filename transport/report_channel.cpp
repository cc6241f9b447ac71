/*
 * Implements a vendor command protocol over one HidDevice, which Open opens for reading, writing
 * and overlapped, non-exclusive use. Each request is a fixed-size Report: the command report ID, a
 * 16-bit checksum in bytes 1 and 2, the command in byte 3, a length in byte 4, a little-endian
 * offset in bytes 5 and 6, a status in byte 7, and the payload from kReportDataOffset. The Cmd
 * methods go through Single (one exchange) or ChunkedRead and ChunkedWrite (one exchange per
 * chunk) to Exchange1, then to Transact or TransactNoEcho, and finally to RoundTrip. RoundTrip
 * writes the request and reads until an answer repeats the command byte. ioLock_ pairs each write
 * with its answer. commandLock_ and streamLock_ serialize exchanges of their kind, and busy_ lets
 * light frames stand aside while a Transact runs.
 */
#include "transport/report_channel.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace vantor {
namespace {

// Holds the named command-level lock for one exchange, or nothing.
class CommandScope {
 public:
  explicit CommandScope(std::recursive_mutex* lock) : lock_(lock) {
    if (lock_ != nullptr) lock_->lock();
  }
  ~CommandScope() {
    if (lock_ != nullptr) lock_->unlock();
  }
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;

 private:
  std::recursive_mutex* lock_;
};

// Counts an exchange as running for as long as it runs, however it ends.
class BusyScope {
 public:
  // The counter stays raised for as long as the scope lives, so an early return from Transact
  // still brings it back down.
  explicit BusyScope(std::atomic<int>& busy) : busy_(busy) { busy_.fetch_add(1, std::memory_order_relaxed); }
  ~BusyScope() { busy_.fetch_sub(1, std::memory_order_relaxed); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  std::atomic<int>& busy_;
};

using SteadyClock = std::chrono::steady_clock;

// Milliseconds until deadline, never negative.
int MillisecondsLeft(SteadyClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return static_cast<int>(std::max<int64_t>(0, left.count()));
}

// At most kReportSize bytes are copied; the rest stays zero, and a null pointer yields an all-zero
// report.
Report ToReport(const uint8_t* bytes, size_t length) {
  Report report{};
  if (bytes != nullptr) std::memcpy(report.data(), bytes, std::min(length, kReportSize));
  return report;
}

}  // namespace

uint16_t ReportChecksum(const Report& report) {
  uint32_t sum = 0;
  // The sum starts at byte 3, leaving out the ID and the checksum bytes themselves, so sealing
  // does not change the sum. For example, 0x10 and 0x05 with zeros elsewhere give 0x0015.
  for (size_t i = 3; i < kReportSize; ++i) sum += report[i];
  return static_cast<uint16_t>(sum & 0xFFFF);
}

void SealReport(Report& report) {
  const uint16_t sum = ReportChecksum(report);
  // Low byte first: a sum of 0x1234 stores 0x34 in byte 1 and 0x12 in byte 2.
  report[1] = static_cast<uint8_t>(sum & 0xFF);
  report[2] = static_cast<uint8_t>(sum >> 8);
}

Report BuildRequest(Command command, uint8_t length, uint16_t offset,
                    std::span<const uint8_t> data) {
  Report report{};
  report[0] = kCommandReportId;
  report[3] = static_cast<uint8_t>(command);
  report[4] = length;
  // The offset is little-endian, so 0x0140 is stored as 0x40 then 0x01.
  report[5] = static_cast<uint8_t>(offset & 0xFF);
  report[6] = static_cast<uint8_t>(offset >> 8);
  report[7] = 0;
  // Payload bytes beyond kChunkSize are dropped. Sealing comes last so the checksum covers the
  // final contents.
  std::copy_n(data.begin(), std::min<size_t>(data.size(), kChunkSize),
              report.begin() + kReportDataOffset);
  SealReport(report);
  return report;
}

int CheckResponseStatus(const Report& response) {
  // Only the two known error codes in byte 7 count as failures; any other value is taken as
  // success.
  if (response[7] == kStatusErrorFF) return kResultStatusFF;
  if (response[7] == kStatusErrorFE) return kResultStatusFE;
  return kResultOk;
}

ReportChannel::ReportChannel(std::shared_ptr<HidBackend> backend) : device_(std::move(backend)) {}

ReportChannel::~ReportChannel() { Close(); }

bool ReportChannel::Open(const std::string& path) {
  std::lock_guard guard(ioLock_);
  const bool ok = device_.Open(path, true, true, true, false);
  // opened_ is set under ioLock_, so it changes only while no RoundTrip holds that lock.
  opened_.store(ok, std::memory_order_relaxed);
  return ok;
}

// Close does not take ioLock_. It clears opened_ so that new exchanges refuse, then closes the
// device, which cancels a read waiting inside RoundTrip so that the holder of ioLock_ returns.
void ReportChannel::Close() {
  opened_.store(false, std::memory_order_relaxed);
  device_.Close();
}

int ReportChannel::ExchangeTimeout() const {
  return ReceiverMode() ? kReceiverExchangeTimeoutMs : kExchangeTimeoutMs;
}

int ReportChannel::Transact(const uint8_t* request, size_t requestLength, uint8_t* response,
                            size_t responseLength, uint32_t& bytesRead, uint32_t* answerLength) {
  BusyScope busy(busy_);
  bytesRead = 0;
  if (answerLength) *answerLength = 0;
  if (!IsOpened()) return kResultNoResponse;
  return RoundTrip(ToReport(request, requestLength), response, responseLength, bytesRead,
                  answerLength, ExchangeTimeout());
}

// Unlike Transact, this path does not raise busy_ and always uses kExchangeTimeoutMs.
int ReportChannel::TransactNoEcho(const uint8_t* request, size_t requestLength, uint8_t* response,
                                  size_t responseLength, uint32_t& bytesRead, uint32_t* answerLength) {
  bytesRead = 0;
  if (answerLength) *answerLength = 0;
  if (!IsOpened()) return kResultNoResponse;
  return RoundTrip(ToReport(request, requestLength), response, responseLength, bytesRead,
                  answerLength, kExchangeTimeoutMs);
}

int ReportChannel::RoundTrip(const Report& request, uint8_t* response, size_t responseLength,
                             uint32_t& bytesRead, uint32_t* answerLength, int timeoutMs) {
  // Nothing else is written or read on the interface until this request has its answer: a
  // request from another thread would otherwise meet this one's answer first.
  std::lock_guard guard(ioLock_);
  // One deadline covers every read after the write, but the write itself gets the full timeout.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  uint32_t written = 0;
  if (!device_.WriteReport(kReportSize, written, request.data(), timeoutMs)) {
    return kResultWriteFailed;
  }
  Report answer{};
  uint32_t got = 0;
  uint32_t sent = 0;
  for (;;) {
    if (!device_.ReadReport(kReportSize, got, answer.data(), MillisecondsLeft(deadline), &sent)) {
      return kResultNoResponse;
    }
    // Requiring sent > 3 means byte 3 came from the device and not from zero padding. Otherwise a
    // short answer could match a command whose value is 0.
    if (sent > 3 && answer[3] == request[3]) break;
    // An answer of another command (one whose exchange timed out, or a device repeating an
    // earlier answer) belongs to no one: pass it over while time is left.
    if (MillisecondsLeft(deadline) == 0) return kResultNoResponse;
  }
  const size_t n = std::min<size_t>(responseLength, got);
  if (response != nullptr) std::memcpy(response, answer.data(), n);
  bytesRead = static_cast<uint32_t>(n);
  // The unpadded device length is reported, so callers can tell whether the answer really reached
  // the bytes they need.
  if (answerLength) *answerLength = sent;
  return kResultOk;
}

bool ReportChannel::SetBulkLength(uint16_t n) {
  // A value above kMaxBulkLength is refused, and the previous length is kept.
  if (n > kMaxBulkLength) return false;
  bulkLength_.store(n, std::memory_order_relaxed);
  return true;
}

int ReportChannel::Exchange1(const Report& request, Report& response, Exchange exchange,
                             bool& sent, size_t needed) {
  uint32_t bytesRead = 0;
  uint32_t answered = 0;
  // The response is cleared so that a skipped frame leaves only zeros.
  response.fill(0);
  sent = true;
  if (exchange == Exchange::NoEcho) {
    // Light frames give way to any exchange in flight instead of waiting for it.
    if (IsBusy() || ReceiverMode()) {
      sent = false;
      return kResultOk;
    }
    // try_to_lock means a light frame never waits for ioLock_; the lock is held through
    // TransactNoEcho.
    std::unique_lock io(ioLock_, std::try_to_lock);
    if (!io.owns_lock()) {
      sent = false;
      return kResultOk;
    }
    const int result = TransactNoEcho(request.data(), kReportSize, response.data(), kReportSize, bytesRead, &answered);
    // An answer shorter than needed counts as no response. For example, needed = kReportDataOffset
    // demands at least the full header, up to the status byte.
    return result == kResultOk && answered < needed ? kResultNoResponse : result;
  }
  const int result = Transact(request.data(), kReportSize, response.data(), kReportSize, bytesRead, &answered);
  return result == kResultOk && answered < needed ? kResultNoResponse : result;
}

int ReportChannel::Single(Command command, uint8_t length, uint16_t offset, Report* response,
                          size_t needed) {
  if (!IsOpened()) return kResultNoResponse;
  std::lock_guard guard(commandLock_);
  Report local{};
  // The local report is used when the caller wants no answer, because the status byte is still
  // checked.
  Report& answer = response != nullptr ? *response : local;
  bool sent = false;
  const int result = Exchange1(BuildRequest(command, length, offset), answer, Exchange::Echo, sent, needed);
  if (result != kResultOk) return result;
  return CheckResponseStatus(answer);
}

int ReportChannel::ChunkedWrite(Command command, const uint8_t* data, size_t n, uint32_t base,
                                size_t step, LockKind lock, Exchange exchange) {
  if (!IsOpened()) return kResultNoResponse;
  // LockKind::None gives a null pointer, and CommandScope then locks nothing.
  std::recursive_mutex* mutex = lock == LockKind::Command  ? &commandLock_
                                : lock == LockKind::Stream ? &streamLock_
                                                           : nullptr;
  Report response{};
  // With n = 0 nothing is sent and the result is success. With n = 130 and step 56, the chunks are
  // 56, 56 and 18 bytes at offsets base, base+56 and base+112.
  for (size_t p = 0; p < n; p += step) {
    const auto length = static_cast<uint8_t>(std::min(step, n - p));
    // The offset wraps at 16 bits.
    const auto offset = static_cast<uint16_t>((base + p) & 0xFFFF);
    const Report request = BuildRequest(command, length, offset, std::span(data + p, length));
    // The lock is taken per chunk, so other users of the same lock can run between the chunks of
    // one transfer.
    CommandScope scope(mutex);
    bool sent = false;
    const int result = Exchange1(request, response, exchange, sent, kReportDataOffset);
    if (result != kResultOk) return result;
    // A frame that was not sent has no answer to check.
    if (!sent) continue;
    const int status = CheckResponseStatus(response);
    if (status != kResultOk) return status;
  }
  return kResultOk;
}

int ReportChannel::ChunkedRead(Command command, uint8_t* output, size_t n, uint32_t base) {
  if (!IsOpened()) return kResultNoResponse;
  Report response{};
  for (size_t p = 0; p < n; p += kChunkSize) {
    const auto length = static_cast<uint8_t>(std::min<size_t>(kChunkSize, n - p));
    const auto offset = static_cast<uint16_t>((base + p) & 0xFFFF);
    CommandScope scope(&commandLock_);
    bool sent = false;
    const int result =
        Exchange1(BuildRequest(command, length, offset), response, Exchange::Echo, sent, kReportDataOffset + length);
    if (result != kResultOk) return result;
    const int status = CheckResponseStatus(response);
    if (status != kResultOk) return status;
    std::memcpy(output + p, response.data() + kReportDataOffset, length);
  }
  return kResultOk;
}

int ReportChannel::CmdBegin() { return Single(Command::Begin, 0, 0, nullptr); }

int ReportChannel::CmdEnd() {
  if (!IsOpened()) return kResultNoResponse;
  // The device needs a moment after the last write of a sequence before it takes "end".
  std::this_thread::sleep_for(std::chrono::milliseconds(kEndCommandPauseMs));
  return Single(Command::End, 0, 0, nullptr);
}

int ReportChannel::CmdReadInfo(DeviceInfoBlock& info) {
  return ChunkedRead(Command::ReadInfo, info.bytes.data(), info.bytes.size(), 0);
}

int ReportChannel::CmdReadBlock(uint8_t* output, size_t n, uint16_t base) {
  return ChunkedRead(Command::ReadBlock, output, n, base);
}

int ReportChannel::CmdWriteBlock(const uint8_t* data, size_t n, uint16_t base) {
  return ChunkedWrite(Command::WriteBlock, data, n, base, kChunkSize, LockKind::Command,
                      Exchange::Echo);
}

int ReportChannel::CmdReadKeyTable(uint8_t* output) {
  return ChunkedRead(Command::ReadKeyTable, output, BulkLength(), 0);
}

int ReportChannel::CmdWriteKeyTable(const uint8_t* data, int bank) {
  // Only bank 0 is accepted.
  if (bank != 0) return kResultBadBank;
  return ChunkedWrite(Command::WriteKeyTable, data, BulkLength(), 0, kChunkSize,
                      LockKind::Command, Exchange::Echo);
}

int ReportChannel::CmdWriteIndexed(const uint8_t* data, size_t n, uint16_t index,
                                   uint16_t stride) {
  // The base is computed in 32 bits before ChunkedWrite masks it to 16; for example, index 3 with
  // stride 64 gives 192.
  return ChunkedWrite(Command::WriteIndexed, data, n, uint32_t{index} * stride, kChunkSize,
                      LockKind::Stream, Exchange::Echo);
}

int ReportChannel::CmdStreamLight(const uint8_t* data, size_t n) {
  return ChunkedWrite(Command::StreamLight, data, n, 0, kChunkSize, LockKind::Stream,
                      Exchange::NoEcho);
}

int ReportChannel::CmdWriteMacros(const uint8_t* data, size_t n) {
  return ChunkedWrite(Command::WriteMacros, data, n, 0, kChunkSize, LockKind::Command,
                      Exchange::Echo);
}

int ReportChannel::CmdWriteRecoil(const uint8_t* data, size_t n) {
  // The recoil memory takes whole 56-byte steps whatever the chunk size of the channel.
  constexpr size_t kRecoilStep = 56;
  return ChunkedWrite(Command::WriteRecoil, data, n, 0, kRecoilStep, LockKind::None,
                      Exchange::Echo);
}

int ReportChannel::CmdReadStatus(uint8_t* output, uint8_t count, uint16_t param) {
  Report response{};
  // The request carries count unchanged, but at most kChunkSize bytes are required in the answer
  // and copied out.
  const size_t copied = std::min<size_t>(count, kChunkSize);
  const int result = Single(Command::ReadStatus, count, param, &response, kReportDataOffset + copied);
  if (result != kResultOk) return result;
  std::memcpy(output, response.data() + kReportDataOffset, copied);
  return kResultOk;
}

int ReportChannel::CmdReadThird(uint8_t* output) {
  // Integer division: a bulk length of 1000 reads 333 bytes.
  return ChunkedRead(Command::ReadThird, output, BulkLength() / 3u, 0);
}

int ReportChannel::CmdCommand1C() { return Single(Command::Command1C, 0, 0, nullptr); }

bool ReportChannel::CmdCheckOnline() {
  Report response{};
  // The device counts as online only when the exchange succeeds, carries at least one payload
  // byte, has no error status, and byte 8 is 0xFF.
  return Single(Command::CheckOnline, 0, 0, &response, kReportDataOffset + 1) == kResultOk &&
         response[8] == 0xFF;
}

}  // namespace vantor
