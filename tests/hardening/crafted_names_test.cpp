// Identifiers read from the user's files (profile UUIDs, macro and light effect identifiers) end
// up in file names. Whatever a hand-edited or hostile file puts there, the model's commands must
// never read, write or delete anything outside the user data folder. Each test loads a library
// holding crafted identifiers, runs the commands on it, and compares the world outside the data
// folder, where decoy files sit at the places an escaping name would reach, before and after.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/folders.h"
#include "macros/model/macro_library.h"
#include "profiles/model/light_library.h"
#include "profiles/model/profile_document.h"
#include "profiles/model/profile_list.h"
#include "tests/profiles/model/profile_test_util.h"

namespace vantor {
namespace {

using vantor::testing::J;
using vantor::testing::ReadText;
using vantor::testing::TempFolder;
using vantor::testing::WriteText;
namespace fs = std::filesystem;

// Text every decoy holds; a file of the data folder that contains it was copied from outside.
constexpr const char* kMarker = "DECOY-OUTSIDE-THE-DATA-FOLDER";
constexpr const char* kGoodId = "2024_01_01_00_00_00_000";

// root/data/ is the user data folder; root/ and root/outside/ hold the decoys.
class CraftedNames : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data);
    fs::create_directories(outside);
    Json::Value profile = J(R"({"Device": [{"DeviceIndex": 0}], "profilename": "decoy"})");
    profile["profileUUID"] = kMarker;
    Json::Value macro = J(R"({"Events": [{"Action": "down", "Button": 1, "Type": 1, "Delay": "5"}]})");
    macro["MacroName"] = kMarker;
    Json::Value effect = J(R"({"LEDEffectList": [{"LEDREGMode": 7, "red": 1}]})");
    effect["Name"] = kMarker;
    for (const std::string& place : {folder.Path(), outside}) {
      for (const std::string name : {"victim", "ProfileList.ini", "macro.config"}) {
        JsonFile::Write(place + name + ".Json", profile);
        JsonFile::Write(place + name + ".mac", macro);
        JsonFile::Write(place + name + ".light", effect);
      }
      WriteText(place + "victim", kMarker);
    }
    JsonFile::Write(folder.Path() + "default.Json", J(R"({"Device": [{"DeviceIndex": 0}]})"));
    before = Outside();
  }

  // Every file outside the data folder with its content.
  std::map<std::string, std::string> Outside() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
      const std::string path = entry.path().string();
      if (path.rfind(data, 0) == 0 || entry.path().string() + "/" == data) continue;
      files[path] = entry.is_regular_file() ? ReadText(path) : "<folder>";
    }
    return files;
  }

  // Nothing outside changed, and the data folder holds only plain names, no leftover
  // temporaries and nothing copied from a decoy.
  void ExpectContained(const std::string& crafted) const {
    EXPECT_EQ(Outside(), before) << "crafted name: " << ::testing::PrintToString(crafted);
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(entry.is_regular_file()) << name;
      EXPECT_TRUE(IsPlainFileName(name)) << ::testing::PrintToString(name);
      EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
      EXPECT_EQ(ReadText(entry.path().string()).find(kMarker), std::string::npos)
          << name << " holds a decoy's content; crafted name: "
          << ::testing::PrintToString(crafted);
    }
  }

  TempFolder folder;
  const std::string data = folder.Path() + "data/";
  const std::string outside = folder.Path() + "outside/";
  std::map<std::string, std::string> before;
};

// Identifiers that must never be used as file names, by kind of attack.
std::vector<std::string> EscapingNames(const std::string& root) {
  using namespace std::string_literals;
  return {
      // Climbing out of the folder.
      "../victim", "../outside/victim", "../../victim", "..", ".", "./../victim",
      "sub/../../victim", "..\\victim", "%2e%2e/victim",
      // Absolute paths, to the decoys and to a system file.
      root + "victim", root + "outside/victim", "/etc/passwd", "/",
      // NUL cutting the name short where a C call would see it.
      "victim\0"s, "../victim\0.x"s, "\0"s, "a\0/../../victim"s,
      // Control characters and a name too long for one path component.
      "vic\ntim", std::string(201, 'a'), std::string(255, 'b'), std::string(5000, 'c'),
      std::string(300, '.') + "/victim",
  };
}

