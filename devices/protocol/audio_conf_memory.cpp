/*
 * An audio library kept in memory. One string map, keyed by device id and property name, holds
 * every property's value as text, and the constructor seeds it for the playback and the recording
 * device. A get copies the stored text into the block. A set turns the block's first word into
 * text, stores it and logs it for Sets(). Each call takes the one mutex, and only SetValue can add
 * a property that the constructor did not seed.
 */
#include "devices/protocol/audio_conf_memory.h"

#include <cmath>

namespace vantor {

namespace {

// The features stay zero here; the page fills them from the device's "GetSupportFeature" list.
constexpr AudioDeviceRecord kPlayback{MemoryAudioConfLib::kPlaybackId, kAudioKindSpeaker, 0, kAudioStatePresent, {}};
constexpr AudioDeviceRecord kRecording{MemoryAudioConfLib::kRecordingId, kAudioKindMicrophone, 0, kAudioStatePresent,
                                       {}};

}  // namespace

MemoryAudioConfLib::MemoryAudioConfLib() {
  const uint32_t play = kPlaybackId;
  const uint32_t rec = kRecordingId;
  // The voice changer can be read back (feature bit 0x20000 of the recording device).
  values_[Key(play, "GetSupportFeature")] = "0,0,0,0,0,0,0";
  values_[Key(rec, "GetSupportFeature")] = "131072,0,0,0,0,0,0";
  for (const char* p : {"VirtualSurroundEffectControl", "XearSurrHP_Enable", "Enable_EQ_GFX", "Enable_RFX_GFX",
                        "RFX_ENVIRONMENT", "RFX_ROOMSIZE"}) {
    values_[Key(play, p)] = "0";
  }
  // Seeds EQ_Slider1 through EQ_Slider10.
  for (int band = 1; band <= 10; ++band) values_[Key(play, "EQ_Slider" + std::to_string(band))] = "0";
  values_[Key(rec, "VolumeScalarControl")] = "0.8";
  values_[Key(rec, "VolumeControl")] = "0";
  values_[Key(rec, "MuteControl")] = "0";
  values_[Key(rec, "AAVolumeScalarControl")] = "0.4";
  values_[Key(rec, "AAVolumeControl")] = "-10";
  values_[Key(rec, "AAMuteControl")] = "1";
  values_[Key(rec, "GetMaxVol")] = "30";
  values_[Key(rec, "GetMinVol")] = "-12";
  values_[Key(rec, "GetVolStep")] = "0.5";
  values_[Key(rec, "GetAAMaxVol")] = "0";
  values_[Key(rec, "GetAAMinVol")] = "-46";
  values_[Key(rec, "GetAAVolStep")] = "1";
  for (const char* p : {"Enable_ENC_LFX", "ENC_SELFCALIB", "Enable_MAGICVOICE", "Enable_MICECHO",
                        "MagicVoice_Selection"}) {
    values_[Key(rec, p)] = "0";
  }
}

int MemoryAudioConfLib::ConfLibInit() {
  std::lock_guard lock(mutex_);
  return initResult_;
}

void MemoryAudioConfLib::GetDeviceCount(int flow, int* count) {
  std::lock_guard lock(mutex_);
  if (!count) return;
  *count = devicesPresent_ && (flow == kAudioPlayback || flow == kAudioRecording) ? 1 : 0;
}

void MemoryAudioConfLib::GetDeviceById(int flow, int index, AudioDeviceRecord* record) {
  std::lock_guard lock(mutex_);
  // On any refusal the record is left as the caller passed it.
  if (!record || !devicesPresent_ || index != 0) return;
  if (flow == kAudioPlayback) *record = kPlayback;
  if (flow == kAudioRecording) *record = kRecording;
}

// For example, device 2 and "MuteControl" give the key "2/MuteControl".
std::string MemoryAudioConfLib::Key(uint32_t device, std::string_view property) {
  return std::to_string(device) + '/' + std::string(property);
}

bool MemoryAudioConfLib::IsScalar(std::string_view property) {
  return property == "VolumeScalarControl" || property == "AAVolumeScalarControl";
}

int MemoryAudioConfLib::PropertyControl(const AudioDeviceRecord& device, std::string_view property, AudioBlock* value,
                                        AudioBlock* /*extra*/, int direction) {
  std::lock_guard lock(mutex_);
  // Fail matches the name alone, so a failing property fails on both devices and in both
  // directions.
  if (!value || failing_.count(property) != 0) return -1;
  auto found = values_.find(Key(device.id, property));
  // A set cannot create a property; an unseeded name answers -1.
  if (found == values_.end()) return -1;
  if (direction == kAudioGet) {
    *value = AudioTextBlock(found->second);
    return 0;
  }
  // Properties named "Get..." are read-only, and a direction that is neither get nor set is
  // refused.
  if (direction != kAudioSet || property.starts_with("Get")) return -1;
  // A set of 0.75 on a scalar volume is stored as FormatAudioNumber's text, while -10 on
  // AAVolumeControl is stored as "-10".
  const std::string text =
      IsScalar(property) ? FormatAudioNumber(AudioBlockFloat(*value)) : std::to_string(AudioBlockInt(*value));
  found->second = text;
  sets_.push_back({device.id, std::string(property), text});
  return 0;
}

std::string MemoryAudioConfLib::Value(uint32_t device, const std::string& property) const {
  std::lock_guard lock(mutex_);
  auto found = values_.find(Key(device, property));
  return found == values_.end() ? std::string() : found->second;
}

void MemoryAudioConfLib::SetValue(uint32_t device, const std::string& property, const std::string& text) {
  std::lock_guard lock(mutex_);
  values_[Key(device, property)] = text;
}

void MemoryAudioConfLib::Fail(const std::string& property) {
  std::lock_guard lock(mutex_);
  failing_.insert(property);
}

std::vector<MemoryAudioConfLib::SetCall> MemoryAudioConfLib::Sets() const {
  std::lock_guard lock(mutex_);
  return sets_;
}

void MemoryAudioConfLib::ClearSets() {
  std::lock_guard lock(mutex_);
  sets_.clear();
}

}  // namespace vantor
