/*
 * Keeps the headset's equaliser, microphone, monitoring and voice changer in step with the audio
 * library and the profile document. Each library exchange goes through Get, SetInt or SetFloat:
 * each packs a value into an AudioBlock, calls PropertyControl and answers -1 when there is no
 * library. StartUp must run first, because it chooses the playback and recording records that
 * every later call addresses. Each user operation sends to the library first, then copies
 * settings_ into the document and saves through the host. The block helpers and ParseAudioNumber
 * at the end turn values to and from the library's fixed-size blocks and text answers.
 */
#include "devices/protocol/headset_audio.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>

#include "base/debug_trace.h"

namespace vantor {

namespace {

// Row preset-1 holds built-in preset n, so BuiltInEqPreset(1) is the first row. Every gain lies
// inside kEqBandMin..kEqBandMax, so a slider can show each one.
constexpr std::array<EqBands, kEqPresetCount> kBuiltInPresets{{
    {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
    {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
    {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
    {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
    {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
    {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
}};

// Positions in the comma-separated GetSupportFeature answer; the value at position
// kFeatureItems[k] goes to features[k], so item 4 lands in features[1].
constexpr std::array<int, 3> kFeatureItems{0, 4, 6};

// Library band names count from 1: band 0 is "EQ_Slider1" and band 9 is "EQ_Slider10".
std::string BandProperty(int band) { return "EQ_Slider" + std::to_string(band + 1); }

// Copies at most kEqBandCount values. A shorter list leaves the rest at 0: seven values leave
// bands 7-9 at 0. A longer list loses its extra values.
EqBands ToBands(const std::vector<int>& values) {
  EqBands bands{};
  for (size_t i = 0; i < bands.size() && i < values.size(); ++i) bands[i] = values[i];
  return bands;
}

std::vector<int> ToVector(const EqBands& bands) { return {bands.begin(), bands.end()}; }

// Names differ only in letter case when they are equal after folding ASCII letters; other
// characters are compared as they are.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  // The size test comes first, so std::equal never reads past the end of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return fold(x) == fold(y);
         });
}

// A level of 0.0-1.0 as the panels' 0-100; rounded, so that a level written and read back
// stays the level the user chose.
int Percent(double level) { return static_cast<int>(std::lround(std::clamp(level, 0.0, 1.0) * 100.0)); }

}  // namespace

// An out-of-range preset, such as 0 or 13, gets a static all-zero array, so the returned reference
// always stays valid.
const EqBands& BuiltInEqPreset(int preset) {
  static const EqBands kNone{};
  if (preset < 1 || preset > kEqPresetCount) return kNone;
  return kBuiltInPresets[static_cast<size_t>(preset - 1)];
}

// ---- Library calls ----

int HeadsetAudio::Get(const AudioDeviceRecord& device, std::string_view property, double* out, const AudioBlock* extra) {
  // Without a library every get fails, and out is not touched.
  if (!lib_) return -1;
  AudioBlock value{};
  // The call gets its own copy of extra, so the caller's const block is never handed to the
  // library.
  AudioBlock extraCopy = extra ? *extra : AudioBlock{};
  const int result = lib_->PropertyControl(device, property, &value, extra ? &extraCopy : nullptr, kAudioGet);
  // A non-zero library result is returned as it is, and out keeps its old value.
  if (result != 0) return result;
  const std::optional<double> number = ParseAudioNumber(AudioBlockText(value));
  // An answer that is not a number counts as a failure (-1). It is traced with its text, so the
  // property can be found later.
  if (!number) {
    DebugTrace("headset audio: " + std::string(property) + " answered \"" + AudioBlockText(value) + "\"");
    return -1;
  }
  *out = *number;
  return 0;
}

int HeadsetAudio::SetInt(const AudioDeviceRecord& device, std::string_view property, int32_t value,
                         const AudioBlock* extra) {
  if (!lib_) return -1;
  // The int's bytes go at the start of an otherwise zeroed block.
  AudioBlock block = AudioIntBlock(value);
  AudioBlock extraCopy = extra ? *extra : AudioBlock{};
  return lib_->PropertyControl(device, property, &block, extra ? &extraCopy : nullptr, kAudioSet);
}

int HeadsetAudio::SetFloat(const AudioDeviceRecord& device, std::string_view property, float value,
                           const AudioBlock* extra) {
  if (!lib_) return -1;
  // The same as SetInt, with the float's bytes at the start of the block.
  AudioBlock block = AudioFloatBlock(value);
  AudioBlock extraCopy = extra ? *extra : AudioBlock{};
  return lib_->PropertyControl(device, property, &block, extra ? &extraCopy : nullptr, kAudioSet);
}

bool HeadsetAudio::GetOrReset(const AudioDeviceRecord& device, std::string_view property, const AudioBlock* extra) {
  double ignored = 0;
  // The value read is thrown away; the get only tests whether the property answers.
  if (Get(device, property, &ignored, extra) == 0) return true;
  // If the get fails, the same property is written 0 with the same extra block. The result is true
  // if either the get or the write succeeded.
  return SetInt(device, property, 0, extra) == 0;
}

// ---- Start-up ----

AudioStartResult HeadsetAudio::StartUp() {
  // Until the headset's equaliser and voice changer answer, they are kept in the profile only.
  eqReaches_ = false;
  // Both flags fall before any early return, so a failed start-up leaves the equaliser and voice
  // changer marked as stored only.
  voiceReaches_ = false;
  if (!lib_) return AudioStartResult::NoLibrary;
  if (lib_->ConfLibInit() != 0) {
    // A library that did not initialise is not called again.
    host_.ShowMessage(kConfLibInitFailedText);
    // With lib_ null, every later Get, SetInt and SetFloat returns -1 at once.
    lib_ = nullptr;
    return AudioStartResult::InitFailed;
  }
  lib_->CreateDeviceList();
  int count = 0;
  // Only playback devices are counted here; an empty recording list still goes on to Ready.
  lib_->GetDeviceCount(kAudioPlayback, &count);
  if (count <= 0) return AudioStartResult::NoDevices;
  // Devices are chosen before ReadFeatures, because features are written into the chosen records.
  ChooseDevices();
  ReadFeatures(playback_);
  ReadFeatures(recording_);

  // Defaults the headset starts from: surround, noise cancelling and room effects off, and every
  // setting that cannot be read put to 0.
  const AudioBlock surround = AudioWordsBlock(4, -1, 0);
  // -1 and 0 go as the extra block: all channels for the microphone controls, and channel 0 for
  // the monitoring ones.
  const AudioBlock allChannels = AudioIntBlock(-1);
  const AudioBlock monitorChannel = AudioIntBlock(0);
  GetOrReset(playback_, "VirtualSurroundEffectControl", &surround);
  GetOrReset(recording_, "Enable_ENC_LFX");
  GetOrReset(recording_, "VolumeControl", &allChannels);
  // Only the enable property decides eqReaches_; the band resets below do not count toward it.
  eqReaches_ = GetOrReset(playback_, "Enable_EQ_GFX");
  for (int band = 0; band < kEqBandCount; ++band) GetOrReset(playback_, BandProperty(band));
  for (const char* property : {"Enable_RFX_GFX", "RFX_ENVIRONMENT", "RFX_ROOMSIZE"}) GetOrReset(playback_, property);
  GetOrReset(recording_, "MuteControl");
  GetOrReset(recording_, "VolumeScalarControl", &allChannels);
  GetOrReset(recording_, "AAVolumeControl", &monitorChannel);
  GetOrReset(recording_, "AAMuteControl");
  GetOrReset(recording_, "AAVolumeScalarControl", &monitorChannel);
  // As for the equaliser, only the enable property decides voiceReaches_.
  voiceReaches_ = GetOrReset(recording_, "Enable_MAGICVOICE");
  GetOrReset(recording_, "MagicVoice_Selection");

  // Read after the defaults, so the panels show what the resets left on the headset.
  ReadAudioState();
  return AudioStartResult::Ready;
}

void HeadsetAudio::ChooseDevices() {
  int playbackCount = 0;
  int recordingCount = 0;
  lib_->GetDeviceCount(kAudioPlayback, &playbackCount);
  lib_->GetDeviceCount(kAudioRecording, &recordingCount);
  std::vector<AudioDeviceRecord> players;
  for (int i = 0; i < playbackCount; ++i) {
    AudioDeviceRecord record;
    // Records are kept in index order, so within one kind the lowest index wins.
    lib_->GetDeviceById(kAudioPlayback, i, &record);
    players.push_back(record);
  }
  // Speakers first, then the other output kinds in the order they serve as the headset's.
  playback_ = {};
  for (uint32_t kind : {1u, 12u, 7u, 4u}) {
    auto found = std::find_if(players.begin(), players.end(), [kind](const AudioDeviceRecord& r) {
      // Only a present device qualifies. When no listed kind has one, playback_ stays an empty
      // record.
      return r.kind == kind && r.state == kAudioStatePresent;
    });
    if (found != players.end()) {
      playback_ = *found;
      break;
    }
  }
  recording_ = {};
  for (int i = 0; i < recordingCount; ++i) {
    AudioDeviceRecord record;
    lib_->GetDeviceById(kAudioRecording, i, &record);
    // The first microphone-kind record is taken whatever its state. With none, recording_ stays
    // empty.
    if (record.kind == kAudioKindMicrophone) {
      recording_ = record;
      break;
    }
  }
}

void HeadsetAudio::ReadFeatures(AudioDeviceRecord& device) {
  // Features are cleared first, so a failed or short answer leaves the missing ones at 0.
  device.features = {};
  if (!lib_) return;
  AudioBlock value{};
  if (lib_->PropertyControl(device, "GetSupportFeature", &value, nullptr, kAudioGet) != 0) return;
  const std::string text = AudioBlockText(value);
  std::vector<std::string> items;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // Empty text gives one empty item, and "a,,b" gives three items, the middle one empty.
    items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  for (size_t k = 0; k < kFeatureItems.size(); ++k) {
    const size_t item = static_cast<size_t>(kFeatureItems[k]);
    if (item >= items.size()) continue;
    const std::optional<double> number = ParseAudioNumber(items[item]);
    // The range test keeps the cast to int32_t defined. Fractions are cut toward zero, so "3.7"
    // becomes 3.
    if (number && std::isfinite(*number) && std::fabs(*number) < 2147483648.0) {
      device.features[k] = static_cast<int32_t>(*number);
    }
  }
}

void HeadsetAudio::ReadAudioState() {
  double v = 0;
  const AudioBlock allChannels = AudioIntBlock(-1);
  const AudioBlock monitorChannel = AudioIntBlock(0);
  // Each setting changes only when its get answers; otherwise the profile's value stays.
  if (Get(recording_, "MuteControl", &v) == 0) {
    micMute_ = v != 0;
    // Muted is stored as 0 and live as 1.
    settings_.micInSelect = micMute_ ? 0 : 1;
  }
  if (Get(recording_, "VolumeScalarControl", &v, &allChannels) == 0) settings_.micInValue = Percent(v);
  // The monitoring values are read only when GetAAMaxVol answers; its own value is overwritten
  // straight after.
  if (Get(recording_, "GetAAMaxVol", &v) == 0) {
    if (Get(recording_, "AAMuteControl", &v) == 0) {
      monitorMute_ = v != 0;
      settings_.micMonitorSelect = monitorMute_ ? 0 : 1;
    }
    if (Get(recording_, "AAVolumeScalarControl", &v, &monitorChannel) == 0) settings_.micMonitorValue = Percent(v);
  }
  // The enable is read only when features[0] carries the voice-changer bit.
  if ((recording_.features[0] & kFeatureVoiceChanger) != 0 && Get(recording_, "Enable_MAGICVOICE", &v) == 0) {
    settings_.magicEnable = v != 0 ? 1 : 0;
  }
  // The library counts voices from 0 and the settings from 1, so a selection of 2 becomes
  // magicType 3. Values outside 0..kVoiceCount-1 are ignored.
  if (Get(recording_, "MagicVoice_Selection", &v) == 0 && v >= 0 && v < kVoiceCount) {
    settings_.magicType = static_cast<int>(v) + 1;
  }
}

void HeadsetAudio::LoadFromProfile() {
  CRu6533Profiledata& doc = host_.AudioDocument();
  settings_ = doc.GetSystemSetStages();
  // The user preset takes its bands from the selected custom preset; a built-in one takes the
  // document's stored bands for eqType.
  bands_ = ToBands(settings_.eqType == kUserEqPreset ? doc.GetCustomEqBandValues(settings_.customEqSelectIndex)
                                                     : doc.GetEqBandValues(settings_.eqType));
  names_ = doc.GetCustomEqNames();
  shownUserPreset_ = settings_.customEqSelectIndex;
  ClampShownUserPreset();
}

void HeadsetAudio::ShowUserPreset(int n) {
  shownUserPreset_ = n;
  ClampShownUserPreset();
}

void HeadsetAudio::ClampShownUserPreset() {
  // An index past the names, such as 3 with two names, becomes -1 (none shown).
  if (shownUserPreset_ < 0 || shownUserPreset_ >= static_cast<int>(names_.size())) shownUserPreset_ = -1;
}

// ---- Equaliser ----

void HeadsetAudio::SendBands() {
  // All ten bands are still tried after a failure; any single failure marks the equaliser as not
  // reaching the headset.
  bool reached = SetInt(playback_, "Enable_EQ_GFX", 1) == 0;
  for (int band = 0; band < kEqBandCount; ++band) {
    if (SetInt(playback_, BandProperty(band), bands_[static_cast<size_t>(band)]) != 0) reached = false;
  }
  eqReaches_ = reached;
}

void HeadsetAudio::StoreSettings() { host_.AudioDocument().SetSystemSetStages(settings_); }

void HeadsetAudio::SelectEqPreset(int n) {
  if (n == kUserEqPreset) {
    settings_.eqType = kUserEqPreset;
    // With no preset shown, ApplyUserPreset returns at once. eqType then changes only in memory
    // and is not stored.
    ApplyUserPreset(shownUserPreset_);
    host_.SaveProfile();
    return;
  }
  // Anything but 1..12 or the user preset is ignored.
  if (n < 1 || n > kEqPresetCount) return;
  bands_ = BuiltInEqPreset(n);
  SendBands();
  settings_.eqType = n;
  StoreSettings();
  // The document keeps the preset's bands under its number, which LoadFromProfile reads back
  // through GetEqBandValues.
  host_.AudioDocument().SetEqBandValues(n, ToVector(bands_));
  host_.SaveProfile();
}

void HeadsetAudio::SetEqBand(int band, int value) {
  if (band < 0 || band >= kEqBandCount) return;
  // Moving a band under a built-in preset turns it into the user preset with none shown.
  if (settings_.eqType != kUserEqPreset) {
    settings_.eqType = kUserEqPreset;
    shownUserPreset_ = -1;
  }
  // bands_ is not changed here. Slider values reach bands_ only through SaveUserPreset's
  // shownBands.
  eqReaches_ = SetInt(playback_, BandProperty(band), value) == 0;
}

void HeadsetAudio::ApplyUserPreset(int n) {
  // -1 or an index past the names does nothing.
  if (n < 0 || n >= static_cast<int>(names_.size())) return;
  shownUserPreset_ = n;
  bands_ = ToBands(host_.AudioDocument().GetCustomEqBandValues(n));
  SendBands();
  settings_.customEqSelectIndex = n;
  StoreSettings();
  host_.SaveProfile();
}

int HeadsetAudio::SaveUserPreset(const std::string& name, const EqBands& shownBands) {
  CRu6533Profiledata& doc = host_.AudioDocument();
  // An empty name overwrites the shown preset. With none shown it is refused.
  if (name.empty()) {
    const int n = shownUserPreset_;
    if (n < 0) return kUserPresetRefused;
    bands_ = shownBands;
    settings_.customEqSelectIndex = n;
    StoreSettings();
    doc.SetCustomEqBandValues(n, ToVector(bands_));
    host_.SaveProfile();
    return kUserPresetSaved;
  }
  // The limit is checked before the name, so a full list refuses even a name that is already
  // taken.
  if (static_cast<int>(names_.size()) >= kMaxCustomEqPresets) return kUserPresetRefused;
  for (const std::string& existing : names_) {
    if (SameNameIgnoringCase(existing, name)) return kUserPresetNameTaken;
  }
  names_.push_back(name);
  // The new preset is the last one, so its index is the old count.
  const int index = static_cast<int>(names_.size()) - 1;
  bands_ = shownBands;
  settings_.customEqSelectIndex = index;
  shownUserPreset_ = index;
  StoreSettings();
  doc.SetCustomEqBandValues(index, ToVector(bands_));
  // The names are written after the band values for the new index.
  doc.SetCustomEqNames(names_);
  host_.SaveProfile();
  return kUserPresetSaved;
}

void HeadsetAudio::DeleteUserPreset() {
  const int n = shownUserPreset_;
  if (n < 0 || n >= static_cast<int>(names_.size())) return;
  CRu6533Profiledata& doc = host_.AudioDocument();
  // The name and its band values leave together, so each later preset keeps its own values.
  doc.RemoveCustomEqPreset(n);
  names_.erase(names_.begin() + n);
  // With no user preset left, the equaliser goes back to built-in preset 1 and its stored bands.
  if (names_.empty()) {
    settings_.eqType = 1;
    settings_.customEqSelectIndex = 0;
    shownUserPreset_ = -1;
    StoreSettings();
    bands_ = ToBands(doc.GetEqBandValues(1));
  } else {
    // Whichever preset was deleted, the first remaining one is selected: deleting index 2 of four
    // selects index 0. eqType is left as it was.
    settings_.customEqSelectIndex = 0;
    shownUserPreset_ = 0;
    StoreSettings();
    bands_ = ToBands(doc.GetCustomEqBandValues(0));
  }
  doc.SetCustomEqNames(names_);
  // The headset plays what the sliders now show.
  SendBands();
  host_.SaveProfile();
}

// ---- Microphone and monitoring ----

void HeadsetAudio::ToggleMic() {
  const bool mute = !micMute_;
  // Nothing changes or is saved unless the library takes the new mute state, so with no library
  // the toggle does nothing.
  if (SetInt(recording_, "MuteControl", mute ? 1 : 0) != 0) return;
  micMute_ = mute;
  settings_.micInSelect = mute ? 0 : 1;
  StoreSettings();
  host_.SaveProfile();
}

void HeadsetAudio::SetMicLevel(int level) {
  // The level is clamped to 0..100 and sent as a fraction: 150 becomes 100, sent as 1.0.
  level = std::clamp(level, 0, 100);
  const AudioBlock allChannels = AudioIntBlock(-1);
  if (SetFloat(recording_, "VolumeScalarControl", static_cast<float>(level) / 100.0f, &allChannels) != 0) return;
  settings_.micInValue = level;
  StoreSettings();
  host_.SaveProfile();
}

void HeadsetAudio::ToggleMonitor() {
  const bool mute = !monitorMute_;
  // As for the microphone, the state changes only when the library takes it.
  if (SetInt(recording_, "AAMuteControl", mute ? 1 : 0) != 0) return;
  monitorMute_ = mute;
  settings_.micMonitorSelect = mute ? 0 : 1;
  StoreSettings();
  host_.SaveProfile();
}

void HeadsetAudio::SetMonitorLevel(int level) {
  level = std::clamp(level, 0, 100);
  const AudioBlock monitorChannel = AudioIntBlock(0);
  // Monitoring uses channel 0 as its extra block, where the microphone level uses all channels.
  if (SetFloat(recording_, "AAVolumeScalarControl", static_cast<float>(level) / 100.0f, &monitorChannel) != 0) return;
  settings_.micMonitorValue = level;
  StoreSettings();
  host_.SaveProfile();
}

// ---- Voice changer ----

void HeadsetAudio::ToggleVoiceChanger(bool on) {
  // The choice is stored and saved even if the library refuses; voiceReaches_ records whether it
  // reached the headset.
  bool reached = SetInt(recording_, "Enable_MAGICVOICE", on ? 1 : 0) == 0;
  // The microphone's echo and the voice changer do not go together.
  if (on && SetInt(recording_, "Enable_MICECHO", 0) != 0) reached = false;
  voiceReaches_ = reached;
  settings_.magicEnable = on ? 1 : 0;
  StoreSettings();
  host_.SaveProfile();
}

void HeadsetAudio::SelectVoice(int n) {
  if (n < 1 || n > kVoiceCount) return;
  // Voice 1 goes to the library as selection 0.
  voiceReaches_ = SetInt(recording_, "MagicVoice_Selection", n - 1) == 0;
  settings_.magicType = n;
  StoreSettings();
  host_.SaveProfile();
}

// ---- Value forms ----

AudioBlock AudioIntBlock(int32_t value) {
  AudioBlock block{};
  // The bytes are copied in host order, and the rest of the block stays zero.
  std::memcpy(block.data(), &value, sizeof value);
  return block;
}

AudioBlock AudioFloatBlock(float value) {
  AudioBlock block{};
  std::memcpy(block.data(), &value, sizeof value);
  return block;
}

AudioBlock AudioTextBlock(std::string_view text) {
  AudioBlock block{};
  // At most size-1 bytes are copied, so the last byte stays zero and AudioBlockText always finds
  // an end.
  std::memcpy(block.data(), text.data(), std::min(text.size(), block.size() - 1));
  return block;
}

AudioBlock AudioWordsBlock(int32_t w0, int32_t w1, int32_t w2) {
  AudioBlock block{};
  const int32_t words[3] = {w0, w1, w2};
  // The three words sit one after another at the start of the block.
  std::memcpy(block.data(), words, sizeof words);
  return block;
}

int32_t AudioBlockInt(const AudioBlock& block) {
  int32_t value = 0;
  std::memcpy(&value, block.data(), sizeof value);
  return value;
}

float AudioBlockFloat(const AudioBlock& block) {
  float value = 0;
  std::memcpy(&value, block.data(), sizeof value);
  return value;
}

std::string AudioBlockText(const AudioBlock& block) {
  // The text runs to the first zero byte, or over the whole block if there is none.
  const auto end = std::find(block.begin(), block.end(), '\0');
  return std::string(block.begin(), end);
}

std::optional<double> ParseAudioNumber(std::string_view text) {
  // The same in every locale: a decimal point, never a comma.
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text after the number is ignored: "12abc" gives 12. Empty text gives no value. "inf" and "nan"
  // parse but are refused as not finite.
  if (error != std::errc() || end == text.data() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FormatAudioNumber(double value) {
  char text[64];
  // Whole numbers below 1e15 are written without decimals, so 3.0 becomes "3". Other values use
  // %.6g: 0.25 becomes "0.25" and 1e20 becomes "1e+20".
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.6g", value);
  }
  return text;
}

}  // namespace vantor
