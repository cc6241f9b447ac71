/*
 * Checks how light effect names and custom effect steps are found. LoadLightNameLists fills mode
 * names and visibility from one JSON file and library names from another, each picked by the
 * device kind's array index. LibraryEntryForEffect and NameOfEffect map an effect number to a
 * library entry or a mode, and BuildModeEntries merges both into drop-down entries. A mouse
 * document loads a library entry's steps from the ".light" file named by its Guid in the library's
 * own folder.
 */
#include "profiles/model/light_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "profile_test_util.h"
#include "profiles/model/profile_document.h"

namespace vantor {
namespace {

using testing::J;
using testing::TempFolder;
using testing::WriteText;

// The mouse's mode list is "DefaultLightName"[1]. Its last entry has a non-string name and a
// numeric visible flag, and the spectrum entry has no "visible" at all.
const char* const kModes = R"({"DefaultLightName": [
  [{"LightName": "light_mode_wave", "visible": true}],
  [{"LightName": "light_mode_wave", "visible": true},
   {"LightName": "light_mode_static", "visible": false},
   {"LightName": "light_mode_spectrum"},
   {"LightName": 7, "visible": 1}]
], "Other": 1})";

// The mouse's library list is "LightInfo"[1].
const char* const kLibrary = R"({"LightInfo": [
  [{"LightName": "Keyboard effect", "Guid": "kb"}],
  [{"LightName": "Pulse", "Guid": "pulse"},
   {"LightName": "Never played", "Guid": "unused"},
   {"LightName": "No steps", "Guid": "nosteps"},
   {"LightName": "No file", "Guid": "nofile"},
   {"LightName": "Escape", "Guid": "../outside"},
   {"LightName": "Absolute", "Guid": "/tmp/outside"},
   {"LightName": "No id"}]
]})";

// Pulse's effect file holds two steps: the first has values outside byte range, and the second
// sets only a mode.
const char* const kPulse = R"({"LEDEffectList": [
  {"LEDREGMode": 1, "LEDBrightness": 300, "LEDSpeed": 2, "LEDDirection": true,
   "LEDMultiColor": 0, "red": 255, "green": 256, "blue": -1, "Time": 300, "Cyle": 70000},
  {"LEDREGMode": 4}
]})";

class LightLibraryTest : public ::testing::Test {
 protected:
  // The library and its effect files live in user, one level below folder, so outside.light in
  // folder is exactly where "../outside" would resolve.
  void SetUp() override {
    std::filesystem::create_directories(user);
    WriteText(modesPath, kModes);
    WriteText(libraryPath, kLibrary);
    WriteText(user + "pulse.light", kPulse);
    WriteText(user + "nosteps.light", R"({"Name": "no list"})");
    // Files an escaping identifier would reach; they must never be read.
    WriteText(folder.File("outside.light"), kPulse);
  }

  // The steps the mouse document gives for an effect number.
  std::vector<CustomEffectStep> MouseSteps(int effect, const std::string& library) {
    // The effect number reaches the document only as LightInfo's SelectItem. GetLightInfo reads it
    // before LoadLightLibrary and GetCustomLightEffect turn it into steps.
    CMouseProfiledata doc;
    doc.SetLightTableIndex(kLightTableMouse);
    doc.SetDeviceObject(J(R"({"LightInfo": {"SelectItem": )" + std::to_string(effect) + "}}"));
    doc.GetLightInfo();
    doc.LoadLightLibrary(library);
    return doc.GetCustomLightEffect();
  }

  TempFolder folder;
  const std::string user = folder.Path() + "mouse/";
  const std::string modesPath = folder.File("default_light.json");
  const std::string libraryPath = user + "zentik_light.config";
};

TEST_F(LightLibraryTest, NameListsComeFromTheKindsArraysAndKeepModeNumbers) {
  LightNameLists lists;
  // For the mouse, both lists come from index 1 of their kind arrays: four modes, and all seven
  // library entries starting with "Pulse".
  LoadLightNameLists(modesPath, libraryPath, kLightTableMouse, lists);
  // The numeric name becomes an empty string but keeps its place, so the later mode numbers stay
  // aligned.
  EXPECT_EQ(lists.modeNames, (std::vector<std::string>{"light_mode_wave", "light_mode_static",
                                                       "light_mode_spectrum", ""}));
  // A missing "visible" reads as false, and the number 1 reads as true.
  EXPECT_EQ(lists.modeVisible, (std::vector<bool>{true, false, false, true}));
  ASSERT_EQ(lists.libraryNames.size(), 7u);
  EXPECT_EQ(lists.libraryNames[0], "Pulse");

  // A second load replaces the lists rather than appending to them.
  LoadLightNameLists(modesPath, libraryPath, kLightTableMouse, lists);
  EXPECT_EQ(lists.modeNames.size(), 4u) << "reading twice does not double the lists";
  EXPECT_EQ(lists.libraryNames.size(), 7u);
}

