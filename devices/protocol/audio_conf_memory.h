#pragma once
// An audio library held in memory: one playback and one recording device of the headset, each
// with the properties the headset page uses, answering gets as text and taking sets in their
// value forms. It stands in for the headset's audio under --demo and in tests, which can read
// every set it was given and make any property fail.

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "devices/protocol/audio_conf_lib.h"

namespace vantor {

class MemoryAudioConfLib : public AudioConfLib {
 public:
  struct SetCall {
    uint32_t device = 0;
    std::string property;
    std::string value;  // as a get would answer it
    bool operator==(const SetCall&) const = default;
  };

  static constexpr uint32_t kPlaybackId = 1;
  static constexpr uint32_t kRecordingId = 2;

  MemoryAudioConfLib();

  int ConfLibInit() override;
  void CreateDeviceList() override {}
  void GetDeviceCount(int flow, int* count) override;
  void GetDeviceById(int flow, int index, AudioDeviceRecord* record) override;
  int PropertyControl(const AudioDeviceRecord& device, std::string_view property, AudioBlock* value,
                      AudioBlock* extra, int direction) override;

  // --- For tests and the demo ---
  // The value a get of property on device answers; empty when it has none.
  std::string Value(uint32_t device, const std::string& property) const;
  void SetValue(uint32_t device, const std::string& property, const std::string& text);
  // From now on every get and set of property answers failure.
  void Fail(const std::string& property);
  void SetInitResult(int result) { initResult_ = result; }
  // No devices at all, as when the headset is not plugged in.
  void RemoveDevices() { devicesPresent_ = false; }
  std::vector<SetCall> Sets() const;
  void ClearSets();

 private:
  static bool IsScalar(std::string_view property);

  mutable std::mutex mutex_;
  // Keyed by device id and property name.
  static std::string Key(uint32_t device, std::string_view property);
  std::map<std::string, std::string, std::less<>> values_;
  std::set<std::string, std::less<>> failing_;
  std::vector<SetCall> sets_;
  int initResult_ = 0;
  bool devicesPresent_ = true;
};

}  // namespace vantor
