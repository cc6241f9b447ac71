// "main.ini" as the main window reads it at start (the background kept in "SKINIMAGE") and as the
// skin frame writes it back, one key at a time. A value written must read back as written.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/ini_file.h"
#include "windows/model/skin_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  const std::string path = fuzz::PutFile(kSkinIniFile, fuzz::Text(data, size));
  const std::string flags = GetPrivateProfileString(kSkinIniSection, "FLAGS", "", path);
  const std::string image = GetPrivateProfileString(kSkinIniSection, "IMAGE", "", path);
  const std::string colour = GetPrivateProfileString(kSkinIniSection, "COLOR", "", path);
  SkinChoiceFromIni(flags, image, colour);

  const std::string changed = image + "x";
  if (WritePrivateProfileString(kSkinIniSection, "IMAGE", changed, path)) {
    if (GetPrivateProfileString(kSkinIniSection, "IMAGE", "", path) != changed) std::abort();
    if (GetPrivateProfileString(kSkinIniSection, "FLAGS", "", path) != flags) std::abort();
    if (GetPrivateProfileString(kSkinIniSection, "COLOR", "", path) != colour) std::abort();
  }
  return 0;
}
