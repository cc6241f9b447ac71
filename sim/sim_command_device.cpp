/*
 * Models the device end of the command protocol. OnOutputReport records keyboard LED reports and
 * passes other reports that are not commands to OnOtherOutputReport. For command reports it logs
 * the request, applies the SimMisbehaviour counters and emits a checksummed answer as input.
 * HandleRequest dispatches on byte 3, and its memory commands go through ReadMemory and
 * WriteMemory, which bound-check against the given block. All model state sits behind one mutex; a
 * self-unplug waits until that mutex is released.
 */
#include "sim/sim_command_device.h"

#include <algorithm>
#include <chrono>

#include "sim/sim_descriptors.h"
#include "transport/device_identity.h"

namespace vantor {

// Byte 0 (report ID) and bytes 1 and 2 (the checksum itself) are left out. A report whose only
// nonzero bytes are byte 3 = 0x01 and byte 4 = 0x02 sums to 0x0003.
uint16_t SimReportChecksum(std::span<const uint8_t, kReportSize> report) {
  uint32_t sum = 0;
  for (size_t i = 3; i < kReportSize; ++i) sum += report[i];
  return static_cast<uint16_t>(sum & 0xFFFF);
}

namespace {

// Stored little-endian. This must be the last change to the report, since every byte from 3 on is
// summed.
void SealAnswer(Report& report) {
  const uint16_t sum = SimReportChecksum(report);
  report[1] = static_cast<uint8_t>(sum & 0xFF);
  report[2] = static_cast<uint8_t>(sum >> 8);
}

// A response to the previous request: its command and bytes 4 to 6, status 0, no data.
Report StaleAnswer(const std::optional<Report>& previous) {
  Report stale{};
  stale[0] = kCommandReportId;
  // With no previous request, the command and bytes 4 to 6 stay 0.
  if (previous) std::copy_n(previous->begin() + 3, 4, stale.begin() + 3);
  SealAnswer(stale);
  return stale;
}

}  // namespace

std::vector<SimInterface> SimStandardInterfaces() {
  return {SimInterface{kSimBootMouseInterface, SimBootMouseDescriptor()},
          SimInterface{kSimCommandInterface, SimCommandInterfaceDescriptor()}};
}

SimCommandDevice::SimCommandDevice(uint16_t productId, size_t ledCount, uint16_t version)
    : SimCommandDevice(HidAttributes{MAKER_VENDOR_ID, productId, version}, SimStandardInterfaces(), kSimCommandInterface,
                       ledCount) {}

SimCommandDevice::SimCommandDevice(HidAttributes attributes, std::vector<SimInterface> interfaces,
                                   uint16_t commandInterface, size_t ledCount)
    : SimDevice(attributes, std::move(interfaces)), commandInterface_(commandInterface), ledFrame_(3 * ledCount, 0) {
  // Battery 100, charge state 0, the rest zero.
  status_ = {100, 0, 0, 0, 0, 0};
}

// kSimAlways is never decremented; a positive count drops by one per use, and 0 never fires. Count
// 2 gives true, true, then false.
bool SimCommandDevice::Consume(int& count) {
  if (count == kSimAlways) return true;
  if (count > 0) {
    --count;
    return true;
  }
  return false;
}

void SimCommandDevice::OnOutputReport(uint16_t interfaceNumber, std::span<const uint8_t> report) {
  // Reports on other interfaces, and empty ones, are ignored.
  if (interfaceNumber != commandInterface_ || report.empty()) return;
  if (report[0] == kSimKeyboardReportId) {
    std::lock_guard lock(mutex_);
    keyboardLeds_ = report.size() > 1 ? report[1] : 0;
    return;
  }
  if (report[0] != kCommandReportId) {
    OnOtherOutputReport(report);
    return;
  }

  Report request{};
  // Shorter writes are zero-padded and longer ones cut to kReportSize before logging and checking.
  std::copy_n(report.begin(), std::min(report.size(), kReportSize), request.begin());
  bool unplug = false;
  {
    std::lock_guard lock(mutex_);
    log_.push_back(request);
    while (log_.size() > kSimRequestLogCapacity) log_.pop_front();
    ++requestCount_;
    // Taken before previousRequest_ is overwritten, so a stale answer echoes the request before
    // this one.
    std::optional<Report> previous = previousRequest_;
    previousRequest_ = request;

    // While startAfter runs, the request is answered as if nothing were wrong.
    const bool behaving = misbehaviour_.startAfter > 0;
    // With startAfter 2 and noAnswer 1, requests 1 and 2 are answered normally and request 3 gets
    // no answer.
    if (behaving) --misbehaviour_.startAfter;
    // unplugAfter counts only outside startAfter. Reaching 0 unplugs without answering, and
    // noAnswer is not consumed for that request.
    if (!behaving && misbehaviour_.unplugAfter > 0 && --misbehaviour_.unplugAfter == 0) {
      unplug = true;
    } else if (behaving || !Consume(misbehaviour_.noAnswer)) {
      Report response{};
      response[0] = kCommandReportId;
      std::copy_n(request.begin() + 3, 4, response.begin() + 3);
      uint8_t status;
      const uint16_t claimed = static_cast<uint16_t>(request[1] | (request[2] << 8));
      // Consumed for every answered request, whatever its command, so other commands run the count
      // down too.
      const bool away = !behaving && Consume(misbehaviour_.outOfReach);
      // A bad checksum comes first, so errorStatus is not consumed for that request.
      if (claimed != SimReportChecksum(request)) {
        ++badChecksumCount_;
        status = kStatusErrorFF;
      } else if (!behaving && Consume(misbehaviour_.errorStatus)) {
        status = misbehaviour_.status;
      } else if (away && static_cast<Command>(request[3]) == Command::CheckOnline) {
        status = 0;  // answered, data zero: the device is not in reach
      } else {
        status = HandleRequest(request, response);
      }
      // The status goes in before sealing because byte 7 is within the checksummed range.
      response[7] = status;
      SealAnswer(response);
      const int delay = behaving ? 0 : misbehaviour_.answerDelayMs;
      // The stale answer is queued first with the same delay, so the reader sees it before the
      // right one.
      if (!behaving && Consume(misbehaviour_.staleAnswer)) {
        EmitInput(commandInterface_, StaleAnswer(previous), delay);
      }
      if (!behaving && Consume(misbehaviour_.wrongLength)) {
        std::vector<uint8_t> odd(misbehaviour_.answerLength, 0);
        // An answerLength below 64 cuts the report short; above 64, the extra bytes stay zero.
        std::copy_n(response.begin(), std::min(odd.size(), response.size()), odd.begin());
        EmitInput(commandInterface_, odd, delay);
      } else {
        EmitInput(commandInterface_, response, delay);
      }
    }
  }
  // Outside the model's lock: the backend closes the device's connections.
  if (unplug) UnplugSelf();
}

uint8_t SimCommandDevice::HandleRequest(const Report& request, Report& response) {
  switch (static_cast<Command>(request[3])) {
    case Command::Begin:
      ++beginCount_;
      return 0;
    case Command::End:
      ++endCount_;
      return 0;
    case Command::ReadInfo:
      return ReadMemory(info_, request, response);
    case Command::StreamLight: {
      const uint8_t status = WriteMemory(ledFrame_, request);
      if (status != 0) return status;
      ++ledStreamCount_;
      // A frame counts as complete only when a write ends exactly at the frame's end. With 20 LEDs
      // (60 bytes), a 4-byte write at offset 56 completes it. The history keeps a copy of the
      // frame.
      if (RequestOffset(request) + RequestLength(request) == ledFrame_.size()) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        ledHistory_.push_back({std::chrono::duration_cast<std::chrono::microseconds>(now).count(), ledFrame_});
        if (ledHistory_.size() > kSimLedHistoryCapacity) ledHistory_.pop_front();
      }
      return status;
    }
    case Command::ReadStatus:
      return ReadMemory(status_, request, response);
    case Command::CheckOnline:
      response[kReportDataOffset] = online_ ? 0xFF : 0x00;
      return 0;
    // Unknown commands are answered 0xFE and change nothing.
    default:
      return kStatusErrorFE;
  }
}

