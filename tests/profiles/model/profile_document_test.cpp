/*
 * Checks the profile document classes. Load fills a missing or unusable profile file with the
 * device object of the default document and sets unusable old content aside as ".bak". Save keeps
 * members the model does not know. Each getter and setter reads and writes its own part of the
 * device object. Getters narrow numbers to their field widths and read members of the wrong shape
 * as absent, and some getters also create missing entries. The mouse keeps its DPI stage list
 * across device objects, and setters write nothing to disk until Save.
 */
#include "profiles/model/profile_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile_test_util.h"
#include "profiles/model/json_access.h"
#include "profiles/model/json_file.h"

namespace vantor {
namespace {

using testing::Exists;
using testing::J;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

// Its Device[0] is what Load fills into an unusable profile, while "Version" stays behind.
const char* const kDefaultDocument = R"({
  "Device": [{"LightInfo": {"SelectItem": 2, "Light": 4, "Speed": 1, "Fx": 0, "MultiColor": 1,
                            "Red": 10, "Green": 20, "Blue": 30, "ZZCCLedMode": 0},
              "KeyList": [{"Assignment": 1048832, "DefaultAssignment": 1048832}]}],
  "Version": 3
})";

// A document object whose default document lies in a temporary folder.
class DocumentTest : public ::testing::Test {
 protected:
  // Both paths are set before any Load or Save; Save without a profile path fails, as
  // NothingReachesTheDiskBeforeSave shows.
  void SetUp() override {
    WriteText(defaultPath, kDefaultDocument);
    doc.SetDefaultPath(defaultPath);
    doc.SetProfilePath(profilePath);
  }
  Json::Value DefaultDevice() const { return J(kDefaultDocument)["Device"][0]; }
  Json::Value Stored() const { return JsonFile::Read(profilePath); }

  TempFolder folder;
  const std::string defaultPath = folder.File("mouse.Json");
  const std::string profilePath = folder.File("2024_03_07_15_04_09_321.Json");
  CMouseProfiledata doc;
};

struct LoadCase {
  const char* name;
  std::optional<std::string> text;  // nullopt: no file
  bool keepsMembers;                // "profilename" of the file survives
  bool keptAside;                   // the old content is kept as ".bak"
  friend void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }
};

class LoadFallback : public DocumentTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadFallback, FillsTheDefaultDeviceObjectIntoTheFile) {
  const LoadCase& c = GetParam();
  if (c.text) WriteText(profilePath, *c.text);

  // In every case Load returns the default device object and writes it into the profile file.
  EXPECT_EQ(doc.Load(profilePath), DefaultDevice());
  const Json::Value stored = Stored();
  ASSERT_TRUE(stored.isObject());
  EXPECT_EQ(stored["Device"][0], DefaultDevice());
  // Members other than Device survive only when the file held a JSON object; NotJson and ArrayRoot
  // lose them.
  EXPECT_EQ(stored.isMember("profilename"), c.keepsMembers);
  EXPECT_FALSE(stored.isMember("Version")) << "only the device object comes from the defaults";
  // A .bak is written only when old content is replaced: text that does not parse, a root that is
  // not an object, or a Device member or entry of the wrong type. A missing or empty file, a
  // missing or empty Device list, or a null entry is filled in without one.
  EXPECT_EQ(Exists(profilePath + ".bak"), c.keptAside);
  if (c.keptAside) {
    EXPECT_EQ(ReadText(profilePath + ".bak"), *c.text);
  }

  // The file is whole now: loading again changes nothing.
  const std::string text = ReadText(profilePath);
  doc.Load(profilePath);
  EXPECT_EQ(ReadText(profilePath), text);
}

INSTANTIATE_TEST_SUITE_P(
    MissingEmptyInvalid, LoadFallback,
    ::testing::Values(
        LoadCase{"NoFile", std::nullopt, false, false}, LoadCase{"EmptyFile", "", false, false},
        LoadCase{"NotJson", "{\"profilename\": \"P\", ", false, true},
        LoadCase{"ArrayRoot", "[1, 2]", false, true},
        LoadCase{"NoDevice", R"({"profilename": "P"})", true, false},
        LoadCase{"EmptyDeviceList", R"({"profilename": "P", "Device": []})", true, false},
        LoadCase{"NullDevice", R"({"profilename": "P", "Device": [null]})", true, false},
        LoadCase{"DeviceNotAList", R"({"profilename": "P", "Device": "x"})", true, true},
        LoadCase{"DeviceNotAnObject", R"({"profilename": "P", "Device": [5]})", true, true}),
    [](const ::testing::TestParamInfo<LoadCase>& tc) { return std::string(tc.param.name); });

