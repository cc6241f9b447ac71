/*
 * Tests the macro library against real files in temporary folders. "macro.config" lists entries
 * under "MacroInfo", each with a "MacroName" and a "Guid", and each Guid names a "<Guid>.mac"
 * event file in the same folder. ReadMacroLibraryEvents and ReadRecoilPatterns return events per
 * slot. MacroLibrary must first be loaded on a folder, and then it adds, renames, removes,
 * imports, exports and writes macros. MacroFolder reads the library file apart from the object, so
 * each test can compare disk bytes, Entries() and return values.
 */
#include "macros/model/macro_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <utility>

#include "macros/model/recoil_patterns.h"
#include "tests/profiles/model/profile_test_util.h"

namespace vantor {
namespace {

using vantor::testing::Exists;
using vantor::testing::J;
using vantor::testing::LooksLikeTimestampId;
using vantor::testing::TempFolder;
using vantor::testing::WriteText;
namespace fs = std::filesystem;

// A macro or recoil file of n events, presses and releases taking turns.
Json::Value EventsDocument(int n) {
  Json::Value document(Json::objectValue);
  document["Events"] = Json::Value(Json::arrayValue);
  for (int i = 0; i < n; ++i) {
    Json::Value event(Json::objectValue);
    // Even positions are presses and odd ones releases, so n events run down, up, down and so on.
    // The delays are text ("0", "10", "20", ...) that is read through its leading digits.
    event["Action"] = i % 2 ? "up" : "down";
    event["Button"] = 4;
    event["Type"] = 10;
    event["Delay"] = std::to_string(10 * i);
    document["Events"].append(event);
  }
  return document;
}

// Each entry reads "<Guid>.mac" from the folder itself. A Guid that is missing, climbs out
// ("../x") or enters a subfolder ("sub/evil") gives an empty list at its position rather than
// being skipped. A repeated Guid is read again for its own slot.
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

// The result is optional. No library file, or a file without a "MacroInfo" member, yields none,
// while an empty "MacroInfo" array yields a present but empty list.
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

// Files read before are not parsed again while they are unchanged; every kind of change must
// still be seen, including those that keep the size or the modification time.
TEST(MacroLibraryEvents, EveryChangeOfAMacroFileIsSeenOnTheNextRead) {
  // Builds four events whose buttons all equal the argument. With one-digit buttons, the styled
  // text of keys(4), keys(5) and keys(6) has the same length, which is what lets a rewrite keep
  // the file size.
  const auto keys = [](int button) {
    Json::Value document = EventsDocument(4);
    for (Json::Value& event : document["Events"]) event["Button"] = button;
    return document;
  };
  // An hour back, stamped on the file after writing so that a rewrite can be given exactly the
  // modification time the earlier reads saw.
  const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  struct Case {
    const char* change;
    std::function<void(const std::string&)> apply;
    size_t events;
    int button;
  };
  // The first case keeps both size and time, and the second keeps the size with a new time. The
  // third changes the size but restores the old time. Removal must read as an entry with no
  // events.
  const std::vector<Case> cases = {
      {"saved again, same size and time",
       [&](const std::string& path) {
         ASSERT_TRUE(JsonFile::Write(path, keys(5)));
         fs::last_write_time(path, old);
       },
       4, 5},
      {"edited in place, same size",
       [&](const std::string& path) { WriteText(path, JsonFile::StyledText(keys(6))); }, 4, 6},
      {"edited in place, same time",
       [&](const std::string& path) {
         WriteText(path, JsonFile::StyledText(EventsDocument(2)));
         fs::last_write_time(path, old);
       },
       2, 4},
      {"removed", [](const std::string& path) { fs::remove(path); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    TempFolder folder;
    const std::string path = folder.Path() + "m1.mac";
    ASSERT_TRUE(JsonFile::Write(path, keys(4)));
    fs::last_write_time(path, old);
    ASSERT_TRUE(JsonFile::Write(folder.Path() + "macro.config",
                                J(R"({"MacroInfo": [{"MacroName": "a", "Guid": "m1"}]})")));
    // Reading twice before any change lets a kept copy of the parsed file come into use. The read
    // after the change then checks that it was not served stale.
    for (int read = 0; read < 2; ++read) {
      const auto before = ReadMacroLibraryEvents(folder.Path(), "macro.config");
      ASSERT_TRUE(before);
      ASSERT_EQ(before->at(0).size(), 4u);
      EXPECT_EQ(before->at(0)[0].button, 4);
    }
    c.apply(path);
    const auto after = ReadMacroLibraryEvents(folder.Path(), "macro.config");
    ASSERT_TRUE(after);
    ASSERT_EQ(after->at(0).size(), c.events);
    if (c.events > 0) {
      EXPECT_EQ(after->at(0)[0].button, c.button);
    }
  }
}

// Four slots come back whatever the folder holds. Slot g is read from "ShootData_g.Shoot", a
// missing file leaves its slot empty, and a file numbered 4 falls outside the four and is not
// read.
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

// A page's macro folder: the library file written from (name, identifier) pairs, read back, and
// the library object loaded on it.
class MacroFolder {
 public:
  // Replaces macro.config with a "MacroInfo" array holding the pairs in order. The ASSERT returns
  // only from this helper, not from the calling test.
  void WriteLibrary(const std::vector<std::pair<std::string, std::string>>& entries) {
    Json::Value document(Json::objectValue);
    document["MacroInfo"] = Json::Value(Json::arrayValue);
    for (const auto& [name, id] : entries) {
      Json::Value entry(Json::objectValue);
      entry["MacroName"] = name;
      entry["Guid"] = id;
      document["MacroInfo"].append(entry);
    }
    ASSERT_TRUE(JsonFile::Write(LibraryFile(), document));
  }
  // The entries as the file holds them.
  std::vector<MacroEntry> FileEntries() const {
    // Read straight from disk, apart from the MacroLibrary object, so tests can tell what was
    // written from what the object holds.
    std::vector<MacroEntry> entries;
    const Json::Value document = JsonFile::Read(LibraryFile());
    for (const Json::Value& entry : document["MacroInfo"]) {
      entries.push_back({entry["MacroName"].asString(), entry["Guid"].asString()});
    }
    return entries;
  }
  std::string LibraryFile() const { return temp.Path() + "macro.config"; }
  std::string MacroFile(const std::string& id) const { return temp.Path() + id + ".mac"; }
  std::string Bytes(const std::string& path) const { return vantor::testing::ReadText(path); }
  const std::vector<MacroEntry>& Load() { return library.LoadMacroLibrary(temp.Path()); }

  TempFolder temp;
  MacroLibrary library;
};

TEST(MacroLibrary, AMissingLibraryLoadsEmptyAndTheFirstMacroIsMacro1WithoutAFile) {
  MacroFolder f;
  EXPECT_TRUE(f.Load().empty());
  // Adding to a library with no file creates the file with one entry. The identifier is checked
  // only for its timestamp-like shape, and no .mac file exists until the macro is written.
  EXPECT_EQ(f.library.AddMacro(), "macro_1");
  const auto entries = f.FileEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "macro_1");
  EXPECT_TRUE(LooksLikeTimestampId(entries[0].identifier)) << entries[0].identifier;
  EXPECT_EQ(f.library.Entries(), entries);
  EXPECT_EQ(f.temp.Names(), std::vector<std::string>{"macro.config"});  // no macro file yet
  EXPECT_TRUE(f.library.ReadMacroEvents(entries[0].identifier).empty());
}

TEST(MacroLibrary, AnEmptyFolderLoadsNothingAndKeepsTheLibraryShown) {
  MacroFolder f;
  f.WriteLibrary({{"a", "1"}});
  ASSERT_EQ(f.Load().size(), 1u);
  // Loading an empty folder path returns the entries already shown and keeps the earlier folder,
  // rather than clearing them.
  EXPECT_EQ(f.library.LoadMacroLibrary("").size(), 1u);
  EXPECT_EQ(f.library.Folder(), f.temp.Path());
  // A library never loaded on any folder has nowhere to write, so adding returns an empty name and
  // reading events returns nothing.
  MacroLibrary unset;
  EXPECT_EQ(unset.AddMacro(), "");
  EXPECT_TRUE(unset.ReadMacroEvents("1").empty());
}

TEST(MacroLibrary, AddedNamesTakeTheFirstNumberNoNameHoldsIgnoringCase) {
  struct Case {
    std::vector<std::string> names;
    const char* added;
  } cases[] = {
      {{}, "macro_1"},
      {{"Macro_1", "macro_3"}, "macro_2"},
      {{"MACRO_1", "MaCrO_2"}, "macro_3"},
      {{"macro_10", "macro 1", "macro_01"}, "macro_1"},
  };
  // A name blocks the number n only when it equals "macro_n" apart from letter case. So
  // "macro_01", "macro 1" and "macro_10" leave 1 free, and the smallest free number from 1 is
  // taken.
  for (const Case& c : cases) {
    MacroFolder f;
    f.Load();
    // Written after loading: the file, not what was loaded, decides.
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t i = 0; i < c.names.size(); ++i) entries.emplace_back(c.names[i], "id" + std::to_string(i));
    f.WriteLibrary(entries);
    EXPECT_EQ(f.library.AddMacro(), c.added) << ::testing::PrintToString(c.names);
    const auto stored = f.FileEntries();
    ASSERT_EQ(stored.size(), c.names.size() + 1);
    EXPECT_EQ(stored.back().name, c.added);
    EXPECT_EQ(f.library.Entries(), stored);
  }
}

TEST(MacroLibrary, FiftyMacrosAreTheLimitForAddingAndImporting) {
  MacroFolder f;
  f.Load();
  for (int i = 0; i < 50; ++i) ASSERT_EQ(f.library.AddMacro(), "macro_" + std::to_string(i + 1));
  const std::string before = f.Bytes(f.LibraryFile());
  const std::string source = f.temp.Path() + "outside.txt";
  WriteText(source, R"({"Events": []})");
  const auto files = f.temp.Names();

  // At the limit, both calls return "" and leave the library bytes, the folder listing and
  // Entries() as they were.
  EXPECT_EQ(f.library.AddMacro(), "");
  EXPECT_EQ(f.library.ImportMacro(source), "");
  EXPECT_EQ(f.Bytes(f.LibraryFile()), before);
  EXPECT_EQ(f.temp.Names(), files);
  EXPECT_EQ(f.library.Entries().size(), 50u);
}

TEST(MacroLibrary, RenamingRefusesBlankAndTakenNamesAndKeepsTheNameAsTyped) {
  struct Case {
    int index;
    const char* text;
    RenameResult result;
  } cases[] = {
      {1, "   ", RenameResult::Blank},
      {1, "", RenameResult::Blank},
      {1, "\t\n\r\v\f", RenameResult::Blank},
      {1, "\u3000\u00A0\u2003 ", RenameResult::Blank},  // ideographic, no-break and em spaces
      {0, "macro_1", RenameResult::Duplicate},          // its own name
      {0, "MACRO_1", RenameResult::Duplicate},
      {1, "other", RenameResult::Duplicate},            // another entry's name in other case
      {3, "fresh", RenameResult::Failed},               // no such entry
      {-1, "fresh", RenameResult::Failed},
      {1, "  Fire  ", RenameResult::Changed},
      {0, "\u3000x\u2003", RenameResult::Changed},
  };
  // Blank means nothing but whitespace, Unicode spaces included. Duplicate means the text matches,
  // ignoring case, the name of any entry, the renamed one's own included. Failed means the index
  // lies outside 0 to size-1. An accepted name is stored as typed, and the Guid is unchanged.
  for (const Case& c : cases) {
    MacroFolder f;
    f.WriteLibrary({{"macro_1", "a"}, {"Other", "b"}, {"macro_3", "c"}});
    f.Load();
    ASSERT_TRUE(JsonFile::Write(f.MacroFile("b"), J(R"({"MacroName": "Other", "Events": []})")));
    const std::string before = f.Bytes(f.LibraryFile());

    EXPECT_EQ(f.library.RenameMacro(c.index, c.text), c.result) << c.index << " '" << c.text << "'";
    if (c.result == RenameResult::Changed) {
      EXPECT_EQ(f.FileEntries()[static_cast<size_t>(c.index)].name, c.text);
      EXPECT_EQ(f.library.Entries()[static_cast<size_t>(c.index)].name, c.text);
      EXPECT_EQ(f.FileEntries()[static_cast<size_t>(c.index)].identifier, c.index == 0 ? "a" : "b");
    } else {
      // Every refusal leaves the library file byte for byte as it was, because nothing is
      // rewritten.
      EXPECT_EQ(f.Bytes(f.LibraryFile()), before) << c.text;
    }
    // The macro file keeps its old name until it is saved again.
    EXPECT_EQ(JsonFile::Read(f.MacroFile("b"))["MacroName"].asString(), "Other");
  }
}

TEST(MacroLibrary, RemovingShiftsLaterEntriesAndDeletesOnlyThatFile) {
  MacroFolder f;
  f.WriteLibrary({{"macro_1", "a"}, {"macro_2", "b"}, {"macro_3", "c"}});
  for (const char* id : {"a", "b", "c"}) ASSERT_TRUE(JsonFile::Write(f.MacroFile(id), J(R"({"Events": []})")));
  f.Load();

  // RemoveMacro returns the removed index, or -1 when there is no such entry; here 3 is asked of
  // three entries.
  EXPECT_EQ(f.library.RemoveMacro(3), -1);
  EXPECT_EQ(f.library.RemoveMacro(1), 1);
  const std::vector<MacroEntry> left{{"macro_1", "a"}, {"macro_3", "c"}};
  EXPECT_EQ(f.FileEntries(), left);
  EXPECT_EQ(f.library.Entries(), left);
  EXPECT_TRUE(Exists(f.MacroFile("a")));
  EXPECT_FALSE(Exists(f.MacroFile("b")));
  EXPECT_TRUE(Exists(f.MacroFile("c")));
  // The freed name is the next one given out.
  EXPECT_EQ(f.library.AddMacro(), "macro_2");
  // A macro never saved has no file to delete.
  EXPECT_EQ(f.library.RemoveMacro(2), 2);
  EXPECT_EQ(f.FileEntries(), left);
}

TEST(MacroLibrary, AnIdentifierThatIsNotAPlainFileNameIsNeverUsedAsAPath) {
  MacroFolder f;
  fs::create_directories(f.temp.File("sub"));
  const std::string victim = f.temp.Path() + "sub/victim.mac";
  ASSERT_TRUE(JsonFile::Write(victim, J(R"({"Events": [{"Action": "down", "Button": 4, "Type": 10, "Delay": "1"}]})")));
  const std::string before = f.Bytes(victim);
  // The first two identifiers point into or above the folder. "s" is shared by two entries so that
  // removal can be checked against a file that is still in use.
  f.WriteLibrary({{"bad", "sub/victim"}, {"up", "../sub/victim"}, {"shared", "s"}, {"again", "s"}});
  ASSERT_TRUE(JsonFile::Write(f.MacroFile("s"), J(R"({"Events": []})")));
  f.Load();

  // For a path-like identifier, reading gives nothing and writing is refused. Export succeeds with
  // an empty file, the same result a macro without a file gets.
  for (int index : {0, 1}) {
    EXPECT_TRUE(f.library.ReadMacroEvents(f.library.Entries()[static_cast<size_t>(index)].identifier).empty());
    EXPECT_FALSE(f.library.WriteMacro(index, {J(R"({"Type": 10})")}));
    const std::string exported = f.temp.Path() + "export.mac";
    EXPECT_TRUE(f.library.ExportMacro(index, exported));
    EXPECT_EQ(f.Bytes(exported), "");
  }
  // Such entries are still dropped from the library, but the file they name is not deleted. Later
  // entries shift down after each removal, so index 0 is always the next one.
  EXPECT_EQ(f.library.RemoveMacro(0), 0);
  EXPECT_EQ(f.library.RemoveMacro(0), 0);
  EXPECT_EQ(f.Bytes(victim), before);
  // Two entries naming one file: removing one keeps the file the other still plays.
  EXPECT_EQ(f.library.RemoveMacro(0), 0);
  EXPECT_TRUE(Exists(f.MacroFile("s")));
}

TEST(MacroLibrary, EventsTravelAsJsonAndDelaysAreWrittenAsText) {
  MacroFolder f;
  f.WriteLibrary({{"macro_1", "m"}});
  f.Load();
  // Delays appear as a number, as text, as a number above 65535, and not at all. "Version" and the
  // per-event "Extra" are members that WriteMacro must carry through.
  ASSERT_TRUE(JsonFile::Write(f.MacroFile("m"), J(R"({"MacroName": "old", "Version": 64, "Events": [
      {"Action": "down", "Button": 4, "Type": 10, "Delay": 0, "Extra": {"kept": true}},
      {"Action": "up", "Button": 4, "Type": 10, "Delay": "35"},
      {"Action": "down", "Button": 1, "Type": 1, "Delay": 70000},
      {"Action": "up", "Button": 1, "Type": 1}]})")));

  const std::vector<Json::Value> events = f.library.ReadMacroEvents("m");
  ASSERT_EQ(events.size(), 4u);
  Json::Value document(Json::objectValue);
  for (const Json::Value& e : events) document["Events"].append(e);
  const auto read = ReadMacroEvents(document);
  EXPECT_EQ(read[0].delay, 0);
  EXPECT_EQ(read[1].delay, 35);

  ASSERT_TRUE(f.library.RenameMacro(0, "Renamed") == RenameResult::Changed);
  ASSERT_TRUE(f.library.WriteMacro(0, events));
  const Json::Value written = JsonFile::Read(f.MacroFile("m"));
  // "MacroName" comes from the renamed entry and "Guid" from the identifier, and other members
  // stay. Each delay is written as text: 70000 is held at "65535", and a missing delay becomes
  // "0".
  EXPECT_EQ(written, J(R"({"MacroName": "Renamed", "Guid": "m", "Version": 64, "Events": [
      {"Action": "down", "Button": 4, "Type": 10, "Delay": "0", "Extra": {"kept": true}},
      {"Action": "up", "Button": 4, "Type": 10, "Delay": "35"},
      {"Action": "down", "Button": 1, "Type": 1, "Delay": "65535"},
      {"Action": "up", "Button": 1, "Type": 1, "Delay": "0"}]})"));
  EXPECT_EQ(f.library.ReadMacroEvents("m").size(), 4u);

