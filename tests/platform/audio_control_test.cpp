/*
 * Tests the ALSA audio library against an in-memory mixer and a fake /proc/asound tree, then runs
 * the headset audio page over it, plus one check against the machine's own cards. ProcAsound
 * writes card folders with usbid files, from which the library picks the headset's card, and the
 * mixer double answers for that card's controls. AlsaAudioTest owns the library but keeps a raw
 * pointer to the mixer it was given, so each test can drive the library through device records and
 * properties and then look straight into the mixer's state.
 */
#include "platform/audio_control.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "devices/protocol/headset_audio.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;

// Together these match the usbid text "1a2b:6533" that the fixtures write into card folders.
constexpr uint16_t kVendor = 0x1a2b;
constexpr uint16_t kProduct = 0x6533;

// A card's mixer in memory: controls with a volume and a switch per side.
class MixerDouble : public MixerAccess {
 public:
  // One direction of a control; a side with neither flag set is how a control without that
  // direction is modelled.
  struct Side {
    bool hasVolume = false;
    bool hasSwitch = false;
    Range range{0, 0};
    long volume = 0;
    Range db{0, 0};  // hundredths of a dB over the range, linear
    bool on = true;
  };
  struct Control {
    std::string name;
    Side capture;
    Side playback;
  };

  bool Open(int card) override {
    openedCard = card;
    return opens;
  }
  std::vector<std::string> Controls() override {
    std::vector<std::string> names;
    for (const Control& c : controls) names.push_back(c.name);
    return names;
  }
  // At is checked for null first, so an unknown control name answers false rather than crashing.
  bool HasVolume(const std::string& c, MixerSide s) override { return At(c, s) && At(c, s)->hasVolume; }
  bool HasSwitch(const std::string& c, MixerSide s) override { return At(c, s) && At(c, s)->hasSwitch; }
  std::optional<Range> VolumeRange(const std::string& c, MixerSide s) override {
    if (!HasVolume(c, s)) return std::nullopt;
    return At(c, s)->range;
  }
  std::optional<long> Volume(const std::string& c, MixerSide s) override {
    if (!HasVolume(c, s)) return std::nullopt;
    return At(c, s)->volume;
  }
  bool SetVolume(const std::string& c, MixerSide s, long v) override {
    // Out-of-range values are refused here, so a level that lands in the mixer shows the library
    // clamped it itself.
    if (!HasVolume(c, s) || v < At(c, s)->range.min || v > At(c, s)->range.max) return false;
    At(c, s)->volume = v;
    return true;
  }
  std::optional<Range> DbRange(const std::string& c, MixerSide s) override {
    if (!HasVolume(c, s)) return std::nullopt;
    return At(c, s)->db;
  }
  std::optional<long> Db(const std::string& c, MixerSide s) override {
    if (!HasVolume(c, s)) return std::nullopt;
    const Side& side = *At(c, s);
    // Linear interpolation with integer division, e.g. Mic capture at 12 of 0..16 over 0..2325: 0
    // + 2325 * 12 / 16 = 1743, read back as "17.43".
    return side.db.min + (side.db.max - side.db.min) * (side.volume - side.range.min) / (side.range.max - side.range.min);
  }
  std::optional<bool> Switch(const std::string& c, MixerSide s) override {
    if (!HasSwitch(c, s)) return std::nullopt;
    return At(c, s)->on;
  }
  bool SetSwitch(const std::string& c, MixerSide s, bool on) override {
    if (!HasSwitch(c, s)) return false;
    At(c, s)->on = on;
    return true;
  }

  // Returns the first control with this name, or null; public so tests can inspect and change a
  // side directly.
  Side* At(const std::string& name, MixerSide s) {
    for (Control& c : controls) {
      if (c.name == name) return s == MixerSide::Capture ? &c.capture : &c.playback;
    }
    return nullptr;
  }

  std::vector<Control> controls;
  // What Open answers, letting a case model a mixer that fails to open.
  bool opens = true;
  // Stays -1 until Open is called, then holds the card the library chose.
  int openedCard = -1;
};

