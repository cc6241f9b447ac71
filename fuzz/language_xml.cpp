// A language text table ("lan_*.xml") and the resource index ("res.xml") as the skin loads them
// from its folder: every text id of the table looked up, the index's names resolved.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "ui/ui_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vantor::ui::CResourceManager;
  const std::string path = fuzz::PutFile("lan_fuzz.xml", fuzz::Text(data, size));
  CResourceManager& resources = *CResourceManager::GetInstance();
  if (resources.LoadLanguage(path.c_str())) {
    resources.GetText("app_title");
    resources.HasText("");
    resources.GetTextLanguage();
  }
  resources.ResetResourceMap();
  if (resources.LoadResource(path.c_str())) {
    resources.GetXmlPath("XML_MAIN");
    resources.GetImagePath("logo");
  }
  return 0;
}
