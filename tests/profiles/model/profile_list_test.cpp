/*
 * Tests ProfileList against real files in a temporary folder. Each test gives the list a device
 * kind, a user folder and a default document beside it. It then drives InitList and the add,
 * delete, copy, rename, import, export and reset commands. Checks cover both the entries in memory
 * and what reaches disk: the list file and one document per profile, named by its UUID plus
 * ".Json". The fixture helpers read the list and documents back through JsonFile, so expectations
 * compare parsed JSON rather than text. A last test checks ReadProfileListFile on its own.
 */
#include "profiles/model/profile_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/folders.h"
#include "profile_test_util.h"
#include "profiles/model/json_file.h"

namespace vantor {
namespace {

using testing::Exists;
using testing::J;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

// New documents are expected to equal this with "profilename" and "profileUUID" added; its EQ
// members are the ones the headset kind keeps on reset.
const char* const kDefaultDocument = R"({
  "Device": [{"LightInfo": {"SelectItem": 1},
              "CustomEQNameInfo": [{"Name": "Factory"}],
              "CustomEQHzValueInfo": [[{"value": 0}]]}],
  "Version": 3
})";

// A user data folder with the kind's default document beside it.
class ProfileListTest : public ::testing::Test {
 protected:
  // The default document is on disk before the list learns its paths, and nothing is read until a
  // test calls InitList.
  void SetUp() override {
    std::filesystem::create_directories(user);
    WriteText(defaultPath, kDefaultDocument);
    list.SetDeviceKind(2);
    list.SetPaths(user, defaultPath);
  }

  // Reads what is stored on disk, which can differ from the entries held in memory.
  Json::Value StoredList() const { return JsonFile::Read(list.ListPath()); }
  Json::Value Document(int index) const {
    // at() makes an index past the entries throw rather than read past the vector.
    return JsonFile::Read(list.ProfilePath(list.Entries().at(static_cast<size_t>(index)).uuid));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const ProfileEntry& e : list.Entries()) names.push_back(e.name);
    return names;
  }
  // A list file written by hand, then read.
  void InitWith(const std::string& listText) {
    // Raw text over the list path, so InitList meets whatever content a case gives, malformed or
    // not.
    WriteText(list.ListPath(), listText);
    list.InitList();
  }
  // Adds entries and names them.
  void Make(const std::vector<std::string>& names) {
    // On a fresh folder InitList makes "profile1"; entries are then added up to the number of
    // names, and each is selected and renamed. A rename result of 1 means accepted (0 is a clash,
    // 2 a blank name).
    list.InitList();
    while (list.Entries().size() < names.size()) ASSERT_TRUE(list.AddProfile());
    for (size_t i = 0; i < names.size(); ++i) {
      ASSERT_TRUE(list.SelectProfile(static_cast<int>(i)));
      ASSERT_EQ(list.RenameProfile(names[i]), 1);
    }
  }

  // Declared first so that user and defaultPath, which are built from it, are initialised after
  // it.
  TempFolder folder;
  // Path() ends with '/', so the user folder is a child named "mouse".
  const std::string user = folder.Path() + "mouse/";
  const std::string defaultPath = folder.File("mouse.Json");
  ProfileList list;
};

// On first start one entry is made, with "profileislink" 0 and the "profilelinkmame" key as
// stored, and its document is the default plus name and UUID.
TEST_F(ProfileListTest, FirstStartMakesProfile1FromTheDefaultDocument) {
  list.InitList();
  ASSERT_EQ(Names(), std::vector<std::string>{"profile1"});
  EXPECT_EQ(list.GetSelectedIndex(), 0);
  const std::string uuid = list.GetCurrentUuid();
  // A 23-character timestamp identifier, checked without a regex.
  EXPECT_TRUE(testing::LooksLikeTimestampId(uuid)) << uuid;

  const Json::Value stored = StoredList();
  EXPECT_EQ(stored["profileselect"], 0);
  EXPECT_EQ(stored["profilelist"], J(R"([{"profilename": "profile1", "profileUUID": ")" + uuid +
                                     R"(", "profileislink": 0, "profilelinkmame": ""}])"));
  Json::Value expected = J(kDefaultDocument);
  expected["profilename"] = "profile1";
  expected["profileUUID"] = uuid;
  EXPECT_EQ(JsonFile::Read(user + uuid + ".Json"), expected);
  EXPECT_EQ(list.CurrentProfilePath(), user + uuid + ".Json");
}

