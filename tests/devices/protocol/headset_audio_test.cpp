/*
 * Tests HeadsetAudio against an in-memory audio configuration library and a FakeHost whose profile
 * document records each save. After each action the tests check three places: the library's set
 * calls and values, HeadsetAudio's own settings and bands, and the saved profile JSON. They cover
 * built-in and user equaliser presets, microphone and monitoring, the voice changer, start-up
 * defaults and device choice, loading from the profile, and the helpers that encode values.
 */
#include "devices/protocol/headset_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <string>
#include <vector>

#include "devices/protocol/audio_conf_memory.h"

namespace vantor {
namespace {

// Device ids of the memory library's playback and recording devices; Value and SetValue are keyed
// by them.
constexpr uint32_t kPlay = MemoryAudioConfLib::kPlaybackId;
constexpr uint32_t kRec = MemoryAudioConfLib::kRecordingId;

// The page's side: a document in memory; every save keeps a copy of what it saved.
class FakeHost : public HeadsetAudioHost {
 public:
  CRu6533Profiledata& AudioDocument() override { return doc; }
  // Each save snapshots the document's device object, so tests can count saves and inspect what
  // each one held.
  void SaveProfile() override { saved.push_back(doc.DeviceObject()); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }

  CRu6533Profiledata doc;
  std::vector<Json::Value> saved;
  std::vector<std::string> messages;
};

// Reads the "value" of each band in entry index of member, such as EQHzValueInfo[3], as the
// profile stored it.
std::vector<int> StoredBands(const Json::Value& device, const char* member, int index) {
  std::vector<int> values;
  for (const Json::Value& band : device[member][index]) values.push_back(band["value"].asInt());
  return values;
}

// Reads EQ_Slider1 up to EQ_Slider<kEqBandCount> from the playback device; std::stoi throws if a
// slider holds no number.
std::vector<int> LibBands(const MemoryAudioConfLib& lib) {
  std::vector<int> values;
  for (int b = 1; b <= kEqBandCount; ++b) values.push_back(std::stoi(lib.Value(kPlay, "EQ_Slider" + std::to_string(b))));
  return values;
}

std::vector<int> ToVec(const EqBands& bands) { return {bands.begin(), bands.end()}; }

class HeadsetAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio.SetLibrary(&lib);
    // StartUp can write to the library itself, so clearing the recorded sets afterwards leaves
    // Sets() with only what the test causes.
    ASSERT_EQ(audio.StartUp(), AudioStartResult::Ready);
    lib.ClearSets();
  }

  // User presets with these names; preset k's bands are all k + 1.
  void AddUserPresets(const std::vector<std::string>& names) {
    for (size_t k = 0; k < names.size(); ++k) {
      EqBands bands;
      bands.fill(static_cast<int>(k) + 1);
      // An ASSERT failure here returns from this helper only, so the calling test keeps running
      // with fewer presets.
      ASSERT_EQ(audio.SaveUserPreset(names[k], bands), kUserPresetSaved) << names[k];
    }
    // The saves and sets made while building the presets are dropped, so each test sees only its
    // own.
    host.saved.clear();
    lib.ClearSets();
  }

  FakeHost host;
  MemoryAudioConfLib lib;
  HeadsetAudio audio{host};
};