TEST_F(CraftedNames, ProfileUuidsStayInsideTheDataFolder) {
  for (const std::string& crafted : EscapingNames(folder.Path())) {
    SCOPED_TRACE(::testing::PrintToString(crafted));
    fs::remove_all(data);
    fs::create_directories(data);
    const std::string defaultPath = folder.Path() + "default.Json";
    JsonFile::Write(data + kGoodId + ".Json", J(R"({"Device": [{"DeviceIndex": 0}]})"));
    const auto writeList = [&] {
      Json::Value list = J(R"({"profilelist": [{"profilename": "good"}, {"profilename": "bad"}],
                               "profileselect": 1})");
      list["profilelist"][0]["profileUUID"] = kGoodId;
      list["profilelist"][1]["profileUUID"] = crafted;
      ASSERT_TRUE(JsonFile::Write(data + kProfileListFileName, list));
    };
    writeList();

    ProfileList list;
    list.SetDeviceKind(2);
    list.SetPaths(data, defaultPath);
    EXPECT_EQ(list.ProfilePath(crafted), "");
    list.InitList();
    ASSERT_EQ(list.Entries().size(), 2u);
    EXPECT_TRUE(IsPlainFileName(list.Entries()[1].uuid));

    // The file edited again between commands: every command reads it afresh.
    writeList();
    EXPECT_TRUE(list.SelectProfile(1));
    EXPECT_NE(list.GetCurrentUuid(), crafted);
    list.CopyProfile();
    writeList();
    list.RenameProfile("renamed");
    writeList();
    list.ResetProfile();
    writeList();
    list.ExportProfile(data + "export.Json");

    // A document whose own UUID is crafted gets one of ours on import.
    Json::Value imported = J(R"({"Device": [{"DeviceIndex": 0}], "profilename": "imported"})");
    imported["profileUUID"] = crafted;
    JsonFile::Write(data + "import.Json", imported);
    EXPECT_TRUE(list.ImportProfile(data + "import.Json"));
    EXPECT_TRUE(IsPlainFileName(list.Entries().back().uuid));
    EXPECT_NE(list.Entries().back().uuid, crafted);

    writeList();
    list.SelectProfile(1);
    writeList();
    list.DeleteProfile();

    // The document path a page builds from the current UUID.
    CMouseProfiledata document;
    document.SetDefaultPath(defaultPath);
    document.Load(list.CurrentProfilePath());
    EXPECT_NE(ReadText(list.CurrentProfilePath()).find("DeviceIndex"), std::string::npos);

    ExpectContained(crafted);
  }
}

TEST_F(CraftedNames, MacroIdentifiersStayInsideTheDataFolder) {
  for (const std::string& crafted : EscapingNames(folder.Path())) {
    SCOPED_TRACE(::testing::PrintToString(crafted));
    fs::remove_all(data);
    fs::create_directories(data);
    Json::Value library = J(R"({"MacroInfo": [{"MacroName": "good"}, {"MacroName": "bad"}]})");
    library["MacroInfo"][0]["Guid"] = kGoodId;
    library["MacroInfo"][1]["Guid"] = crafted;
    ASSERT_TRUE(JsonFile::Write(data + kMacroLibraryFile, library));
    const Json::Value event = J(R"({"Action": "down", "Button": 4, "Type": 10, "Delay": "1"})");

    MacroLibrary macros;
    macros.LoadMacroLibrary(data);
    ASSERT_EQ(macros.Entries().size(), 2u);
    EXPECT_EQ(macros.MacroPath(crafted), "");
    EXPECT_TRUE(macros.ReadMacroEvents(crafted).empty());
    const auto events = ReadMacroLibraryEvents(data, kMacroLibraryFile);
    ASSERT_TRUE(events.has_value());
    ASSERT_EQ(events->size(), 2u);
    EXPECT_TRUE((*events)[1].empty());

    EXPECT_TRUE(macros.WriteMacro(0, {event}));
    EXPECT_FALSE(macros.WriteMacro(1, {event}));
    macros.ExportMacro(1, data + "export.mac");
    EXPECT_EQ(macros.RenameMacro(1, "renamed"), RenameResult::Changed);

    // An imported file naming a crafted identifier inside gets a fresh one of ours.
    Json::Value imported = J(R"({"MacroName": "imported", "Events": []})");
    imported["Guid"] = crafted;
    JsonFile::Write(data + "import.mac", imported);
    EXPECT_NE(macros.ImportMacro(data + "import.mac"), "");
    EXPECT_TRUE(IsPlainFileName(macros.Entries().back().identifier + kMacroFileExtension));

    EXPECT_EQ(macros.RemoveMacro(1), 1);
    EXPECT_EQ(macros.Entries().size(), 2u);
    ExpectContained(crafted);
  }
}

TEST_F(CraftedNames, LightEffectIdentifiersAreNeverFollowed) {
  for (const std::string& crafted : EscapingNames(folder.Path())) {
    SCOPED_TRACE(::testing::PrintToString(crafted));
    Json::Value library = J(R"({"LightInfo": [[], [{"Name": "bad"}], [], []]})");
    library["LightInfo"][1][0]["Guid"] = crafted;
    const std::string libraryPath = data + kUserLightLibraryName + ".config";
    ASSERT_TRUE(JsonFile::Write(libraryPath, library));
    // Mouse effect 9 plays the mouse's first library entry.
    EXPECT_TRUE(ReadCustomEffect(library, data, kLightTableMouse, 9).empty());

    CMouseProfiledata document;
    document.SetLightTableIndex(kLightTableMouse);
    document.SetDeviceObject(J(R"({"LightInfo": {"SelectItem": 9}})"));
    document.GetLightInfo();
    document.LoadLightLibrary(libraryPath);
    EXPECT_TRUE(document.GetCustomLightEffect().empty());
    ExpectContained(crafted);
  }
}

