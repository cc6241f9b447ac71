/*
 * Finds the headset's USB sound card by reading each procRoot/cardN/usbid, opens that card's mixer
 * through a MixerAccess and answers the audio library's property requests from its simple
 * controls. CreateDeviceList must run first: it fills card_, micControl_ and monitorControl_, and
 * every later call reads only these. GetDeviceCount and GetDeviceById hand out one playback and
 * one recording record whose ids are built from the card number. PropertyControl recognises a
 * record by rebuilding those ids and passes recording requests to Recording. Recording maps each
 * property name onto Mute, Scalar, Decibels or Limit, on the microphone's capture side or the
 * monitor control's playback side.
 */
#include "platform/audio_control.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/debug_trace.h"

namespace vantor {

namespace {

// Device ids are these bases plus the card number, so card 2 gives playback 0x102 and recording
// 0x202; PropertyControl rebuilds them the same way to tell the two apart.
constexpr uint32_t kPlaybackIdBase = 0x100;
constexpr uint32_t kRecordingIdBase = 0x200;
// Neither the voice changer nor anything else of the chip's list of features is there.
constexpr char kNoFeatures[] = "0,0,0,0,0,0,0";

// Every number handed back in an AudioBlock is turned into text here.
std::string Text(double value) { return FormatAudioNumber(value); }

// ---- alsa-lib ----

class AlsaMixer : public MixerAccess {
 public:
  ~AlsaMixer() override { Close(); }

  // Closing first means a second Open releases the earlier handle. A failure after snd_mixer_open
  // goes through Close, so mixer_ is null again and every query then reports nothing.
  bool Open(int card) override {
    Close();
    const std::string name = "hw:" + std::to_string(card);
    if (snd_mixer_open(&mixer_, 0) < 0) {
      mixer_ = nullptr;
      return false;
    }
    if (snd_mixer_attach(mixer_, name.c_str()) < 0 || snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer_) < 0) {
      DebugTrace("audio: the mixer of " + name + " cannot be opened");
      Close();
      return false;
    }
    return true;
  }

  // Only active elements are listed, and the list is empty while no mixer is open.
  std::vector<std::string> Controls() override {
    std::vector<std::string> names;
    if (!mixer_) return names;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
      if (snd_mixer_selem_is_active(e)) names.emplace_back(snd_mixer_selem_get_name(e));
    }
    return names;
  }

  bool HasVolume(const std::string& control, MixerSide side) override {
    snd_mixer_elem_t* e = Find(control);
    if (!e) return false;
    return side == MixerSide::Capture ? snd_mixer_selem_has_capture_volume(e) : snd_mixer_selem_has_playback_volume(e);
  }

  bool HasSwitch(const std::string& control, MixerSide side) override {
    snd_mixer_elem_t* e = Find(control);
    if (!e) return false;
    return side == MixerSide::Capture ? snd_mixer_selem_has_capture_switch(e) : snd_mixer_selem_has_playback_switch(e);
  }

  // HasVolume runs Find a second time, so mixer events are handled twice; this costs only time.
  std::optional<Range> VolumeRange(const std::string& control, MixerSide side) override {
    snd_mixer_elem_t* e = Find(control);
    Range r;
    if (!e || !HasVolume(control, side)) return std::nullopt;
    const int rc = side == MixerSide::Capture ? snd_mixer_selem_get_capture_volume_range(e, &r.min, &r.max)
                                              : snd_mixer_selem_get_playback_volume_range(e, &r.min, &r.max);
    if (rc < 0) return std::nullopt;
    return r;
  }