TEST_F(HeadsetAudioTest, BuiltInPresetReachesBandsHeadsetAndProfile) {
  // Row n - 1 holds the gains of built-in preset n.
  const std::vector<std::vector<int>> expected = {
      {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},     {7, 11, 6, -3, -11, -1, 6, 13, 6, 13}, {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
      {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},       {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
      {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13}, {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
      {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},   {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
  };
  for (int n = 1; n <= kEqPresetCount; ++n) {
    SCOPED_TRACE(n);
    // Something else first, so that every band has to change.
    lib.SetValue(kPlay, "Enable_EQ_GFX", "0");
    for (int b = 1; b <= kEqBandCount; ++b) lib.SetValue(kPlay, "EQ_Slider" + std::to_string(b), "99");
    host.saved.clear();
    audio.SelectEqPreset(n);
    const std::vector<int>& gains = expected[static_cast<size_t>(n - 1)];
    EXPECT_EQ(ToVec(audio.Bands()), gains);
    EXPECT_EQ(LibBands(lib), gains);
    EXPECT_EQ(lib.Value(kPlay, "Enable_EQ_GFX"), "1");
    EXPECT_EQ(audio.Settings().eqType, n);
    EXPECT_FALSE(audio.UserPresetAreaEnabled());
    // Exactly one save per selection, holding EqType n and the bands under entry n of
    // EQHzValueInfo.
    ASSERT_EQ(host.saved.size(), 1u);
    EXPECT_EQ(host.saved[0]["SystemSetStages"]["EqType"].asInt(), n);
    EXPECT_EQ(StoredBands(host.saved[0], "EQHzValueInfo", n), gains);
  }
}

TEST_F(HeadsetAudioTest, PresetNumbersOutsideTheListDoNothing) {
  audio.SelectEqPreset(3);
  host.saved.clear();
  lib.ClearSets();
  // 0 and -1 lie below the list and 14 and 99 past its end; none of them changes eqType, sets the
  // library or saves.
  for (int n : {0, -1, 14, 99}) {
    audio.SelectEqPreset(n);
    EXPECT_EQ(audio.Settings().eqType, 3) << n;
  }
  EXPECT_TRUE(lib.Sets().empty());
  EXPECT_TRUE(host.saved.empty());
}

TEST_F(HeadsetAudioTest, BandMovedUnderBuiltInPresetSwitchesToUserPresetWithoutStoring) {
  audio.SelectEqPreset(4);
  const Json::Value before = host.doc.DeviceObject();
  host.saved.clear();
  lib.ClearSets();

  // Bands are counted from zero here: band 2 is written to EQ_Slider3.
  audio.SetEqBand(2, 7);

  EXPECT_EQ(audio.Settings().eqType, kUserEqPreset);
  EXPECT_TRUE(audio.UserPresetAreaEnabled());
  // -1 means that no user preset is shown.
  EXPECT_EQ(audio.UserPresetShown(), -1);
  EXPECT_EQ(lib.Sets(), (std::vector<MemoryAudioConfLib::SetCall>{{kPlay, "EQ_Slider3", "7"}}));
  // The band values and the profile stay those of preset 4.
  EXPECT_EQ(ToVec(audio.Bands()), ToVec(BuiltInEqPreset(4)));
  EXPECT_EQ(host.doc.DeviceObject(), before);
  EXPECT_TRUE(host.saved.empty());
}

TEST_F(HeadsetAudioTest, SavingUserPresets) {
  struct Case {
    const char* what;
    std::vector<std::string> existing;
    int shown;  // the drop-down's selection before saving
    std::string name;
    int result;
    std::vector<std::string> names;
  };
  // A full list of kMaxCustomEqPresets names, p0 onward.
  const std::vector<std::string> twenty = [] {
    std::vector<std::string> v;
    for (int i = 0; i < kMaxCustomEqPresets; ++i) v.push_back("p" + std::to_string(i));
    return v;
  }();
  // Names are compared without regard to letter case; a full list refuses a new name; an empty
  // name overwrites the shown preset and is refused when none is shown.
  const std::vector<Case> cases = {
      {"new name", {"Bass"}, 0, "Voice", kUserPresetSaved, {"Bass", "Voice"}},
      {"same name but for letter case", {"Bass", "Voice"}, 1, "bASS", kUserPresetNameTaken, {"Bass", "Voice"}},
      {"twenty already", twenty, 0, "more", kUserPresetRefused, twenty},
      {"over the selected one", {"Bass", "Voice"}, 1, "", kUserPresetSaved, {"Bass", "Voice"}},
      {"over none selected", {"Bass"}, -1, "", kUserPresetRefused, {"Bass"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh host and HeadsetAudio for each case, sharing the fixture's library, so no case sees
    // the presets of another.
    FakeHost h;
    HeadsetAudio a(h);
    a.SetLibrary(&lib);
    for (const std::string& name : c.existing) ASSERT_EQ(a.SaveUserPreset(name, EqBands{}), kUserPresetSaved);
    a.ShowUserPreset(c.shown);
    h.saved.clear();
    const Json::Value before = h.doc.DeviceObject();
    const EqBands shown{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    EXPECT_EQ(a.SaveUserPreset(c.name, shown), c.result);

    EXPECT_EQ(a.UserPresetNames(), c.names);
    EXPECT_EQ(h.doc.GetCustomEqNames(), c.names);
    // A refusal must leave the list, the document and the save count as they were.
    if (c.result != kUserPresetSaved) {
      EXPECT_TRUE(h.saved.empty());
      EXPECT_EQ(h.doc.DeviceObject(), before);
      continue;
    }
    // An empty name overwrites the shown preset; a new name goes last, so "Voice" after "Bass"
    // lands at index 1.
    const int index = c.name.empty() ? c.shown : static_cast<int>(c.names.size()) - 1;
    ASSERT_EQ(h.saved.size(), 1u);
    EXPECT_EQ(StoredBands(h.saved[0], "CustomEQHzValueInfo", index), ToVec(shown));
    EXPECT_EQ(h.saved[0]["SystemSetStages"]["CustomEqSeletIndex"].asInt(), index);
    EXPECT_EQ(a.UserPresetShown(), index);
  }
}

TEST_F(HeadsetAudioTest, DeletingAUserPresetKeepsEachOtherWithItsOwnBands) {
  // A has bands of 1, B 2, C 3 and D 4.
  AddUserPresets({"A", "B", "C", "D"});
  audio.SelectEqPreset(kUserEqPreset);
  // Index 1 is B, the preset DeleteUserPreset removes.
  audio.ShowUserPreset(1);

  audio.DeleteUserPreset();

  EXPECT_EQ(audio.UserPresetNames(), (std::vector<std::string>{"A", "C", "D"}));
  ASSERT_FALSE(host.saved.empty());
  const Json::Value& saved = host.saved.back();
  // C was made with bands of 3, D with 4: they follow their names.
  EXPECT_EQ(StoredBands(saved, "CustomEQHzValueInfo", 1), std::vector<int>(kEqBandCount, 3));
  EXPECT_EQ(StoredBands(saved, "CustomEQHzValueInfo", 2), std::vector<int>(kEqBandCount, 4));
  EXPECT_EQ(saved["CustomEQNameInfo"].size(), 3u);
  // The first one is shown, and the headset plays it.
  EXPECT_EQ(audio.UserPresetShown(), 0);
  EXPECT_EQ(saved["SystemSetStages"]["CustomEqSeletIndex"].asInt(), 0);
  // After the delete the first preset, A with bands of 1, is both the page's bands and what the
  // library holds.
  EXPECT_EQ(ToVec(audio.Bands()), std::vector<int>(kEqBandCount, 1));
  EXPECT_EQ(LibBands(lib), std::vector<int>(kEqBandCount, 1));
}

TEST_F(HeadsetAudioTest, DeletingTheLastUserPresetReturnsToPresetOne) {
  audio.SelectEqPreset(1);  // preset 1's values are in the document from here on
  AddUserPresets({"Only"});
  audio.SelectEqPreset(kUserEqPreset);
  audio.ShowUserPreset(0);

  audio.DeleteUserPreset();

  // With no user presets left, the equaliser falls back to built-in preset 1, sends its bands and
  // saves EqType 1.
  EXPECT_TRUE(audio.UserPresetNames().empty());
  EXPECT_EQ(audio.Settings().eqType, 1);
  EXPECT_FALSE(audio.UserPresetAreaEnabled());
  EXPECT_EQ(audio.UserPresetShown(), -1);
  EXPECT_EQ(ToVec(audio.Bands()), ToVec(BuiltInEqPreset(1)));
  EXPECT_EQ(LibBands(lib), ToVec(BuiltInEqPreset(1)));
  ASSERT_FALSE(host.saved.empty());
  EXPECT_EQ(host.saved.back()["SystemSetStages"]["EqType"].asInt(), 1);
  EXPECT_EQ(host.saved.back()["CustomEQNameInfo"].size(), 0u);
}

TEST_F(HeadsetAudioTest, DeletingWithNothingSelectedDoesNothing) {
  AddUserPresets({"A"});
  // With -1 shown there is no preset to delete, so the list stays and nothing is saved.
  audio.ShowUserPreset(-1);
  audio.DeleteUserPreset();
  EXPECT_EQ(audio.UserPresetNames(), std::vector<std::string>{"A"});
  EXPECT_TRUE(host.saved.empty());
}

TEST_F(HeadsetAudioTest, UserPresetChosenReachesHeadset) {
  AddUserPresets({"A", "B"});
  audio.SelectEqPreset(kUserEqPreset);
  // Index 1 is B, so every slider becomes 2 and the profile saves CustomEqSeletIndex 1 with EqType
  // kUserEqPreset.
  audio.ApplyUserPreset(1);
  EXPECT_EQ(LibBands(lib), std::vector<int>(kEqBandCount, 2));
  EXPECT_EQ(lib.Value(kPlay, "Enable_EQ_GFX"), "1");
  EXPECT_EQ(host.saved.back()["SystemSetStages"]["CustomEqSeletIndex"].asInt(), 1);
  EXPECT_EQ(host.saved.back()["SystemSetStages"]["EqType"].asInt(), kUserEqPreset);
}

// Microphone and monitoring: a set that the library takes changes page and profile; a refused
// one changes neither.
TEST_F(HeadsetAudioTest, MicrophoneAndMonitoring) {
  struct Case {
    const char* what;
    void (*act)(HeadsetAudio&);
    const char* property;
    const char* value;
    // Points at the setting each case checks, read from both audio.Settings() and the saved
    // document.
    int HeadsetSystemSettings::*field;
    int expected;
  };
  // Mute values run opposite to the select fields: mic off writes MuteControl "1" and gives
  // micInSelect 0, while monitor on writes AAMuteControl "0" and gives micMonitorSelect 1. Levels
  // are written as a fraction, so 29 becomes "0.29".
  const std::vector<Case> cases = {
      {"mic off", [](HeadsetAudio& a) { a.ToggleMic(); }, "MuteControl", "1", &HeadsetSystemSettings::micInSelect, 0},
      {"mic level", [](HeadsetAudio& a) { a.SetMicLevel(29); }, "VolumeScalarControl", "0.29",
       &HeadsetSystemSettings::micInValue, 29},
      {"monitor on", [](HeadsetAudio& a) { a.ToggleMonitor(); }, "AAMuteControl", "0",
       &HeadsetSystemSettings::micMonitorSelect, 1},
      {"monitor level", [](HeadsetAudio& a) { a.SetMonitorLevel(57); }, "AAVolumeScalarControl", "0.57",
       &HeadsetSystemSettings::micMonitorValue, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case runs twice with a fresh host and library; on the second run the library refuses
    // the property.
    for (bool refused : {false, true}) {
      FakeHost h;
      MemoryAudioConfLib l;
      if (refused) l.Fail(c.property);
      HeadsetAudio a(h);
      a.SetLibrary(&l);
      ASSERT_EQ(a.StartUp(), AudioStartResult::Ready);
      const HeadsetSystemSettings before = a.Settings();
      c.act(a);
      if (refused) {
        EXPECT_EQ(a.Settings(), before);
        EXPECT_TRUE(h.saved.empty());
        continue;
      }
      EXPECT_EQ(l.Value(kRec, c.property), c.value);
      EXPECT_EQ(a.Settings().*c.field, c.expected);
      ASSERT_EQ(h.saved.size(), 1u);
      EXPECT_EQ(h.doc.GetSystemSetStages().*c.field, c.expected);
      // What was set reads back as the same value.
      a.ReadAudioState();
      EXPECT_EQ(a.Settings().*c.field, c.expected);
    }
  }
}

TEST_F(HeadsetAudioTest, MicrophoneToggledTwiceIsOnAgain) {
  // StartUp leaves the microphone on, so two toggles end with MuteControl "0" and micInSelect 1.
  audio.ToggleMic();
  audio.ToggleMic();
  EXPECT_EQ(lib.Value(kRec, "MuteControl"), "0");
  EXPECT_EQ(audio.Settings().micInSelect, 1);
  EXPECT_FALSE(audio.MicMuted());
}

TEST_F(HeadsetAudioTest, VoiceChanger) {
  audio.ToggleVoiceChanger(true);
  // Turning the changer on also writes Enable_MICECHO "0"; turning it off writes only
  // Enable_MAGICVOICE.
  EXPECT_EQ(lib.Sets(), (std::vector<MemoryAudioConfLib::SetCall>{{kRec, "Enable_MAGICVOICE", "1"},
                                                                   {kRec, "Enable_MICECHO", "0"}}));
  EXPECT_EQ(host.doc.GetSystemSetStages().magicEnable, 1);
  lib.ClearSets();
  audio.ToggleVoiceChanger(false);
  EXPECT_EQ(lib.Sets(), (std::vector<MemoryAudioConfLib::SetCall>{{kRec, "Enable_MAGICVOICE", "0"}}));
  EXPECT_EQ(host.doc.GetSystemSetStages().magicEnable, 0);

  for (int n = 1; n <= kVoiceCount; ++n) {
    audio.SelectVoice(n);
    // The library counts voices from zero, so voice n is written as n - 1.
    EXPECT_EQ(lib.Value(kRec, "MagicVoice_Selection"), std::to_string(n - 1));
    EXPECT_EQ(host.doc.GetSystemSetStages().magicType, n);
  }
  const size_t saves = host.saved.size();
  // Out-of-range voices are ignored without a save, so the last valid choice, kVoiceCount, stays.
  for (int n : {0, 5, -1}) audio.SelectVoice(n);
  EXPECT_EQ(host.saved.size(), saves);
  EXPECT_EQ(audio.Settings().magicType, kVoiceCount);
}

TEST_F(HeadsetAudioTest, SettingsTheLibraryRefusesAreStoredAndMarked) {
  // Refused sets still reach the profile; the refusal shows only in EqualiserReachesHeadset and
  // VoiceChangerReachesHeadset.
  lib.Fail("EQ_Slider4");
  lib.Fail("MagicVoice_Selection");
  audio.SelectEqPreset(2);
  audio.SelectVoice(2);
  EXPECT_FALSE(audio.EqualiserReachesHeadset());
  EXPECT_FALSE(audio.VoiceChangerReachesHeadset());
  EXPECT_EQ(host.doc.GetSystemSetStages().eqType, 2);
  EXPECT_EQ(host.doc.GetSystemSetStages().magicType, 2);
}

TEST(HeadsetAudioStartUp, ReadsTheHeadsetAndPutsDefaults) {
  FakeHost host;
  MemoryAudioConfLib lib;
  lib.SetValue(kPlay, "RFX_ROOMSIZE", "unknown");  // cannot be read: put to 0
  // Read from zero: selection "2" becomes magicType 3.
  lib.SetValue(kRec, "MagicVoice_Selection", "2");
  lib.SetValue(kRec, "Enable_MAGICVOICE", "1");
  HeadsetAudio audio(host);
  audio.SetLibrary(&lib);

  EXPECT_EQ(audio.StartUp(), AudioStartResult::Ready);

  EXPECT_EQ(lib.Value(kPlay, "RFX_ROOMSIZE"), "0");
  // Rewriting the unreadable room size is the only set StartUp makes here.
  EXPECT_EQ(lib.Sets(), (std::vector<MemoryAudioConfLib::SetCall>{{kPlay, "RFX_ROOMSIZE", "0"}}));
  EXPECT_EQ(audio.RecordingDevice().features[0], kFeatureVoiceChanger);
  const HeadsetSystemSettings& s = audio.Settings();
  // No recording values were set for the microphone or monitoring, so these come from StartUp.
  EXPECT_EQ(s.micInSelect, 1);
  EXPECT_EQ(s.micInValue, 80);
  EXPECT_EQ(s.micMonitorSelect, 0);
  EXPECT_EQ(s.micMonitorValue, 40);
  EXPECT_EQ(s.magicEnable, 1);
  EXPECT_EQ(s.magicType, 3);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(audio.EqualiserReachesHeadset());
  EXPECT_TRUE(audio.VoiceChangerReachesHeadset());
}

TEST(HeadsetAudioStartUp, VoiceChangerReadOnlyWhenTheFeatureSaysSo) {
  FakeHost host;
  MemoryAudioConfLib lib;
  // With this feature list the recording device's features are 0, 131072, 131072, so features[0]
  // is not kFeatureVoiceChanger and Enable_MAGICVOICE "1" reads as magicEnable 0.
  lib.SetValue(kRec, "GetSupportFeature", "0,0,0,0,131072,0,131072");
  lib.SetValue(kRec, "Enable_MAGICVOICE", "1");
  HeadsetAudio audio(host);
  audio.SetLibrary(&lib);
  ASSERT_EQ(audio.StartUp(), AudioStartResult::Ready);
  EXPECT_EQ(audio.RecordingDevice().features, (std::array<int32_t, 3>{0, 131072, 131072}));
  EXPECT_EQ(audio.Settings().magicEnable, 0);
}

TEST(HeadsetAudioStartUp, FailuresAndMissingDevices) {
  {
    FakeHost host;
    MemoryAudioConfLib lib;
    // A nonzero init result makes StartUp report InitFailed, show kConfLibInitFailedText and drop
    // the library.
    lib.SetInitResult(5);
    HeadsetAudio audio(host);
    audio.SetLibrary(&lib);
    EXPECT_EQ(audio.StartUp(), AudioStartResult::InitFailed);
    EXPECT_EQ(host.messages, std::vector<std::string>{kConfLibInitFailedText});
    EXPECT_EQ(audio.Library(), nullptr);
  }
  {
    FakeHost host;
    MemoryAudioConfLib lib;
    lib.RemoveDevices();
    HeadsetAudio audio(host);
    audio.SetLibrary(&lib);
    // With no devices, sets go to an empty device record, and the equaliser is still stored in the
    // profile.
    EXPECT_EQ(audio.StartUp(), AudioStartResult::NoDevices);
    // Sets go to an empty device record, which the library refuses: the microphone stays.
    audio.ToggleMic();
    EXPECT_TRUE(host.saved.empty());
    // The equaliser is kept in the profile all the same.
    audio.SelectEqPreset(7);
    EXPECT_EQ(host.doc.GetSystemSetStages().eqType, 7);
    EXPECT_FALSE(audio.EqualiserReachesHeadset());
  }
  {
    FakeHost host;
    HeadsetAudio audio(host);
    // Without SetLibrary, StartUp reports NoLibrary and shows no message.
    EXPECT_EQ(audio.StartUp(), AudioStartResult::NoLibrary);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(audio.EqualiserReachesHeadset());
    EXPECT_FALSE(audio.VoiceChangerReachesHeadset());
  }
}

// A library with a list of playback devices of several kinds.
class DeviceListLib : public MemoryAudioConfLib {
 public:
  explicit DeviceListLib(std::vector<AudioDeviceRecord> players) : players_(std::move(players)) {}
  // Playback lists every given record; recording always has one device, taken from the base
  // library at index 0.
  void GetDeviceCount(int flow, int* count) override {
    *count = flow == kAudioPlayback ? static_cast<int>(players_.size()) : 1;
  }
  void GetDeviceById(int flow, int index, AudioDeviceRecord* record) override {
    if (flow == kAudioPlayback) *record = players_[static_cast<size_t>(index)];
    else MemoryAudioConfLib::GetDeviceById(flow, 0, record);
  }

 private:
  std::vector<AudioDeviceRecord> players_;
};

TEST(HeadsetAudioStartUp, ChoosesThePlaybackDeviceByKindThenState) {
  struct Case {
    std::vector<std::pair<uint32_t, uint32_t>> kindAndState;
    uint32_t chosenId;  // position + 10; 0 none
  };
  // From these rows: a device in state 0 is never chosen, kind 9 is never chosen, kinds 1 and 7
  // win over kind 4, kind 4 wins over kind 9, and between equal devices the first wins; with no
  // device left, the id is 0.
  const std::vector<Case> cases = {
      {{{4, 1}, {1, 1}}, 11},
      {{{1, 0}, {12, 1}, {7, 1}}, 11},
      {{{4, 1}, {7, 1}}, 11},
      {{{4, 1}, {9, 1}}, 10},
      {{{9, 1}, {1, 0}}, 0},
      {{{1, 1}, {1, 1}}, 10},
  };
  for (const Case& c : cases) {
    std::vector<AudioDeviceRecord> players;
    for (size_t i = 0; i < c.kindAndState.size(); ++i) {
      // Fields in order: id 10 + position, kind, 0, state and empty.
      players.push_back({static_cast<uint32_t>(10 + i), c.kindAndState[i].first, 0, c.kindAndState[i].second, {}});
    }
    DeviceListLib lib(players);
    FakeHost host;
    HeadsetAudio audio(host);
    audio.SetLibrary(&lib);
    audio.StartUp();
    EXPECT_EQ(audio.PlaybackDevice().id, c.chosenId) << ::testing::PrintToString(c.kindAndState);
    EXPECT_EQ(audio.RecordingDevice().id, MemoryAudioConfLib::kRecordingId);
  }
}

TEST(HeadsetAudioProfile, LoadsTheCurrentPresetsBands) {
  FakeHost host;
  host.doc.SetCustomEqNames({"A", "B"});
  host.doc.SetCustomEqBandValues(1, std::vector<int>(kEqBandCount, 6));
  host.doc.SetEqBandValues(3, ToVec(BuiltInEqPreset(3)));
  HeadsetAudio audio(host);
  // Each tuple gives eqType, the stored user selection, the bands expected and the preset expected
  // to be shown; selection 7 is past the two names, so none is shown.
  for (auto [eqType, selected, bands, shown] :
       std::vector<std::tuple<int, int, std::vector<int>, int>>{{kUserEqPreset, 1, std::vector<int>(kEqBandCount, 6), 1},
                                                                {3, 1, ToVec(BuiltInEqPreset(3)), 1},
                                                                {3, 7, ToVec(BuiltInEqPreset(3)), -1}}) {
    HeadsetSystemSettings s;
    s.eqType = eqType;
    s.customEqSelectIndex = selected;
    host.doc.SetSystemSetStages(s);
    audio.LoadFromProfile();
    EXPECT_EQ(ToVec(audio.Bands()), bands) << eqType;
    EXPECT_EQ(audio.UserPresetShown(), shown) << eqType << " " << selected;
    EXPECT_EQ(audio.UserPresetNames(), (std::vector<std::string>{"A", "B"}));
  }
}

TEST(AudioValueForms, BlocksAndNumbers) {
  EXPECT_EQ(AudioBlockInt(AudioIntBlock(-7)), -7);
  EXPECT_EQ(AudioBlockFloat(AudioFloatBlock(0.25f)), 0.25f);
  const AudioBlock block = AudioIntBlock(1);
  // An int fills the first four bytes and leaves the rest of the block zero.
  EXPECT_EQ(std::count(block.begin() + 4, block.end(), 0), static_cast<long>(kAudioBlockSize - 4));
  EXPECT_EQ(AudioBlockText(AudioTextBlock("0.5")), "0.5");
  // Text longer than a block is cut to kAudioBlockSize - 1 characters.
  EXPECT_EQ(AudioBlockText(AudioTextBlock(std::string(2000, 'x'))).size(), kAudioBlockSize - 1);

  // Parsing takes the leading number, skipping a space and a plus sign and stopping at units or a
  // comma.
  for (auto [text, value] : std::vector<std::pair<const char*, double>>{
           {"0.75", 0.75}, {"-12", -12}, {" 3dB", 3}, {"+1.5", 1.5}, {"131072,0", 131072}}) {
    EXPECT_EQ(ParseAudioNumber(text), value) << text;
  }
  // Text with no number, and nan or inf, give no value.
  for (const char* text : {"", "dB", "-", "nan", "inf"}) EXPECT_EQ(ParseAudioNumber(text), std::nullopt) << text;
  EXPECT_EQ(FormatAudioNumber(3), "3");
  EXPECT_EQ(FormatAudioNumber(-46), "-46");
  // Formatting drops trailing zeros, so 0.29f prints as "0.29" and 3 as "3".
  EXPECT_EQ(FormatAudioNumber(0.29f), "0.29");
}

}  // namespace
}  // namespace vantor