// The length is at most 255 and the offset at most 65535, so offset + length cannot overflow. With
// the 6-byte status record, offset 4 and length 2 read bytes 4 and 5, while length 3 gives 0xFE.
uint8_t SimCommandDevice::ReadMemory(std::span<const uint8_t> memory, const Report& request,
                                     Report& response) {
  const size_t length = RequestLength(request);
  const size_t offset = RequestOffset(request);
  if (length > kChunkSize || offset + length > memory.size()) return kStatusErrorFE;
  std::copy_n(memory.begin() + static_cast<std::ptrdiff_t>(offset), length,
              response.begin() + kReportDataOffset);
  return 0;
}

uint8_t SimCommandDevice::WriteMemory(std::span<uint8_t> memory, const Report& request) {
  const size_t length = RequestLength(request);
  const size_t offset = RequestOffset(request);
  if (length > kChunkSize || offset + length > memory.size()) return kStatusErrorFE;
  std::copy_n(request.begin() + kReportDataOffset, length,
              memory.begin() + static_cast<std::ptrdiff_t>(offset));
  return 0;
}

// Replaces the whole set, so any counts left from before are dropped.
void SimCommandDevice::SetMisbehaviour(const SimMisbehaviour& misbehaviour) {
  std::lock_guard lock(mutex_);
  misbehaviour_ = misbehaviour;
}