  std::optional<long> Volume(const std::string& control, MixerSide side) override {
    snd_mixer_elem_t* e = Find(control);
    long v = 0;
    if (!e || !HasVolume(control, side)) return std::nullopt;
    // Only the front-left channel is read, while SetVolume below writes all channels, so a control
    // whose channels differ reads back its left side.
    const int rc = side == MixerSide::Capture ? snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &v)
                                              : snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &v);
    if (rc < 0) return std::nullopt;
    return v;
  }

  bool SetVolume(const std::string& control, MixerSide side, long value) override {
    snd_mixer_elem_t* e = Find(control);
    if (!e || !HasVolume(control, side)) return false;
    return (side == MixerSide::Capture ? snd_mixer_selem_set_capture_volume_all(e, value)
                                       : snd_mixer_selem_set_playback_volume_all(e, value)) >= 0;
  }

  std::optional<Range> DbRange(const std::string& control, MixerSide side) override {
    snd_mixer_elem_t* e = Find(control);
    Range r;
    if (!e || !HasVolume(control, side)) return std::nullopt;
    const int rc = side == MixerSide::Capture ? snd_mixer_selem_get_capture_dB_range(e, &r.min, &r.max)
                                              : snd_mixer_selem_get_playback_dB_range(e, &r.min, &r.max);
    if (rc < 0) return std::nullopt;
    return r;
  }

  std::optional<long> Db(const std::string& control, MixerSide side) override {
    snd_mixer_elem_t* e = Find(control);
    long v = 0;
    if (!e || !HasVolume(control, side)) return std::nullopt;
    // The value is in hundredths of a dB, the unit Decibels and Limit divide by 100.
    const int rc = side == MixerSide::Capture ? snd_mixer_selem_get_capture_dB(e, SND_MIXER_SCHN_FRONT_LEFT, &v)
                                              : snd_mixer_selem_get_playback_dB(e, SND_MIXER_SCHN_FRONT_LEFT, &v);
    if (rc < 0) return std::nullopt;
    return v;
  }

  std::optional<bool> Switch(const std::string& control, MixerSide side) override {
    snd_mixer_elem_t* e = Find(control);
    int on = 0;
    if (!e || !HasSwitch(control, side)) return std::nullopt;
    const int rc = side == MixerSide::Capture ? snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on)
                                              : snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on);
    if (rc < 0) return std::nullopt;
    return on != 0;
  }

  bool SetSwitch(const std::string& control, MixerSide side, bool on) override {
    snd_mixer_elem_t* e = Find(control);
    if (!e || !HasSwitch(control, side)) return false;
    return (side == MixerSide::Capture ? snd_mixer_selem_set_capture_switch_all(e, on ? 1 : 0)
                                       : snd_mixer_selem_set_playback_switch_all(e, on ? 1 : 0)) >= 0;
  }

 private:
  // Can be called with nothing open; it leaves mixer_ null either way.
  void Close() {
    if (mixer_) snd_mixer_close(mixer_);
    mixer_ = nullptr;
  }

  // The control of that name, with the mixer brought up to date first (another program may
  // have changed it).
  snd_mixer_elem_t* Find(const std::string& control) {
    if (!mixer_) return nullptr;
    snd_mixer_handle_events(mixer_);
    snd_mixer_selem_id_t* id = nullptr;
    // The id is allocated and freed on each lookup, and a failed allocation reads as a missing
    // control. The returned element belongs to the mixer and holds only until Close.
    if (snd_mixer_selem_id_malloc(&id) < 0) return nullptr;
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, control.c_str());
    snd_mixer_elem_t* e = snd_mixer_find_selem(mixer_, id);
    snd_mixer_selem_id_free(id);
    return e;
  }

  snd_mixer_t* mixer_ = nullptr;
};

}  // namespace

std::unique_ptr<MixerAccess> MakeAlsaMixer() { return std::make_unique<AlsaMixer>(); }

// An unreadable procRoot leaves the iterator empty through ec, so the result is then nothing.
std::optional<int> FindUsbSoundCard(const std::string& procRoot, uint16_t vendor, uint16_t product) {
  namespace fs = std::filesystem;
  std::error_code ec;
  char wanted[16];
  // The wanted id uses lowercase hex, e.g. vendor 0xABCD and product 0x0012 give "abcd:0012".
  std::snprintf(wanted, sizeof wanted, "%04x:%04x", vendor, product);
  std::optional<int> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(procRoot, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= 4 || name.compare(0, 4, "card") != 0) continue;
    // Only "card" followed by one to four digits passes, e.g. "card12" but not "cards" or
    // "card123456", which keeps stoi well inside int.
    if (!std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; }) || name.size() > 8) {
      continue;
    }
    std::ifstream file(entry.path() / "usbid");
    std::string id;
    // Only the first whitespace-separated word of usbid is compared, and a missing or empty file
    // skips the card.
    if (!(file >> id)) continue;
    // The file's text is lowercased so that it matches the lowercase %x form of wanted.
    std::transform(id.begin(), id.end(), id.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    if (id != wanted) continue;
    const int card = std::stoi(name.substr(4));
    // Several headsets of one kind: the first card, as the sound system numbers them.
    if (!found || card < *found) found = card;
  }
  return found;
}

AlsaAudioConfLib::AlsaAudioConfLib(uint16_t vendor, uint16_t product, std::unique_ptr<MixerAccess> mixer,
                                   std::string procRoot)
    : vendor_(vendor), product_(product), mixer_(std::move(mixer)), procRoot_(std::move(procRoot)) {}

