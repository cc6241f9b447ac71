// The installation data in DefaultData/: each file must read with the program's own readers and
// hold what the pages expect of it on first start.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "profiles/model/json_access.h"
#include "profiles/model/json_file.h"
#include "profiles/model/light_library.h"
#include "profiles/model/profile_document.h"

namespace vantor {
namespace {

// The trailing slash lets file names be appended directly.
const std::string kDefaultData = VANTOR_SOURCE_DIR "/DefaultData/";

// A file that does not read as an object is recorded as a non-fatal failure and its value is still
// returned, so the test goes on and fails on the member checks that follow.
Json::Value ReadDefault(const std::string& name) {
  Json::Value value = JsonFile::Read(kDefaultData + name);
  EXPECT_TRUE(value.isObject()) << name << " does not read as a JSON object";
  return value;
}

// The default document of a kind in its document class, as a page loads it.
template <typename Document>
Document LoadDefault(const char* typeName) {
  Document doc;
  // Each default file holds its document as element 0 of the Device array, which is what
  // SetDeviceObject loads.
  doc.SetDeviceObject(ReadDefault(std::string(typeName) + ".Json")["Device"][0]);
  return doc;
}

// For each kind, checks both the shared members and the kind's own members, then loads the
// document into the base class to check that the light starts on with brightness between 1 and 4
// and speed at most 4.
TEST(DefaultDocuments, HoldEveryMemberTheirKindUses) {
  const std::vector<std::string> shared = {"LightInfo", "LightList", "KeyList"};
  // The type names double as file names, so their spelling and case must match the files; MousePad
  // is checked only for the shared members.
  const std::pair<const char*, std::vector<std::string>> kinds[] = {
      {"mouse", {"DPIStages", "SystemStages", "ReportStages", "CorrectInfo"}},
      {"keyboard", {"SystemStages", "CustomLightMode"}},
      {"MousePad", {}},
      {"HD", {"SystemSetStages", "EQHzValueInfo", "CustomEQNameInfo", "CustomEQHzValueInfo"}},
  };
  for (const auto& [type, own] : kinds) {
    const Json::Value device = ReadDefault(std::string(type) + ".Json")["Device"][0];
    ASSERT_TRUE(device.isObject()) << type;
    // Iterating over pointers to the two lists checks both without copying or merging them.
    for (const std::vector<std::string>* members : {&shared, &own}) {
      for (const std::string& member : *members) {
        EXPECT_FALSE(Get(device, member.c_str()).isNull()) << type << " lacks " << member;
      }
    }
    CBasicProfiledata doc;
    doc.SetDeviceObject(device);
    const LightSetting light = doc.GetLightInfo();
    EXPECT_GT(light.light, 0) << type << " starts dark";
    EXPECT_LE(light.light, 4);
    EXPECT_LE(light.speed, 4);
  }
}

// The mouse must list ten page keys whose current and default codes both equal the factory list,
// position by position. It must also have 5 to 8 active DPI stages whose dpiX values strictly
// increase and stay at most 73, each stage with its own colour, with stage 2 active.
TEST(DefaultDocuments, MouseStartsWithItsFactoryKeysAndFiveDpiStages) {
  auto doc = LoadDefault<CMouseProfiledata>("mouse");
  const std::vector<KeyFunctionCode> factory = {
      {0x10, 0x01, 0x00}, {0x10, 0x02, 0x00}, {0x10, 0x04, 0x00}, {0x10, 0x10, 0x00},
      {0x10, 0x08, 0x00}, {0x13, 0x03, 0x00}, {0x13, 0x01, 0x00}, {0x13, 0x02, 0x00},
      {0xA0, 0x1B, 0x00}, {0x16, 0x90, 0x01}};
  const std::vector<KeyAssignment> keys = doc.GetKeyList();
  ASSERT_EQ(keys.size(), factory.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].current, factory[i]) << "page key " << i;
    EXPECT_EQ(keys[i].defaultCode, factory[i]) << "page key " << i;
  }

  const std::vector<DpiStage> stages = doc.GetDpiStages();
  ASSERT_GE(stages.size(), 5u);
  ASSERT_LE(stages.size(), 8u);
  // Each stage adds its RGB triple to the set, so the set reaches the stage count only when no two
  // stages share a colour.
  std::set<std::vector<int>> colours;
  for (size_t i = 0; i < stages.size(); ++i) {
    EXPECT_EQ(stages[i].stageActive, 1);
    EXPECT_LE(stages[i].dpiX, 73);
    if (i > 0) {
      EXPECT_GT(stages[i].dpiX, stages[i - 1].dpiX);
    }
    colours.insert({stages[i].red, stages[i].green, stages[i].blue});
  }
  EXPECT_EQ(colours.size(), stages.size()) << "stages have distinct colours";
  EXPECT_EQ(doc.GetActiveDpiStage(), 2);
  const MouseSystemSettings system = doc.GetSystemStages();
  EXPECT_LE(system.reportRate, 4);
  EXPECT_FALSE(doc.GetCorrectInfo().empty());
}

