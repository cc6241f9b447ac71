/*
 * Tests the recoil pattern model. In a pattern's "Events" array, bullet b owns the six events from
 * 6b: a click press and release, a horizontal move (Type 4), a vertical move (Type 5) carrying the
 * bullet's delay, and the same two moves again with zero size. WriteRecoilBullet and
 * ReadRecoilBullet convert between such a group and a RecoilBullet, RecoilPath adds the moves up,
 * and CheckRecoilDocument vets imported text. RecoilPatternFiles keeps a working copy of each of
 * four patterns, restored or reset from a factory folder and imported or exported byte for byte.
 */
#include "macros/model/recoil_patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/model/json_file.h"
#include "tests/profiles/model/profile_test_util.h"

namespace vantor {
namespace {

using vantor::testing::Exists;
using vantor::testing::J;
using vantor::testing::ReadText;
using vantor::testing::TempFolder;
using vantor::testing::WriteText;

// "Action Button Delay Type" of event i, or "none" when the array does not reach it.
std::string EventText(const Json::Value& document, int i) {
  const Json::Value& events = document["Events"];
  if (!events.isArray() || i >= static_cast<int>(events.size())) return "none";
  const Json::Value& e = events[i];
  return e["Action"].asString() + " " + std::to_string(e["Button"].asInt()) + " " + std::to_string(e["Delay"].asInt()) +
         " " + std::to_string(e["Type"].asInt());
}

// Gives the six events of one bullet, starting at index 6 * bullet. Events past the array end show
// as "none", so a short list is visible in comparisons.
std::vector<std::string> GroupText(const Json::Value& document, int bullet) {
  std::vector<std::string> group;
  for (int k = 0; k < kRecoilEventsPerBullet; ++k) group.push_back(EventText(document, 6 * bullet + k));
  return group;
}

// A complete pattern: bullet b moves right b and down 2b, then waits 50 + b ms.
Json::Value FullPattern() {
  Json::Value document(Json::objectValue);
  document["Name"] = "kept";
  for (int b = 0; b < kRecoilBulletCount; ++b) WriteRecoilBullet(document, b, {false, b, false, 2 * b, 50 + b});
  return document;
}

struct GroupCase {
  const char* name;
  RecoilBullet values;
  std::vector<std::string> group;
};

class RecoilBulletGroup : public ::testing::TestWithParam<GroupCase> {};

TEST_P(RecoilBulletGroup, SixEventsAClickThenTheMovesAndTheirZeroes) {
  const GroupCase& c = GetParam();
  Json::Value document = FullPattern();
  const int b = 7;
  // Bullet 7 is rewritten in the middle of a full list, so its neighbours 6 and 8 show whether the
  // write stayed inside its own six events.
  WriteRecoilBullet(document, b, c.values);
  EXPECT_EQ(GroupText(document, b), c.group);
  // The neighbours and the other members are as they were.
  EXPECT_EQ(GroupText(document, b - 1), GroupText(FullPattern(), b - 1));
  EXPECT_EQ(GroupText(document, b + 1), GroupText(FullPattern(), b + 1));
  EXPECT_EQ(document["Events"].size(), 180u);
  EXPECT_EQ(document["Name"], "kept");
}

// The first flag picks "down" for the Type 4 move and the third flag "down" for the Type 5 move.
// The two numbers become the Buttons, and the last value becomes the Type 5 delay; the Type 4 move
// has delay 5 in each case shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoilBulletGroup,
    ::testing::Values(
        // Left: "down"; the move of 0 after it keeps the same direction.
        GroupCase{"left12", {true, 12, false, 3, 40},
                  {"down 1 10 1", "up 1 0 1", "down 12 5 4", "up 3 40 5", "down 0 0 4", "up 0 0 5"}},
        GroupCase{"rightUp", {false, 0, true, 9, 0},
                  {"down 1 10 1", "up 1 0 1", "up 0 5 4", "down 9 0 5", "up 0 0 4", "down 0 0 5"}},
        // What the mouse cannot keep is held at its limit.
        GroupCase{"clamped", {false, 300, false, 256, 70000},
                  {"down 1 10 1", "up 1 0 1", "up 255 5 4", "up 255 65535 5", "up 0 0 4", "up 0 0 5"}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(RecoilBulletWrite, OnlyTheFourOwnMembersOfEachEventChange) {
  Json::Value document = FullPattern();
  document["Events"][8]["Comment"] = "mine";
  document["Events"][9]["Delay"] = "120";  // text where an integer belongs
  // Event 9 is bullet 1's Type 5 move (6 * 1 + 3), which takes the bullet's delay. Its text "120"
  // is replaced by the integer 66, while event 8's "Comment" stays.
  WriteRecoilBullet(document, 1, {true, 4, true, 5, 66});
  EXPECT_EQ(document["Events"][8]["Comment"], "mine");
  EXPECT_TRUE(document["Events"][9]["Delay"].isInt());
  EXPECT_EQ(document["Events"][9]["Delay"].asInt(), 66);
}

TEST(RecoilBulletWrite, AShortOrMissingListGrowsByStillBullets) {
  Json::Value empty;
  // Writing bullet 2 into an empty value creates "Events" with 18 entries. Bullets 0 and 1 are
  // filled as still groups: a click, then zero moves whose actions read as right and down.
  WriteRecoilBullet(empty, 2, {true, 6, false, 7, 80});
  ASSERT_EQ(empty["Events"].size(), 18u);
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(GroupText(empty, b), (std::vector<std::string>{"down 1 10 1", "up 1 0 1", "up 0 5 4", "up 0 0 5",
                                                              "up 0 0 4", "up 0 0 5"}))
        << b;
  }
  EXPECT_EQ(ReadRecoilBullet(empty, 2), (RecoilBullet{true, 6, false, 7, 80}));

  // An unfinished group keeps the events it has and is completed.
  Json::Value partial = J(R"({"Events": [{"Action": "down", "Button": 1, "Delay": 10, "Type": 1, "Tag": 1}]})");
  // A group holding only its first event is completed to twelve events, and that event keeps its
  // extra "Tag" member.
  WriteRecoilBullet(partial, 1, {});
  ASSERT_EQ(partial["Events"].size(), 12u);
  EXPECT_EQ(partial["Events"][0]["Tag"], 1);
  EXPECT_EQ(EventText(partial, 3), "up 0 0 5");

  // Out of range: nothing.
  Json::Value untouched = FullPattern();
  WriteRecoilBullet(untouched, 30, {true, 1, true, 1, 1});
  WriteRecoilBullet(untouched, -1, {true, 1, true, 1, 1});
  EXPECT_EQ(untouched, FullPattern());
}

TEST(RecoilBulletRead, WhatTheFileHoldsAndWhatItLacks) {
  const Json::Value document = J(R"({"Events": [
      {}, {}, {"Action": "DOWN", "Button": 12, "Delay": 5, "Type": 4},
      {"Action": "Down", "Button": 7, "Delay": 95, "Type": 5}, {}, {},
      {}, {}, {"Action": "up", "Button": "14px", "Delay": 5, "Type": 4},
      {"Action": "up", "Button": -3, "Delay": "250", "Type": 5}, {}, {},
      {}, {}, {"Action": "up", "Button": 999, "Delay": 5, "Type": 4},
      {"Action": "up", "Button": 1.5, "Delay": 99999999999, "Type": 5}]})");
  struct Case {
    int bullet;
    RecoilBullet expected;
  };
  // The moves sit at events 2 and 3 for bullet 0, 8 and 9 for bullet 1, and 14 and 15 for bullet
  // 2. Unlike ReadMacroEvents, the direction ignores the Action's letter case. Bullets 3, 29 and
  // -1 read as the default, and a Button of 1.5 reads as 0.
  for (const Case& c : {Case{0, {true, 12, true, 7, 95}},    // direction ignores letter case
                        Case{1, {false, 14, false, 0, 250}},  // leading digits of text; negative is 0
                        Case{2, {false, 255, false, 0, 65535}},  // held to what the mouse keeps
                        Case{3, {}}, Case{29, {}}, Case{-1, {}}}) {
    EXPECT_EQ(ReadRecoilBullet(document, c.bullet), c.expected) << c.bullet;
  }
  EXPECT_EQ(ReadRecoilBullet(J("[1, 2]"), 0), RecoilBullet{});
  EXPECT_EQ(ReadRecoilBullet(J(R"({"Events": 3})"), 0), RecoilBullet{});
}

TEST(RecoilTypedNumber, LeadingDigitsHeldToTheLimit) {
  for (const auto& [text, limit, expected] : std::vector<std::tuple<std::string, int, int>>{
           {"12", 255, 12}, {"", 255, 0}, {"x5", 255, 0}, {"7px", 255, 7}, {"300", 255, 255}, {"65536", 65535, 65535},
           {"0042", 255, 42}, {"99999999999999999999", 65535, 65535}}) {
    // The number is built from the leading digits only and held at the limit. A run of twenty
    // digits gives 65535 rather than overflowing, and text with no leading digit gives 0.
    EXPECT_EQ(TypedRecoilNumber(text, limit), expected) << text;
  }
}

TEST(RecoilPathOfBullets, CorrectionsAddUpBulletByBullet) {
  Json::Value document;
  WriteRecoilBullet(document, 0, {false, 3, false, 10, 0});
  WriteRecoilBullet(document, 1, {true, 5, false, 4, 0});
  WriteRecoilBullet(document, 2, {false, 0, true, 20, 0});
  // Each bullet adds its moves to the previous point, with right and down counting positive.
  // Bullet 0 gives (3, 10). Bullet 1 moves left 5 and down 4, giving (-2, 14), and bullet 2 moves
  // up 20, giving (-2, -6).
  const std::vector<RecoilPoint> path = RecoilPath(document);
  ASSERT_EQ(path.size(), 30u);
  EXPECT_EQ(path[0], (RecoilPoint{3, 10}));
  EXPECT_EQ(path[1], (RecoilPoint{-2, 14}));
  EXPECT_EQ(path[2], (RecoilPoint{-2, -6}));
  // Bullets the file does not reach add nothing.
  EXPECT_EQ(path[29], (RecoilPoint{-2, -6}));
  // With no events, the path is still thirty default points.
  EXPECT_EQ(RecoilPath(Json::Value()), std::vector<RecoilPoint>(30));
}

struct CheckCase {
  const char* name;
  const char* text;
  std::optional<RecoilFileProblem> problem;
};

class RecoilDocumentCheck : public ::testing::TestWithParam<CheckCase> {};

// No value means the document is acceptable. NotIntegers means Button, Delay or Type is not a JSON
// integer in range: Button 0 to 255, Delay up to 65535, Type up to 127, and 12.0 does not count.
// NotAPattern covers unparsable text, a root or "Events" of the wrong kind, a non-object event, or
// a non-text Action. A missing Action passes.
TEST_P(RecoilDocumentCheck, OnlyIntegersInTheirRanges) {
  EXPECT_EQ(CheckRecoilDocument(JsonFile::Parse(GetParam().text)), GetParam().problem);
}

// Joins four JSON fragments into one event's text; string values must bring their own quotes.
#define EV(action, button, delay, type) \
  "{\"Action\": " action ", \"Button\": " button ", \"Delay\": " delay ", \"Type\": " type "}"

INSTANTIATE_TEST_SUITE_P(
    Cases, RecoilDocumentCheck,
    ::testing::Values(
        CheckCase{"good", R"({"Name": "x", "Events": [)" EV("\"down\"", "1", "10", "1") "," EV("\"up\"", "255", "65535", "127") "]}", std::nullopt},
        CheckCase{"empty", R"({"Events": []})", std::nullopt},
        CheckCase{"noAction", R"({"Events": [{"Button": 1, "Delay": 0, "Type": 4}]})", std::nullopt},
        CheckCase{"buttonText", R"({"Events": [)" EV("\"up\"", "\"12\"", "5", "4") "]}", RecoilFileProblem::NotIntegers},
        CheckCase{"delayText", R"({"Events": [)" EV("\"up\"", "12", "\"120\"", "4") "]}", RecoilFileProblem::NotIntegers},
        CheckCase{"delayReal", R"({"Events": [)" EV("\"up\"", "12", "1.5", "4") "]}", RecoilFileProblem::NotIntegers},
        CheckCase{"buttonWholeReal", R"({"Events": [)" EV("\"up\"", "12.0", "5", "4") "]}", RecoilFileProblem::NotIntegers},
        CheckCase{"buttonMissing", R"({"Events": [{"Action": "up", "Delay": 5, "Type": 4}]})", RecoilFileProblem::NotIntegers},
        CheckCase{"buttonNull", R"({"Events": [)" EV("\"up\"", "null", "5", "4") "]}", RecoilFileProblem::NotIntegers},
        CheckCase{"buttonHigh", R"({"Events": [)" EV("\"up\"", "256", "5", "4") "]}", RecoilFileProblem::NotIntegers},
        CheckCase{"buttonNegative", R"({"Events": [)" EV("\"up\"", "-1", "5", "4") "]}", RecoilFileProblem::NotIntegers},
        CheckCase{"delayHigh", R"({"Events": [)" EV("\"up\"", "1", "65536", "4") "]}", RecoilFileProblem::NotIntegers},
        CheckCase{"typeHigh", R"({"Events": [)" EV("\"up\"", "1", "5", "128") "]}", RecoilFileProblem::NotIntegers},
        CheckCase{"typeText", R"({"Events": [)" EV("\"up\"", "1", "5", "\"4\"") "]}", RecoilFileProblem::NotIntegers},
        CheckCase{"actionNumber", R"({"Events": [)" EV("1", "1", "5", "4") "]}", RecoilFileProblem::NotAPattern},
        CheckCase{"eventNotObject", R"({"Events": [3]})", RecoilFileProblem::NotAPattern},
        CheckCase{"noEvents", R"({"Name": "x"})", RecoilFileProblem::NotAPattern},
        CheckCase{"eventsObject", R"({"Events": {}})", RecoilFileProblem::NotAPattern},
        CheckCase{"array", R"([])", RecoilFileProblem::NotAPattern},
        CheckCase{"unparsable", R"({"Events": [)", RecoilFileProblem::NotAPattern}),
    [](const auto& tc) { return std::string(tc.param.name); });

#undef EV

// The working folder and the factory folder of a mouse, with factory copies of all four patterns.
class RecoilFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(working.Path());
    for (int g = 0; g < kRecoilPatternCount; ++g) WriteText(factory.File(RecoilPatternFileName(g)), Factory(g));
    files.SetWorkingFolder(working.Path());
    // The factory folder is passed without its trailing '/', so the paths built from it must add
    // the separator themselves.
    files.SetFactoryFolder(factory.Path().substr(0, factory.Path().size() - 1));  // without the '/'
  }
  // The factory text starts with a // line and carries g in bullet 0. Each pattern's factory copy
  // therefore differs, and a byte-for-byte copy can be told from a rewritten one.
  static std::string Factory(int g) {
    Json::Value document(Json::objectValue);
    WriteRecoilBullet(document, 0, {false, g, false, 10 + g, 90});
    return "// factory " + std::to_string(g) + "\n" + JsonFile::StyledText(document);
  }
  std::string Working(int g) { return ReadText(files.WorkingPath(g)); }

  TempFolder working;
  TempFolder factory;
  RecoilPatternFiles files;
};

