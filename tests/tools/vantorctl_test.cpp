#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "base/file_io.h"
#include "base/folders.h"
#include "profiles/model/profile_list.h"

namespace vantor {
namespace {

const std::string kTool = VANTOR_BINARY_DIR "/bin/vantorctl";
const std::string kDefaultData = VANTOR_SOURCE_DIR "/DefaultData/";

struct ToolRun {
  int status = -1;
  std::string out;
  Json::Value json;  // standard output as JSON, null when it is not
};

// A data home of its own for each test, so that the real one is never read.
class Vantorctl : public ::testing::Test {
 protected:
  void SetUp() override {
    home = std::filesystem::path(::testing::TempDir()) /
           ("vantorctl." + std::to_string(getpid()) + "." +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
  }
  void TearDown() override { std::filesystem::remove_all(home); }

  std::string Write(const std::string& name, const std::string& content) {
    const auto path = home / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  // Runs the tool with a shell command line. Standard error joins standard output unless only
  // the JSON is wanted.
  ToolRun Run(const std::string& arguments, bool joinErrors = true) {
    ToolRun run;
    const std::string command = "XDG_DATA_HOME='" + home.string() + "' HOME='" + home.string() +
                                "' " + kTool + " " + arguments +
                                (joinErrors ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(run.out);
    if (!Json::parseFromStream(builder, in, &run.json, &errors)) run.json = Json::Value();
    return run;
  }

  std::filesystem::path home;
};

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(Vantorctl, ShowsEachKindsRecordsWithKeyCodesInHex) {
  ToolRun mouse = Run("profile show " + kDefaultData + "mouse.Json --kind mouse", false);
  ASSERT_EQ(mouse.status, 0) << mouse.out;
  ASSERT_TRUE(mouse.json.isObject()) << mouse.out;
  EXPECT_EQ(mouse.json["kind"], "mouse");
  EXPECT_EQ(mouse.json["keys"][0]["current"], "0x100100");
  EXPECT_EQ(mouse.json["keys"][9]["default"], "0x169001");
  EXPECT_EQ(mouse.json["dpi"]["active"], 2);
  EXPECT_EQ(mouse.json["dpi"]["stages"][2]["dpi"], 1600);
  EXPECT_TRUE(mouse.json["system"].isMember("ReportRate"));

  ToolRun keyboard = Run("profile show --kind=keyboard " + kDefaultData + "keyboard.Json", false);
  ASSERT_EQ(keyboard.status, 0) << keyboard.out;
  EXPECT_EQ(keyboard.json["keys"].size(), 126u);
  EXPECT_EQ(keyboard.json["keys"][120]["current"], "0xd0a201");
  EXPECT_EQ(keyboard.json["custom_colors"]["groups"][0].size(), 126u);

  ToolRun headset = Run("profile show " + kDefaultData + "HD.Json --kind hd", false);
  ASSERT_EQ(headset.status, 0) << headset.out;
  EXPECT_EQ(headset.json["eq_presets"]["2"][9], 13);
  EXPECT_TRUE(headset.json["system"].isMember("MicMoniterValue"));
}

TEST_F(Vantorctl, ShowsWhatTheProgramReadsFromMembersOfTheWrongType) {
  const std::string file = Write("odd.Json", R"({"profilename": "Odd", "Device": [{
      "LightInfo": {"SelectItem": 300, "Light": "high"}, "KeyList": [null, {"Assignment": 1245440}],
      "DPIStages": "none"}]})");
  ToolRun run = Run("profile show " + file + " --kind mouse", false);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.json["profilename"], "Odd");
  EXPECT_EQ(run.json["light"]["SelectItem"], 44);
  EXPECT_EQ(run.json["light"]["Light"], 0);
  EXPECT_EQ(run.json["keys"][0]["current"], "0x000000");
  EXPECT_EQ(run.json["keys"][1]["current"], "0x130100");
  EXPECT_EQ(run.json["dpi"]["stages"].size(), 0u);
}

TEST_F(Vantorctl, AnythingButAProfileDocumentGivesOneLineAndStatusTwo) {
  const std::string cases[] = {
      "profile show " + Write("text.Json", "hello") + " --kind mouse",
      "profile show " + Write("array.Json", "[{\"Device\": [{}]}]") + " --kind mouse",
      "profile show " + Write("nodevice.Json", "{\"profilename\": \"x\"}") + " --kind mouse",
      "profile show " + Write("number.Json", "{\"Device\": [5]}") + " --kind mouse",
      "profile show " + Write("deep.Json", std::string(100000, '[')) + " --kind mouse",
      "profile show " +
          Write("huge.Json", "{\"Device\": [{}]" + std::string(kMaxReadFileBytes, ' ') + "}") +
          " --kind mouse",
      "profile show " + home.string() + " --kind mouse",
      "profile show " + home.string() + "/missing.Json --kind mouse",
      "profile show /dev/zero --kind mouse",
      "profile show " + kDefaultData + "mouse.Json --kind trackball",
      "profile show " + kDefaultData + "mouse.Json",
      "profile show --kind mouse",
      "profile remove --kind mouse",
      "",
  };
  for (const std::string& arguments : cases) {
    ToolRun run = Run(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    if (!arguments.empty()) {
      EXPECT_EQ(Lines(run.out), 1) << arguments << "\n" << run.out;
    }
  }
}

TEST_F(Vantorctl, ListsTheProfilesOfTheUserDataFolder) {
  const std::string folder = home.string() + "/" + kApplicationName + "/keyboard/";
  ToolRun none = Run("profile list --kind keyboard");
  EXPECT_EQ(none.status, 1) << none.out;
  EXPECT_EQ(Lines(none.out), 1);
  EXPECT_FALSE(std::filesystem::exists(folder)) << "listing creates nothing";

  std::filesystem::create_directories(folder);
  ProfileList list;
  list.SetPaths(folder, kDefaultData + "keyboard.Json");
  list.InitList();
  ASSERT_TRUE(list.AddProfile());
  ASSERT_TRUE(list.SelectProfile(1));
  ASSERT_EQ(list.RenameProfile("Game"), 1);

  ToolRun run = Run("profile list --kind keyboard", false);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.json["selected"], 1);
  ASSERT_EQ(run.json["profiles"].size(), 2u);
  EXPECT_EQ(run.json["profiles"][0]["name"], "profile1");
  EXPECT_EQ(run.json["profiles"][0]["selected"], false);
  EXPECT_EQ(run.json["profiles"][1]["name"], "Game");
  EXPECT_EQ(run.json["profiles"][1]["uuid"], list.Entries()[1].uuid);
  EXPECT_EQ(run.json["profiles"][1]["selected"], true);
  EXPECT_EQ(run.json["profiles"][1]["document"], true);

  std::ofstream(folder + kProfileListFileName) << "[1, 2]";
  ToolRun broken = Run("profile list --kind keyboard");
  EXPECT_EQ(broken.status, 2);
  EXPECT_EQ(Lines(broken.out), 1) << broken.out;
}

}  // namespace
}  // namespace vantor

