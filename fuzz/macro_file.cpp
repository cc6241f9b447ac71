// A macro file (".mac") as the macro editor and the device pages read it: the events loaded into
// the editor's action list and saved back, and the same file packed into the mouse's macro image.
#include <cstdint>
#include <string>
#include <vector>

#include "devices/protocol/mouse_protocol.h"
#include "fuzz/fuzz_support.h"
#include "macros/model/macro_actions.h"
#include "macros/model/macro_event.h"
#include "macros/model/macro_library.h"
#include "profiles/model/json_file.h"

namespace {

constexpr const char* kIdentifier = "20240101120000000";

// A library of one macro whose file is the fuzzer's input.
const std::string& LibraryFolder() {
  static const std::string folder = [] {
    fuzz::PutFile(vantor::kMacroLibraryFile,
                  std::string("{\"MacroInfo\":[{\"MacroName\":\"m\",\"Guid\":\"") + kIdentifier + "\"}]}\n");
    return fuzz::ScratchFolder();
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  const std::string_view text = fuzz::Text(data, size);
  const std::string& folder = LibraryFolder();
  fuzz::PutFile(std::string(kIdentifier) + kMacroFileExtension, text);

  std::vector<std::vector<MacroEvent>> macros;
  if (auto events = ReadMacroLibraryEvents(folder, kMacroLibraryFile)) macros = std::move(*events);
  macros.push_back(ReadMacroEvents(JsonFile::Parse(text)));
  for (const auto& macro : macros) {
    for (const MacroEvent& event : macro) PackMacroEvent(event);
  }
  std::vector<size_t> counts;
  for (const auto& macro : macros) counts.push_back(macro.size());
  const std::vector<uint8_t> image = BuildEventImage(macros);
  if (image.size() != EventImageSize(counts)) std::abort();

  MacroLibrary library;
  library.LoadMacroLibrary(folder);
  const std::vector<Json::Value> stored = library.ReadMacroEvents(kIdentifier);
  MacroActionList list;
  list.Load(stored);
  for (const Json::Value& event : stored) RenderMacroEvent(event);
  library.WriteMacro(0, list.PrepareSave());
  return 0;
}