TEST_F(DocumentTest, AValidDocumentIsReadAndNotRewritten) {
  const std::string text =
      R"({"Device":[{"LightInfo":{"SelectItem":7}}],"profilename":"Game","profileUUID":"u"})";
  WriteText(profilePath, text);
  EXPECT_EQ(doc.Load(profilePath), J(text)["Device"][0]);
  // The file keeps its exact compact text, so a valid document is not restyled by loading it.
  EXPECT_EQ(ReadText(profilePath), text);
}

TEST_F(DocumentTest, SaveKeepsEveryOtherMemberAndWritesMembersReadAsAbsent) {
  WriteText(profilePath, R"({
    "Device": [{"futureDeviceMember": {"a": [1, 2]}, "KeyList": []}],
    "profilename": "Game", "profileUUID": "2024_03_07_15_04_09_321", "futureTopMember": 9
  })");
  doc.Load(profilePath);
  // The device object has no LightInfo, so the setting reads as all zeros.
  EXPECT_EQ(doc.GetLightInfo(), LightSetting{});
  ASSERT_TRUE(doc.Save());

  const Json::Value stored = Stored();
  EXPECT_EQ(stored["profilename"], "Game");
  EXPECT_EQ(stored["profileUUID"], "2024_03_07_15_04_09_321");
  EXPECT_EQ(stored["futureTopMember"], 9);
  EXPECT_EQ(stored["Device"][0]["futureDeviceMember"], J(R"({"a": [1, 2]})"));
  ASSERT_TRUE(stored["Device"][0].isMember("LightInfo"));
  // After that read, Save writes LightInfo as a member holding null rather than leaving it out.
  EXPECT_TRUE(stored["Device"][0]["LightInfo"].isNull());
}

TEST_F(DocumentTest, SaveOverAFileBrokenSinceLoadKeepsItAside) {
  WriteText(profilePath, R"({"Device": [{"LightInfo": null}], "profilename": "Game"})");
  doc.Load(profilePath);
  // The file breaks after Load. Save still writes the loaded document, and keeps the hand-edited
  // text as .bak first.
  WriteText(profilePath, "{ edited by hand and broken");
  ASSERT_TRUE(doc.Save());
  EXPECT_EQ(ReadText(profilePath + ".bak"), "{ edited by hand and broken");
  EXPECT_EQ(Stored()["Device"][0], doc.DeviceObject());
}

TEST_F(DocumentTest, NothingReachesTheDiskBeforeSave) {
  doc.Load(profilePath);
  // Load itself wrote the defaults into the missing file; the setters afterwards change only the
  // document in memory.
  const std::string text = ReadText(profilePath);
  doc.SetLightInfo(LightSetting{});
  doc.SetActiveDpiStage(3);
  EXPECT_EQ(ReadText(profilePath), text);
  EXPECT_FALSE(CMouseProfiledata().Save()) << "no profile path set";
}

// Each stored "SelectItem" and what the byte field reads.
TEST(DocumentReaders, NumbersAreNarrowedAndOtherTypesReadAsZero) {
  struct Case {
    const char* stored;
    uint8_t read;
  };
  // Stored numbers wrap into the byte: 300 reads as 300 - 256 = 44 and -1 as 255, 1.9 truncates to
  // 1, and true reads as 1. Strings, arrays, objects, null, and numbers outside the 32-bit signed
  // range such as 2147483648 read as 0.
  const Case cases[] = {
      {"300", 44},       {"-1", 255},       {"1.9", 1},         {"true", 1},
      {"null", 0},       {"\"12\"", 0},     {"[12]", 0},        {"{\"v\": 12}", 0},
      {"4294967296", 0}, {"2147483648", 0}, {"-2147483649", 0}, {"1e300", 0},
  };
  for (const Case& c : cases) {
    CBasicProfiledata doc;
    doc.SetDeviceObject(J(std::string(R"({"LightInfo": {"SelectItem": )") + c.stored + "}}"));
    EXPECT_EQ(doc.GetLightInfo().selectItem, c.read) << c.stored;
  }
}

