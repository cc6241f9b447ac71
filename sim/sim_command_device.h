#pragma once
// The device side of the 64-byte vendor command protocol (transport/report_channel.h), shared by
// the mouse and the mouse pad models: interface 0 a boot mouse, interface 1 the keyboard, system
// control, consumer control and vendor command collections (sim_descriptors.h). Requests arrive
// as output reports with report ID 0x04 on interface 1; every answer is a 64-byte input report
// with report ID 0x04 that echoes bytes 3 to 6, carries the status in byte 7, data from byte 8
// and its own checksum in bytes 1 and 2. The model keeps a log of every request and can be told
// to misbehave.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "sim/sim_device.h"
#include "transport/report_channel.h"

namespace vantor {

inline constexpr uint16_t kSimBootMouseInterface = 0;
inline constexpr uint16_t kSimCommandInterface = 1;
inline constexpr uint16_t kSimDeviceVersion = 0x0107;
// The consumer-control usage the hardware sends when the user changes the active profile with a
// button on the device.
inline constexpr uint16_t kProfileChangedUsage = 0x0401;
// A misbehaviour count that never runs out.
inline constexpr int kSimAlways = -1;
inline constexpr size_t kSimInfoBlockSize = 34;
inline constexpr size_t kSimStatusRecordSize = 6;
// A short answer's default length: the header, the status and four data bytes.
inline constexpr size_t kSimShortAnswerLength = 12;
// The request log keeps the latest this many requests (a --demo session streams LED frames for
// hours); RequestCount() counts them all.
inline constexpr size_t kSimRequestLogCapacity = 4096;
// Completed LED frames kept with the moment they arrived.
inline constexpr size_t kSimLedHistoryCapacity = 256;

// An LED frame the stream completed (its last byte written) and when, in microseconds of the
// steady clock.
struct SimLedFrameRecord {
  int64_t receivedUs = 0;
  std::vector<uint8_t> frame;
};

// How the model misbehaves; settable at any time (SimCommandDevice::SetMisbehaviour). Counts
// are n > 0 for the next n requests, kSimAlways for every one, 0 for none; the model counts them
// down as requests arrive. Checked in this order for each request (the request is logged first):
// startAfter, unplugAfter, noAnswer, then the answer is made (bad checksum, errorStatus, an
// online check while outOfReach, or the command) and cut to length (wrongLength), preceded by a
// stale answer when staleAnswer says so, both delayed by answerDelayMs.
struct SimMisbehaviour {
  // The n-th request from now is received but not answered, and the device unplugs itself (as a
  // device pulled out in the middle of a transfer). 0: never.
  int unplugAfter = 0;
  // Requests received but neither carried out nor answered.
  int noAnswer = 0;
  // Requests answered with status `status` (0xFF or 0xFE) and not carried out.
  int errorStatus = 0;
  uint8_t status = kStatusErrorFF;
  // Requests whose right answer is preceded by a stale one: a response that echoes the previous
  // request's command (0 when there was none), bytes 4 to 6 as that request had them, status 0,
  // no data.
  int staleAnswer = 0;
  // Every answer becomes due this many milliseconds after the request (slow answer).
  int answerDelayMs = 0;
  // Requests during which the device is out of the receiver's reach: an online check (0xAA)
  // among them answers byte 8 = 0; other commands are carried out as usual.
  int outOfReach = 0;
  // Requests carried out as usual whose answer is a report of answerLength bytes (report ID
  // included): cut short below 64, zero-padded above.
  int wrongLength = 0;
  size_t answerLength = kSimShortAnswerLength;
  // Requests answered as a well-behaved device would before the counts above begin, so that a
  // fault can hit one request in the middle of a sequence.
  int startAfter = 0;
  bool operator==(const SimMisbehaviour&) const = default;
};

// Interface 0 a boot mouse, interface 1 the four collections of the command interface.
std::vector<SimInterface> SimStandardInterfaces();

class SimCommandDevice : public SimDevice {
 public:
  // A device of the maker's vendor id with the standard two interfaces and ledCount LEDs (the
  // LED stream 0x12 carries 3 x ledCount bytes).
  SimCommandDevice(uint16_t productId, size_t ledCount, uint16_t version = kSimDeviceVersion);
  // A device of other interfaces whose command collection (report ID 0x04) is on
  // commandInterface.
  SimCommandDevice(HidAttributes attributes, std::vector<SimInterface> interfaces, uint16_t commandInterface,
                   size_t ledCount);

  void OnOutputReport(uint16_t interfaceNumber, std::span<const uint8_t> report) final;

  void SetMisbehaviour(const SimMisbehaviour& misbehaviour);
  // The misbehaviour with the counts left.
  SimMisbehaviour Misbehaviour() const;