// Empty text and a valid object with an empty list are rebuilt without a backup. Unparsable JSON,
// a top-level array and a non-array "profilelist" are first kept aside as ".bak". The stray
// older.Json must survive every case.
TEST_F(ProfileListTest, AListThatCannotBeUsedIsMadeAnewAndProfilesStayOnDisk) {
  struct Case {
    const char* text;
    bool keptAside;
  };
  const Case cases[] = {{"", false},
                        {"{\"profilelist\": [], \"profileselect\": 4, \"mine\": 1}", false},
                        {"{\"profilelist\": [", true},
                        {"[{\"profilename\": \"Game\"}]", true},
                        {"{\"profilelist\": \"Game\"}", true}};
  WriteText(user + "older.Json", "{}");
  for (const Case& c : cases) {
    // Removed before each case so the .bak check sees only what this case produced.
    std::filesystem::remove(list.ListPath() + ".bak");
    InitWith(c.text);
    EXPECT_EQ(Names(), std::vector<std::string>{"profile1"}) << c.text;
    EXPECT_EQ(StoredList()["profilelist"].size(), 1u) << c.text;
    EXPECT_EQ(Exists(list.ListPath() + ".bak"), c.keptAside) << c.text;
    EXPECT_TRUE(Exists(list.CurrentProfilePath())) << c.text;
  }
  EXPECT_EQ(ReadText(user + "older.Json"), "{}");
  // The object case again, to see that an unknown member "mine" survives the rebuild.
  InitWith(cases[1].text);
  EXPECT_EQ(StoredList()["mine"], 1) << "other members of the list are kept";
}

// Names clash without case: "PROFILE2" takes number 2, so with 1, 2 and 4 taken the first free
// number is 3.
TEST_F(ProfileListTest, AddTakesTheFirstFreeNumberIgnoringCase) {
  Make({"profile1", "PROFILE2", "profile4"});
  ASSERT_TRUE(list.SelectProfile(0));
  ASSERT_TRUE(list.AddProfile());
  EXPECT_EQ(Names().back(), "profile3");
  // The file records the new index 3, while the selection held in memory stays 0.
  EXPECT_EQ(list.GetSelectedIndex(), 0) << "the selection shown stays";
  EXPECT_EQ(StoredList()["profileselect"], 3) << "the file records the new profile";
  Json::Value doc = Document(3);
  EXPECT_EQ(doc["profilename"], "profile3");
  EXPECT_EQ(doc["Device"], J(kDefaultDocument)["Device"]);
}

// After fifty entries AddProfile fails; the set proves fifty distinct UUIDs even when entries are
// made faster than the clock ticks.
TEST_F(ProfileListTest, AddStopsAtFiftyProfilesEachWithItsOwnDocument) {
  list.InitList();
  while (list.Entries().size() < 50) ASSERT_TRUE(list.AddProfile());
  EXPECT_FALSE(list.AddProfile());
  std::set<std::string> uuids;
  for (const ProfileEntry& e : list.Entries()) {
    uuids.insert(e.uuid);
    EXPECT_TRUE(Exists(list.ProfilePath(e.uuid))) << e.name;
  }
  EXPECT_EQ(uuids.size(), 50u) << "profiles made within one millisecond still differ";
  EXPECT_EQ(StoredList()["profilelist"].size(), 50u);
}

// Deleting B of A, B, C: the file first records 0, the entry before, while the selection in memory
// becomes 1, which is now C. SelectProfile(1), as the panel's switch does, then records 1.
TEST_F(ProfileListTest, DeletingTheMiddleOfThreeSelectsTheEntryThatMovesUp) {
  Make({"A", "B", "C"});
  ASSERT_TRUE(list.SelectProfile(1));
  const std::string removed = list.CurrentProfilePath();
  ASSERT_TRUE(list.DeleteProfile());
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
  EXPECT_FALSE(Exists(removed));
  EXPECT_EQ(StoredList()["profileselect"], 0) << "the file first records the entry before";
  EXPECT_EQ(list.GetSelectedIndex(), 1);
  ASSERT_TRUE(list.SelectProfile(list.GetSelectedIndex()));  // the switch flow
  EXPECT_EQ(StoredList()["profileselect"], 1);

  ASSERT_TRUE(list.DeleteProfile());
  EXPECT_EQ(Names(), std::vector<std::string>{"A"});
  EXPECT_FALSE(list.DeleteProfile()) << "the last entry stays";
}

