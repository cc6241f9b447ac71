// Everything a device answers, as the device pages ask for it: the fuzzer's bytes are the
// answers of a fake command collection, read through the report channel by the mouse, mouse pad
// and headset controllers (information block, key table and map, settings blocks, status
// records) and by the raw chunked reads; the rest of the input is an input report for the
// listener of the consumer collection and the headset audio library's answer to a get.
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "devices/protocol/audio_conf_lib.h"
#include "devices/protocol/event_listener.h"
#include "devices/protocol/headset_controller.h"
#include "devices/protocol/keyboard_controller.h"
#include "devices/protocol/keyboard_protocol.h"
#include "devices/protocol/mouse_controller.h"
#include "devices/protocol/pad_controller.h"
#include "sim/sim_descriptors.h"
#include "transport/device_identity.h"
#include "transport/report_channel.h"

namespace {

using namespace vantor;

// The device side: each read takes a control byte and up to 63 bytes of the input. The control
// byte's low bit leaves the command byte as the input has it (else the answer echoes the
// request, so that it is taken), the next bit makes the read time out.
class ScriptedAnswers {
 public:
  ScriptedAnswers(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  HidIoStatus Next(std::vector<uint8_t>& report) {
    if (offset_ >= size_) return HidIoStatus::Gone;
    const uint8_t control = data_[offset_++];
    if (control & 2) return HidIoStatus::TimedOut;
    report.assign(kReportSize, 0);
    report[0] = kCommandReportId;
    const size_t n = std::min(kReportSize - 1, size_ - offset_);
    std::copy_n(data_ + offset_, n, report.begin() + 1);
    offset_ += n;
    if ((control & 1) == 0) report[3] = lastCommand_;
    return HidIoStatus::Ok;
  }
  void Sent(std::span<const uint8_t> request) {
    if (request.size() > 3) lastCommand_ = request[3];
  }
  std::span<const uint8_t> Rest() const { return {data_ + std::min(offset_, size_), size_ - std::min(offset_, size_)}; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
  uint8_t lastCommand_ = 0;
};

class ScriptedConnection final : public HidConnection {
 public:
  explicit ScriptedConnection(ScriptedAnswers& answers) : answers_(answers) {}
  HidAttributes Attributes() const override { return {MAKER_VENDOR_ID, 0x2210, 0x0100}; }
  const std::vector<uint8_t>& ReportDescriptor() const override { return SimCommandInterfaceDescriptor(); }
  HidIoStatus Read(std::vector<uint8_t>& report, int) override { return answers_.Next(report); }
  HidIoStatus Write(std::span<const uint8_t> report, int) override {
    answers_.Sent(report);
    return HidIoStatus::Ok;
  }
  void Cancel() override {}

 private:
  ScriptedAnswers& answers_;
};

class ScriptedBackend final : public HidBackend {
 public:
  explicit ScriptedBackend(ScriptedAnswers& answers) : answers_(answers) {}
  bool Enumerate(std::vector<std::string>&) override { return true; }
  bool OwnsPath(std::string_view) const override { return true; }
  std::shared_ptr<HidConnection> Open(std::string_view, const HidAccess&, std::string*) override {
    return std::make_shared<ScriptedConnection>(answers_);
  }
  bool IsPresent(std::string_view) override { return true; }

 private:
  ScriptedAnswers& answers_;
};

std::string CollectionPath(uint16_t collection) {
  return MakeInterfacePath("fuzz:/device0", MAKER_VENDOR_ID, 0x2210, 1, collection);
}

}  // namespace

// The channel pauses 10 ms after each end command for the device's sake; a scripted device needs
// no pause, and the fuzzer would spend most of its time in it. Longer sleeps are kept.
extern "C" int nanosleep(const struct timespec* request, struct timespec* remaining) {
  if (request != nullptr && request->tv_sec == 0 && request->tv_nsec <= 10'000'000) return 0;
  return static_cast<int>(::syscall(SYS_nanosleep, request, remaining));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ScriptedAnswers answers(data + 1, size - 1);
  auto backend = std::make_shared<ScriptedBackend>(answers);
  ReportChannel channel(backend);
  if (!channel.Open(CollectionPath(4))) std::abort();
  channel.SetReceiverMode((data[0] & 1) != 0);

  MouseController mouse(channel);
  mouse.ReadDeviceTables();
  mouse.ReadActiveSettings(LightSetting{});
  mouse.PollStatus();
  PadController pad(channel);
  pad.ReadDeviceInfo();
  pad.ReadActiveSettings();
  pad.ReadStatus();
  pad.SpeedLevel();
  HeadsetController headset(channel);
  headset.ReadActiveSettings();
  headset.SpeedLevel();
  // The keyboard's tables decide where later writes and frames land: after a ready built maps
  // from whatever the device answered, every write must stay inside its buffers.
  KeyboardController keyboard(channel);
  if (keyboard.ReadDeviceTables()) {
    const std::vector<KeyAssignment> keys(kKeyboardPageKeyCount);
    keyboard.WriteKeyTable(0, keys);
    std::vector<LedColor> leds(kMaxLeds, LedColor{1, 2, 3, 255});
    keyboard.WriteCustomColours(data[0] & 7, leds);
    keyboard.StreamFrame(leds);
    for (int entry : {0, 1, 126, 169, 255}) keyboard.EntryToPageKey(entry);
  }
  keyboard.ReadActiveSettings(LightSetting{}, KeyboardSystemSettings{});

  std::vector<uint8_t> buffer(kMaxBulkLength);
  channel.SetBulkLength(static_cast<uint16_t>(kMaxBulkLength >> (data[0] >> 6)));
  channel.CmdReadKeyTable(buffer.data());
  channel.CmdReadThird(buffer.data());
  channel.CmdReadStatus(buffer.data(), static_cast<uint8_t>(data[0] & 0x3F), 0);
  channel.CmdReadBlock(buffer.data(), 100, 0);

  HidDevice consumer(backend);
  if (consumer.Open(CollectionPath(3), true, false, true, false)) {
    const std::span<const uint8_t> report = answers.Rest();
    FirstPressedUsage(consumer, report.data(), static_cast<uint32_t>(report.size()));
  }
  AudioBlock block{};
  const std::span<const uint8_t> rest = answers.Rest();
  std::copy_n(rest.begin(), std::min(rest.size(), block.size()), reinterpret_cast<uint8_t*>(block.data()));
  if (auto number = ParseAudioNumber(AudioBlockText(block))) FormatAudioNumber(*number);
  return 0;
}
