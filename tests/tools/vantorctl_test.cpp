/*
 * Runs the vantorctl tool as a child process through a shell and checks its exit status, its
 * one-line error messages and its JSON output. Each test gets a fresh temporary folder that serves
 * as data home, home and runtime folder, so profile lists, profile files, the lock and the socket
 * all live there and are removed after the test. The profile tests read the default documents from
 * the source tree. The device tests run with --demo, whose simulated devices last for one run
 * only, so the checks compare that run's output with what the profile file kept. Some tests build
 * profile state directly with ProfileList or read it back with ReadProfileListFile.
 */
#include <gtest/gtest.h>
#include <json/json.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "base/file_io.h"
#include "base/folders.h"
#include "profiles/model/profile_list.h"

namespace vantor {
namespace {

const std::string kTool = VANTOR_BINARY_DIR "/bin/vantorctl";
// Ends in a slash, so a document name appends directly, as in kDefaultData + "mouse.Json".
const std::string kDefaultData = VANTOR_SOURCE_DIR "/DefaultData/";

// status is -1 when the tool did not exit normally; json and err are filled only as Run describes.
struct ToolRun {
  int status = -1;
  std::string out;
  Json::Value json;  // standard output as JSON, null when it is not
  std::string err;   // standard error, when kept apart
};

// A data home of its own for each test, so that the real one is never read.
class Vantorctl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the test name keep concurrent test processes, and the tests of one process, out
    // of each other's folders.
    home = std::filesystem::path(::testing::TempDir()) /
           ("vantorctl." + std::to_string(getpid()) + "." +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left from an earlier run that had the same pid and test name, so each test
    // starts from an empty data home.
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
  }
  void TearDown() override { std::filesystem::remove_all(home); }