TEST(DocumentReaders, MembersOfTheWrongShapeReadAsAbsentAndSettersStillWork) {
  // Every member has a type the readers do not expect. Each getter must fall back to its empty or
  // zero result, and each setter must replace the member instead of failing.
  const Json::Value wrong = J(R"({
    "LightInfo": 5, "LightList": {"0": {}}, "KeyList": "keys", "DPIStages": [1],
    "SystemStages": "x", "ReportStages": 7, "CorrectInfo": {}, "CustomLightMode": 3,
    "SystemSetStages": [], "EQHzValueInfo": {"1": 2}, "CustomEQNameInfo": 1,
    "CustomEQHzValueInfo": [[1, 2], "bands"]
  })");
  CMouseProfiledata mouse;
  mouse.SetDeviceObject(wrong);
  EXPECT_EQ(mouse.GetLightInfo(), LightSetting{});
  EXPECT_TRUE(mouse.GetLightList().empty());
  EXPECT_TRUE(mouse.GetKeyList().empty());
  EXPECT_TRUE(mouse.GetDpiStages().empty());
  EXPECT_EQ(mouse.GetSystemStages(), MouseSystemSettings{});
  EXPECT_TRUE(mouse.GetCorrectInfo().empty());
  // The setters replace the wrong-typed members, after which the getters read back what was set.
  mouse.SetDpiStages({DpiStage{1, 0, 14, 14, 1, 2, 3}});
  mouse.SetSystemStages({1, 2, 3, 4, 5, 6});
  mouse.SetKeyList({KeyAssignment{0, {0x10, 1, 0}, 0, {}}});
  EXPECT_EQ(mouse.GetDpiStages().at(0).dpiX, 14);
  EXPECT_EQ(mouse.GetSystemStages(), (MouseSystemSettings{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(mouse.GetKeyList().at(0).current, (KeyFunctionCode{0x10, 1, 0}));

  CKeyboardProfiledata keyboard;
  keyboard.SetDeviceObject(wrong);
  EXPECT_EQ(keyboard.GetSystemStages(), KeyboardSystemSettings{});
  EXPECT_EQ(keyboard.GetCustomLightGroupIndex(), 0);
  // A non-object CustomLightMode still yields the requested two zero colours.
  EXPECT_EQ(keyboard.GetCustomLightColors(0, 2), std::vector<CustomLightColor>(2));

  CRu6533Profiledata headset;
  headset.SetDeviceObject(wrong);
  EXPECT_EQ(headset.GetSystemSetStages(), HeadsetSystemSettings{});
  EXPECT_TRUE(headset.GetCustomEqNames().empty());
  // Equaliser members of the wrong shape, and band entries that are not objects, read as ten zeros
  // per list.
  EXPECT_EQ(headset.GetEqBandValues(1), std::vector<int>(10, 0));
  EXPECT_EQ(headset.GetCustomEqBandValues(0), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(headset.GetCustomEqBandValues(1), std::vector<int>(10, 0));
}

TEST(LightInfo, SetterReplacesTheWholeObjectAndWordsCarryEveryField) {
  CBasicProfiledata doc;
  // "Extra" disappears because SetLightInfo writes a whole new LightInfo object.
  doc.SetDeviceObject(J(R"({"LightInfo": {"SelectItem": 1, "Extra": 1}})"));
  LightSetting s;
  s.selectItem = 9;
  s.light = 4;
  s.speed = 3;
  s.fx = 1;
  s.multiColor = 7;  // any non-zero flag is stored as 1
  s.red = 0x11;
  s.green = 0x22;
  s.blue = 0x33;
  s.zzccLedMode = 2;
  doc.SetLightInfo(s);
  EXPECT_EQ(doc.DeviceObject()["LightInfo"],
            J(R"({"SelectItem": 9, "Light": 4, "Speed": 3, "Fx": 1, "MultiColor": 1,
                  "Red": 17, "Green": 34, "Blue": 51, "ZZCCLedMode": 2})"));
  s.multiColor = 1;
  // With multiColor normalised to 1, the getter and LastLightSetting both return the setting as
  // set.
  EXPECT_EQ(doc.GetLightInfo(), s);
  EXPECT_EQ(doc.LastLightSetting(), s);

  s.reserved = {5, 6, 7};
  const LightWords words = s.ToWords();
  // Words pack bytes from low to high. selectItem 9, light 4, speed 3 and fx 1 give 0x01030409.
  // multiColor 1, red, green and blue give 0x33221101. The reserved bytes 5, 6 and 7, then
  // zzccLedMode 2, give 0x02070605.
  EXPECT_EQ(words, (LightWords{0x01030409u, 0x33221101u, 0x02070605u}));
  EXPECT_EQ(LightSetting::FromWords(words), s);
}

TEST(LightList, NullEntriesAreAbsentAndFlagsAreTruthValues) {
  CBasicProfiledata doc;
  doc.SetDeviceObject(J(R"({"LightList": [null, {"LEDREGMode": 258, "LEDBrightness": 4,
      "LEDDirection": 5, "LEDMultiColor": false, "red": 1, "green": 2, "blue": 3}]})"));
  const std::vector<LedEffect> list = doc.GetLightList();
  ASSERT_EQ(list.size(), 2u);
  // The null entry keeps its slot as a zeroed effect, so positions still match the stored list.
  EXPECT_EQ(list[0], LedEffect{});
  // LEDREGMode 258 narrows to 2, and LEDDirection 5 reads as the flag 1.
  EXPECT_EQ(list[1], (LedEffect{2, 4, 0, 1, 0, 1, 2, 3, 1}));
}

TEST(KeyList, CodesSplitIntoBytesAndSetWritesByPositionOnly) {
  CBasicProfiledata doc;
  doc.SetDeviceObject(J(R"({"KeyList": [
      {"Assignment": 1048832, "DefaultAssignment": 1048832},
      {"Assignment": 10492672, "DefaultAssignment": 1049088, "Note": "kept"}]})"));
  const std::vector<KeyAssignment> keys = doc.GetKeyList();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1].keyIndex, 1);
  // Codes split into three bytes from high to low: 10492672 is 0xA01B00, giving 0xA0, 0x1B, 0x00,
  // and 1049088 is 0x100200.
  EXPECT_EQ(keys[1].current, (KeyFunctionCode{0xA0, 0x1B, 0x00}));
  EXPECT_EQ(keys[1].defaultCode, (KeyFunctionCode{0x10, 0x02, 0x00}));

  // Records of keys 5, 6 and 7 go to positions 0, 1 and 2.
  doc.SetKeyList({KeyAssignment{5, {0x13, 0x01, 0x00}, 5, {}},
                  KeyAssignment{6, {0x16, 0x90, 0x01}, 6, {}},
                  KeyAssignment{7, {0x10, 0x04, 0x00}, 7, {}}});
  // Only Assignment is written, by list position and not by keyIndex: 0x130100 is 1245440 and
  // 0x169001 is 1478657. DefaultAssignment and Note stay, and a third entry is created with
  // Assignment alone.
  EXPECT_EQ(doc.DeviceObject()["KeyList"], J(R"([
      {"Assignment": 1245440, "DefaultAssignment": 1048832},
      {"Assignment": 1478657, "DefaultAssignment": 1049088, "Note": "kept"},
      {"Assignment": 1049600}])"));
}