  // No events: no "Events" member at all, and values that are not events are not written.
  ASSERT_TRUE(f.library.WriteMacro(0, {Json::Value(), Json::Value("text")}));
  EXPECT_EQ(JsonFile::Read(f.MacroFile("m")), J(R"({"MacroName": "Renamed", "Guid": "m", "Version": 64})"));
  EXPECT_TRUE(f.library.ReadMacroEvents("m").empty());
  // Index 1 does not exist in a one-entry library, so writing is refused.
  EXPECT_FALSE(f.library.WriteMacro(1, events));
}

TEST(MacroLibrary, ExportCopiesTheFileByteForByteAndANeverSavedMacroAsAnEmptyFile) {
  MacroFolder f;
  f.WriteLibrary({{"saved", "s"}, {"never", "n"}, {"broken", "d"}});
  f.Load();
  const std::string odd = "// not even styled\n{\"Events\":[{\"Type\":10}] ,\"x\":1}";
  WriteText(f.MacroFile("s"), odd);
  fs::create_directories(f.MacroFile("d"));  // there, but not a file that can be read
  const std::string target = f.temp.Path() + "out.mac";

  // Export copies the stored bytes, comment and spacing included, without parsing them.
  EXPECT_TRUE(f.library.ExportMacro(0, target));
  EXPECT_EQ(f.Bytes(target), odd);
  EXPECT_TRUE(f.library.ExportMacro(1, target));
  EXPECT_TRUE(Exists(target));
  EXPECT_EQ(f.Bytes(target), "");

  // The target is given known text so the refused exports below can be shown not to truncate or
  // replace it.
  WriteText(target, "kept");
  // Entry 2's file is a folder that cannot be read, and index 3 does not exist. Both return false,
  // as does an empty target path.
  EXPECT_FALSE(f.library.ExportMacro(2, target));
  EXPECT_FALSE(f.library.ExportMacro(3, target));
  EXPECT_FALSE(f.library.ExportMacro(0, ""));
  EXPECT_EQ(f.Bytes(target), "kept");
}

TEST(MacroLibrary, ImportKeepsTheFileUnderAGeneratedNameOrAddsNothing) {
  MacroFolder f;
  f.WriteLibrary({{"macro_1", "a"}});
  f.Load();
  const std::string source = f.temp.Path() + "shared.mac";
  const std::string text =
      R"({"MacroName": "From a friend", "Guid": "elsewhere", "Events": [{"Action": "down", "Button": 5, "Type": 10, "Delay": "7"}]})";
  WriteText(source, text);

  // Import takes the next free macro_n name and ignores the source's own "MacroName" and "Guid".
  const std::string name = f.library.ImportMacro(source);
  EXPECT_EQ(name, "macro_2");
  const auto entries = f.FileEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].name, "macro_2");
  // The new file under the generated identifier holds the source bytes exactly.
  EXPECT_EQ(f.Bytes(f.MacroFile(entries[1].identifier)), text);
  const auto events = f.library.ReadMacroEvents(entries[1].identifier);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["Button"].asInt(), 5);

  // Sources that cannot be read add no entry and write nothing.
  fs::create_directories(f.temp.File("folder.mac"));
  const std::string library = f.Bytes(f.LibraryFile());
  const auto files = f.temp.Names();
  for (const std::string& bad : {std::string(), f.temp.Path() + "missing.mac", f.temp.File("folder.mac")}) {
    EXPECT_EQ(f.library.ImportMacro(bad), "") << bad;
  }
  EXPECT_EQ(f.Bytes(f.LibraryFile()), library);
  EXPECT_EQ(f.temp.Names(), files);
  EXPECT_EQ(f.library.Entries().size(), 2u);
}

