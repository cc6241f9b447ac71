// A layout file of the skin as the windows build their control trees from it: the toolkit's
// builder makes every control the file names, with its attributes, fonts, default lists, styles
// and included files (looked for in the scratch folder, the resource path here), and the window's
// paint manager lays the tree out.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "ui/ui_builder.h"
#include "ui/ui_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor::ui;
  static const bool pathSet = [] {
    CPaintManagerUI::SetResourcePath(fuzz::ScratchFolder().c_str());
    return true;
  }();
  (void)pathSet;
  const std::string path = fuzz::PutFile("layout.xml", fuzz::Text(data, size));
  CPaintManagerUI manager;
  manager.SetClientSize(SIZE{800, 572});
  CDialogBuilder builder;
  if (CControlUI* root = builder.Create(path.c_str(), nullptr, nullptr, &manager)) {
    manager.AttachDialog(root);  // the manager owns the tree from here
    manager.UpdateLayout();
  }
  return 0;
}
