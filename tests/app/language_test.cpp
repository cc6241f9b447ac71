/*
 * Checks LanguageController against the shipped language list: reading a saved id back as a list
 * index, applying an index (saving its id, switching the resource manager's language, resetting
 * fonts) and choosing an id from the locale on first start. Each test gets a temporary home, a
 * settings store and a paint manager from the fixture.
 */
#include "app/language.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/app_test_util.h"
#include "ui/ui_manager.h"

namespace vantor {
namespace {

// The list the program ships; every index expected below depends on the order of its entries.
const std::string kConfig = std::string(VANTOR_SOURCE_DIR) + "/DefaultData/Language.config";

class LanguageTest : public ::testing::Test {
 protected:
  // Dereferences the font info unchecked, so it may only be asked for ids the manager holds.
  std::string FontFace(int id) { return manager.GetFontInfo(id)->face; }
  // Declared before store, so it is constructed before it and destroyed after it.
  app_test::TempHome home;
  SettingsStore store;
  ui::CPaintManagerUI manager;
};

TEST_F(LanguageTest, SavedLanguageIsFoundByItsId) {
  struct Case {
    const char* what;
    bool key;
    std::optional<uint32_t> id;
    std::string config;
    int index;
  };
  const Case cases[] = {
      {"no key", false, std::nullopt, kConfig, 0},
      {"key without value looks for 520", true, std::nullopt, kConfig, 0},
      {"traditional Chinese", true, 1028, kConfig, 2},
      {"Thai", true, 1054, kConfig, 15},
      {"unknown id", true, 4242, kConfig, 0},
      {"no list", true, 1028, "/nonexistent/Language.config", 0},
  };
  // The store file is removed each round so that a key or value written by one case cannot reach
  // the next.
  for (const Case& c : cases) {
    std::filesystem::remove(store.File());
    if (c.key) {
      ASSERT_TRUE(store.CreateKey(ApplicationSettingsKey()));
    }
    if (c.id) {
      ASSERT_TRUE(store.SetDword(ApplicationSettingsKey(), "LANGUAGE", *c.id));
    }
    // Every case that finds no matching id, no key or no list yields index 0.
    EXPECT_EQ(LanguageController(store, c.config).ReadSavedLanguage(), c.index) << c.what;
  }
}

TEST_F(LanguageTest, ApplyingSavesTheIdOnlyIntoAnExistingKeyAndOnlyOnChange) {
  LanguageController withoutKey(store, kConfig);
  // Applying still reports success here, though nothing is written.
  EXPECT_TRUE(withoutKey.ApplyLanguage(1));
  EXPECT_FALSE(store.KeyExists(ApplicationSettingsKey()));  // opened, never created

  ASSERT_TRUE(store.CreateKey(ApplicationSettingsKey()));
  LanguageController language(store, kConfig);
  EXPECT_TRUE(language.ApplyLanguage(2));
  EXPECT_EQ(store.QueryDword(ApplicationSettingsKey(), "LANGUAGE"), 1028u);
  EXPECT_STREQ(ui::CResourceManager::GetInstance()->GetLanguage(), "zh-TW");
  // A different value is written by hand so that any write made by the repeated apply would show.
  ASSERT_TRUE(store.SetDword(ApplicationSettingsKey(), "LANGUAGE", 7));
  EXPECT_FALSE(language.ApplyLanguage(2));  // the same language again writes nothing
  EXPECT_EQ(store.QueryDword(ApplicationSettingsKey(), "LANGUAGE"), 7u);

  EXPECT_TRUE(language.ApplyLanguage(99));  // beyond the list: an empty language, id 0
  EXPECT_EQ(store.QueryDword(ApplicationSettingsKey(), "LANGUAGE"), 0u);
  EXPECT_STREQ(ui::CResourceManager::GetInstance()->GetLanguage(), "");
}

TEST_F(LanguageTest, FontsAreResetOnlyWhenTheFaceMayChange) {
  LanguageController language(store, kConfig);
  ASSERT_TRUE(language.ApplyLanguage(15));
  // rfind with position 0 is a prefix test: the face only has to start with the Thai name. The
  // same apply also sets size 18, bold on font 50 and underline on font 1.
  EXPECT_EQ(FontFace(2).rfind(kThaiFontFace, 0), 0u);
  EXPECT_EQ(manager.GetFontInfo(2)->size, 18);
  EXPECT_TRUE(manager.GetFontInfo(50)->bold);
  EXPECT_TRUE(manager.GetFontInfo(1)->underline);

  ASSERT_TRUE(language.ApplyLanguage(7));  // from Thai: back to the common face
  EXPECT_EQ(FontFace(2).rfind(kDefaultFontFace, 0), 0u);

  // A face no language uses serves as a probe: any font reset would replace it.
  manager.AddFont(2, "Marker", 18, false, false, false, true);
  ASSERT_TRUE(language.ApplyLanguage(9));  // between two languages of the common face: untouched
  EXPECT_EQ(FontFace(2), "Marker");
  ASSERT_TRUE(language.ApplyLanguage(0));  // Simplified Chinese always resets
  EXPECT_EQ(FontFace(2).rfind(kDefaultFontFace, 0), 0u);
}

TEST_F(LanguageTest, FirstStartTakesTheLanguageOfTheLocale) {
  const std::vector<LanguageEntry> list = ReadLanguageList(kConfig);
  struct Case {
    const char* locale;
    uint32_t id;
  };
  for (const Case& c : {Case{"de_DE.UTF-8", 1031}, Case{"zh_TW.UTF-8", 1028}, Case{"zh_CN", 2052}, Case{"pt_PT.UTF-8", 1046},
                        Case{"th_TH", 1054}, Case{"C.UTF-8", 1033}, Case{"", 1033}, Case{"sw_KE", 1033}}) {
    // Locales with no entry, "C" and the empty string all fall back to 1033.
    EXPECT_EQ(LanguageIdForLocale(c.locale, list), c.id) << c.locale;
  }
  CreateSettingsKeyOnFirstStart(store, kConfig, "fr_FR.UTF-8");
  EXPECT_EQ(store.QueryDword(ApplicationSettingsKey(), "LANGUAGE"), 1036u);
  // The key exists after the first call, so this call writes nothing.
  CreateSettingsKeyOnFirstStart(store, kConfig, "de_DE.UTF-8");  // only the first start
  EXPECT_EQ(store.QueryDword(ApplicationSettingsKey(), "LANGUAGE"), 1036u);
  // Id 1036 sits at entry 6 of the shipped list.
  EXPECT_EQ(LanguageController(store, kConfig).ReadSavedLanguage(), 6);
}

}  // namespace
}  // namespace vantor