TEST(MacroLibrary, AnUnusableLibraryReadsEmptyAndIsKeptAsideWhenReplaced) {
  for (const char* text : {"{ not json", R"({"MacroInfo": 5, "Other": 1})", "[1, 2]"}) {
    MacroFolder f;
    WriteText(f.LibraryFile(), text);
    EXPECT_TRUE(f.Load().empty()) << text;
    EXPECT_EQ(f.library.RenameMacro(0, "x"), RenameResult::Failed);
    EXPECT_EQ(f.library.RemoveMacro(0), -1);
    EXPECT_EQ(f.Bytes(f.LibraryFile()), text);  // nothing written by refused operations

    EXPECT_EQ(f.library.AddMacro(), "macro_1");
    EXPECT_EQ(f.FileEntries().size(), 1u);
    // The first add replaces the unusable library after copying its exact text to
    // macro.config.bak.
    EXPECT_EQ(f.Bytes(f.LibraryFile() + ".bak"), text);
  }
  // Other members of a usable library stay.
  MacroFolder f;
  // A library with no "MacroInfo" at all counts as usable. Its other members survive the add, and
  // no backup is made.
  WriteText(f.LibraryFile(), R"({"Other": 1})");
  f.Load();
  EXPECT_EQ(f.library.AddMacro(), "macro_1");
  EXPECT_EQ(JsonFile::Read(f.LibraryFile())["Other"], 1);
  EXPECT_FALSE(Exists(f.LibraryFile() + ".bak"));
}

}  // namespace
}  // namespace vantor