// A USB headset as snd-usb-audio shows it: the output volume, and the microphone's control with
// its capture side (the microphone) and its playback side (the microphone mixed into the output).
std::unique_ptr<MixerDouble> UsbHeadsetMixer() {
  auto mixer = std::make_unique<MixerDouble>();
  // Playback only: 0..151 at 100 with a switch; no capture side.
  mixer->controls.push_back({"Speaker", {}, {true, true, {0, 151}, 100, {-2800, 0}, true}});
  // Capture 0..16 at 12, switch on; playback 0..31 at 0, switch off, spanning -23 dB to +8 dB.
  mixer->controls.push_back({"Mic", {true, true, {0, 16}, 12, {0, 2325}, true}, {true, true, {0, 31}, 0, {-2300, 800}, false}});
  // A switch-only playback side with no volume.
  mixer->controls.push_back({"Auto Gain Control", {}, {false, true, {}, 0, {}, true}});
  return mixer;
}

// A temporary folder shaped like /proc/asound; the pid and a per-process counter keep names apart
// across fixtures and concurrent test runs.
class ProcAsound {
 public:
  ProcAsound() : root(fs::temp_directory_path() / ("asound_" + std::to_string(::getpid()) + "_" + std::to_string(counter++))) {
    fs::create_directories(root);
  }
  ~ProcAsound() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if the folder is already gone.
    fs::remove_all(root, ec);
  }
  void AddCard(int n, const char* usbid) {
    fs::create_directories(root / ("card" + std::to_string(n)));
    // A null usbid leaves the folder without a usbid file, as a non-USB card appears.
    if (usbid) std::ofstream(root / ("card" + std::to_string(n)) / "usbid") << usbid << "\n";
  }
  fs::path root;
  static inline int counter = 0;
};

