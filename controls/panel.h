#pragma once
// A panel of a device page as a control of the layout: a container that its layout file fills,
// told apart from other panels by its class name so that layouts and pages can find it. What a
// panel does lives with its subsystem and reaches it through the page.

#include "ui/ui_container.h"

namespace vantor {

// One class per panel, told apart by class name so layouts and pages can find them.
template <const char* kClassName>
class CPanelUI : public ui::CHorizontalLayoutUI {
 public:
  const char* GetClass() const override { return kClassName; }
  void* GetInterface(const char* name) override {
    if (ui::EqualsNoCase(name, kClassName)) return this;
    return ui::CHorizontalLayoutUI::GetInterface(name);
  }
};

}  // namespace vantor