// Both entries name one UUID, so deleting the selected B must leave the document that A still
// uses.
TEST_F(ProfileListTest, DeleteKeepsADocumentAnotherEntryStillNames) {
  list.InitList();
  const std::string uuid = list.GetCurrentUuid();
  InitWith(R"({"profileselect": 1, "profilelist": [
      {"profilename": "A", "profileUUID": ")" +
           uuid + R"("},
      {"profilename": "B", "profileUUID": ")" +
           uuid + R"("}]})");
  ASSERT_TRUE(list.DeleteProfile());
  EXPECT_TRUE(Exists(list.ProfilePath(uuid)));
}

// "A copy" plus " copy" gives "A copy copy", which is taken, so " copy" is appended again. The
// copy equals its source apart from name and UUID, and the stored selection stays 1.
TEST_F(ProfileListTest, CopyAppendsCopyUntilTheNameIsFree) {
  Make({"A", "A copy", "A copy copy"});
  ASSERT_TRUE(list.SelectProfile(1));
  Json::Value source = Document(1);
  ASSERT_TRUE(list.CopyProfile());
  EXPECT_EQ(Names().back(), "A copy copy copy");
  EXPECT_EQ(StoredList()["profileselect"], 1);
  Json::Value copy = Document(3);
  EXPECT_EQ(copy["profilename"], "A copy copy copy");
  EXPECT_NE(copy["profileUUID"], source["profileUUID"]);
  source["profilename"] = copy["profilename"];
  source["profileUUID"] = copy["profileUUID"];
  EXPECT_EQ(copy, source);
}

// The second import of "Work" finds "Work(1)" taken and appends "(2)" to it, giving "Work(1)(2)".
// The new document's UUID is the new entry's, and every other member is carried over.
TEST_F(ProfileListTest, ImportAppendsNumbersUntilTheNameIsFree) {
  Make({"Work"});
  const std::string path = folder.File("shared.json");
  const std::string text = R"({"profilename": "Work", "profileUUID": "elsewhere",
      "Device": [{"LightInfo": {"SelectItem": 5}}], "fromAnotherMachine": true})";
  WriteText(path, text);
  ASSERT_TRUE(list.ImportProfile(path));
  ASSERT_TRUE(list.ImportProfile(path));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Work", "Work(1)", "Work(1)(2)"}));
  EXPECT_EQ(ReadText(path), text) << "the imported file is not changed";
  const Json::Value doc = Document(1);
  EXPECT_EQ(doc["profileUUID"], list.Entries()[1].uuid);
  EXPECT_EQ(doc["fromAnotherMachine"], true);
  EXPECT_EQ(doc["Device"][0]["LightInfo"]["SelectItem"], 5);
}

// Refused: text that is not JSON, an array, no name, a null UUID, a non-string name, and a missing
// file; the list keeps its single entry.
TEST_F(ProfileListTest, ImportRefusesFilesThatAreNotProfiles) {
  list.InitList();
  const std::string cases[] = {
      "not json",
      R"([{"profilename": "A", "profileUUID": "u"}])",
      R"({"profileUUID": "u"})",
      R"({"profilename": "A", "profileUUID": null})",
      R"({"profilename": 12, "profileUUID": "u"})",
  };
  for (const std::string& text : cases) {
    WriteText(folder.File("in.json"), text);
    EXPECT_FALSE(list.ImportProfile(folder.File("in.json"))) << text;
  }
  EXPECT_FALSE(list.ImportProfile(folder.File("missing.json")));
  EXPECT_EQ(list.Entries().size(), 1u);
  EXPECT_EQ(StoredList()["profilelist"].size(), 1u);
}

// The target gets no extension added. An empty path fails, and so does a selected document that is
// gone, without creating the target.
TEST_F(ProfileListTest, ExportWritesTheSelectedDocumentUnderExactlyThePathGiven) {
  Make({"A", "B"});
  ASSERT_TRUE(list.SelectProfile(1));
  const std::string target = folder.File("backup of B");  // no extension
  ASSERT_TRUE(list.ExportProfile(target));
  EXPECT_EQ(JsonFile::Read(target), Document(1));
  EXPECT_EQ(JsonFile::Read(target)["profilename"], "B");

  EXPECT_FALSE(list.ExportProfile(""));
  std::filesystem::remove(list.CurrentProfilePath());
  EXPECT_FALSE(list.ExportProfile(folder.File("nothing")));
  EXPECT_FALSE(Exists(folder.File("nothing")));
}

