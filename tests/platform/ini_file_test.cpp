#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vantor {
namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vantor-ini-XXXXXX";
    folder = mkdtemp(pattern);
    path = folder + "/main.ini";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string folder, path;
};

TEST_F(IniFileTest, CreatesSectionsAndReplacesValuesKeepingEverythingElse) {
  ASSERT_TRUE(WritePrivateProfileString("SKINIMAGE", "FLAGS", "1", path));
  ASSERT_TRUE(WritePrivateProfileString("SKINIMAGE", "IMAGE", "bg/2.png", path));
  EXPECT_EQ(Read(path), "[SKINIMAGE]\nFLAGS=1\nIMAGE=bg/2.png\n");

  std::ofstream(path) << "; kept\n[Other]\nA=1\n\n[skinimage]\nflags = 0\nIMAGE=x\n\n[Last]\nB=2\n";
  ASSERT_TRUE(WritePrivateProfileString("SKINIMAGE", "FLAGS", "1", path));
  ASSERT_TRUE(WritePrivateProfileString("SKINIMAGE", "NEW", "v", path));
  ASSERT_TRUE(WritePrivateProfileString("Last", "C", "3", path));
  EXPECT_EQ(Read(path), "; kept\n[Other]\nA=1\n\n[skinimage]\nFLAGS=1\nIMAGE=x\nNEW=v\n\n[Last]\nB=2\nC=3\n");
}

TEST_F(IniFileTest, RefusesNamesThatWouldBreakTheFile) {
  EXPECT_FALSE(WritePrivateProfileString("S", "A=B", "1", path));
  EXPECT_FALSE(WritePrivateProfileString("S]", "A", "1", path));
  EXPECT_FALSE(WritePrivateProfileString("S", "A", "1\n[Evil]", path));
  EXPECT_FALSE(WritePrivateProfileString("S", " ", "1", path));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(WritePrivateProfileString("S", "A", "1", folder + "/missing/main.ini"));
}

TEST_F(IniFileTest, ReadsWhatTheWriterWroteAndFallsBackOtherwise) {
  std::ofstream(path) << "[Other]\nFLAGS=9\n[ skinimage ]\n; note\n flags = 1 \nIMAGE=a=b.png\r\n[SKINIMAGE]\nCOLOR=x\n";
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"SKINIMAGE", "FLAGS", "1"},        // blanks and case do not matter
      {"SKINIMAGE", "IMAGE", "a=b.png"},  // the first '=' splits; CR line ends
      {"SKINIMAGE", "COLOR", "none"},     // only the first section of that name counts
      {"Other", "IMAGE", "none"},
      {"Missing", "FLAGS", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "none", path), c.expected) << c.key;
  ASSERT_TRUE(WritePrivateProfileString("SKINIMAGE", "IMAGE", "c.png", path));
  EXPECT_EQ(GetPrivateProfileString("SKINIMAGE", "IMAGE", "", path), "c.png");
  EXPECT_EQ(GetPrivateProfileString("SKINIMAGE", "FLAGS", "gone", folder + "/missing.ini"), "gone");
}

}  // namespace
}  // namespace vantor
