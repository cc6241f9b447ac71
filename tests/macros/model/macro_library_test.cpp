#include "macros/model/macro_library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "macros/model/recoil_patterns.h"
#include "tests/profiles/model/profile_test_util.h"

namespace vantor {
namespace {

using vantor::testing::TempFolder;

// A macro or recoil file of n events, presses and releases taking turns.
Json::Value EventsDocument(int n) {
  Json::Value document(Json::objectValue);
  document["Events"] = Json::Value(Json::arrayValue);
  for (int i = 0; i < n; ++i) {
    Json::Value event(Json::objectValue);
    event["Action"] = i % 2 ? "up" : "down";
    event["Button"] = 4;
    event["Type"] = 10;
    event["Delay"] = std::to_string(10 * i);
    document["Events"].append(event);
  }
  return document;
}

TEST(MacroLibraryEvents, EachEntryTakesItsOwnFileAndNothingOutsideTheFolder) {
  TempFolder folder;
  std::filesystem::create_directories(folder.File("sub"));
  ASSERT_TRUE(JsonFile::Write(folder.Path() + "m1.mac", EventsDocument(3)));
  ASSERT_TRUE(JsonFile::Write(folder.Path() + "sub/evil.mac", EventsDocument(5)));
  ASSERT_TRUE(JsonFile::Write(folder.Path() + ".mac", EventsDocument(2)));
  Json::Value library(Json::objectValue);
  for (const Json::Value& guid : {Json::Value("m1"), Json::Value("missing"), Json::Value("../x"), Json::Value("sub/evil"),
                                  Json::Value(), Json::Value("m1")}) {
    Json::Value entry(Json::objectValue);
    entry["MacroName"] = "name";
    if (!guid.isNull()) entry["Guid"] = guid;
    library["MacroInfo"].append(entry);
  }
  ASSERT_TRUE(JsonFile::Write(folder.Path() + "macro.config", library));

  const auto macros = ReadMacroLibraryEvents(folder.Path(), "macro.config");
  ASSERT_TRUE(macros);
  const std::vector<size_t> expected{3, 0, 0, 0, 0, 3};  // by library position, repeats included
  ASSERT_EQ(macros->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ((*macros)[i].size(), expected[i]) << i;
  EXPECT_EQ((*macros)[0], ReadMacroEvents(EventsDocument(3)));
}

TEST(MacroLibraryEvents, AMissingLibraryIsToldFromAnEmptyOne) {
  TempFolder folder;
  EXPECT_FALSE(ReadMacroLibraryEvents(folder.Path(), "macro.config"));
  ASSERT_TRUE(JsonFile::Write(folder.Path() + "macro.config", JsonFile::Parse(R"({"Other": []})")));
  EXPECT_FALSE(ReadMacroLibraryEvents(folder.Path(), "macro.config"));
  ASSERT_TRUE(JsonFile::Write(folder.Path() + "macro.config", JsonFile::Parse(R"({"MacroInfo": []})")));
  const auto empty = ReadMacroLibraryEvents(folder.Path(), "macro.config");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(RecoilPatterns, FourPatternsWhateverFilesThereAre) {
  TempFolder folder;
  ASSERT_TRUE(JsonFile::Write(folder.Path() + "ShootData_2.Shoot", EventsDocument(4)));
  ASSERT_TRUE(JsonFile::Write(folder.Path() + "ShootData_4.Shoot", EventsDocument(6)));  // not a pattern
  const auto patterns = ReadRecoilPatterns(folder.Path());
  ASSERT_EQ(patterns.size(), 4u);
  EXPECT_TRUE(patterns[0].empty());
  EXPECT_TRUE(patterns[1].empty());
  EXPECT_EQ(patterns[2], ReadMacroEvents(EventsDocument(4)));
  EXPECT_TRUE(patterns[3].empty());
}

}  // namespace
}  // namespace vantor