TEST(MouseDpi, StagesOfAShorterProfileMergeIntoTheKeptList) {
  // Builds a DPIStages object of count stages, with DPI X counting up from base and the last stage
  // active.
  auto stages = [](int count, int base) {
    std::string text =
        R"({"DPIStages": {"StageActive": )" + std::to_string(count - 1) + R"(, "StageDPIs": [)";
    for (int i = 0; i < count; ++i) {
      text += (i ? "," : "") + std::string(R"({"StageActive": 1, "StageDPIX": )") +
              std::to_string(base + i) + "}";
    }
    return J(text + "]}}");
  };
  CMouseProfiledata doc;
  doc.SetDeviceObject(stages(6, 10));
  ASSERT_EQ(doc.GetDpiStages().size(), 6u);
  // The four-stage profile overwrites stages 0 to 3. Stages 4 and 5 come from the earlier
  // six-stage profile, since the document keeps its stage list across device objects.
  doc.SetDeviceObject(stages(4, 50));
  const std::vector<DpiStage> merged = doc.GetDpiStages();
  ASSERT_EQ(merged.size(), 6u);
  EXPECT_EQ(merged[0].dpiX, 50);
  EXPECT_EQ(merged[3].dpiX, 53);
  EXPECT_EQ(merged[4].dpiX, 14) << "kept from the profile before";
  // The active stage follows the second profile's StageActive, count - 1 = 3.
  EXPECT_EQ(doc.GetActiveDpiStage(), 3);

  doc.SetDeviceObject(J(R"({"LightInfo": null})"));
  EXPECT_EQ(doc.GetDpiStages(), merged) << "without DPIStages the kept list stays";
  EXPECT_EQ(doc.GetActiveDpiStage(), 3);
}