// Blank or whitespace-only names give 2. Another entry's name in any case gives 0. The selected
// entry's own name in other case, and a padded name, give 1 and are stored untrimmed in the list
// and the document.
TEST_F(ProfileListTest, RenameResults) {
  Make({"Game", "Work"});
  ASSERT_TRUE(list.SelectProfile(0));
  struct Case {
    std::string name;
    int result;
  };
  const Case cases[] = {{"", 2},     {"   ", 2},  {"\t", 2},     {"work", 0},
                        {"WORK", 0}, {"GAME", 1}, {" Night ", 1}};
  for (const Case& c : cases) EXPECT_EQ(list.RenameProfile(c.name), c.result) << c.name;
  EXPECT_EQ(Names(), (std::vector<std::string>{" Night ", "Work"})) << "stored as typed";
  EXPECT_EQ(StoredList()["profilelist"][0]["profilename"], " Night ");
  EXPECT_EQ(Document(0)["profilename"], " Night ");
}

// The same reset test for each device kind given as the parameter.
class ProfileListReset : public ProfileListTest, public ::testing::WithParamInterface<int> {};

// Reset gives back the default document with the entry's name and UUID. For kind 7 only, the
// edited EQ name and value members are kept.
TEST_P(ProfileListReset, RestoresTheDefaultsKeepingNameAndHeadsetPresets) {
  const int deviceType = GetParam();
  list.SetDeviceKind(deviceType);
  Make({"Mine"});
  const std::string path = list.CurrentProfilePath();
  Json::Value doc = JsonFile::Read(path);
  doc["Device"][0]["LightInfo"]["SelectItem"] = 7;
  doc["Device"][0]["CustomEQNameInfo"] = J(R"([{"Name": "Bass"}])");
  doc["Device"][0]["CustomEQHzValueInfo"] = J(R"([[{"value": 6}]])");
  ASSERT_TRUE(JsonFile::Write(path, doc));

  ASSERT_TRUE(list.ResetProfile());
  const Json::Value reset = JsonFile::Read(path);
  Json::Value expected = J(kDefaultDocument);
  expected["profilename"] = "Mine";
  expected["profileUUID"] = list.GetCurrentUuid();
  if (deviceType == 7) {
    expected["Device"][0]["CustomEQNameInfo"] = doc["Device"][0]["CustomEQNameInfo"];
    expected["Device"][0]["CustomEQHzValueInfo"] = doc["Device"][0]["CustomEQHzValueInfo"];
  }
  EXPECT_EQ(reset, expected);
}

// Kinds 1, 2, 3 and 7; the names read DeviceType1 and so on.
INSTANTIATE_TEST_SUITE_P(Kinds, ProfileListReset, ::testing::Values(1, 2, 3, 7),
                         [](const ::testing::TestParamInfo<int>& tc) {
                           return "DeviceType" + std::to_string(tc.param);
                         });

// With no default document, reset fails and the profile text stays byte for byte.
TEST_F(ProfileListTest, ResetWithoutADefaultDocumentKeepsTheProfile) {
  list.InitList();
  const std::string before = ReadText(list.CurrentProfilePath());
  std::filesystem::remove(defaultPath);
  EXPECT_FALSE(list.ResetProfile());
  EXPECT_EQ(ReadText(list.CurrentProfilePath()), before);
}

// "../../escape", "a/b" and the number 5 are not usable file names, so they get fresh UUIDs. The
// empty name becomes "profile1" but keeps its valid UUID, and the bare 7 becomes an entry
// "profile2". The repaired list is stored with a .bak, the selection 3 is still in range, and no
// file is made outside the folder.
TEST_F(ProfileListTest, EntriesWithUnusableUuidsGetFreshOnesAndNothingIsFollowed) {
  InitWith(R"({"profileselect": 3, "profilelist": [
      {"profilename": "Escape", "profileUUID": "../../escape"},
      {"profilename": "Slash", "profileUUID": "a/b"},
      {"profilename": "", "profileUUID": "2020_01_01_00_00_00_000"},
      {"profilename": "Number", "profileUUID": 5},
      7]})");
  ASSERT_EQ(list.Entries().size(), 5u);
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"Escape", "Slash", "profile1", "Number", "profile2"}));
  EXPECT_EQ(list.Entries()[2].uuid, "2020_01_01_00_00_00_000");
  for (const ProfileEntry& e : list.Entries()) EXPECT_TRUE(IsPlainFileName(e.uuid)) << e.name;
  const Json::Value stored = StoredList();
  for (Json::ArrayIndex i = 0; i < 5; ++i) {
    EXPECT_EQ(stored["profilelist"][i]["profileUUID"], list.Entries()[i].uuid);
  }
  EXPECT_TRUE(Exists(list.ListPath() + ".bak"));
  EXPECT_EQ(list.GetSelectedIndex(), 3);
  // One level above the temporary folder, where "../../escape" would have pointed.
  EXPECT_FALSE(Exists(folder.Path() + "../escape.Json"));
  EXPECT_FALSE(Exists(folder.Path() + "escape.Json"));
}