  // Every request received on the command collection (all 64 bytes, shorter writes zero-padded),
  // misbehaviour or not, in arrival order (the latest kSimRequestLogCapacity).
  std::vector<Report> RequestLog() const;
  void ClearRequestLog();
  size_t RequestCount() const;
  // Requests whose checksum did not match (answered with status 0xFF).
  size_t BadChecksumCount() const;
  // Begin (0x01) and end (0x02) requests carried out.
  size_t BeginCount() const;
  size_t EndCount() const;

  // Device information block (command 0x03): byte 5 key-table entries, byte 6 macro memory in
  // 128-byte units. Setting it resizes the tables the two bytes describe (new bytes zero).
  std::array<uint8_t, kSimInfoBlockSize> InfoBlock() const;
  void SetInfoBlock(const std::array<uint8_t, kSimInfoBlockSize>& info);
  // Status record (command 0x1A): battery %, charge state (0 external power, 1 charging,
  // 2 battery), then bytes 2 to 5.
  std::array<uint8_t, kSimStatusRecordSize> StatusRecord() const;
  void SetStatusRecord(const std::array<uint8_t, kSimStatusRecordSize>& status);
  // Online check (0xAA): response byte 8 is 0xFF while online, 0 while not.
  bool Online() const;
  void SetOnline(bool online);
  // The LED frame as the LED stream (0x12) last left it (3 x LED count bytes) and how many LED
  // stream requests were carried out.
  std::vector<uint8_t> LastLedFrame() const;
  size_t LedStreamCount() const;
  // The latest completed frames (kSimLedHistoryCapacity), oldest first.
  std::vector<SimLedFrameRecord> RecentLedFrames() const;
  // The last keyboard LED output report's bit field (report ID 1), 0 before the first.
  uint8_t KeyboardLeds() const;

  // Emits usage on the consumer-control collection: a press report (report ID 3, 16-bit
  // little-endian usage) followed by a release (usage 0). False when not plugged.
  bool EmitConsumerUsage(uint16_t usage, int delayMs = 0);

 protected:
  // Carries out a request whose checksum matched; called with Mutex() held. response already
  // echoes bytes 0 and 3 to 6, data zero; the result is the status byte. The base handles begin,
  // end, read information, LED stream, read status and online check; anything else is 0xFE.
  virtual uint8_t HandleRequest(const Report& request, Report& response);
  // Called with Mutex() held after SetInfoBlock.
  virtual void OnInfoBlockChanged() {}
  // Any other output report of the command interface (report ID first), on the writer's thread
  // and without Mutex() held. The base ignores it.
  virtual void OnOtherOutputReport(std::span<const uint8_t> report) { (void)report; }
  uint16_t CommandInterface() const { return commandInterface_; }

  // Guards every piece of model state, the subclasses' too.
  std::mutex& Mutex() const { return mutex_; }
  std::array<uint8_t, kSimInfoBlockSize>& Info() { return info_; }

  static uint8_t RequestLength(const Report& request) { return request[4]; }
  static uint16_t RequestOffset(const Report& request) {
    return static_cast<uint16_t>(request[5] | (request[6] << 8));
  }
  // Reads length bytes at offset of memory into the response data; 0xFE (nothing copied) when
  // the length exceeds 56 or the range reaches past the end.
  static uint8_t ReadMemory(std::span<const uint8_t> memory, const Report& request,
                            Report& response);
  // Writes the request's data into memory at its offset; 0xFE (nothing changed) as above.
  static uint8_t WriteMemory(std::span<uint8_t> memory, const Report& request);

 private:
  static bool Consume(int& count);

  const uint16_t commandInterface_;
  mutable std::mutex mutex_;
  SimMisbehaviour misbehaviour_;
  std::deque<Report> log_;
  std::optional<Report> previousRequest_;
  size_t requestCount_ = 0;
  size_t badChecksumCount_ = 0;
  size_t beginCount_ = 0;
  size_t endCount_ = 0;
  std::array<uint8_t, kSimInfoBlockSize> info_{};
  std::array<uint8_t, kSimStatusRecordSize> status_{};
  bool online_ = true;
  std::vector<uint8_t> ledFrame_;
  size_t ledStreamCount_ = 0;
  std::deque<SimLedFrameRecord> ledHistory_;
  uint8_t keyboardLeds_ = 0;
};

// The device's checksum of a report: bytes 3 to 63 summed as 16 bits (the model's own, so that
// tests compare the channel's framing with an independent one).
uint16_t SimReportChecksum(std::span<const uint8_t, kReportSize> report);

}  // namespace vantor