// All state is cleared first, so a card that has vanished or a mixer that fails to open leaves no
// devices. card_ is set only once the mixer is open.
void AlsaAudioConfLib::CreateDeviceList() {
  card_.reset();
  micControl_.clear();
  monitorControl_.clear();
  const std::optional<int> card = FindUsbSoundCard(procRoot_, vendor_, product_);
  if (!card || !mixer_ || !mixer_->Open(*card)) return;
  card_ = card;
  const std::vector<std::string> controls = mixer_->Controls();
  // The preferred names are tried in their listed order, then any control in the mixer's order.
  // Only a control that fits is taken, and the result is empty when none fits. With controls
  // {"PCM", "Capture", "Headset"}, each with a capture volume, "Headset" wins because it comes
  // before "Capture" in the preferred list.
  auto first = [&](std::initializer_list<const char*> preferred, auto&& fits) -> std::string {
    for (const char* name : preferred) {
      if (std::find(controls.begin(), controls.end(), name) != controls.end() && fits(name)) return name;
    }
    for (const std::string& name : controls) {
      if (fits(name)) return name;
    }
    return {};
  };
  micControl_ = first({"Mic", "Headset", "Microphone", "Capture"}, [&](const std::string& name) {
    return mixer_->HasVolume(name, MixerSide::Capture) || mixer_->HasSwitch(name, MixerSide::Capture);
  });
  // Hearing oneself: a side-tone control, or the microphone control's playback side, which USB
  // headsets mix into what they play. Never an output volume of its own.
  for (const std::string& name : {std::string("Sidetone"), std::string("Mic Monitor"), micControl_}) {
    // The preferred names are tried in order, with an empty micControl_ skipped. The first name
    // that has a playback volume or switch wins.
    if (name.empty() || std::find(controls.begin(), controls.end(), name) == controls.end()) continue;
    if (mixer_->HasVolume(name, MixerSide::Playback) || mixer_->HasSwitch(name, MixerSide::Playback)) {
      monitorControl_ = name;
      break;
    }
  }
}

// A null count is ignored. Without a card both flows count 0, the recording flow also counts 0
// when no microphone control was found, and any other flow counts 0.
void AlsaAudioConfLib::GetDeviceCount(int flow, int* count) {
  if (!count) return;
  *count = 0;
  if (!card_) return;
  if (flow == kAudioPlayback) *count = 1;
  if (flow == kAudioRecording && !micControl_.empty()) *count = 1;
}

// The record is filled only for index 0 of a device that exists, otherwise it is left untouched. A
// count above zero implies card_ is set, which the dereference relies on.
void AlsaAudioConfLib::GetDeviceById(int flow, int index, AudioDeviceRecord* record) {
  int count = 0;
  GetDeviceCount(flow, &count);
  if (!record || index < 0 || index >= count) return;
  const uint32_t card = static_cast<uint32_t>(*card_);
  if (flow == kAudioPlayback) *record = {kPlaybackIdBase + card, kAudioKindSpeaker, 0, kAudioStatePresent, {}};
  if (flow == kAudioRecording) *record = {kRecordingIdBase + card, kAudioKindMicrophone, 0, kAudioStatePresent, {}};
}

// Returns 0 on success and -1 on failure. The playback record answers only GetSupportFeature, and
// the extra block is not used.
int AlsaAudioConfLib::PropertyControl(const AudioDeviceRecord& device, std::string_view property, AudioBlock* value,
                                      AudioBlock* /*extra*/, int direction) {
  if (!card_ || !value || (direction != kAudioGet && direction != kAudioSet)) return -1;
  const uint32_t card = static_cast<uint32_t>(*card_);
  const bool playback = device.id == kPlaybackIdBase + card;
  const bool recording = device.id == kRecordingIdBase + card && !micControl_.empty();
  if (!playback && !recording) return -1;
  if (property == "GetSupportFeature") {
    if (direction != kAudioGet) return -1;
    *value = AudioTextBlock(kNoFeatures);
    return 0;
  }
  // The equaliser, surround and room effects have no mixer control on the headset's card.
  if (playback) return -1;
  return Recording(property, value, direction);
}