// The longest identifiers that are still plain names work end to end (a limit set too low would
// lose the user's files, one set too high would break the temporary and ".bak" names).
TEST_F(CraftedNames, LongestPlainIdentifiersStillWork) {
  const std::string uuid(200, 'u');
  Json::Value list = J(R"({"profilelist": [{"profilename": "long"}], "profileselect": 0})");
  list["profilelist"][0]["profileUUID"] = uuid;
  ASSERT_TRUE(JsonFile::Write(data + kProfileListFileName, list));
  ProfileList profiles;
  profiles.SetPaths(data, folder.Path() + "default.Json");
  profiles.InitList();
  ASSERT_EQ(profiles.GetCurrentUuid(), uuid);
  CMouseProfiledata document;
  document.SetDefaultPath(folder.Path() + "victim.Json");
  document.SetProfilePath(profiles.CurrentProfilePath());
  document.Load(profiles.CurrentProfilePath());
  EXPECT_TRUE(document.Save());
  EXPECT_EQ(profiles.RenameProfile("renamed"), 1);

  const std::string guid(200 - 4, 'g');
  Json::Value library(Json::objectValue);
  library["MacroInfo"][0]["MacroName"] = "long";
  library["MacroInfo"][0]["Guid"] = guid;
  ASSERT_TRUE(JsonFile::Write(data + kMacroLibraryFile, library));
  MacroLibrary macros;
  macros.LoadMacroLibrary(data);
  EXPECT_TRUE(macros.WriteMacro(0, {J(R"({"Action": "down", "Button": 1, "Type": 1})")}));
  EXPECT_EQ(macros.ReadMacroEvents(guid).size(), 1u);
  EXPECT_TRUE(fs::exists(data + guid + ".mac"));
  EXPECT_TRUE(fs::exists(data + uuid + ".Json"));
}

// Identifiers that differ only in letter case name different files: removing one leaves the
// other's file and content alone, and each reads its own.
TEST_F(CraftedNames, IdentifiersDifferingInCaseKeepTheirOwnFiles) {
  const std::vector<std::string> ids = {"Case_Id", "case_id", "CASE_ID"};
  Json::Value list = J(R"({"profilelist": [], "profileselect": 0})");
  Json::Value library = J(R"({"MacroInfo": []})");
  for (size_t i = 0; i < ids.size(); ++i) {
    Json::Value entry(Json::objectValue);
    entry["profilename"] = "p" + std::to_string(i);
    entry["profileUUID"] = ids[i];
    list["profilelist"].append(entry);
    Json::Value doc = J(R"({"Device": [{}]})");
    doc["Device"][0]["Mark"] = ids[i];
    JsonFile::Write(data + ids[i] + ".Json", doc);

    Json::Value macro(Json::objectValue);
    macro["MacroName"] = "m" + std::to_string(i);
    macro["Guid"] = ids[i];
    library["MacroInfo"].append(macro);
    Json::Value events = J(R"({"Events": [{}]})");
    events["Events"][0]["Mark"] = ids[i];
    JsonFile::Write(data + ids[i] + ".mac", events);
  }
  JsonFile::Write(data + kProfileListFileName, list);
  JsonFile::Write(data + kMacroLibraryFile, library);

  ProfileList profiles;
  profiles.SetPaths(data, folder.Path() + "default.Json");
  profiles.InitList();
  ASSERT_TRUE(profiles.SelectProfile(1));
  ASSERT_TRUE(profiles.DeleteProfile());
  MacroLibrary macros;
  macros.LoadMacroLibrary(data);
  ASSERT_EQ(macros.RemoveMacro(1), 1);

  for (const size_t kept : {0u, 2u}) {
    SCOPED_TRACE(ids[kept]);
    EXPECT_EQ(JsonFile::Read(data + ids[kept] + ".Json")["Device"][0]["Mark"], ids[kept]);
    EXPECT_EQ(JsonFile::Read(data + ids[kept] + ".mac")["Events"][0]["Mark"], ids[kept]);
    const auto events = macros.ReadMacroEvents(ids[kept]);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["Mark"], ids[kept]);
  }
  EXPECT_FALSE(fs::exists(data + ids[1] + ".Json"));
  EXPECT_FALSE(fs::exists(data + ids[1] + ".mac"));
  EXPECT_EQ(Outside(), before);
}

}  // namespace
}  // namespace vantor
