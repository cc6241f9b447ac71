// A save killed at any moment must leave every file either as it was or as the save made it,
// and the next start must clean up after it. Each round starts a child process that saves a
// profile document, the profile list, a 2000-row macro and the recoil patterns over and over
// through the model, kills it with SIGKILL at a random moment, then checks every file as the
// program would read it on its next start, and runs the start-up sweep.
//
// VANTOR_KILL_ROUNDS sets the number of rounds (50 by default) and VANTOR_KILL_SEED the random
// seed, so that a long run can be made and a failing one repeated:
//   VANTOR_KILL_ROUNDS=1000 test_hardening --gtest_filter='KillDuringSave.*'
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/file_io.h"
#include "base/folders.h"
#include "macros/model/macro_library.h"
#include "macros/model/recoil_patterns.h"
#include "profiles/model/profile_document.h"
#include "profiles/model/profile_list.h"
#include "tests/profiles/model/profile_test_util.h"

namespace vantor {
namespace {

using vantor::testing::ScopedEnv;
using vantor::testing::TempFolder;
namespace fs = std::filesystem;

const std::string kDefaultData = VANTOR_SOURCE_DIR "/DefaultData/";
constexpr int kMacroRows = 2000;

unsigned long EnvNumber(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : fallback;
}

// The generation each file shows; a later round must never see one go back.
struct Generations {
  int listName = 0;
  int documentName = 0;
  int documentDpi = 0;
  int macroDelay = 0;
  int recoilDelay[kRecoilPatternCount] = {};
};

int NameGeneration(const std::string& name) {
  return name.rfind("gen ", 0) == 0 ? std::atoi(name.c_str() + 4) : 0;
}

// The files of the mouse's user data folder, used as the program uses them.
class MouseData {
 public:
  MouseData() {
    folder = UserDataFolder("mouse");
    list.SetDeviceKind(2);
    list.SetPaths(folder, kDefaultData + "mouse.Json");
    macros.LoadMacroLibrary(folder);
    patterns.SetWorkingFolder(folder);
    patterns.SetFactoryFolder(kDefaultData);
  }

  // One round of the saves a user's edits make, all showing generation g.
  bool SaveAll(int g) {
    bool ok = list.RenameProfile("gen " + std::to_string(g)) == 1;
    CMouseProfiledata document;
    document.SetDefaultPath(kDefaultData + "mouse.Json");
    document.SetProfilePath(list.CurrentProfilePath());
    document.Load(list.CurrentProfilePath());
    std::vector<DpiStage> stages = document.GetDpiStages();
    if (stages.empty()) return false;
    stages[0].dpiX = static_cast<uint16_t>(g);
    document.SetDpiStages(stages);
    ok = document.Save() && ok;

    Json::Value event(Json::objectValue);
    event["Action"] = "down";
    event["Button"] = 4;
    event["Type"] = 10;
    event["Delay"] = std::to_string(g);
    ok = macros.WriteMacro(0, std::vector<Json::Value>(kMacroRows, event)) && ok;

    RecoilBullet bullet;
    bullet.delay = g;
    return patterns.StoreBullet(g % kRecoilPatternCount, 0, bullet) && ok;
  }