TEST_F(LightLibraryTest, MissingFilesOrKindsLeaveTheListsAsTheyWere) {
  LightNameLists lists;
  // Neither file exists, so the fresh lists stay empty.
  LoadLightNameLists(folder.File("none.json"), folder.File("none.config"), kLightTableMouse, lists);
  EXPECT_TRUE(lists.modeNames.empty());
  EXPECT_TRUE(lists.libraryNames.empty());

  LoadLightNameLists(modesPath, libraryPath, kLightTableMouse, lists);
  const LightNameLists loaded = lists;
  // The headset index has no array in either file, and the later call has an unreadable mode file
  // and a missing library. In each case the lists already loaded are left untouched instead of
  // being cleared.
  LoadLightNameLists(modesPath, libraryPath, kLightTableHeadset, lists);  // no array for it
  WriteText(modesPath, "not json");
  LoadLightNameLists(modesPath, folder.File("none.config"), kLightTableMouse, lists);
  EXPECT_EQ(lists.modeNames, loaded.modeNames);
  EXPECT_EQ(lists.modeVisible, loaded.modeVisible);
  EXPECT_EQ(lists.libraryNames, loaded.libraryNames);
}

TEST(LightLibraryNumbering, EachKindsCustomEffectsTakeTheEntriesInOrder) {
  struct Case {
    int table;
    int effect;
    std::optional<int> entry;
  };
  // The mouse's library entries play at 9 and then from 11 on, skipping mode 10, so 11 is entry 1.
  // The pad's start at 5 and go on from 9, and the headset's 10 is entry 2. The keyboard's start
  // at 26, so 255 is entry 255 - 26 = 229. Table 7 has no library numbering.
  const Case cases[] = {
      {kLightTableMouse, 8, std::nullopt},
      {kLightTableMouse, 9, 0},
      {kLightTableMouse, 10, std::nullopt},
      {kLightTableMouse, 11, 1},
      {kLightTablePad, 4, std::nullopt},
      {kLightTablePad, 5, 0},
      {kLightTablePad, 8, std::nullopt},
      {kLightTablePad, 9, 1},
      {kLightTableHeadset, 10, 2},
      {kLightTableKeyboard, 25, std::nullopt},
      {kLightTableKeyboard, 26, 0},
      {kLightTableKeyboard, 255, 229},
      {7, 30, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LibraryEntryForEffect(c.table, c.effect), c.entry) << c.table << "/" << c.effect;
  }
  LightNameLists lists;
  lists.libraryNames = {"Pulse", "Second"};
  // LibraryEffectName looks up the mapped entry in libraryNames. Mouse 12 maps to entry 2, which
  // this two-name list lacks, so it gives an empty name.
  EXPECT_EQ(LibraryEffectName(lists, kLightTableMouse, 9), "Pulse");
  EXPECT_EQ(LibraryEffectName(lists, kLightTableMouse, 11), "Second");
  EXPECT_EQ(LibraryEffectName(lists, kLightTableMouse, 12), "");
}

// Names follow the numbering the effects are played by: a mode between two library effects
// keeps its mode name, and the library entries after it are not shifted by one.
TEST(LightLibraryNumbering, EffectsAreNamedByWhatTheyPlay) {
  struct Case {
    int table;
    int effect;
    const char* text;
    bool isTextId;
  };
  LightNameLists lists;
  lists.modeNames = {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "m10"};
  lists.libraryNames = {"Pulse", "Second", "Third"};
  // isTextId is true only when the text comes from modeNames. Numbers past the last library entry,
  // and negative numbers, give an empty name that is not a text id.
  const Case cases[] = {
      {kLightTableMouse, 0, "m0", true},     {kLightTableMouse, 8, "m8", true},
      {kLightTableMouse, 9, "Pulse", false}, {kLightTableMouse, 10, "m10", true},
      {kLightTableMouse, 11, "Second", false}, {kLightTableMouse, 12, "Third", false},
      {kLightTableMouse, 13, "", false},     {kLightTableMouse, -1, "", false},
      {kLightTablePad, 5, "Pulse", false},   {kLightTablePad, 6, "m6", true},
      {kLightTablePad, 9, "Second", false},  {kLightTableKeyboard, 10, "m10", true},
      {kLightTableKeyboard, 25, "", false},  {kLightTableKeyboard, 26, "Pulse", false},
  };
  for (const Case& c : cases) {
    const EffectName name = NameOfEffect(lists, c.table, c.effect);
    EXPECT_EQ(name.text, c.text) << c.table << "/" << c.effect;
    EXPECT_EQ(name.isTextId, c.isTextId) << c.table << "/" << c.effect;
  }
}

