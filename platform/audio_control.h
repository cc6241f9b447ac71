#pragma once
// The headset's audio library on Linux: the headset's USB sound card, found by its vendor and
// product id, and its ALSA mixer. The microphone is the capture volume and switch of the card's
// microphone control; monitoring (hearing oneself in the headset) is the playback volume and
// switch of the same control, which USB headsets mix into their output. The equaliser and the
// voice changer have no mixer controls on such cards: their properties answer failure, and the
// page keeps them in the profile only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/protocol/audio_conf_lib.h"

namespace vantor {

enum class MixerSide { Capture, Playback };

// One card's mixer, as much of it as the headset uses. The ALSA one is the real one; tests use a
// double.
class MixerAccess {
 public:
  struct Range {
    long min = 0;
    long max = 0;
  };
  virtual ~MixerAccess() = default;
  // Opens the mixer of card number card; false when it cannot.
  virtual bool Open(int card) = 0;
  // Names of the card's simple controls, in the mixer's order.
  virtual std::vector<std::string> Controls() = 0;
  virtual bool HasVolume(const std::string& control, MixerSide side) = 0;
  virtual bool HasSwitch(const std::string& control, MixerSide side) = 0;
  virtual std::optional<Range> VolumeRange(const std::string& control, MixerSide side) = 0;
  virtual std::optional<long> Volume(const std::string& control, MixerSide side) = 0;
  virtual bool SetVolume(const std::string& control, MixerSide side, long value) = 0;
  // In hundredths of a dB.
  virtual std::optional<Range> DbRange(const std::string& control, MixerSide side) = 0;
  virtual std::optional<long> Db(const std::string& control, MixerSide side) = 0;
  // On: sound passes (not muted).
  virtual std::optional<bool> Switch(const std::string& control, MixerSide side) = 0;
  virtual bool SetSwitch(const std::string& control, MixerSide side, bool on) = 0;
};

// The mixer through alsa-lib.
std::unique_ptr<MixerAccess> MakeAlsaMixer();

// The number of the sound card whose USB id (procRoot/cardN/usbid, "vvvv:pppp") is vendor and
// product; nothing when no such card is present.
std::optional<int> FindUsbSoundCard(const std::string& procRoot, uint16_t vendor, uint16_t product);

class AlsaAudioConfLib : public AudioConfLib {
 public:
  AlsaAudioConfLib(uint16_t vendor, uint16_t product, std::unique_ptr<MixerAccess> mixer,
                   std::string procRoot = "/proc/asound");

  int ConfLibInit() override { return 0; }
  // Finds the card and its microphone control; the devices exist only when both are found.
  void CreateDeviceList() override;
  void GetDeviceCount(int flow, int* count) override;
  void GetDeviceById(int flow, int index, AudioDeviceRecord* record) override;
  int PropertyControl(const AudioDeviceRecord& device, std::string_view property, AudioBlock* value,
                      AudioBlock* extra, int direction) override;

  std::optional<int> Card() const { return card_; }
  const std::string& MicControl() const { return micControl_; }
  const std::string& MonitorControl() const { return monitorControl_; }

 private:
  int Recording(std::string_view property, AudioBlock* value, int direction);
  int Scalar(const std::string& control, MixerSide side, AudioBlock* value, int direction);
  int Mute(const std::string& control, MixerSide side, AudioBlock* value, int direction);
  int Decibels(const std::string& control, MixerSide side, AudioBlock* value, int direction);
  int Limit(const std::string& control, MixerSide side, std::string_view which, AudioBlock* value);

  uint16_t vendor_;
  uint16_t product_;
  std::unique_ptr<MixerAccess> mixer_;
  std::string procRoot_;
  std::optional<int> card_;
  std::string micControl_;
  std::string monitorControl_;
};

}  // namespace vantor
