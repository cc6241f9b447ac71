/*
 * Unit tests of the settings model: the update date's format and its stamping into a JSON file,
 * the accepted DPI steps, and the skin change observer's delivery. Each update date test gets its
 * own folder from mkdtemp, removed in TearDown. The observer tests record deliveries as name:value
 * strings so order and gaps show in one comparison.
 */
#include "windows/model/settings_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "windows/model/skin_change.h"

namespace vantor {
namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class UpdateDateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vantor-update-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, which is why the pattern is a writable char array.
    folder = mkdtemp(pattern);
    path = folder / "updatetime.config";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder, path;
};

TEST_F(UpdateDateTest, TheFirstOpeningStampsTheDateAndLaterOnesKeepIt) {
  // Month and day are not zero-padded, so March 7 gives 2024-3-7.
  EXPECT_EQ(FormatUpdateDate(2024, 3, 7), "2024-3-7");
  EXPECT_EQ(FormatUpdateDate(2025, 12, 31), "2025-12-31");
  EXPECT_EQ(ReadOrStampUpdateDate(path.string(), "2024-3-7"), "2024-3-7");
  const std::string written = Read(path);
  EXPECT_NE(written.find("\"updatelasttime\""), std::string::npos) << written;
  // A later date does not replace the stamped one, and the file's bytes stay the same.
  EXPECT_EQ(ReadOrStampUpdateDate(path.string(), "2024-3-8"), "2024-3-7");
  EXPECT_EQ(Read(path), written);
}

TEST_F(UpdateDateTest, AFileWithoutADateIsWrittenAnew) {
  // Empty, malformed, non-object and value-less files all count as having no date: the first call
  // writes the date it is given, and the second keeps it.
  for (const char* text : {"", "not json", "[1, 2]", "{\"updatelasttime\": {}}", "{\"other\": 1}",
                           "{\"updatelasttime\": {\"value\": null}}"}) {
    std::ofstream(path) << text;
    EXPECT_EQ(ReadOrStampUpdateDate(path.string(), "2024-1-2"), "2024-1-2") << text;
    EXPECT_EQ(ReadOrStampUpdateDate(path.string(), "2030-1-1"), "2024-1-2") << text;
  }
}

TEST(DpiTest, OnlyTheDpiStepsAreAccepted) {
  // Accepted are the multiples of 24 from 48 to 192; 160 lies between steps, and 288 is a multiple
  // of 24 but above the range.
  for (int dpi : {48, 72, 96, 120, 144, 168, 192}) EXPECT_TRUE(IsAcceptedDpi(dpi)) << dpi;
  for (int dpi : {0, -96, 95, 100, 160, 200, 288}) EXPECT_FALSE(IsAcceptedDpi(dpi)) << dpi;
}

// Logs each delivery as name:colour or name:image, and can remove itself from its observer during
// delivery.
struct Recorder : SkinChangedReceiver {
  Recorder(std::vector<std::string>& into, std::string named) : log(into), name(std::move(named)) {}
  void Receive(SkinChangedParam param) override {
    log.push_back(name + ":" + (param.useColour ? std::to_string(param.colour) : param.image));
    if (leaveOnReceive) GetObserver()->RemoveReceiver(this);
  }
  std::vector<std::string>& log;
  std::string name;
  bool leaveOnReceive = false;
};

TEST(SkinObserverTest, ReceiversGetEachChoiceInTheOrderTheyCame) {
  SkinChangedObserver observer;
  std::vector<std::string> log;
  Recorder a(log, "a"), b(log, "b");
  // The null receiver must be ignored, since the log below holds only b and a.
  observer.AddReceiver(nullptr);
  observer.AddReceiver(&b);
  observer.AddReceiver(&a);
  EXPECT_EQ(a.GetObserver(), &observer);
  observer.Broadcast({false, 0, "x.png"});
  observer.Broadcast({true, 7, ""});
  EXPECT_EQ(log, (std::vector<std::string>{"b:x.png", "a:x.png", "b:7", "a:7"}));

  // One that leaves while it receives, one that is gone: the rest still get it.
  log.clear();
  // b removes itself during the next broadcast, yet a must still receive that one; c is destroyed
  // at the brace, and the expected log has no c entry, so a destroyed receiver is no longer
  // delivered to.
  b.leaveOnReceive = true;
  {
    Recorder c(log, "c");
    observer.AddReceiver(&c);
  }
  observer.Broadcast({false, 0, "y.png"});
  observer.Broadcast({false, 0, "z.png"});
  EXPECT_EQ(log, (std::vector<std::string>{"b:y.png", "a:y.png", "a:z.png"}));
  // Only a is left: b removed itself, and c went with its destruction.
  EXPECT_EQ(observer.ReceiverCount(), 1u);
}

}  // namespace
}  // namespace vantor
