/*
 * Reads the language list from a JSON config and maps a locale to a listed language id at first
 * start. It switches languages by rebuilding the shared font table and reloading the skin's text
 * table. ReadSavedLanguage and ApplyLanguage each read the list file again on every call. Each
 * applied change writes the chosen id back to the settings store.
 */
#include "app/language.h"

#include <array>
#include <cctype>
#include <string>

#include "profiles/model/json_access.h"
#include "profiles/model/json_file.h"
#include "ui/ui_manager.h"
#include "ui/ui_resource.h"

namespace vantor {

namespace {

constexpr const char* kLanguageValueName = "LANGUAGE";

struct FontRow {
  int id;
  int size;
  bool bold;
  bool underline;
};
// Font 0 is also the default font (13 px).
constexpr int kDefaultFontSize = 13;
// Row 0 is added before the default font is set. The ids are not contiguous, and 50 is the only
// bold row.
constexpr std::array<FontRow, 13> kFontTable{{
    {0, 15, false, false},
    {1, 14, false, true},
    {2, 18, false, false},
    {3, 30, false, false},
    {4, 16, false, false},
    {5, 20, false, false},
    {6, 22, false, false},
    {7, 14, false, false},
    {8, 12, false, false},
    {9, 11, false, false},
    {10, 10, false, false},
    {11, 28, false, false},
    {50, 18, true, false},
}};

// The faces the language rule names may be missing on a Linux desktop; pango takes the first
// family of the list that exists, so the skin's Noto Sans stands in for them.
std::string FamilyList(const char* face) { return std::string(face) + ",Noto Sans"; }

}  // namespace

std::vector<LanguageEntry> ReadLanguageList(const std::string& configPath) {
  std::vector<LanguageEntry> entries;
  const Json::Value config = JsonFile::Read(configPath);
  const Json::Value& list = Get(config, "Language");
  if (!list.isArray()) return entries;
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    const Json::Value& e = Get(list, i);
    entries.push_back({ReadText(Get(e, "Language_name")), ReadText(Get(e, "Language_file")),
                       static_cast<uint32_t>(ReadInt(Get(e, "Language_ID"))), ReadText(Get(e, "Language_text"))});
  }
  return entries;
}

uint32_t LanguageIdForLocale(std::string_view locale, const std::vector<LanguageEntry>& list) {
  constexpr uint32_t kEnglishId = 1033;
  // Example: "de_DE.UTF-8" becomes the tag "de-de" and the language "de". An entry named "de-DE"
  // matches in the first loop; otherwise "de" or "de-AT" matches in the second. "C", "POSIX" and
  // an empty locale give 1033.
  std::string tag(locale.substr(0, locale.find_first_of(".@")));
  for (char& c : tag) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string language = tag.substr(0, tag.find('-'));
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  if (tag.empty() || tag == "c" || tag == "posix") return kEnglishId;
  for (const LanguageEntry& e : list) {
    if (lower(e.name) == tag) return e.id;
  }
  for (const LanguageEntry& e : list) {
    const std::string name = lower(e.name);
    if (name.substr(0, name.find('-')) == language) return e.id;
  }
  return kEnglishId;
}

void CreateSettingsKeyOnFirstStart(SettingsStore& store, const std::string& configPath, std::string_view locale) {
  const std::string key = ApplicationSettingsKey();
  // Runs once only. An existing key, or a key that cannot be created, leaves the store untouched.
  if (store.KeyExists(key) || !store.CreateKey(key)) return;
  store.SetDword(key, kLanguageValueName, LanguageIdForLocale(locale, ReadLanguageList(configPath)));
}

void ResetFonts(const char* face) {
  const std::string family = FamilyList(face);
  ui::CPaintManagerUI::RemoveAllSharedFonts();
  for (ui::CPaintManagerUI* manager : ui::CPaintManagerUI::GetPaintManagers()) manager->RemoveAllFonts(false);
  ui::CPaintManagerUI scratch;  // shared fonts belong to every manager; any one adds them
  // The last argument adds the font as shared, so every manager sees it after the per-manager
  // fonts were removed.
  scratch.AddFont(kFontTable[0].id, family.c_str(), kFontTable[0].size, false, false, false, true);
  scratch.SetDefaultFont(family.c_str(), kDefaultFontSize, false, false, false, true);
  for (size_t i = 1; i < kFontTable.size(); ++i) {
    const FontRow& row = kFontTable[i];
    scratch.AddFont(row.id, family.c_str(), row.size, row.bold, row.underline, false, true);
  }
}

LanguageController::LanguageController(SettingsStore store, std::string configPath)
    : store_(std::move(store)), configPath_(std::move(configPath)) {}

int LanguageController::ReadSavedLanguage() const {
  const std::string key = ApplicationSettingsKey();
  if (!store_.KeyExists(key)) return 0;
  // A missing value looks up 520. An id not found in the list gives index 0.
  const uint32_t id = store_.QueryDword(key, kLanguageValueName).value_or(kFallbackLanguageId);
  const std::vector<LanguageEntry> list = ReadLanguageList(configPath_);
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].id == id) return static_cast<int>(i);
  }
  return 0;
}

bool LanguageController::ApplyLanguage(int index) {
  // current_ starts at -1, so the first call always applies.
  if (index == current_) return false;
  if (index == kThaiLanguageIndex) {
    ResetFonts(kThaiFontFace);
  } else if (index == 0 || index == 2 || current_ == kThaiLanguageIndex || current_ == -1 || current_ == 0 ||
             current_ == 2) {
    ResetFonts(kDefaultFontFace);
  }
  current_ = index;
  const std::vector<LanguageEntry> list = ReadLanguageList(configPath_);
  // An index beyond the list applies an empty language, as an unreadable list does.
  const LanguageEntry entry = index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)]
                                                                                     : LanguageEntry{};
  ui::CResourceManager* resources = ui::CResourceManager::GetInstance();
  resources->SetLanguage(entry.name.c_str());
  resources->LoadLanguage(entry.file.c_str());
  resources->ReloadText();
  // An index outside the list stores the empty entry's id, 0.
  store_.SetDword(ApplicationSettingsKey(), kLanguageValueName, entry.id);
  return true;
}

}  // namespace vantor
