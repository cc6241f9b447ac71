#pragma once
// The program's languages: the list in "Language.config" (default data folder), the user's
// choice kept as the language id in the settings store, and applying one: font faces, the text
// table of the skin, every shown text reloaded.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_store.h"

namespace vantor {

struct LanguageEntry {
  std::string name;    // the toolkit's current language ("en", "zh-CN", ...)
  std::string file;    // text table file in the skin folder
  uint32_t id = 0;     // kept in the settings store
  std::string textId;  // how the settings window names it
};

// The entries of the file's "Language" array in order; empty when the file does not parse.
std::vector<LanguageEntry> ReadLanguageList(const std::string& configPath);

// The language that a font table index rule picks: Thai needs its own face.
inline constexpr int kThaiLanguageIndex = 15;
inline constexpr const char* kDefaultFontFace = "Verdana Unicode MS";
inline constexpr const char* kThaiFontFace = "Noto Sans Thai";
// The text table loaded before the saved language is applied.
inline constexpr const char* kStartupTextTable = "lan_cn.xml";
// The id looked for when the settings key exists without a language value.
inline constexpr uint32_t kFallbackLanguageId = 520;

// The id of the listed language that a locale ("de_DE.UTF-8", "zh_TW") asks for: the same
// language and region, else the same language, else English (the first start's choice, as an
// installer would make it).
uint32_t LanguageIdForLocale(std::string_view locale, const std::vector<LanguageEntry>& list);
// At the first start the settings key is created and given the language of the user's locale.
void CreateSettingsKeyOnFirstStart(SettingsStore& store, const std::string& configPath, std::string_view locale);

// Replaces the toolkit's shared font table with the program's sizes in one face.
void ResetFonts(const char* face);

class LanguageController {
 public:
  LanguageController(SettingsStore store, std::string configPath);

  // The index of the saved language in the list; 0 when there is none.
  int ReadSavedLanguage() const;
  // Applies the language at index: fonts, language name, text table, texts reloaded, the id
  // saved. False (nothing done) when index is already the current one.
  bool ApplyLanguage(int index);
  int CurrentIndex() const { return current_; }

 private:
  SettingsStore store_;
  std::string configPath_;
  int current_ = -1;
};

}  // namespace vantor