TEST(DefaultDocuments, KeyboardHasAll126KeysWithTheirFactoryCodes) {
  auto doc = LoadDefault<CKeyboardProfiledata>("keyboard");
  const std::vector<KeyAssignment> keys = doc.GetKeyList();
  ASSERT_EQ(keys.size(), 126u);
  std::set<int32_t> codes;
  for (const KeyAssignment& k : keys) {
    EXPECT_EQ(k.current, k.defaultCode) << "key " << k.keyIndex;
    codes.insert(k.current.ToInt());
  }
  // Keys 18, 19, 20, 62 and 104 share 20 00 00; every other code is a key's own.
  for (int shared : {18, 19, 20, 62, 104}) EXPECT_EQ(keys[shared].current.ToInt(), 0x200000);
  // Five keys share one code, so the set holds 126 - 5 + 1 = 122 codes, which is 126 - 4.
  EXPECT_EQ(codes.size(), 126u - 4u);
  // ToInt reads the three code bytes as one number with the first byte highest, so 20 00 00
  // becomes 0x200000.
  EXPECT_EQ(keys[0].current.ToInt(), 0x200029);
  EXPECT_EQ(keys[16].current.ToInt(), 0xA01B00);
  EXPECT_EQ(keys[84].current.ToInt(), 0x200200);
  EXPECT_EQ(keys[110].current.ToInt(), 0xA00100);
  EXPECT_EQ(keys[120].current.ToInt(), 0xD0A201);
  EXPECT_EQ(keys[125].current.ToInt(), 0x208000);

  // The index picks which entry of LightColorInfo the page shows, so it must be valid before it is
  // used below.
  const int group = doc.GetCustomLightGroupIndex();
  ASSERT_GE(group, 0);
  const Json::Value stored = doc.DeviceObject()["CustomLightMode"]["LightColorInfo"][group];
  // The selected group needs one colour entry per key, which is 126 entries.
  EXPECT_EQ(stored.size(), 126u) << "the selected colour group covers every key";
  EXPECT_LE(doc.GetSystemStages().pollingRate, 3);
}

TEST(DefaultDocuments, HeadsetHoldsTheTwelveEqualiserPresets) {
  auto doc = LoadDefault<CRu6533Profiledata>("HD");
  // The presets are read by eqType number 1 to 12, each with ten band values; preset 5 is all
  // zeros.
  EXPECT_EQ(doc.GetEqBandValues(1), (std::vector<int>{7, 11, 2, -3, -1, 4, 9, 12, 9, 5}));
  EXPECT_EQ(doc.GetEqBandValues(5), std::vector<int>(10, 0));
  EXPECT_EQ(doc.GetEqBandValues(6), (std::vector<int>{7, 14, -13, -6, -1, 8, 13, 7, 2, 6}));
  EXPECT_EQ(doc.GetEqBandValues(12), (std::vector<int>{2, 1, -2, -4, -8, 4, 12, 16, 18, 15}));
  const HeadsetSystemSettings system = doc.GetSystemSetStages();
  EXPECT_GE(system.eqType, 1);
  EXPECT_LE(system.eqType, 12);
  // On first start no custom equaliser names exist yet.
  EXPECT_TRUE(doc.GetCustomEqNames().empty());
}

// default_light.json must give 26 modes to the keyboard, 11 to the mouse and 9 each to the pad and
// the headset.
TEST(DefaultLight, EveryKindHasItsModesWithLanguageKeys) {
  const std::pair<int, size_t> kinds[] = {{kLightTableKeyboard, 26},
                                          {kLightTableMouse, 11},
                                          {kLightTablePad, 9},
                                          {kLightTableHeadset, 9}};
  for (const auto& [table, count] : kinds) {
    LightNameLists lists;
    LoadLightNameLists(kDefaultData + "default_light.json", "", table, lists);
    ASSERT_EQ(lists.modeNames.size(), count) << "light table " << table;
    for (size_t mode = 0; mode < count; ++mode) {
      // rfind with position 0 tests whether the name starts with the prefix.
      EXPECT_EQ(lists.modeNames[mode].rfind("light_mode_", 0), 0u) << table << "/" << mode;
      // A mode that plays a library effect is not offered in the drop-down.
      EXPECT_EQ(lists.modeVisible[mode],
                !LibraryEntryForEffect(table, static_cast<int>(mode)).has_value())
          << table << "/" << mode;
    }
  }
}