TEST_F(RecoilFilesTest, StartUpRestoresOnlyThePatternsThatCannotBeRead) {
  const std::string mine = JsonFile::StyledText(FullPattern());
  WriteText(files.WorkingPath(0), mine);
  // 1 missing, 2 empty, 3 does not parse.
  WriteText(files.WorkingPath(2), "");
  WriteText(files.WorkingPath(3), "{\"Events\": [");
  // The return lists the pattern numbers restored from the factory; pattern 0 parses and is left
  // alone.
  EXPECT_EQ(files.RestoreUnreadable(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Working(0), mine);
  for (int g : {1, 2, 3}) EXPECT_EQ(Working(g), Factory(g)) << g;
  // The text that did not parse is kept aside, not lost.
  EXPECT_EQ(ReadText(files.WorkingPath(3) + ".bak"), "{\"Events\": [");
  // Only text that failed to parse is kept as ".bak"; an empty file gets no backup.
  EXPECT_FALSE(Exists(files.WorkingPath(2) + ".bak"));

  EXPECT_TRUE(files.RestoreUnreadable().empty());
}

TEST_F(RecoilFilesTest, ResetCopiesTheFactoryBytesOrEmptiesWithoutOne) {
  ASSERT_TRUE(files.StoreBullet(2, 5, {true, 1, true, 2, 3}));
  EXPECT_NE(Working(2), Factory(2));
  EXPECT_TRUE(files.Reset(2));
  EXPECT_EQ(Working(2), Factory(2));

  // Without a factory file, Reset still succeeds by leaving an empty working file, which reads as
  // a default bullet.
  std::filesystem::remove(files.FactoryPath(1));
  WriteText(files.WorkingPath(1), JsonFile::StyledText(FullPattern()));
  EXPECT_TRUE(files.Reset(1));
  EXPECT_TRUE(Exists(files.WorkingPath(1)));
  EXPECT_EQ(Working(1), "");
  EXPECT_EQ(files.Bullet(1, 0), RecoilBullet{});

  EXPECT_FALSE(files.Reset(4));
  EXPECT_FALSE(files.Reset(-1));
}

TEST_F(RecoilFilesTest, StoringABulletRewritesOnlyItsGroup) {
  files.Reset(0);
  const Json::Value before = files.Read(0);
  // Storing a bullet keeps the event count and changes only the six events of that bullet's group.
  ASSERT_TRUE(files.StoreBullet(0, 0, {true, 12, false, 4, 77}));
  const Json::Value after = files.Read(0);
  EXPECT_EQ(GroupText(after, 0),
            (std::vector<std::string>{"down 1 10 1", "up 1 0 1", "down 12 5 4", "up 4 77 5", "down 0 0 4", "up 0 0 5"}));
  EXPECT_EQ(after["Events"].size(), before["Events"].size());
  EXPECT_EQ(files.Bullet(0, 0), (RecoilBullet{true, 12, false, 4, 77}));
  // A bullet of 30 or a pattern of 4 is out of range and refused.
  EXPECT_FALSE(files.StoreBullet(0, 30, {}));
  EXPECT_FALSE(files.StoreBullet(4, 0, {}));
}

TEST_F(RecoilFilesTest, ImportThenExportGivesBackTheImportedBytes) {
  // Comments and layout of the imported file are kept: the copy is byte for byte.
  const std::string text = "/* from a friend */ " + JsonFile::StyledText(FullPattern());
  const std::string source = working.File("friend.shoot");
  WriteText(source, text);
  // Import returns no value on success and a RecoilFileProblem otherwise.
  ASSERT_EQ(files.Import(3, source), std::nullopt);
  EXPECT_EQ(Working(3), text);
  const std::string target = working.File("out.shoot");
  ASSERT_TRUE(files.Export(3, target));
  EXPECT_EQ(ReadText(target), text);

  // Without a working copy the export is an empty file.
  std::filesystem::remove(files.WorkingPath(2));
  ASSERT_TRUE(files.Export(2, target));
  EXPECT_EQ(ReadText(target), "");
}

TEST_F(RecoilFilesTest, AFileThatIsNotAPatternIsRefusedAndTheWorkingCopyKept) {
  files.Reset(1);
  const std::string kept = Working(1);
  struct Case {
    std::string text;  // "" : no such file
    RecoilFileProblem problem;
  };
  // Text for Delay or a real Button gives NotIntegers, text that is not JSON gives NotAPattern,
  // and no file gives Unreadable. Each time, the working copy is left as it was.
  for (const Case& c : {Case{R"({"Events": [{"Action": "up", "Button": 3, "Delay": "85", "Type": 5}]})",
                             RecoilFileProblem::NotIntegers},
                        Case{R"({"Events": [{"Action": "up", "Button": 3.5, "Delay": 85, "Type": 5}]})",
                             RecoilFileProblem::NotIntegers},
                        Case{"not json", RecoilFileProblem::NotAPattern},
                        Case{"", RecoilFileProblem::Unreadable}}) {
    const std::string source = working.File("bad.shoot");
    std::filesystem::remove(source);
    if (!c.text.empty()) WriteText(source, c.text);
    EXPECT_EQ(files.Import(1, source), c.problem) << c.text;
    EXPECT_EQ(Working(1), kept) << c.text;
  }
  EXPECT_EQ(files.Import(1, ""), RecoilFileProblem::Unreadable);
  EXPECT_EQ(files.Import(1, working.Path()), RecoilFileProblem::Unreadable);  // a folder

  // A good file that cannot be written where the working copy belongs is told apart.
  const std::string good = working.File("good.shoot");
  WriteText(good, JsonFile::StyledText(FullPattern()));
  RecoilPatternFiles nowhere;
  nowhere.SetWorkingFolder(working.File("no such folder"));
  // The source is a valid pattern but the working folder does not exist, so the problem reported
  // is WriteFailed rather than one about the file.
  EXPECT_EQ(nowhere.Import(1, good), RecoilFileProblem::WriteFailed);
}

}  // namespace
}  // namespace vantor