SimMisbehaviour SimCommandDevice::Misbehaviour() const {
  std::lock_guard lock(mutex_);
  return misbehaviour_;
}

std::vector<Report> SimCommandDevice::RequestLog() const {
  std::lock_guard lock(mutex_);
  return {log_.begin(), log_.end()};
}

void SimCommandDevice::ClearRequestLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

size_t SimCommandDevice::RequestCount() const {
  std::lock_guard lock(mutex_);
  return requestCount_;
}

size_t SimCommandDevice::BadChecksumCount() const {
  std::lock_guard lock(mutex_);
  return badChecksumCount_;
}

size_t SimCommandDevice::BeginCount() const {
  std::lock_guard lock(mutex_);
  return beginCount_;
}

size_t SimCommandDevice::EndCount() const {
  std::lock_guard lock(mutex_);
  return endCount_;
}

std::array<uint8_t, kSimInfoBlockSize> SimCommandDevice::InfoBlock() const {
  std::lock_guard lock(mutex_);
  return info_;
}

// The hook runs under the same lock, so a subclass resizes its tables together with the new block.
void SimCommandDevice::SetInfoBlock(const std::array<uint8_t, kSimInfoBlockSize>& info) {
  std::lock_guard lock(mutex_);
  info_ = info;
  OnInfoBlockChanged();
}

std::array<uint8_t, kSimStatusRecordSize> SimCommandDevice::StatusRecord() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void SimCommandDevice::SetStatusRecord(const std::array<uint8_t, kSimStatusRecordSize>& status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

bool SimCommandDevice::Online() const {
  std::lock_guard lock(mutex_);
  return online_;
}

void SimCommandDevice::SetOnline(bool online) {
  std::lock_guard lock(mutex_);
  online_ = online;
}

std::vector<uint8_t> SimCommandDevice::LastLedFrame() const {
  std::lock_guard lock(mutex_);
  return ledFrame_;
}

size_t SimCommandDevice::LedStreamCount() const {
  std::lock_guard lock(mutex_);
  return ledStreamCount_;
}

std::vector<SimLedFrameRecord> SimCommandDevice::RecentLedFrames() const {
  std::lock_guard lock(mutex_);
  return {ledHistory_.begin(), ledHistory_.end()};
}

uint8_t SimCommandDevice::KeyboardLeds() const {
  std::lock_guard lock(mutex_);
  return keyboardLeds_;
}

// The usage goes little-endian: 0x0401 becomes bytes 0x01, 0x04. Both reports are attempted even
// if the press fails, and they share one delay.
bool SimCommandDevice::EmitConsumerUsage(uint16_t usage, int delayMs) {
  const std::array<uint8_t, kSimConsumerInputLength> press = {
      kSimConsumerReportId, static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8)};
  const std::array<uint8_t, kSimConsumerInputLength> release = {kSimConsumerReportId, 0, 0};
  const bool pressed = EmitInput(commandInterface_, press, delayMs);
  const bool released = EmitInput(commandInterface_, release, delayMs);
  return pressed && released;
}

}  // namespace vantor