TEST(LanguageList, ChineseAtZeroAndTwoThaiAtFifteen) {
  const Json::Value languages = ReadDefault("Language.config")["Language"];
  ASSERT_GE(languages.size(), 16u);
  std::set<int> ids;
  std::set<std::string> files;
  for (const Json::Value& language : languages) {
    for (const char* text : {"Language_name", "Language_file", "Language_text"}) {
      EXPECT_FALSE(ReadText(Get(language, text)).empty()) << text;
    }
    EXPECT_TRUE(Get(language, "Language_ID").isInt());
    ids.insert(ReadInt(Get(language, "Language_ID")));
    files.insert(ReadText(Get(language, "Language_file")));
  }
  // Both sets are as large as the list only when no two languages share an ID or a file.
  EXPECT_EQ(ids.size(), languages.size());
  EXPECT_EQ(files.size(), languages.size());
  // Index 0 must be the Chinese table read at start-up; indices 1, 2 and 15 are checked only by
  // the start of their names.
  EXPECT_EQ(languages[0]["Language_file"], "lan_cn.xml") << "the start-up table is index 0";
  EXPECT_EQ(languages[0]["Language_name"].asString().substr(0, 2), "zh");
  EXPECT_EQ(languages[2]["Language_name"].asString().substr(0, 2), "zh");
  EXPECT_EQ(languages[15]["Language_name"], "th");
  EXPECT_EQ(languages[1]["Language_name"], "en");
}

// Each of the four recoil files ShootData_0 to ShootData_3 must hold 180 events, which is 30
// bullet groups of 6 events each.
TEST(FactoryRecoil, FourPatternsOfThirtyBulletGroups) {
  for (int g = 0; g < 4; ++g) {
    const std::string name = "ShootData_" + std::to_string(g) + ".Shoot";
    const Json::Value events = ReadDefault(name)["Events"];
    ASSERT_EQ(events.size(), 180u) << name;
    for (Json::ArrayIndex b = 0; b < 30; ++b) {
      // Event i of group b sits at 6 * b + i; for example, b = 2 and i = 3 gives event 15.
      auto e = [&](int i) -> const Json::Value& {
        return events[6 * b + static_cast<unsigned>(i)];
      };
      for (int i = 0; i < 6; ++i) {
        for (const char* member : {"Button", "Delay", "Type"}) {
          // An assertion stops the test at the first malformed event, before the value comparisons
          // below read it.
          ASSERT_TRUE(e(i)[member].isInt()) << name << " event " << 6 * b + i << " " << member;
        }
        const std::string action = e(i)["Action"].asString();
        ASSERT_TRUE(action == "down" || action == "up") << name;
      }
      // Every failure below in this iteration is reported with the file name and bullet number.
      SCOPED_TRACE(name + " bullet " + std::to_string(b));
      // In each group, button 1 goes down with a delay of 10 and comes up with none. Then a type 4
      // event with delay 5 and a type 5 "up" event with a nonzero Button and Delay follow. Last
      // come two more type 4 and type 5 events that repeat those actions with zero Button and
      // Delay.
      EXPECT_EQ(e(0),
                JsonFile::Parse(R"({"Action": "down", "Button": 1, "Delay": 10, "Type": 1})"));
      EXPECT_EQ(e(1), JsonFile::Parse(R"({"Action": "up", "Button": 1, "Delay": 0, "Type": 1})"));
      EXPECT_EQ(e(2)["Type"], 4);
      EXPECT_EQ(e(2)["Delay"], 5);
      EXPECT_EQ(e(3)["Type"], 5);
      EXPECT_EQ(e(3)["Action"], "up") << "recoil is corrected by pulling down";
      EXPECT_GT(e(3)["Button"].asInt(), 0);
      EXPECT_LE(e(3)["Button"].asInt(), 255);
      EXPECT_GT(e(3)["Delay"].asInt(), 0);
      EXPECT_LE(e(3)["Delay"].asInt(), 65535);
      EXPECT_LE(e(2)["Button"].asInt(), 255);
      EXPECT_EQ(e(4)["Action"], e(2)["Action"]);
      EXPECT_EQ(e(5)["Action"], e(3)["Action"]);
      for (int i : {4, 5}) {
        EXPECT_EQ(e(i)["Button"], 0);
        EXPECT_EQ(e(i)["Delay"], 0);
      }
      EXPECT_EQ(e(4)["Type"], 4);
      EXPECT_EQ(e(5)["Type"], 5);
    }
  }
}

}  // namespace
}  // namespace vantor
