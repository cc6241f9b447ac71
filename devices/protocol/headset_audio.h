#pragma once
// The headset page's audio side without its controls: the equaliser (ten bands, twelve built-in
// presets, up to twenty named user presets), the microphone and its monitoring, and the voice
// changer, kept in step with the audio library and the profile document. The panels show this
// state and hand the user's choices to its operations; the page provides the document and the
// saving (HeadsetAudioHost).

#include <array>
#include <string>
#include <vector>

#include "devices/protocol/audio_conf_lib.h"
#include "profiles/model/profile_document.h"
#include "profiles/model/profile_records.h"

namespace vantor {

inline constexpr int kEqPresetCount = 12;
// Gain range of a band slider, wide enough for every built-in preset.
inline constexpr int kEqBandMin = -20;
inline constexpr int kEqBandMax = 20;
inline constexpr int kVoiceCount = 4;

using EqBands = std::array<int, kEqBandCount>;

// The gains of built-in preset 1..12; preset 5 is flat.
const EqBands& BuiltInEqPreset(int preset);

// Save results of a user preset.
inline constexpr int kUserPresetSaved = 1;
inline constexpr int kUserPresetNameTaken = 0;  // the page tells the user "message_text_5"
inline constexpr int kUserPresetRefused = -1;   // nothing selected, or twenty presets already
inline constexpr char kUserPresetNameTakenText[] = "message_text_5";
inline constexpr char kConfLibInitFailedText[] = "ConfLibInit called failed!";

// What the page gives the audio side: its profile document, its saving, its message box.
class HeadsetAudioHost {
 public:
  virtual ~HeadsetAudioHost() = default;
  virtual CRu6533Profiledata& AudioDocument() = 0;
  virtual void SaveProfile() = 0;
  // A text id (or, for the library's start-up failure, the text itself) shown to the user.
  virtual void ShowMessage(const std::string& text) = 0;
};

enum class AudioStartResult {
  NoLibrary,   // nothing reaches audio; the panels show the profile's values
  InitFailed,  // the user has been told; nothing reaches audio
  NoDevices,   // the library counted no device; sets go to empty device records
  Ready,
};

class HeadsetAudio {
 public:
  explicit HeadsetAudio(HeadsetAudioHost& host) : host_(host) {}

  // The library the page uses from now on (null: none, every property answers as failed).
  void SetLibrary(AudioConfLib* lib) { lib_ = lib; }
  AudioConfLib* Library() const { return lib_; }
  HeadsetAudioHost& Host() const { return host_; }

  // Once, when the page binds: initialise, choose the devices, put the start-up defaults and
  // read the audio state. A failed initialisation is shown to the user through the host.
  AudioStartResult StartUp();
  // Microphone and monitoring mute and levels and the voice changer, from the library; each
  // value only when its get answers.
  void ReadAudioState();
  // The audio part of loading a profile: settings, band values of the current preset, user
  // preset names, and the user preset the drop-down shows.
  void LoadFromProfile();

  // --- The user's operations, as the panels hand them on ---
  // 1..12 a built-in preset, 13 the selected user preset; anything else nothing.
  void SelectEqPreset(int n);
  // Band i (0..9) moved to value: under a built-in preset the equaliser turns into the user
  // preset with none chosen; the band reaches the headset, the stored values stay.
  void SetEqBand(int band, int value);
  // User preset n (the drop-down's choice; -1 none) onto the bands and the headset.
  void ApplyUserPreset(int n);
  // name empty: the shown bands over the selected user preset. Otherwise a new user preset of
  // that name with the shown bands. kUserPresetSaved, kUserPresetNameTaken or kUserPresetRefused.
  int SaveUserPreset(const std::string& name, const EqBands& shownBands);
  // The selected user preset goes, and every other keeps its own band values; when none is
  // left the equaliser returns to preset 1.
  void DeleteUserPreset();
  void ToggleMic();
  void SetMicLevel(int level);
  void ToggleMonitor();
  void SetMonitorLevel(int level);
  void ToggleVoiceChanger(bool on);
  // Voice 1..4; 0 nothing.
  void SelectVoice(int n);

  // --- State the panels show ---
  const HeadsetSystemSettings& Settings() const { return settings_; }
  const EqBands& Bands() const { return bands_; }
  const std::vector<std::string>& UserPresetNames() const { return names_; }
  // The drop-down's selection; -1 none.
  int UserPresetShown() const { return shownUserPreset_; }
  void ShowUserPreset(int n);
  bool UserPresetAreaEnabled() const { return settings_.eqType == kUserEqPreset; }
  bool MicMuted() const { return micMute_; }
  bool MonitorMuted() const { return monitorMute_; }
  // False when the library could not take the equaliser or voice changer at start-up, or refused
  // their last setting: the profile keeps the choice, and the panel says that it is stored only.
  bool EqualiserReachesHeadset() const { return eqReaches_; }
  bool VoiceChangerReachesHeadset() const { return voiceReaches_; }
  const AudioDeviceRecord& PlaybackDevice() const { return playback_; }
  const AudioDeviceRecord& RecordingDevice() const { return recording_; }

 private:
  int Get(const AudioDeviceRecord& device, std::string_view property, double* out, const AudioBlock* extra = nullptr);
  int SetInt(const AudioDeviceRecord& device, std::string_view property, int32_t value,
             const AudioBlock* extra = nullptr);
  int SetFloat(const AudioDeviceRecord& device, std::string_view property, float value, const AudioBlock* extra);
  // True when the property answered its get or took the reset.
  bool GetOrReset(const AudioDeviceRecord& device, std::string_view property, const AudioBlock* extra = nullptr);
  void ChooseDevices();
  void ReadFeatures(AudioDeviceRecord& device);
  // The bands onto the headset's equaliser, which is switched on first.
  void SendBands();
  void StoreSettings();
  void ClampShownUserPreset();

  HeadsetAudioHost& host_;
  AudioConfLib* lib_ = nullptr;
  AudioDeviceRecord playback_;
  AudioDeviceRecord recording_;
  HeadsetSystemSettings settings_;
  EqBands bands_{};
  std::vector<std::string> names_;
  int shownUserPreset_ = -1;
  bool micMute_ = false;
  bool monitorMute_ = false;
  bool eqReaches_ = false;
  bool voiceReaches_ = false;
};

}  // namespace vantor
