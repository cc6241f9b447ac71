/*
 * Tests SettingsStore on files in a fresh temporary folder: values go only into keys created
 * first, a broken file reads as empty and is kept aside before being replaced, and out-of-range
 * values are refused. Also tests SingleInstance: a second start in the same runtime folder hands
 * off and wakes the first, and a start without a usable folder runs alone.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/settings_store.h"
#include "platform/single_instance.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/vantor-platform-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // The trailing slash lets callers append file names directly.
  std::string Path() const { return path_ + "/"; }

 private:
  std::string path_;
};

TEST(SettingsStore, ValuesGoOnlyIntoAKeyThatExists) {
  TempFolder temp;
  SettingsStore store(temp.Path() + "app/registry.json");
  const std::string key = ApplicationSettingsKey();
  // Writing into a key that was never created fails and writes no file at all.
  EXPECT_FALSE(store.SetDword(key, "LANGUAGE", 1033));  // opened, never created
  EXPECT_FALSE(fs::exists(store.File()));
  EXPECT_FALSE(store.QueryDword(key, "LANGUAGE"));

  ASSERT_TRUE(store.CreateKey(key));
  EXPECT_TRUE(store.KeyExists(key));
  EXPECT_FALSE(store.QueryDword(key, "LANGUAGE"));  // key without the value
  ASSERT_TRUE(store.SetDword(key, "LANGUAGE", 0x0804));
  // A second store on the same file shows that the value reached the disk.
  EXPECT_EQ(SettingsStore(store.File()).QueryDword(key, "LANGUAGE"), 0x0804u);
  ASSERT_TRUE(store.CreateKey(key));  // an existing key keeps its values
  EXPECT_EQ(store.QueryDword(key, "LANGUAGE"), 0x0804u);
}

TEST(SettingsStore, ABrokenFileReadsAsEmptyAndIsKeptAsideBeforeItIsReplaced) {
  TempFolder temp;
  const std::string file = temp.Path() + "registry.json";
  std::ofstream(file) << "{ \"SOFTWARE\\\\x\": { \"LANGUAGE\": 5 ";  // cut short
  SettingsStore store(file);
  EXPECT_FALSE(store.KeyExists("SOFTWARE\\x"));
  EXPECT_FALSE(store.QueryDword("SOFTWARE\\x", "LANGUAGE"));
  ASSERT_TRUE(store.CreateKey("SOFTWARE\\x"));
  // Creating the key rewrites the file, and the unreadable original is first saved under the .bak
  // suffix.
  EXPECT_TRUE(fs::exists(file + ".bak"));

  std::ofstream(file) << R"({"K": {"LANGUAGE": "not a number", "BIG": 99999999999}})";
  EXPECT_FALSE(store.QueryDword("K", "LANGUAGE"));
  // 99999999999 exceeds 4294967295, the largest 32-bit unsigned value, so it is refused just like
  // text.
  EXPECT_FALSE(store.QueryDword("K", "BIG"));
}

TEST(SingleInstance, ASecondStartHandsOffAndTheFirstIsAskedToActivate) {
  TempFolder temp;
  std::mutex mutex;
  std::condition_variable activated;
  int activations = 0;

  // Kept on the heap so that reset below ends the primary in the middle of the test.
  auto first = std::make_unique<SingleInstance>("app", temp.Path());
  ASSERT_EQ(first->Acquire(), SingleInstance::Role::Primary);
  // The counter is changed under the mutex and the condition variable is notified, so the wait
  // below sees the increment made by the listener.
  first->Listen([&] {
    std::lock_guard lock(mutex);
    ++activations;
    activated.notify_all();
  });

  SingleInstance second("app", temp.Path());
  // The hand-off must trigger exactly one activation of the first instance within the 5-second
  // wait.
  EXPECT_EQ(second.Acquire(), SingleInstance::Role::HandedOff);
  {
    std::unique_lock lock(mutex);
    EXPECT_TRUE(activated.wait_for(lock, std::chrono::seconds(5), [&] { return activations == 1; }));
  }

  first.reset();  // the running instance ends: the next start runs
  SingleInstance third("app", temp.Path());
  EXPECT_EQ(third.Acquire(), SingleInstance::Role::Primary);
  third.Listen([] {});
}

TEST(SingleInstance, WithoutARuntimeFolderTheProgramRunsAlone) {
  // Without a folder there is nothing to coordinate through, so the instance still reports
  // Primary.
  SingleInstance lonely("app", "/nonexistent-folder/");
  EXPECT_EQ(lonely.Acquire(), SingleInstance::Role::Primary);
  lonely.Listen([] {});
}

}  // namespace
}  // namespace vantor