int AlsaAudioConfLib::Recording(std::string_view property, AudioBlock* value, int direction) {
  const std::string& mic = micControl_;
  const std::string& monitor = monitorControl_;
  if (property == "MuteControl") return Mute(mic, MixerSide::Capture, value, direction);
  if (property == "VolumeScalarControl") return Scalar(mic, MixerSide::Capture, value, direction);
  if (property == "VolumeControl") return Decibels(mic, MixerSide::Capture, value, direction);
  // substr(3) strips "Get", so "GetMaxVol" becomes "MaxVol", the name Limit compares against.
  if (property == "GetMaxVol" || property == "GetMinVol" || property == "GetVolStep") {
    return direction == kAudioGet ? Limit(mic, MixerSide::Capture, property.substr(3), value) : -1;
  }
  // Without a monitor control every monitoring property fails.
  if (monitor.empty()) return -1;
  if (property == "AAMuteControl") return Mute(monitor, MixerSide::Playback, value, direction);
  if (property == "AAVolumeScalarControl") return Scalar(monitor, MixerSide::Playback, value, direction);
  if (property == "AAVolumeControl") return Decibels(monitor, MixerSide::Playback, value, direction);
  if (property == "GetAAMaxVol" || property == "GetAAMinVol" || property == "GetAAVolStep") {
    // substr(5) strips "GetAA", so "GetAAVolStep" becomes "VolStep".
    return direction == kAudioGet ? Limit(monitor, MixerSide::Playback, property.substr(5), value) : -1;
  }
  // The voice changer and the microphone's echo have no mixer control.
  return -1;
}

// The text is the inverse of the switch: "1" means muted, i.e. the switch is off. Setting 0 turns
// the switch on (unmuted), and any other value turns it off.
int AlsaAudioConfLib::Mute(const std::string& control, MixerSide side, AudioBlock* value, int direction) {
  if (direction == kAudioGet) {
    const std::optional<bool> on = mixer_->Switch(control, side);
    if (!on) return -1;
    *value = AudioTextBlock(*on ? "0" : "1");
    return 0;
  }
  return mixer_->SetSwitch(control, side, AudioBlockInt(*value) == 0) ? 0 : -1;
}

// Levels are fractions of the raw range. With range 0..127, a raw 64 reads as about 0.504, and
// setting 0.5 writes 0 + lround(63.5) = 64. An empty or inverted range fails, which keeps span
// away from zero.
int AlsaAudioConfLib::Scalar(const std::string& control, MixerSide side, AudioBlock* value, int direction) {
  const std::optional<MixerAccess::Range> range = mixer_->VolumeRange(control, side);
  if (!range || range->max <= range->min) return -1;
  const double span = static_cast<double>(range->max - range->min);
  if (direction == kAudioGet) {
    const std::optional<long> v = mixer_->Volume(control, side);
    if (!v) return -1;
    *value = AudioTextBlock(Text(std::clamp(static_cast<double>(*v - range->min) / span, 0.0, 1.0)));
    return 0;
  }
  const float level = AudioBlockFloat(*value);
  // NaN or infinite levels are refused, and finite ones outside 0..1 are clamped.
  if (!std::isfinite(level)) return -1;
  const long raw = range->min + std::lround(std::clamp(static_cast<double>(level), 0.0, 1.0) * span);
  return mixer_->SetVolume(control, side, raw) ? 0 : -1;
}

int AlsaAudioConfLib::Decibels(const std::string& control, MixerSide side, AudioBlock* value, int direction) {
  // Levels are set as fractions (the scalar properties); the dB form is read only.
  if (direction != kAudioGet) return -1;
  const std::optional<long> db = mixer_->Db(control, side);
  if (!db) return -1;
  *value = AudioTextBlock(Text(static_cast<double>(*db) / 100.0));
  return 0;
}

// MaxVol and MinVol are the dB ends of the range, and anything else answers the dB size of one raw
// step. E.g. dB -4500..0 over raw 0..30 gives 45 / 30 = 1.5. The raw range must be non-empty
// because it is the divisor.
int AlsaAudioConfLib::Limit(const std::string& control, MixerSide side, std::string_view which, AudioBlock* value) {
  const std::optional<MixerAccess::Range> db = mixer_->DbRange(control, side);
  const std::optional<MixerAccess::Range> raw = mixer_->VolumeRange(control, side);
  if (!db || !raw || raw->max <= raw->min) return -1;
  double answer = 0;
  if (which == "MaxVol") answer = static_cast<double>(db->max) / 100.0;
  else if (which == "MinVol") answer = static_cast<double>(db->min) / 100.0;
  else answer = static_cast<double>(db->max - db->min) / 100.0 / static_cast<double>(raw->max - raw->min);
  *value = AudioTextBlock(Text(answer));
  return 0;
}

}  // namespace vantor