  std::string Write(const std::string& name, const std::string& content) {
    // The file goes under the test's own folder, replacing any file of that name; the returned
    // path is what goes on the tool's command line.
    const auto path = home / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  // Runs the tool with a shell command line. Standard error joins standard output unless only
  // the JSON is wanted.
  // The runtime folder (the single-instance lock) is the test's own as well.
  ToolRun Run(const std::string& arguments, bool joinErrors = true) {
    ToolRun run;
    // The shell reads the leading assignments as environment for the tool only. All three point at
    // home, which is why LockPath and SocketPath below sit in home. When joinErrors is false,
    // standard error goes to home/stderr, so out holds standard output alone and can parse as
    // JSON.
    const std::string command = "XDG_DATA_HOME='" + home.string() + "' HOME='" + home.string() +
                                "' XDG_RUNTIME_DIR='" + home.string() + "' " + kTool + " " + arguments +
                                (joinErrors ? " 2>&1" : " 2>'" + (home / "stderr").string() + "'");
    // popen runs the command through the shell, so paths with spaces must be quoted by the caller,
    // as the device tests do with single quotes.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    // pclose returns the shell's wait status, which WIFEXITED and WEXITSTATUS turn into the exit
    // code.
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(run.out);
    // On a parse failure json is reset to null, so tests can tell "not JSON" apart with isObject
    // or isNull.
    if (!Json::parseFromStream(builder, in, &run.json, &errors)) run.json = Json::Value();
    if (!joinErrors) {
      std::ifstream err(home / "stderr");
      // Reads the whole standard error file into err.
      run.err.assign(std::istreambuf_iterator<char>(err), {});
    }
    return run;
  }

  std::filesystem::path home;
};

int Lines(const std::string& text) {
  // Counts newline characters, so one message ending in a newline counts as 1 and an unterminated
  // last line is not counted.
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(Vantorctl, ShowsEachKindsRecordsWithKeyCodesInHex) {
  // Errors are kept apart here so that any warning on standard error cannot spoil the JSON parse
  // of standard output.
  ToolRun mouse = Run("profile show " + kDefaultData + "mouse.Json --kind mouse", false);
  ASSERT_EQ(mouse.status, 0) << mouse.out;
  ASSERT_TRUE(mouse.json.isObject()) << mouse.out;
  EXPECT_EQ(mouse.json["kind"], "mouse");
  EXPECT_EQ(mouse.json["keys"][0]["current"], "0x100100");
  EXPECT_EQ(mouse.json["keys"][9]["default"], "0x169001");
  EXPECT_EQ(mouse.json["dpi"]["active"], 2);
  EXPECT_EQ(mouse.json["dpi"]["stages"][2]["dpi"], 1600);
  EXPECT_TRUE(mouse.json["system"].isMember("ReportRate"));

  // The --kind=value form and an option before the path are accepted as well.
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
  // Each odd member comes back as a plain value rather than an error: a null key entry gives code
  // 0x000000, the number 1245440 prints as 0x130100 (its hexadecimal form), a string DPIStages
  // gives no stages and a string Light gives 0.
  ToolRun run = Run("profile show " + file + " --kind mouse", false);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.json["profilename"], "Odd");
  // 300 comes back as 44, which is 300 modulo 256.
  EXPECT_EQ(run.json["light"]["SelectItem"], 44);
  EXPECT_EQ(run.json["light"]["Light"], 0);
  EXPECT_EQ(run.json["keys"][0]["current"], "0x000000");
  EXPECT_EQ(run.json["keys"][1]["current"], "0x130100");
  EXPECT_EQ(run.json["dpi"]["stages"].size(), 0u);
}

TEST_F(Vantorctl, AnythingButAProfileDocumentGivesOneLineAndStatusTwo) {
  // Covers non-JSON text, a top-level array, no Device member, a non-object device entry, nesting
  // 100000 deep, a file whose padding alone reaches kMaxReadFileBytes, a folder, a missing file,
  // the endless /dev/zero, an unknown kind, a missing --kind, a missing path, a remove subcommand
  // and no arguments at all.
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
    // With no arguments only the status is checked; the message may span more than one line.
    if (!arguments.empty()) {
      EXPECT_EQ(Lines(run.out), 1) << arguments << "\n" << run.out;
    }
  }
}

TEST_F(Vantorctl, ListsTheProfilesOfTheUserDataFolder) {
  // The keyboard profile folder under the test's data home, where the tool looks for the profile
  // list.
  const std::string folder = home.string() + "/" + kApplicationName + "/keyboard/";
  ToolRun none = Run("profile list --kind keyboard");
  // No profile list gives status 1 with one message line, not status 2 as for a broken document.
  EXPECT_EQ(none.status, 1) << none.out;
  EXPECT_EQ(Lines(none.out), 1);
  EXPECT_FALSE(std::filesystem::exists(folder)) << "listing creates nothing";

  std::filesystem::create_directories(folder);
  // Builds the list with the library directly. The checks below show two entries: profile1, left
  // by InitList, and the added one, selected and renamed to Game.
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

  // Replaces the list file with valid JSON that is not a profile list, which the tool rejects with
  // status 2.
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
  // An empty line yields no fields at all.
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(field);
  // getline drops an empty last field, so it is put back: "a,," gives "a" and "" from getline,
  // then this adds a second "", three fields in all.
  if (!line.empty() && line.back() == ',') fields.push_back("");
  return fields;
}

TEST_F(Vantorctl, KeysListsEveryTableRowWithItsCodes) {
  // A CSV with a header row and nine fields per row, on standard output.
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
    // Rows are looked up as "table/index"; a later row with the same key replaces the earlier one,
    // while rows still counts both.
    byKey[fields[0] + "/" + fields[1]] = fields;
  }
  EXPECT_EQ(rows, (std::map<std::string, int>{{"mouse", 5}, {"dpi", 3}, {"media", 18}, {"system", 3},
                                               {"combo", 11}, {"edit", 9}, {"special", 4}, {"keyboard", 141}}));
  // Empty fields, as in the two rows after this, are codes that row does not have.
  EXPECT_EQ(byKey["keyboard/4"], (std::vector<std::string>{"keyboard", "4", "keyboard_key_RCtrl", "20", "10", "00", "A3", "1D", "1"}));
  EXPECT_EQ(byKey["keyboard/129"], (std::vector<std::string>{"keyboard", "129", "wed_stop", "30", "26", "02", "A9", "", ""}));
  EXPECT_EQ(byKey["media/1"], (std::vector<std::string>{"media", "1", "media_play", "30", "CD", "00", "", "", ""}));
  // Any argument after keys is refused with status 2.
  EXPECT_EQ(Run("keys extra").status, 2);
}

}  // namespace
}  // namespace vantor

namespace vantor {
namespace {

// The device commands, on the simulated devices of --demo, which live only as long as one run:
// what a device took shows in the same run's output, what the profile took in its file.
class VantorctlDevice : public Vantorctl {
 protected:
  // --demo goes after the caller's arguments, and standard error is kept apart so the JSON parses.
  ToolRun Device(const std::string& arguments) { return Run("device " + arguments + " --demo", false); }