TEST(MouseDpi, SettersWriteOnlyTheirOwnMembers) {
  CMouseProfiledata doc;
  doc.SetDeviceObject(J(R"({"DPIStages": {"StageActive": 1, "StageDPIs": [
      {"StageDPIX": 1, "Note": "kept"}, {"StageDPIX": 2}, {"StageDPIX": 3}]}})"));
  // One stage rewrites only entry 0, in the order StageActive, StageXY, DPI X, DPI Y, then red,
  // green and blue. That entry keeps its Note, and the other two entries stay.
  doc.SetDpiStages({DpiStage{1, 0, 20, 21, 255, 0, 0}});
  const Json::Value& dpi = doc.DeviceObject()["DPIStages"];
  EXPECT_EQ(dpi["StageActive"], 1) << "only SetActiveDpiStage writes the active stage";
  EXPECT_EQ(dpi["StageDPIs"][0],
            J(R"({"StageActive": 1, "StageXY": 0, "StageDPIX": 20, "StageDPIY": 21,
                  "StageColorR": 255, "StageColorG": 0, "StageColorB": 0, "Note": "kept"})"));
  EXPECT_EQ(dpi["StageDPIs"].size(), 3u);
  doc.SetActiveDpiStage(2);
  EXPECT_EQ(doc.DeviceObject()["DPIStages"]["StageActive"], 2);
  EXPECT_EQ(doc.GetActiveDpiStage(), 2);
}

TEST(MouseSystem, AbsentObjectsReadAsZeroAndTheSetterWritesBoth) {
  CMouseProfiledata doc;
  doc.SetDeviceObject(J(R"({"SystemStages": {"MouseSpeed": 70000}})"));
  // The other members are absent and read as zero, and MouseSpeed 70000 keeps only its low 16
  // bits, 70000 - 65536 = 4464.
  EXPECT_EQ(doc.GetSystemStages(), (MouseSystemSettings{0, 70000 & 0xFFFF, 0, 0, 0, 0}));
  // The first five values go to SystemStages under their stored names, and the sixth, 2, goes to
  // ReportStages.StageActive.
  doc.SetSystemStages({5, 4, 1, 0, 3, 2});
  EXPECT_EQ(doc.DeviceObject()["SystemStages"],
            J(R"({"DoubleClickTime": 5, "MouseSpeed": 4, "PointerPrecision": 1, "ScorllPage": 0,
                  "WheelScorlllinse": 3})"));
  EXPECT_EQ(doc.DeviceObject()["ReportStages"]["StageActive"], 2);
  EXPECT_EQ(doc.GetSystemStages(), (MouseSystemSettings{5, 4, 1, 0, 3, 2}));
}

TEST(KeyboardColors, AMissingGroupIsCreatedWithZeroColours) {
  CKeyboardProfiledata doc;
  doc.SetDeviceObject(J("{}"));
  // Reading a group that does not exist writes it into the document. LightColorInfo grows to three
  // slots: null for the untouched groups 0 and 1, and eight zero colours for group 2.
  EXPECT_EQ(doc.GetCustomLightColors(2, 8), std::vector<CustomLightColor>(8));
  const Json::Value& groups = doc.DeviceObject()["CustomLightMode"]["LightColorInfo"];
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_TRUE(groups[0].isNull());
  EXPECT_TRUE(groups[1].isNull());
  ASSERT_EQ(groups[2].size(), 8u);
  EXPECT_EQ(groups[2][7], J(R"({"Red": 0, "Green": 0, "Blue": 0, "Alpha": 0})"));
}