// Selections 7, -1 and a string all fall back to 0; the list is not padded out to reach index 7.
TEST_F(ProfileListTest, AStoredSelectionOutOfRangeSelectsTheFirstEntry) {
  for (const char* select : {"7", "-1", "\"x\""}) {
    InitWith(std::string(R"({"profileselect": )") + select + R"(, "profilelist": [
        {"profilename": "A", "profileUUID": "2020_01_01_00_00_00_000"},
        {"profilename": "B", "profileUUID": "2020_01_01_00_00_00_001"}]})");
    EXPECT_EQ(list.GetSelectedIndex(), 0) << select;
    EXPECT_EQ(list.GetCurrentUuid(), "2020_01_01_00_00_00_000");
    EXPECT_EQ(StoredList()["profilelist"].size(), 2u) << "the list is not stretched";
    EXPECT_EQ(StoredList()["profileselect"], 0);
  }
}

// A UUID edited in the file is picked up by the next SelectProfile. A removed list file is
// rewritten from the entries in memory plus the new one.
TEST_F(ProfileListTest, TheFileIsReadAfreshByEveryCommand) {
  Make({"A", "B"});
  // A UUID changed in the file between commands is taken over.
  Json::Value stored = StoredList();
  stored["profilelist"][1]["profileUUID"] = "2020_01_01_00_00_00_000";
  ASSERT_TRUE(JsonFile::Write(list.ListPath(), stored));
  ASSERT_TRUE(list.SelectProfile(1));
  EXPECT_EQ(list.GetCurrentUuid(), "2020_01_01_00_00_00_000");

  // A list file that went away is written again from the entries shown.
  std::filesystem::remove(list.ListPath());
  ASSERT_TRUE(list.AddProfile());
  stored = StoredList();
  ASSERT_EQ(stored["profilelist"].size(), 3u);
  EXPECT_EQ(stored["profilelist"][0]["profilename"], "A");
  EXPECT_EQ(stored["profilelist"][1]["profileUUID"], "2020_01_01_00_00_00_000");
}

// With a folder at the list path, each command must report failure. The file count shows that Add
// and Copy left no unlisted document and Delete removed none.
TEST_F(ProfileListTest, AFailedListWriteChangesNothingShown) {
  Make({"A", "B"});
  ASSERT_TRUE(list.SelectProfile(1));
  const std::string document = list.CurrentProfilePath();
  // A folder in place of the list file makes every write of the list fail.
  std::filesystem::remove(list.ListPath());
  std::filesystem::create_directory(list.ListPath());
  const size_t files = std::distance(std::filesystem::directory_iterator(user), {});

  EXPECT_FALSE(list.AddProfile());
  EXPECT_FALSE(list.CopyProfile());
  EXPECT_FALSE(list.DeleteProfile());
  EXPECT_EQ(list.RenameProfile("C"), -1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(Exists(document)) << "no document is deleted while the list still names it";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(user), {}),
            static_cast<std::ptrdiff_t>(files))
      << "no document is left behind unlisted";
}

// ReadProfileListFile turns a non-object entry into an empty one and a missing UUID into "". It
// changes nothing on disk, and gives nullopt for a non-array list or a missing file.
TEST(StoredProfileList, ReadsWithoutChangingAnything) {
  TempFolder folder;
  const std::string path = folder.File(kProfileListFileName);
  const std::string text = R"({"profileselect": 1, "profilelist": [
      {"profilename": "A", "profileUUID": "u1"}, 5, {"profilename": "C"}]})";
  WriteText(path, text);
  const std::optional<StoredProfileList> stored = ReadProfileListFile(path);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->selected, 1);
  EXPECT_EQ(stored->entries, (std::vector<ProfileEntry>{{"A", "u1"}, {"", ""}, {"C", ""}}));
  EXPECT_EQ(ReadText(path), text);
  WriteText(path, R"({"profilelist": 3})");
  EXPECT_FALSE(ReadProfileListFile(path));
  EXPECT_FALSE(ReadProfileListFile(folder.File("missing")));
}

}  // namespace
}  // namespace vantor