  // The selected mouse (or pad) profile as `profile show` reads it.
  Json::Value SelectedProfile(const std::string& kind = "mouse") {
    // Reads the list file directly and returns a null value when there is no list or nothing is
    // selected; otherwise it runs profile show on the selected entry's file.
    const std::string folder = home.string() + "/" + kApplicationName + "/" + kind + "/";
    const auto stored = ReadProfileListFile(folder + kProfileListFileName);
    if (!stored || stored->selected < 0) return {};
    // The cast is safe only because selected was checked to be non-negative just above.
    const std::string uuid = stored->entries[static_cast<size_t>(stored->selected)].uuid;
    return Run("profile show '" + folder + uuid + ".Json' --kind " + kind, false).json;
  }

  // The raw file text, for byte-for-byte before-and-after comparisons.
  std::string SelectedProfileText(const std::string& kind = "mouse") {
    const std::string folder = home.string() + "/" + kApplicationName + "/" + kind + "/";
    const auto stored = ReadProfileListFile(folder + kProfileListFileName);
    if (!stored || stored->selected < 0) return "";
    std::ifstream in(folder + stored->entries[static_cast<size_t>(stored->selected)].uuid + ".Json");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The lock and socket paths in the runtime folder, which Run sets to home.
  std::string LockPath() const { return home.string() + "/" + kApplicationName + ".lock"; }
  std::string SocketPath() const { return home.string() + "/" + kApplicationName + ".sock"; }
};

TEST_F(VantorctlDevice, ListShowsTheMouseAndThePadWithTheirInformationAndProfile) {
  ToolRun first = Device("list");
  ASSERT_EQ(first.status, 0) << first.err;
  std::map<std::string, Json::Value> byKind;
  for (const Json::Value& d : first.json["devices"]) byKind[d["kind"].asString()] = d;
  ASSERT_TRUE(byKind.count("mouse") && byKind.count("MousePad")) << first.out;
  EXPECT_EQ(byKind["mouse"]["path"], "sim:/mouse0#vid_1a2b&pid_2210&mi_01&col04");
  EXPECT_EQ(byKind["mouse"]["information"]["key_entries"], 12);
  EXPECT_EQ(byKind["mouse"]["information"]["macro_memory_bytes"], 2048);
  // The raw information bytes are reported as a string of this fixed length.
  EXPECT_EQ(byKind["mouse"]["information"]["bytes"].asString().size(), 68u);
  EXPECT_TRUE(byKind["MousePad"]["information"].isObject());
  // Listing alone makes no profile and no profile folder.
  EXPECT_TRUE(byKind["mouse"]["profile"].isNull()) << "listing makes no profile";
  EXPECT_FALSE(std::filesystem::exists(home / kApplicationName / "mouse"));

  // A device command creates the first profile, which the next listing then reports.
  ASSERT_EQ(Device("dpi").status, 0);
  ToolRun second = Device("list");
  for (const Json::Value& d : second.json["devices"]) {
    if (d["kind"] == "mouse") {
      EXPECT_EQ(d["profile"]["name"], "profile1");
    }
  }
}

// Each change: the same run shows what the device reports after it, and the profile file holds it.
TEST_F(VantorctlDevice, ChangesReachTheProfileFileAndTheDevice) {
  struct Case {
    std::string arguments;
    // check gets the run's JSON and the selected profile as profile show reads it after the run.
    std::function<void(const Json::Value& run, const Json::Value& profile)> check;
  };
  const Case cases[] = {
      {"dpi set 1 5200",
       [](const Json::Value& run, const Json::Value& profile) {
         EXPECT_EQ(run["settings"]["dpi"]["stages"][1]["dpi"], 5200);
         EXPECT_EQ(profile["dpi"]["stages"][1]["StageDPIX"], 49);
         EXPECT_EQ(profile["dpi"]["stages"][0]["dpi"], 400) << "other stages stay";
       }},
      {"dpi active 3",
       [](const Json::Value& run, const Json::Value& profile) {
         EXPECT_EQ(run["device"]["active_stage"], 3);
         EXPECT_EQ(profile["dpi"]["active"], 3);
       }},
      {"rate 500",
       [](const Json::Value& run, const Json::Value& profile) {
         EXPECT_EQ(run["device"]["report_rate_hz"], 500);
         EXPECT_EQ(profile["system"]["ReportRate"], 2);
       }},
      {"light --effect 4 --color 00ff80 --brightness 2 --speed 1",
       [](const Json::Value& run, const Json::Value& profile) {
         for (const Json::Value* light : {&run["device"]["light"], &profile["light"]}) {
           EXPECT_EQ((*light)["SelectItem"], 4);
           EXPECT_EQ((*light)["Red"], 0);
           EXPECT_EQ((*light)["Green"], 255);
           EXPECT_EQ((*light)["Blue"], 128);
           EXPECT_EQ((*light)["Light"], 2);
           EXPECT_EQ((*light)["Speed"], 1);
           EXPECT_EQ((*light)["MultiColor"], 0) << "a chosen colour ends multi-colour";
         }
       }},
      {"light --kind MousePad --effect 2 --color=112233 --speed 1",
       [](const Json::Value& run, const Json::Value& profile) {
         EXPECT_EQ(run["device"]["effect"], 2);
         EXPECT_EQ(run["device"]["color"], "112233");
         EXPECT_EQ(run["device"]["speed"], 1) << "stored inverted on the pad, read back as the level";
         EXPECT_EQ(profile["light"]["SelectItem"], 2);
         EXPECT_EQ(profile["light"]["Speed"], 1);
       }},
      {"key 1 media_play",
       [](const Json::Value& run, const Json::Value& profile) {
         EXPECT_EQ(run["device"]["function"]["code"], "0x30cd00");
         EXPECT_EQ(run["device"]["entry"], 1);
         EXPECT_EQ(profile["keys"][1]["current"], "0x30cd00");
         EXPECT_EQ(profile["keys"][0]["current"], "0x100100");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ToolRun run = Device(c.arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    // The pad case has its own profile folder, named after its kind.
    const std::string kind = c.arguments.find("MousePad") != std::string::npos ? "MousePad" : "mouse";
    c.check(run.json, SelectedProfile(kind));
  }
  // A later run, on a fresh device, shows what the profile kept.
  ToolRun later = Device("dpi");
  // The cases run in order in one test, so this fresh simulated device shows the stage and active
  // values that earlier cases stored in the profile.
  EXPECT_EQ(later.json["settings"]["dpi"]["stages"][1]["dpi"], 5200);
  EXPECT_EQ(later.json["settings"]["dpi"]["active"], 3);
}

TEST_F(VantorctlDevice, BadArgumentsGiveOneLineAndStatusTwoAndChangeNothing) {
  // Creates the first profile, so there is a file to compare before and after.
  ASSERT_EQ(Device("dpi").status, 0);  // the first profile exists
  const std::string before = SelectedProfileText();
  ASSERT_FALSE(before.empty());
  // Each case is a whole device command line; none may change the profile file, as the final
  // comparison checks.
  const std::string cases[] = {
      "dpi set 1 5100",        // between two steps
      "dpi set 1 100",         // below the lowest
      "dpi set 1 20000",       // above the highest
      "dpi set 8 800",         // no such stage on any mouse
      "dpi set 7 800",         // no such stage in the profile (it has five)
      "dpi set one 800",
      "dpi active -1",
      "dpi active 5",
      "dpi wobble",
      "rate 300",
      "rate 1000hz",
      "light --effect 9",      // a custom effect with no library entry
      "light --brightness 5",
      "light --speed -1",
      "light --color 12345",
      "light --color gg0000",
      "light --kind MousePad --effect 5",
      "key 0 mouse_key_right", // the only left click
      "key 10 mouse_key_right",
      "key 2 no_such_function",
      "key 2 media_play extra",
      "--kind MousePad dpi",
      "--kind MousePad key 1 media_play",
      "--kind keyboard light",
      "dpi --effect 1",
      "dpi --unknown",
      "light --speed",
      "profile apply nobody",
      "profile import",
      "",
  };
  for (const std::string& arguments : cases) {
    ToolRun run = Device(arguments);
    EXPECT_EQ(run.status, 2) << arguments << "\n" << run.out;
    // Exactly one line on standard error, starting with the tool's name.
    EXPECT_EQ(Lines(run.err), 1) << arguments << "\n" << run.err;
    EXPECT_EQ(run.err.rfind("vantorctl: ", 0), 0u) << run.err;
  }
  // The profile text after all the refused commands is the same, byte for byte, as before them.
  EXPECT_EQ(SelectedProfileText(), before);
}

// The running program holds the lock and listens beside it; a tool that holds it does not.
TEST_F(VantorctlDevice, RefusesWhileTheLockIsHeldAndAsksNobodyToActivate) {
  // Makes sure a profile exists, so that the final comparison has text to compare.
  ASSERT_EQ(Device("dpi").status, 0);
  const std::string before = SelectedProfileText();
  struct Case {
    bool programListening;
    std::string message;
  };
  const Case cases[] = {
      {true,
       "vantorctl: vantor-t518 is running and owns the devices; change the setting there or end it (tray "
       "menu, Exit) first\n"},
      {false, "vantorctl: another vantorctl is working with the devices; try again when it has finished\n"},
  };
  for (const Case& c : cases) {
    // Takes the lock as a running holder would; O_CLOEXEC keeps the tool's shell from inheriting
    // the descriptor.
    const int lock = ::open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    int listener = -1;
    // A socket listening beside the lock makes the holder look like the program; without it, the
    // holder looks like another vantorctl.
    if (c.programListening) {
      // Non-blocking, so the accept below returns at once when no connection is waiting.
      listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", SocketPath().c_str());
      ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
      ASSERT_EQ(::listen(listener, 4), 0);
    }
    // Each command is refused with status 1 and the case's exact message, whether it would change
    // a setting, only read, or import.
    for (const std::string arguments : {"dpi set 1 800", "list", "profile import /nonexistent"}) {
      ToolRun run = Device(arguments);
      EXPECT_EQ(run.status, 1) << arguments;
      EXPECT_EQ(run.err, c.message) << arguments;
      EXPECT_TRUE(run.out.empty()) << run.out;
    }
    if (listener >= 0) {
      // A failed accept shows that the tool never connected to the socket.
      EXPECT_LT(::accept(listener, nullptr, nullptr), 0) << "no activation request was made";
      ::close(listener);
      ::unlink(SocketPath().c_str());
    }
    ::close(lock);
  }
  EXPECT_EQ(SelectedProfileText(), before);
  // Closing the descriptor released the lock, so the same command now succeeds.
  EXPECT_EQ(Device("dpi set 1 800").status, 0) << "the lock was let go";
}

TEST_F(VantorctlDevice, AnAbsentDeviceIsRefusedWithStatusOne) {
  // A device path that does not exist; the refusal comes before any profile is made.
  ToolRun run = Device("dpi set 1 800 --path /dev/hidraw99");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(run.err), 1) << run.err;
  EXPECT_FALSE(std::filesystem::exists(home / kApplicationName / "mouse")) << "nothing was changed";
}

TEST_F(VantorctlDevice, ExportImportApplyRoundTrip) {
  ASSERT_EQ(Device("dpi set 2 7000").status, 0);
  ToolRun listed = Run("profile list --kind mouse", false);
  const std::string uuid = listed.json["profiles"][0]["uuid"].asString();
  const std::string exported = (home / "game.json").string();
  // The exported file is written where the caller names it, outside the profile folder.
  ToolRun out = Device("profile export " + uuid + " '" + exported + "'");
  ASSERT_EQ(out.status, 0) << out.err;
  ToolRun shown = Run("profile show '" + exported + "' --kind mouse", false);
  EXPECT_EQ(shown.json["dpi"]["stages"][2]["dpi"], 7000);

  // Importing makes a new profile from the file; the duplicate name gets the "(1)" suffix.
  ToolRun in = Device("profile import '" + exported + "'");
  ASSERT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(in.json["imported"]["name"], "profile1(1)");
  // Changing the first profile afterwards shows that the import is a separate copy.
  ASSERT_EQ(Device("dpi set 2 800").status, 0);  // the first profile changes, the copy does not

  // The upper-case name still finds the imported profile, so this lookup ignores case.
  ToolRun applied = Device("profile apply 'PROFILE1(1)'");
  ASSERT_EQ(applied.status, 0) << applied.err;
  EXPECT_EQ(applied.json["profile"]["uuid"], in.json["imported"]["uuid"]);
  EXPECT_EQ(applied.json["settings"]["dpi"]["stages"][2]["dpi"], 7000);
  // Applying sets the device's active stage to the profile's active stage.
  EXPECT_EQ(applied.json["device"]["active_stage"], applied.json["settings"]["dpi"]["active"]);
  ToolRun after = Run("profile list --kind mouse", false);
  // The applied profile becomes the selected one, at index 1 in the list.
  EXPECT_EQ(after.json["selected"], 1);
  EXPECT_EQ(SelectedProfile()["dpi"]["stages"][2]["dpi"], 7000);
  EXPECT_EQ(SelectedProfile()["profileUUID"], in.json["imported"]["uuid"]);
}

}  // namespace
}  // namespace vantor