TEST(KeyboardColors, MissingColoursOfAGroupAreFilledAndTheRestRead) {
  CKeyboardProfiledata doc;
  doc.SetDeviceObject(J(R"({"CustomLightMode": {"CustomLightModeGroupIndex": 1,
      "LightColorInfo": [[{"Red": 1, "Green": 2, "Blue": 3, "Alpha": 300}, null]]}})"));
  EXPECT_EQ(doc.GetCustomLightGroupIndex(), 1);
  // Alpha 300 narrows to 44. The null and missing colours are filled with zeros and written back,
  // so the group grows to three.
  EXPECT_EQ(doc.GetCustomLightColors(0, 3), (std::vector<CustomLightColor>{{1, 2, 3, 44}, {}, {}}));
  EXPECT_EQ(doc.DeviceObject()["CustomLightMode"]["LightColorInfo"][0].size(), 3u);

  // Setting one colour rewrites only the first slot of group 0.
  ASSERT_TRUE(doc.SetCustomLightColors({{9, 8, 7, 6}}, 0));
  EXPECT_EQ(doc.GetCustomLightColors(0, 1), (std::vector<CustomLightColor>{{9, 8, 7, 6}}));
  doc.SetCustomLightGroupIndex(4);
  EXPECT_EQ(doc.GetCustomLightGroupIndex(), 4);
}

TEST(KeyboardColors, GroupsAndCountsOutOfRangeChangeNothing) {
  CKeyboardProfiledata doc;
  doc.SetDeviceObject(J(R"({"KeyList": []})"));
  const Json::Value before = doc.DeviceObject();
  // Refused are groups below zero or at kMaxCustomLightGroups and beyond, and counts below zero or
  // above kMaxCustomLightColors.
  const std::pair<int, int> cases[] = {{-1, 126},
                                       {kMaxCustomLightGroups, 126},
                                       {2000000000, 1},
                                       {0, -1},
                                       {0, kMaxCustomLightColors + 1}};
  for (const auto& [group, count] : cases) {
    EXPECT_TRUE(doc.GetCustomLightColors(group, count).empty()) << group << "/" << count;
  }
  for (const int group : {-1, kMaxCustomLightGroups, 2000000000}) {
    EXPECT_FALSE(doc.SetCustomLightColors({CustomLightColor{1, 1, 1, 1}}, group)) << group;
  }
  // Refused reads and writes leave the document unchanged, so out-of-range reads create no groups.
  EXPECT_EQ(doc.DeviceObject(), before);
}

TEST(HeadsetEqualiser, PresetNumbersSelectTheirList) {
  // Presets 1 to 12 select their own list and 13 selects none. Preset 0, presets 14 and above, and
  // negative presets fall back to list 1.
  const std::pair<int, std::optional<int>> cases[] = {
      {0, 1}, {1, 1}, {5, 5}, {12, 12}, {13, std::nullopt}, {14, 1}, {20, 1}, {-3, 1}};
  for (const auto& [preset, index] : cases) {
    EXPECT_EQ(CRu6533Profiledata::EqPresetListIndex(preset), index) << preset;
  }
}

TEST(HeadsetEqualiser, ListsAreReadCreatedAndWrittenByPreset) {
  CRu6533Profiledata doc;
  doc.SetDeviceObject(J(R"({"EQHzValueInfo": [null, [
      {"value": 7}, {"value": 11}, {"value": 2}, {"value": -3}, {"value": -1},
      {"value": 4}, {"value": 9}, {"value": 12}, {"value": 9}, {"value": 5}]]})"));
  const std::vector<int> list1{7, 11, 2, -3, -1, 4, 9, 12, 9, 5};
  EXPECT_EQ(doc.GetEqBandValues(0), list1);
  // Presets 0 and 20 both fall back to list 1, whose "value" members are read in order.
  EXPECT_EQ(doc.GetEqBandValues(20), list1);

  const Json::Value before = doc.DeviceObject();
  // kUserEqPreset has no list: reading it gives nothing and writing it fails.
  EXPECT_TRUE(doc.GetEqBandValues(kUserEqPreset).empty());
  EXPECT_FALSE(doc.SetEqBandValues(kUserEqPreset, list1));
  EXPECT_FALSE(doc.SetEqBandValues(1, {1, 2, 3})) << "ten values or none";
  EXPECT_EQ(doc.DeviceObject(), before);

  // A missing list is created as ten {"value": 0} entries when it is read.
  EXPECT_EQ(doc.GetEqBandValues(4), std::vector<int>(10, 0));
  const Json::Value& created = doc.DeviceObject()["EQHzValueInfo"][4];
  ASSERT_EQ(created.size(), 10u);
  EXPECT_EQ(created[9], J(R"({"value": 0})"));
  ASSERT_TRUE(doc.SetEqBandValues(4, list1));
  EXPECT_EQ(doc.GetEqBandValues(4), list1);
}

