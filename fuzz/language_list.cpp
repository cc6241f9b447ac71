// "Language.config" as the first start and the settings window read it: the language list, and
// the language a locale picks from it.
#include <cstdint>
#include <string>

#include "app/language.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::PutFile("Language.config", fuzz::Text(data, size));
  const std::vector<vantor::LanguageEntry> list = vantor::ReadLanguageList(path);
  for (const char* locale : {"de_DE.UTF-8", "zh_TW", "th", "", "C"}) vantor::LanguageIdForLocale(locale, list);
  return 0;
}