namespace vantor {
namespace {

// One row of the keys listing, split at commas (no field of it is quoted).
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.push_back("");
  return fields;
}

TEST_F(Vantorctl, KeysListsEveryTableRowWithItsCodes) {
  ToolRun run = Run("keys", false);
  ASSERT_EQ(run.status, 0);
  std::istringstream in(run.out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "table,index,name_key,type,b1,b2,virtual_key,scan_code,extended");
  std::map<std::string, int> rows;
  std::map<std::string, std::vector<std::string>> byKey;
  while (std::getline(in, line)) {
    const auto fields = Fields(line);
    ASSERT_EQ(fields.size(), 9u) << line;
    ++rows[fields[0]];
    byKey[fields[0] + "/" + fields[1]] = fields;
  }
  EXPECT_EQ(rows, (std::map<std::string, int>{{"mouse", 5}, {"dpi", 3}, {"media", 18}, {"system", 3},
                                               {"combo", 11}, {"edit", 9}, {"special", 4}, {"keyboard", 141}}));
  EXPECT_EQ(byKey["keyboard/4"], (std::vector<std::string>{"keyboard", "4", "keyboard_key_RCtrl", "20", "10", "00", "A3", "1D", "1"}));
  EXPECT_EQ(byKey["keyboard/129"], (std::vector<std::string>{"keyboard", "129", "wed_stop", "30", "26", "02", "A9", "", ""}));
  EXPECT_EQ(byKey["media/1"], (std::vector<std::string>{"media", "1", "media_play", "30", "CD", "00", "", "", ""}));
  EXPECT_EQ(Run("keys extra").status, 2);
}

}  // namespace
}  // namespace vantor