TEST(HeadsetEqualiser, UserPresetsKeepNamesWithTheirValues) {
  CRu6533Profiledata doc;
  doc.SetDeviceObject(J("{}"));
  // Names are stored as {"Name": ...} objects, one per user preset, alongside that preset's band
  // values.
  doc.SetCustomEqNames({"Bass", "Voice", "Night"});
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(doc.SetCustomEqBandValues(n, std::vector<int>(10, n)));
  EXPECT_EQ(doc.DeviceObject()["CustomEQNameInfo"][1], J(R"({"Name": "Voice"})"));

  // Removing preset 1 drops its name and its values together, so Night moves to index 1 with its
  // own values.
  ASSERT_TRUE(doc.RemoveCustomEqPreset(1));
  EXPECT_EQ(doc.GetCustomEqNames(), (std::vector<std::string>{"Bass", "Night"}));
  EXPECT_EQ(doc.GetCustomEqBandValues(1), std::vector<int>(10, 2)) << "Night keeps its values";

  const Json::Value before = doc.DeviceObject();
  // Out-of-range user presets read as ten zeros and cannot be written, and neither touches the
  // document.
  EXPECT_EQ(doc.GetCustomEqBandValues(-1), std::vector<int>(10, 0));
  EXPECT_EQ(doc.GetCustomEqBandValues(kMaxCustomEqPresets), std::vector<int>(10, 0));
  EXPECT_FALSE(doc.SetCustomEqBandValues(kMaxCustomEqPresets, std::vector<int>(10, 1)));
  EXPECT_EQ(doc.DeviceObject(), before);
}

TEST(HeadsetSystem, EightValuesRoundTripUnderTheirStoredNames) {
  CRu6533Profiledata doc;
  doc.SetDeviceObject(J("{}"));
  EXPECT_EQ(doc.GetSystemSetStages(), HeadsetSystemSettings{});
  // The eight values map in order to MagicEnable, MagicType, EqType, CustomEqSeletIndex,
  // MicInSelect, MicInValue, MicMoniterSelect and MicMoniterValue.
  doc.SetSystemSetStages({1, 2, 13, 4, 1, 80, 0, 50});
  EXPECT_EQ(doc.DeviceObject()["SystemSetStages"],
            J(R"({"MagicEnable": 1, "MagicType": 2, "EqType": 13, "CustomEqSeletIndex": 4,
                  "MicInSelect": 1, "MicInValue": 80, "MicMoniterSelect": 0,
                  "MicMoniterValue": 50})"));
  EXPECT_EQ(doc.GetSystemSetStages(), (HeadsetSystemSettings{1, 2, 13, 4, 1, 80, 0, 50}));
}

TEST(ProfileKinds, TypeNamesAndDeviceTypesGiveTheirDocumentClass) {
  // Type names match regardless of case, but only as whole names: "pad" finds no kind.
  EXPECT_EQ(FindProfileKind("mousepad"), FindProfileKind("MousePad"));
  EXPECT_EQ(FindProfileKind("pad"), nullptr);
  // Device type 6 is the mouse kind, and type 4 has none.
  EXPECT_EQ(ProfileKindForDeviceType(6), FindProfileKind("mouse"));
  EXPECT_EQ(ProfileKindForDeviceType(4), nullptr);
  EXPECT_NE(dynamic_cast<CMouseProfiledata*>(MakeProfileDocument(*FindProfileKind("mouse")).get()),
            nullptr);
  EXPECT_NE(
      dynamic_cast<CKeyboardProfiledata*>(MakeProfileDocument(*FindProfileKind("keyboard")).get()),
      nullptr);
  EXPECT_NE(dynamic_cast<CRu6533Profiledata*>(MakeProfileDocument(*FindProfileKind("HD")).get()),
            nullptr);
  // The headset document uses light table index 3.
  EXPECT_EQ(MakeProfileDocument(*FindProfileKind("HD"))->GetLightTableIndex(), 3);
}

}  // namespace
}  // namespace vantor