// The drop-down offers a library effect at the number that plays it, and only while the library
// has it; a hidden mode stays hidden and keeps its number.
TEST(LightLibraryNumbering, ModeEntriesOfferTheLibraryEffectsWhereTheyPlay) {
  LightNameLists lists;
  lists.modeNames = {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "custom", "m10"};
  lists.modeVisible = {true, true, false, true, true, true, true, true, true, false, true};
  // Without library names, every mode keeps its own text and visibility, including the hidden mode
  // at 9.
  const std::vector<LightModeEntry> bare = BuildModeEntries(lists, kLightTableMouse);
  ASSERT_EQ(bare.size(), 11u);
  EXPECT_EQ(bare[2], (LightModeEntry{"m2", true, false}));
  EXPECT_EQ(bare[9], (LightModeEntry{"custom", true, false}));
  EXPECT_EQ(bare[10], (LightModeEntry{"m10", true, true}));

  lists.libraryNames = {"Pulse", "Second", "Third"};
  // With library names, entry 0 replaces the hidden mode at 9 and is shown, and mode 10 stays.
  // Entries 1 and 2 extend the list to 13 at positions 11 and 12.
  const std::vector<LightModeEntry> mouse = BuildModeEntries(lists, kLightTableMouse);
  ASSERT_EQ(mouse.size(), 13u);
  EXPECT_EQ(mouse[9], (LightModeEntry{"Pulse", false, true}));
  EXPECT_EQ(mouse[10], (LightModeEntry{"m10", true, true}));
  EXPECT_EQ(mouse[11], (LightModeEntry{"Second", false, true}));
  EXPECT_EQ(mouse[12], (LightModeEntry{"Third", false, true}));

  // The pad's sequence numbers start inside its mode list (5) and go on after it (9).
  lists.modeNames.resize(9);
  lists.modeVisible.resize(9);
  // With nine modes, entry 0 takes position 5 inside the list and entries 1 and 2 follow at 9 and
  // 10, giving eleven entries.
  const std::vector<LightModeEntry> pad = BuildModeEntries(lists, kLightTablePad);
  ASSERT_EQ(pad.size(), 11u);
  EXPECT_EQ(pad[5].text, "Pulse");
  EXPECT_EQ(pad[9].text, "Second");
  EXPECT_EQ(pad[10].text, "Third");
}

TEST_F(LightLibraryTest, StepsComeFromTheEffectFileBesideTheLibrary) {
  // Another file of the same name in the working folder must not be taken.
  TempFolder elsewhere;
  WriteText(elsewhere.File("pulse.light"), R"({"LEDEffectList": []})");
  // The working folder is restored before any ASSERT, so a failing check cannot leave later tests
  // running in elsewhere.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere.Path());
  const std::vector<CustomEffectStep> steps = MouseSteps(9, libraryPath);
  std::filesystem::current_path(previous);

  ASSERT_EQ(steps.size(), 2u);
  // Traces kPulse: brightness 300 reads as 300 - 256 = 44, direction true as 1, green 256 as 0 and
  // blue -1 as 255. Time 300 and Cyle 70000 pass through whole, and the mode-only step reads zeros
  // elsewhere.
  EXPECT_EQ(steps[0], (CustomEffectStep{1, 44, 2, 1, 0, 255, 0, 255, 300, 70000}));
  EXPECT_EQ(steps[1], (CustomEffectStep{4, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(LightLibraryTest, UnusableEntriesGiveNoSteps) {
  struct Case {
    int effect;
    const char* why;
  };
  // Mouse effects 12 to 16 map to library entries 2 to 6, and 40 maps to entry 31, past the end.
  // Effect 1 is a mode.
  const Case cases[] = {
      {1, "static colour plays no library effect"},
      {12, "effect file without LEDEffectList"},
      {13, "no effect file"},
      {14, "identifier leading out of the folder"},
      {15, "absolute identifier"},
      {16, "entry without identifier"},
      {40, "no such entry"},
  };
  for (const Case& c : cases) EXPECT_TRUE(MouseSteps(c.effect, libraryPath).empty()) << c.why;
  // A library path that does not exist yields no steps, even for effect 9, which plays Pulse with
  // the real library.
  EXPECT_TRUE(MouseSteps(9, folder.File("none.config")).empty()) << "no library";
}

}  // namespace
}  // namespace vantor
