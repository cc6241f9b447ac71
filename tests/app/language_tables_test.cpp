// The skin's text tables that Language.config lists, read from the source skin folder: each one
// exists and parses, carries a language tag of its entry's language, uses only ids of the English
// table and keeps every English text's printf conversions. English and Simplified Chinese are
// complete; the other tables may lag behind new English ids (the program then shows the id).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/language.h"
#include "keys_lighting/model/key_tables.h"

namespace vantor {

// Names a list entry in gtest's messages.
static void PrintTo(const LanguageEntry& entry, std::ostream* os) {
  *os << entry.file << " (" << entry.name << ")";
}

namespace {

namespace fs = std::filesystem;

const fs::path kSourceSkin = fs::path(VANTOR_SOURCE_DIR) / "skin";
constexpr const char* kEnglishFile = "lan_en.xml";

std::string ConfigPath() { return std::string(VANTOR_SOURCE_DIR) + "/DefaultData/Language.config"; }

// Tables that must do more than the rest: hold every English id, or carry a tag of the script
// that the program shapes their glyphs for.
struct Requirement {
  bool complete;
  std::string_view langPrefix;
};
const std::map<std::string, Requirement, std::less<>> kRequirements = {
    {"lan_en.xml", {true, "en"}},
    {"lan_cn.xml", {true, "zh"}},
    {"lan_tw.xml", {false, "zh"}},
    {"lan_th.xml", {false, "th"}},
};

struct Table {
  std::string lang;
  std::vector<std::pair<std::string, std::string>> texts;  // id and value of each element, in order
};

::testing::AssertionResult LoadTable(const std::string& file, Table* table) {
  const fs::path path = kSourceSkin / file;
  if (!fs::is_regular_file(path)) return ::testing::AssertionFailure() << path << " does not exist";
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
  if (!parsed) {
    return ::testing::AssertionFailure() << path << ": " << parsed.description() << " at offset " << parsed.offset;
  }
  const pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "Language") {
    return ::testing::AssertionFailure() << path << ": the root is <" << root.name() << ">, not <Language>";
  }
  table->lang = root.attribute("lang").value();
  for (const pugi::xml_node text : root.children()) {
    if (text.type() == pugi::node_element) {
      table->texts.emplace_back(text.attribute("id").value(), text.attribute("value").value());
    }
  }
  return ::testing::AssertionSuccess();
}

// The English texts by id; empty when the English table does not load (its own entry says why).
const std::map<std::string, std::string>& English() {
  static const std::map<std::string, std::string> english = [] {
    Table table;
    std::map<std::string, std::string> byId;
    if (LoadTable(kEnglishFile, &table)) byId.insert(table.texts.begin(), table.texts.end());
    return byId;
  }();
  return english;
}

// The printf conversions of a text in order ("%d", "%5.2f", ...); "%%" is none. A lone '%'
// before a letter or a flag counts too: printf would take it as one.
std::vector<std::string> Conversions(std::string_view text) {
  constexpr std::string_view kFlagsWidthLength = "-+ #0123456789.*hlLqjzt";
  std::vector<std::string> found;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && kFlagsWidthLength.find(text[end]) != std::string_view::npos) ++end;
    found.emplace_back(text.substr(i, std::min(end + 1, text.size()) - i));
    i = end;
  }
  return found;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool StartsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

TEST(LanguageTables, ListNamesEachTableWithRequirementsOnce) {
  const std::vector<LanguageEntry> list = ReadLanguageList(ConfigPath());
  for (const auto& required : kRequirements) {
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [&](const LanguageEntry& e) { return e.file == required.first; }), 1)
        << required.first;
  }
}

class LanguageTable : public ::testing::TestWithParam<LanguageEntry> {};

TEST_P(LanguageTable, KeepsToTheEnglishTable) {
  const LanguageEntry& entry = GetParam();
  const std::map<std::string, std::string>& english = English();
  ASSERT_FALSE(english.empty()) << kEnglishFile << " does not load";
  Table table;
  ASSERT_TRUE(LoadTable(entry.file, &table));

  ASSERT_FALSE(table.lang.empty()) << entry.file << " has no lang attribute";
  const std::string lang = Lower(table.lang);
  EXPECT_TRUE(StartsWith(lang, Lower(entry.name.substr(0, entry.name.find('-')))))
      << "lang=\"" << table.lang << "\" is not a tag of " << entry.name;
  const auto requirement = kRequirements.find(entry.file);
  if (requirement != kRequirements.end()) {
    EXPECT_TRUE(StartsWith(lang, requirement->second.langPrefix))
        << "lang=\"" << table.lang << "\" must start with \"" << requirement->second.langPrefix << "\"";
  }

  std::set<std::string> ids;
  for (const auto& [id, value] : table.texts) {
    EXPECT_TRUE(ids.insert(id).second) << "id \"" << id << "\" appears twice";
    const auto englishText = english.find(id);
    if (englishText == english.end()) {
      ADD_FAILURE() << "id \"" << id << "\" is not in " << kEnglishFile;
      continue;
    }
    EXPECT_EQ(Conversions(value), Conversions(englishText->second))
        << id << ": \"" << value << "\" against English \"" << englishText->second << "\"";
  }

  if (requirement != kRequirements.end() && requirement->second.complete) {
    for (const auto& englishEntry : english) {
      EXPECT_EQ(ids.count(englishEntry.first), 1u) << "id \"" << englishEntry.first << "\" is missing";
    }
  }
}

// The macro count message follows a write that did not happen: the image holds that many events
// more than the device's memory. Every table says so, with the count.
TEST(LanguageTablesMacroMessage, TellsThatTheMacrosWereNotWritten) {
  EXPECT_EQ(English().at("message_text_16"),
            "The macros were not written: the number of events exceeds what the device can hold by %d.");
  for (const LanguageEntry& entry : ReadLanguageList(ConfigPath())) {
    Table table;
    ASSERT_TRUE(LoadTable(entry.file, &table));
    const auto text = std::find_if(table.texts.begin(), table.texts.end(),
                                   [](const auto& t) { return t.first == "message_text_16"; });
    ASSERT_NE(text, table.texts.end()) << entry.file;
    EXPECT_EQ(Conversions(text->second), std::vector<std::string>{"%d"}) << entry.file;
  }
}

// Every key function the tables offer is named in English and Chinese: the key panel's lists
// and the pages' key lists show these names.
TEST(LanguageTablesKeyNames, EveryKeyTableNameHasItsText) {
  for (const char* file : {kEnglishFile, "lan_cn.xml"}) {
    Table table;
    ASSERT_TRUE(LoadTable(file, &table));
    std::set<std::string> ids;
    for (const auto& text : table.texts) ids.insert(text.first);
    for (auto tableOf : {MouseButtonTable, DpiFunctionTable, MediaTable, SystemTable, EditShortcutTable,
                         SpecialEntries, KeyboardTable}) {
      for (const KeyTableEntry& entry : tableOf()) {
        if (entry.nameKey && *entry.nameKey) {
          EXPECT_EQ(ids.count(entry.nameKey), 1u) << file << ": " << entry.nameKey;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(LanguageTables, LanguageTable, ::testing::ValuesIn(ReadLanguageList(ConfigPath())),
                         [](const ::testing::TestParamInfo<LanguageEntry>& tc) {
                           std::string name = fs::path(tc.param.file).stem().string();
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name.empty() ? "entry_" + std::to_string(tc.index) : name;
                         });

}  // namespace
}  // namespace vantor
