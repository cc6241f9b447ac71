// A macro library file ("macro.config") as the macro panel and the device pages read it: names
// listed, entries loaded, each entry's macro file looked up, and the panel's edits (add, rename,
// remove) made on whatever the file holds.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "macros/model/macro_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  const std::string path = fuzz::PutFile(kMacroLibraryFile, fuzz::Text(data, size));
  ReadMacroNames(path);
  ReadMacroLibraryEvents(fuzz::ScratchFolder(), kMacroLibraryFile);

  MacroLibrary library;
  library.LoadMacroLibrary(fuzz::ScratchFolder());
  library.Names();
  if (!library.Entries().empty()) {
    library.ReadMacroEvents(library.Entries().front().identifier);
    library.RenameMacro(0, "renamed");
    library.RenameMacro(0, " \t");
  }
  library.AddMacro();
  const int last = static_cast<int>(library.Entries().size()) - 1;
  library.WriteMacro(last, {});
  library.RemoveMacro(last);
  fuzz::RemoveFile(std::string(kMacroLibraryFile) + ".bak");
  return 0;
}