  std::string folder;
  ProfileList list;
  MacroLibrary macros;
  RecoilPatternFiles patterns;
};

// Saves generations from first on until killed.
[[noreturn]] void SaveUntilKilled(int first) {
  MouseData data;
  data.list.InitList();
  for (int g = first;; ++g) {
    if (!data.SaveAll(g)) _exit(3);
  }
}

// What the next start finds: every file whole, read through the model, no generation older than
// the last round's. Updates seen.
void CheckFiles(Generations& seen) {
  MouseData data;
  const std::string folder = data.folder;

  const auto stored = ReadProfileListFile(data.list.ListPath());
  ASSERT_TRUE(stored.has_value()) << "the profile list does not read";
  ASSERT_EQ(stored->entries.size(), 1u);
  const int listName = NameGeneration(stored->entries[0].name);
  EXPECT_GE(listName, seen.listName);

  const Json::Value document = JsonFile::Read(folder + stored->entries[0].uuid + ".Json");
  ASSERT_TRUE(document.isObject()) << "the profile document does not read";
  ASSERT_TRUE(document["Device"][0].isObject());
  const int documentName = NameGeneration(document["profilename"].asString());
  EXPECT_GE(documentName, seen.documentName);
  CMouseProfiledata profile;
  profile.SetDeviceObject(document["Device"][0]);
  const std::vector<DpiStage> stages = profile.GetDpiStages();
  ASSERT_FALSE(stages.empty());
  EXPECT_GE(stages[0].dpiX, seen.documentDpi);

  ASSERT_EQ(data.macros.Entries().size(), 1u);
  const std::vector<Json::Value> events = data.macros.ReadMacroEvents(data.macros.Entries()[0].identifier);
  ASSERT_EQ(events.size(), static_cast<size_t>(kMacroRows)) << "the macro file is not whole";
  for (const Json::Value& event : events) ASSERT_EQ(event["Delay"], events[0]["Delay"]);
  const int macroDelay = std::atoi(events[0]["Delay"].asCString());
  EXPECT_GE(macroDelay, seen.macroDelay);

  EXPECT_EQ(data.patterns.RestoreUnreadable(), std::vector<int>{}) << "a pattern did not read";
  for (int p = 0; p < kRecoilPatternCount; ++p) {
    EXPECT_FALSE(CheckRecoilDocument(data.patterns.Read(p)).has_value()) << "pattern " << p;
    const int delay = data.patterns.Bullet(p, 0).delay;
    EXPECT_GE(delay, seen.recoilDelay[p]) << "pattern " << p;
    seen.recoilDelay[p] = delay;
  }

  // Nothing was found unusable and set aside.
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_NE(entry.path().extension(), ".bak") << entry.path();
  }
  seen.listName = listName;
  seen.documentName = documentName;
  seen.documentDpi = stages[0].dpiX;
  seen.macroDelay = macroDelay;
}

size_t CountTemporaries(const std::string& folder) {
  size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (TemporaryFileOwner(entry.path().filename().string()) != 0) ++count;
  }
  return count;
}

TEST(KillDuringSave, EveryFileIsOldOrNewAndTheSweepClearsTheRest) {
  TempFolder home;
  ScopedEnv dataHome("XDG_DATA_HOME", home.Path());
  const unsigned long rounds = EnvNumber("VANTOR_KILL_ROUNDS", 50);
  const unsigned long seed = EnvNumber(
      "VANTOR_KILL_SEED", static_cast<unsigned long>(std::random_device{}()));
  std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
  // Up to a few whole rounds of saves, so that kills land everywhere in them.
  std::uniform_int_distribution<int> killAfterUs(0, 60000);
  RecordProperty("seed", std::to_string(seed));
  SCOPED_TRACE("VANTOR_KILL_SEED=" + std::to_string(seed));

  {
    MouseData data;
    data.list.InitList();
    data.patterns.RestoreUnreadable();
    ASSERT_FALSE(data.macros.AddMacro().empty());
    ASSERT_TRUE(data.SaveAll(1));
    // Every pattern starts below any generation the rounds write (the factory delays are larger).
    for (int p = 0; p < kRecoilPatternCount; ++p) ASSERT_TRUE(data.patterns.StoreBullet(p, 0, {}));
  }
  Generations seen;
  ASSERT_NO_FATAL_FAILURE(CheckFiles(seen));

  int next = 2;
  unsigned long leftTemporaries = 0;
  for (unsigned long round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveUntilKilled(next);
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself, status " << status;

    const std::string folder = ApplicationDataFolderPath();
    if (CountTemporaries(folder) > 0) ++leftTemporaries;
    // The start-up sweep, as the program runs it.
    SweepStaleTemporaries(folder, 4);
    EXPECT_EQ(CountTemporaries(folder), 0u);
    ASSERT_NO_FATAL_FAILURE(CheckFiles(seen));
    next = std::max({seen.listName, seen.documentName, seen.documentDpi, seen.macroDelay,
                     seen.recoilDelay[0], seen.recoilDelay[1], seen.recoilDelay[2],
                     seen.recoilDelay[3]}) + 1;
    ASSERT_LT(next, 60000) << "generations must fit in a delay";
  }
  // How often a kill caught a save half-way: a run where it never does shows nothing. On a
  // fast disk a short run may miss by chance; a long one must not.
  std::printf("%lu rounds, %lu left temporary files, last generation %d\n", rounds,
              leftTemporaries, next - 1);
  RecordProperty("rounds_with_temporaries", std::to_string(leftTemporaries));
  if (rounds >= 500) {
    EXPECT_GT(leftTemporaries, 0u) << "no kill landed during a save";
  }
}

}  // namespace
}  // namespace vantor
