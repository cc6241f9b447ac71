#pragma once
// Round progress indicator and the list row that builds its content from a layout file.

#include "ui/ui_list.h"
#include "ui/ui_slider.h"

namespace vantor {

// A progress control drawn as a ring: a disc in the background colour, the sector of the value
// in the fore colour from the bottom clockwise, and a white centre inset 10 pixels.
class CCircleProgressUI : public ui::CProgressUI {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  void PaintBkColor(cairo_t* cr) override;
  void PaintForeColor(cairo_t* cr) override;
  void PaintForeImage(cairo_t* cr) override { (void)cr; }
  // The sweep of the value's sector in whole degrees.
  int GetSweepDegrees() const;
};

// A list row whose content comes from "XML\CustomControlXML\ComboEditElementItem.xml" (two
// labels "text1", "text2" and the edit "delay_edit"). Ctrl+press toggles it in the selection;
// Enter activates it and sends "return".
class CComboEditContainerElementUI : public ui::CListContainerElementUI {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  void DoInit() override;
  void DoEvent(ui::TEventUI& event) override;
  void SetAttribute(const char* name, const char* value) override;

  ui::CControlUI* GetText1() const { return m_pText1; }
  ui::CControlUI* GetText2() const { return m_pText2; }
  ui::CControlUI* GetDelayEdit() const { return m_pDelayEdit; }

 private:
  ui::CControlUI* m_pText1 = nullptr;
  ui::CControlUI* m_pText2 = nullptr;
  ui::CControlUI* m_pDelayEdit = nullptr;
};

// Registered so that layouts may name them; the program asks nothing of them.
class CWndUI : public ui::CControlUI {
 public:
  const char* GetClass() const override { return "WndUI"; }
};
class CChartViewUI : public ui::CControlUI {
 public:
  const char* GetClass() const override { return "ChartViewUI"; }
};
class CCloudShareListItemUI : public ui::CListContainerElementUI {
 public:
  const char* GetClass() const override { return "CloudShareListItemUI"; }
};

}  // namespace vantor