TEST(UsbSoundCard, FoundByVendorAndProduct) {
  struct Case {
    std::vector<std::pair<int, const char*>> cards;
    std::optional<int> found;
  };
  // Each case lists card folders and the card expected back: ids match case-insensitively, a
  // swapped vendor and product does not match, and of two matching cards 3 and 1 the expected
  // answer is 1.
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{{0, nullptr}, {1, "1a2b:6533"}}, 1},  // card 0 is not a USB card
      {{{0, "046d:0a44"}, {2, "1A2B:6533"}}, 2},
      {{{3, "1a2b:6533"}, {1, "1a2b:6533"}}, 1},
      {{{0, "1a2b:6534"}, {1, "6533:1a2b"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    ProcAsound proc;
    for (auto [n, id] : c.cards) proc.AddCard(n, id);
    EXPECT_EQ(FindUsbSoundCard(proc.root.string(), kVendor, kProduct), c.found);
  }
  // A root that does not exist yields no card rather than an error.
  EXPECT_EQ(FindUsbSoundCard("/nonexistent/asound", kVendor, kProduct), std::nullopt);
}

class AlsaAudioTest : public ::testing::Test {
 protected:
  // Card 0 belongs to another vendor and card 2 to the headset, so the mixer must be opened on
  // card 2.
  void SetUp() override {
    proc.AddCard(0, "046d:0a44");
    proc.AddCard(2, "1a2b:6533");
    auto owned = UsbHeadsetMixer();
    // The raw pointer stays valid only while lib owns the mixer, which is for the fixture's whole
    // life.
    mixer = owned.get();
    lib = std::make_unique<AlsaAudioConfLib>(kVendor, kProduct, std::move(owned), proc.root.string());
    // The device list must exist before records can be fetched by index.
    lib->CreateDeviceList();
    lib->GetDeviceById(kAudioPlayback, 0, &playback);
    lib->GetDeviceById(kAudioRecording, 0, &recording);
  }

  int Get(const AudioDeviceRecord& device, const char* property, std::string* text) {
    AudioBlock value{};
    const int result = lib->PropertyControl(device, property, &value, nullptr, kAudioGet);
    *text = AudioBlockText(value);
    return result;
  }
  int SetInt(const AudioDeviceRecord& device, const char* property, int v) {
    AudioBlock value = AudioIntBlock(v);
    return lib->PropertyControl(device, property, &value, nullptr, kAudioSet);
  }
  // Always targets the recording device and passes an extra block holding -1 with the value.
  int SetFloat(const char* property, float v) {
    AudioBlock value = AudioFloatBlock(v);
    AudioBlock extra = AudioIntBlock(-1);
    return lib->PropertyControl(recording, property, &value, &extra, kAudioSet);
  }

  ProcAsound proc;
  MixerDouble* mixer = nullptr;
  std::unique_ptr<AlsaAudioConfLib> lib;
  AudioDeviceRecord playback;
  AudioDeviceRecord recording;
};

TEST_F(AlsaAudioTest, TheHeadsetsCardAndControls) {
  EXPECT_EQ(mixer->openedCard, 2);
  // Both answers are "Mic" because that control has a capture side and a playback side with a
  // volume.
  EXPECT_EQ(lib->MicControl(), "Mic");
  EXPECT_EQ(lib->MonitorControl(), "Mic");
  int count = 0;
  lib->GetDeviceCount(kAudioPlayback, &count);
  EXPECT_EQ(count, 1);
  lib->GetDeviceCount(kAudioRecording, &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(playback.kind, kAudioKindSpeaker);
  EXPECT_EQ(recording.kind, kAudioKindMicrophone);
  EXPECT_EQ(recording.state, kAudioStatePresent);
  EXPECT_NE(playback.id, recording.id);
}

TEST_F(AlsaAudioTest, GetsReadTheMixer) {
  // Scalar levels are volume over range: 12 / 16 = 0.75 and 0 / 31 = 0; dB limits are hundredths
  // over 100, e.g. 2325 gives 23.25 and -2300 gives -23.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"MuteControl", "0"},               // capture switch on
      {"VolumeScalarControl", "0.75"},    // 12 of 0..16
      {"VolumeControl", "17.43"},         // as the mixer reports it, in dB
      {"GetMaxVol", "23.25"},
      {"GetMinVol", "0"},
      {"AAMuteControl", "1"},             // playback switch off
      {"AAVolumeScalarControl", "0"},
      {"GetAAMaxVol", "8"},
      {"GetAAMinVol", "-23"},
      {"GetSupportFeature", "0,0,0,0,0,0,0"},
  };
  for (auto [property, expected] : cases) {
    std::string text;
    EXPECT_EQ(Get(recording, property, &text), 0) << property;
    EXPECT_EQ(text, expected) << property;
  }
}

TEST_F(AlsaAudioTest, SetsReachTheMixer) {
  // Muting sets the capture switch off; AAMuteControl 0 turns the playback switch on.
  EXPECT_EQ(SetInt(recording, "MuteControl", 1), 0);
  EXPECT_FALSE(mixer->At("Mic", MixerSide::Capture)->on);
  EXPECT_EQ(SetInt(recording, "AAMuteControl", 0), 0);
  EXPECT_TRUE(mixer->At("Mic", MixerSide::Playback)->on);
  // 0.5 of 0..16 gives 8; 1.0 of 0..31 gives 31.
  EXPECT_EQ(SetFloat("VolumeScalarControl", 0.5f), 0);
  EXPECT_EQ(mixer->At("Mic", MixerSide::Capture)->volume, 8);
  EXPECT_EQ(SetFloat("AAVolumeScalarControl", 1.0f), 0);
  EXPECT_EQ(mixer->At("Mic", MixerSide::Playback)->volume, 31);
  // Beyond the range it is the range's end.
  EXPECT_EQ(SetFloat("VolumeScalarControl", 7.0f), 0);
  EXPECT_EQ(mixer->At("Mic", MixerSide::Capture)->volume, 16);
  // Not a number: refused, the mixer keeps its level.
  EXPECT_NE(SetFloat("VolumeScalarControl", std::nanf("")), 0);
  EXPECT_EQ(mixer->At("Mic", MixerSide::Capture)->volume, 16);
}

// Properties with no mixer control behind them fail for both Get and Set.
TEST_F(AlsaAudioTest, WhatHasNoMixerControlAnswersFailure) {
  std::string text;
  for (const char* property : {"Enable_EQ_GFX", "EQ_Slider1", "EQ_Slider10", "VirtualSurroundEffectControl"}) {
    EXPECT_NE(Get(playback, property, &text), 0) << property;
    EXPECT_NE(SetInt(playback, property, 1), 0) << property;
  }
  for (const char* property : {"Enable_MAGICVOICE", "MagicVoice_Selection", "Enable_MICECHO", "Enable_ENC_LFX", "GetMaxVolume"}) {
    EXPECT_NE(Get(recording, property, &text), 0) << property;
    EXPECT_NE(SetInt(recording, property, 0), 0) << property;
  }
  // The microphone's properties belong to the recording device only, and to this card only.
  EXPECT_NE(Get(playback, "MuteControl", &text), 0);
  // A record with a shifted id, and a default-constructed one, are both refused for the
  // microphone's properties.
  AudioDeviceRecord other = recording;
  other.id += 1;
  EXPECT_NE(Get(other, "MuteControl", &text), 0);
  EXPECT_NE(Get(AudioDeviceRecord{}, "MuteControl", &text), 0);
  // A limit can be read but not set.
  EXPECT_NE(SetInt(recording, "GetMaxVol", 3), 0);
}

TEST(AlsaAudio, CardsWithoutTheHeadsetOrItsMicrophone) {
  struct Case {
    const char* what;
    const char* usbid;
    bool opens;
    std::vector<MixerDouble::Control> controls;
    int playbackCount;
    int recordingCount;
    std::string monitor;
  };
  // Another vendor's card exposes no devices even with a Mic control; a mixer that does not open
  // gives none; a capture side under any name counts as the microphone; a playback volume without
  // a switch is enough to become the monitor control.
  const std::vector<Case> cases = {
      {"another card", "046d:0a44", true, {{"Mic", {true, true, {0, 8}, 0, {}, true}, {}}}, 0, 0, ""},
      {"mixer does not open", "1a2b:6533", false, {}, 0, 0, ""},
      {"no microphone", "1a2b:6533", true, {{"Speaker", {}, {true, true, {0, 8}, 0, {}, true}}}, 1, 0, ""},
      {"microphone without monitoring", "1a2b:6533", true, {{"Headset", {true, true, {0, 8}, 0, {}, true}, {}}}, 1, 1, ""},
      {"side tone control", "1a2b:6533", true,
       {{"Mic", {true, true, {0, 8}, 0, {}, true}, {}}, {"Sidetone", {}, {true, false, {0, 8}, 0, {}, true}}}, 1, 1,
       "Sidetone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcAsound proc;
    proc.AddCard(1, c.usbid);
    auto mixer = std::make_unique<MixerDouble>();
    mixer->opens = c.opens;
    mixer->controls = c.controls;
    AlsaAudioConfLib lib(kVendor, kProduct, std::move(mixer), proc.root.string());
    // Initialisation reports success in every case, even when no card or mixer is found.
    EXPECT_EQ(lib.ConfLibInit(), 0);
    lib.CreateDeviceList();
    int count = -1;
    lib.GetDeviceCount(kAudioPlayback, &count);
    EXPECT_EQ(count, c.playbackCount);
    lib.GetDeviceCount(kAudioRecording, &count);
    EXPECT_EQ(count, c.recordingCount);
    EXPECT_EQ(lib.MonitorControl(), c.monitor);
  }
}

// The page's audio side over the mixer: the microphone reaches the card, the equaliser and the
// voice changer are kept in the profile and marked as not reaching the headset.
class Host : public HeadsetAudioHost {
 public:
  // The profile lives in memory, saves are only counted, and messages are dropped.
  CRu6533Profiledata& AudioDocument() override { return doc; }
  void SaveProfile() override { ++saves; }
  void ShowMessage(const std::string&) override {}
  CRu6533Profiledata doc;
  int saves = 0;
};

TEST_F(AlsaAudioTest, HeadsetAudioOverTheMixer) {
  Host host;
  HeadsetAudio audio(host);
  audio.SetLibrary(lib.get());
  ASSERT_EQ(audio.StartUp(), AudioStartResult::Ready);
  EXPECT_FALSE(audio.EqualiserReachesHeadset());
  EXPECT_FALSE(audio.VoiceChangerReachesHeadset());
  // The microphone level 75 comes from the mixer's 12 of 0..16; monitoring starts unselected
  // because the playback switch is off.
  EXPECT_EQ(audio.Settings().micInSelect, 1);
  EXPECT_EQ(audio.Settings().micInValue, 75);
  EXPECT_EQ(audio.Settings().micMonitorSelect, 0);

  // 25 percent of 0..16 gives 4.
  audio.SetMicLevel(25);
  EXPECT_EQ(mixer->At("Mic", MixerSide::Capture)->volume, 4);
  audio.ToggleMonitor();
  EXPECT_TRUE(mixer->At("Mic", MixerSide::Playback)->on);
  EXPECT_EQ(host.doc.GetSystemSetStages().micMonitorSelect, 1);

  // The equaliser and voice changer are stored in the profile yet still reported as not reaching
  // the headset.
  audio.SelectEqPreset(6);
  EXPECT_FALSE(audio.EqualiserReachesHeadset());
  EXPECT_EQ(host.doc.GetSystemSetStages().eqType, 6);
  audio.ToggleVoiceChanger(true);
  EXPECT_FALSE(audio.VoiceChangerReachesHeadset());
  EXPECT_EQ(host.doc.GetSystemSetStages().magicEnable, 1);
}

// The machine's own sound cards, when one of them is a USB card: its mixer is opened and read
// through alsa-lib as the headset's would be.
TEST(AlsaAudioRealCard, ReadsAUsbCardsMicrophone) {
  std::error_code ec;
  std::optional<std::pair<int, std::string>> usbCard;
  // Takes the first cardN entry with a readable usbid; the error_code overload lets a machine
  // without /proc/asound fall through to the skip.
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/asound", ec)) {
    std::ifstream file(entry.path() / "usbid");
    std::string id;
    // rfind at position 0 is a starts-with test; substr(4) drops "card" to leave the card number.
    if (file >> id && entry.path().filename().string().rfind("card", 0) == 0) {
      usbCard = {std::stoi(entry.path().filename().string().substr(4)), id};
      break;
    }
  }
  if (!usbCard) GTEST_SKIP() << "this machine has no USB sound card (/proc/asound lists none)";
  // The usbid is read as four hex digits of vendor, a colon, then four of product.
  const uint16_t vendor = static_cast<uint16_t>(std::stoul(usbCard->second.substr(0, 4), nullptr, 16));
  const uint16_t product = static_cast<uint16_t>(std::stoul(usbCard->second.substr(5, 4), nullptr, 16));
  AlsaAudioConfLib lib(vendor, product, MakeAlsaMixer());
  lib.CreateDeviceList();
  ASSERT_TRUE(lib.Card().has_value()) << usbCard->second;
  if (lib.MicControl().empty()) GTEST_SKIP() << "the USB sound card " << usbCard->second << " has no microphone";
  AudioDeviceRecord recording;
  lib.GetDeviceById(kAudioRecording, 0, &recording);
  AudioBlock value{};
  // The level is checked only if this card answers the property, and it must lie between 0 and 1.
  if (lib.PropertyControl(recording, "VolumeScalarControl", &value, nullptr, kAudioGet) == 0) {
    const std::optional<double> level = ParseAudioNumber(AudioBlockText(value));
    ASSERT_TRUE(level.has_value());
    EXPECT_GE(*level, 0.0);
    EXPECT_LE(*level, 1.0);
  }
}

}  // namespace
}  // namespace vantor
