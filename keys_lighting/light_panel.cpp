/*
 * Binds the lighting panel to its child controls and carries values between them and a device
 * page's light state. C() looks each control up by name once and caches the pointers in mutable
 * controls_, so every setter and getter goes through it and does nothing, or returns a default,
 * when a control is absent. ShowLightSetting pushes decoded light words into the controls.
 * OnNotify goes the other way: it reads the changed control, takes the page's current setting
 * through SettingOf, changes one field and hands it to Update or ChooseColour, which store, save,
 * apply and send it. ApplyModeRule enables and shows groups by the rule for the device type and
 * mode.
 */
#include "keys_lighting/light_panel.h"

#include <algorithm>

#include "devices/device_page.h"
#include "ui/ui_combo.h"
#include "ui/ui_edit.h"
#include "ui/ui_label.h"
#include "ui/ui_list.h"
#include "ui/ui_palette.h"
#include "ui/ui_slider.h"

namespace vantor {
namespace {

// Only this device type lets OnNotify act on the ZZCC mode, custom group and fill-colour
// notifications; any other type returns from those cases without touching the page.
constexpr int kKeyboardDeviceType = 1;
// Brightness and speed are levels 0-4 on every kind, whatever a slider lets through.
constexpr int kMaxLevel = 4;

// Entry i names the control cached in c.groups[i], and ApplyModeRule pairs c.groups[i] with
// rule->states.enabled[i] and also indexes it by LightGroup::SpeedLayout, so these names must stay
// in the LightGroup order.
constexpr std::array<const char*, kLightGroupCount> kGroupNames{
    "deng_7color_check", "deng_color_layout", "colorpallet_layout", "deng_light_layout",
    "deng_speed_layout", "deng_fx_layout",    "light_color_layout"};
// Index is the component number used by SetColorEdit, GetColorEdit and ComponentTyped: 0 red, 1
// green, 2 blue; the array's size is their bound check.
constexpr std::array<const char*, 3> kComponentEdits{"deng_edit_R", "deng_edit_G", "deng_edit_B"};

// A null control gives null without calling GetInterface, so each lookup in C() can feed
// FindDescendant's result straight in and leave a missing control as a null pointer.
template <typename T>
T* As(ui::CControlUI* control, const char* interfaceName) {
  return control ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
}

// Clamps a slider reading to a stored level, e.g. 7 becomes 4 and -1 becomes 0.
uint8_t Level(int value) { return static_cast<uint8_t>(std::clamp(value, 0, kMaxLevel)); }

// Hot and pushed colours are set only when the control answers to "Button"; the normal background
// is set on any non-null control.
void SetButtonColour(ui::CControlUI* control, uint32_t colour) {
  // The layout gives the swatch one colour in every state; keep it so.
  if (auto* button = As<ui::CButtonUI>(control, "Button")) {
    button->SetHotBkColor(colour);
    button->SetPushedBkColor(colour);
  }
  if (control) control->SetBkColor(colour);
}

}  // namespace

// Answers its own class name case-insensitively with this panel, and leaves every other name to
// the horizontal layout base.
void* CLightControlUI::GetInterface(const char* name) {
  if (ui::EqualsNoCase(name, kClassName)) return this;
  return ui::CHorizontalLayoutUI::GetInterface(name);
}

ui::CControlUI* CLightControlUI::FindDescendant(std::string_view name) const {
  return ui::FindControlBelowByName(this, name);
}

// Binding happens on the first call of any accessor, even a const one, which is why bound_ and
// controls_ are mutable. bound_ is never cleared, so a control added below the panel after that
// first call is never found, and one missing then stays null for good.
const CLightControlUI::Controls& CLightControlUI::C() const {
  if (bound_) return controls_;
  bound_ = true;
  Controls& c = controls_;
  // The mode combo's row n is mode n, as SetModeList fills it, so GetCurSel is the mode number.
  c.mode = As<ui::CComboUI>(FindDescendant("light_combo_modeSelect"), "Combo");
  c.customGroup = As<ui::CComboUI>(FindDescendant("light_combo_custommodeSelect"), "Combo");
  c.zzcc = As<ui::CComboUI>(FindDescendant("light_combo_ZZCCmodeSelect"), "Combo");
  c.brightness = As<ui::CSliderUI>(FindDescendant("deng_light_slider"), "Slider");
  c.speed = As<ui::CSliderUI>(FindDescendant("deng_speed_slider"), "Slider");
  for (size_t i = 0; i < kComponentEdits.size(); ++i) c.components[i] = As<ui::CEditUI>(FindDescendant(kComponentEdits[i]), "Edit");
  c.palette = As<ui::CColorPaletteUI>(FindDescendant("deng_Color_Pallet"), "ColorPalette");
  // Kept as a plain control: SetButtonColour adds the hot and pushed colours only if it turns out
  // to be a button.
  c.preview = FindDescendant("deng_colordp_btn");
  c.multiColour = As<ui::COptionUI>(FindDescendant("deng_7color_check"), "Option");
  c.left = As<ui::COptionUI>(FindDescendant("deng_FXL_check"), "Option");
  c.right = As<ui::COptionUI>(FindDescendant("deng_FXR_check"), "Option");
  c.sync = FindDescendant("deng_same_mode");
  c.effectArea = FindDescendant("lighteffect_layout");
  for (size_t i = 0; i < kGroupNames.size(); ++i) c.groups[i] = FindDescendant(kGroupNames[i]);
  c.customArea = FindDescendant("lightcustom_layout");
  c.zzccArea = FindDescendant("light_combo_ZZCCmodeSelectLayout");
  return controls_;
}

// --- Set up by the page ------------------------------------------------------------------------

void CLightControlUI::SetModeList(std::span<const LightModeEntry> entries, int brightnessMax, int speedMax) {
  // Rows replace the whole list, so calling this again leaves no entries from before. A hidden
  // entry still takes its place, keeping row n as mode n.
  const Controls& c = C();
  if (c.mode) {
    c.mode->RemoveAll();
    for (const LightModeEntry& entry : entries) {
      auto* row = new ui::CListLabelElementUI;
      row->SetFixedHeight(kModeRowHeight);
      row->SetResourceText(entry.isTextId);
      row->SetText(entry.text.c_str());
      // The row carries the entry's text as user data as well as its shown text.
      row->SetUserData(entry.text.c_str());
      row->SetVisible(entry.visible);
      // On success the combo owns the row; a row it refuses is deleted here so it is not leaked.
      if (!c.mode->Add(row)) delete row;
    }
  }
  // The slider maxima are set even when the mode combo is absent.
  if (c.brightness) c.brightness->SetMaxValue(brightnessMax);
  if (c.speed) c.speed->SetMaxValue(speedMax);
}

void CLightControlUI::ShowLightSetting(uint32_t word0, uint32_t word1) {
  // Only words 0 and 1 are shown; word 2 is passed as 0, so the ZZCC drop-down is left untouched.
  const LightSetting s = LightSetting::FromWords({word0, word1, 0});
  SelectMode(s.selectItem);
  SetBrightness(s.light);
  SetSpeed(s.speed);
  // The three bytes become one colour for the palette and preview, e.g. red 255, green 0, blue 0
  // gives 0xFFFF0000.
  const RgbColour rgb{s.red, s.green, s.blue};
  SetColorEdit(0, std::to_string(rgb.red));
  SetColorEdit(1, std::to_string(rgb.green));
  SetColorEdit(2, std::to_string(rgb.blue));
  // SetPaletteColor also paints the preview, so both show the stored colour.
  SetPaletteColor(ColourValue(rgb));
  SetMultiColor(s.multiColor != 0);
  SetDirection(s.fx != 0);
  ApplyModeRule(s.selectItem);
}

// --- Controls ----------------------------------------------------------------------------------

void CLightControlUI::SelectMode(int n) {
  if (ui::CComboUI* mode = C().mode) {
    // A mode the list does not hold shows no entry rather than the one before.
    if (!mode->SelectItem(n, false, false)) mode->SelectItem(-1, false, false);
  }
  // The rule is applied even when there is no mode combo, so groups still follow the requested
  // mode.
  ApplyModeRule(n);
}

int CLightControlUI::GetSelectedMode() const { return C().mode ? C().mode->GetCurSel() : -1; }

void CLightControlUI::SelectCustomMode(int group) {
  if (ui::CComboUI* combo = C().customGroup) combo->SelectItem(group, false, false);
}

int CLightControlUI::GetCustomMode() const { return C().customGroup ? C().customGroup->GetCurSel() : -1; }

void CLightControlUI::SelectZzccMode(int n) {
  if (ui::CComboUI* combo = C().zzcc) combo->SelectItem(n, false, false);
}

int CLightControlUI::GetZzccMode() const { return C().zzcc ? C().zzcc->GetCurSel() : -1; }

void CLightControlUI::SetBrightness(int value) {
  if (ui::CSliderUI* slider = C().brightness) slider->SetValue(value);
}

// Gives 0 when there is no slider, as GetSpeed does.
int CLightControlUI::GetBrightness() const { return C().brightness ? C().brightness->GetValue() : 0; }

void CLightControlUI::SetSpeed(int value) {
  if (ui::CSliderUI* slider = C().speed) slider->SetValue(value);
}

int CLightControlUI::GetSpeed() const { return C().speed ? C().speed->GetValue() : 0; }

void CLightControlUI::SetColorEdit(int component, std::string_view text) {
  // Components outside 0-2 are ignored, as are missing edits.
  if (component < 0 || component >= static_cast<int>(kComponentEdits.size())) return;
  if (ui::CEditUI* edit = C().components[static_cast<size_t>(component)]) edit->SetText(std::string(text).c_str());
}

std::string CLightControlUI::GetColorEdit(int component) const {
  if (component < 0 || component >= static_cast<int>(kComponentEdits.size())) return "";
  const ui::CEditUI* edit = C().components[static_cast<size_t>(component)];
  // An out-of-range component or missing edit reads as an empty string.
  return edit ? edit->GetText().GetData() : "";
}

void CLightControlUI::SetPaletteColor(uint32_t colour) {
  if (ui::CColorPaletteUI* palette = C().palette) palette->SetSelectColor(colour);
  SetPreviewColor(colour);
}

uint32_t CLightControlUI::GetPaletteColor() const {
  return C().palette ? C().palette->GetSelectColor() : kNoPaletteColour;
}

void CLightControlUI::SetPreviewColor(uint32_t colour) { SetButtonColour(C().preview, colour); }

uint32_t CLightControlUI::GetPreviewColor() const { return C().preview ? C().preview->GetBkColor() : 0; }

uint32_t CLightControlUI::GetOptionColor(int n) const {
  // Presets are few and looked up when used: a layout may hold any number of them.
  const ui::CControlUI* option = FindDescendant("color_option_" + std::to_string(n));
  // E.g. n = 3 looks for "color_option_3"; its background is the preset's colour, and 0 when no
  // such control exists.
  return option ? option->GetBkColor() : 0;
}

void CLightControlUI::SetMultiColor(bool on) {
  if (ui::COptionUI* check = C().multiColour) check->Selected(on, false);
}

bool CLightControlUI::GetMultiColor() const { return C().multiColour && C().multiColour->IsSelected(); }

// The two checks always get opposite states, so exactly one of them shows as selected.
void CLightControlUI::SetDirection(bool left) {
  if (C().left) C().left->Selected(left, false);
  if (C().right) C().right->Selected(!left, false);
}

void CLightControlUI::ShowSyncButton(bool shown) {
  if (C().sync) C().sync->SetVisible(syncAllowed_ && shown);
}

// The rule is applied again with the current selection, which is -1 when nothing is selected, so
// the sync button can appear or vanish at once.
void CLightControlUI::SetSyncAllowed(bool allowed) {
  syncAllowed_ = allowed;
  ApplyModeRule(GetSelectedMode());
}

// Without a rule for this device type and mode nothing changes. With one, the sync button is
// hidden and the effect area enabled first; each group is then changed only where the rule holds a
// value, and groups the rule leaves empty keep their state.
void CLightControlUI::ApplyModeRule(int mode) {
  const std::optional<ModeRule> rule = ModeRuleFor(deviceType_, mode);
  if (!rule) return;
  const Controls& c = C();
  // Hidden first so the button shows again only through ShowSyncButton below, which also needs
  // syncAllowed_.
  if (c.sync) c.sync->SetVisible(false);
  if (c.effectArea) c.effectArea->SetEnabled(true);
  for (size_t i = 0; i < kLightGroupCount; ++i) {
    if (rule->states.enabled[i] && c.groups[i]) c.groups[i]->SetEnabled(*rule->states.enabled[i]);
  }
  auto show = [](ui::CControlUI* control, const std::optional<bool>& shown) {
    if (control && shown) control->SetVisible(*shown);
  };
  show(c.customArea, rule->states.customGroupsShown);
  // The speed group's visibility comes from speedShown, apart from its enabled state set in the
  // loop above.
  show(c.groups[static_cast<size_t>(LightGroup::SpeedLayout)], rule->states.speedShown);
  show(c.zzccArea, rule->states.zzccShown);
  if (rule->syncOffered) ShowSyncButton(true);
}

// --- Notifications -----------------------------------------------------------------------------

LightSetting CLightControlUI::SettingOf(const CBrevinUSBDevice& page) {
  // All three light words are decoded, word 2 included, so a change made through the panel keeps
  // the ZZCC mode.
  const LightState& state = page.GetLightState();
  return LightSetting::FromWords({state.word0, state.word1, state.word2});
}

void CLightControlUI::StoreSetting(CBrevinUSBDevice& page, const LightSetting& setting) {
  const LightWords words = setting.ToWords();
  page.SetLightState(LightState{words[0], words[1], words[2]});
}

// The state is stored in the page before SaveProfile and ApplyLightState run, and the settings are
// written last.
void CLightControlUI::Update(CBrevinUSBDevice& page, const LightSetting& setting) {
  StoreSetting(page, setting);
  page.SaveProfile();
  page.ApplyLightState();
  page.WriteSettings(0, 0, 0, 0, 0);
}

void CLightControlUI::ChooseColour(CBrevinUSBDevice& page, RgbColour rgb, ColourSource source) {
  LightSetting setting = SettingOf(page);
  setting.red = rgb.red;
  setting.green = rgb.green;
  setting.blue = rgb.blue;
  // A single chosen colour turns multi-colour off; the check is cleared further down to match.
  setting.multiColor = 0;
  // A preset is a colour the user may pick while all devices share an effect.
  if (source != ColourSource::Preset) page.ClearSynchronisedLighting();
  StoreSetting(page, setting);
  page.SaveProfile();
  page.ApplyLightState();
  const uint32_t colour = ColourValue(rgb);
  // An edit's own text is left as typed, since ComponentTyped has already corrected it; the
  // palette and preset paths rewrite all three edits.
  if (source != ColourSource::Edit) {
    SetColorEdit(0, std::to_string(rgb.red));
    SetColorEdit(1, std::to_string(rgb.green));
    SetColorEdit(2, std::to_string(rgb.blue));
  }
  SetMultiColor(false);
  // The palette already shows its own colour, so only the preview is repainted; presets and edits
  // move the palette too, which repaints the preview.
  if (source == ColourSource::Palette) SetPreviewColor(colour);
  else SetPaletteColor(colour);
  page.WriteSettings(0, 0, 0, 0, 0);
}

// Only the typed component comes from its edit; the other two come from the page's stored setting.
// E.g. typing in component 1 replaces green and keeps the stored red and blue.
void CLightControlUI::ComponentTyped(CBrevinUSBDevice& page, int component) {
  if (component < 0 || component >= static_cast<int>(kComponentEdits.size())) return;
  const std::string typed = GetColorEdit(component);
  const ComponentEntry entry = ReadComponentText(typed);
  // The edit is rewritten only when the corrected text differs from what was typed.
  if (entry.text != typed) SetColorEdit(component, entry.text);
  const LightSetting setting = SettingOf(page);
  RgbColour rgb{setting.red, setting.green, setting.blue};
  if (component == 0) rgb.red = entry.value;
  else if (component == 1) rgb.green = entry.value;
  else rgb.blue = entry.value;
  ChooseColour(page, rgb, ColourSource::Edit);
}

void CLightControlUI::OnNotify(CBrevinUSBDevice& page, LightingAction action, int index, ui::TNotifyUI& msg) {
  (void)msg;  // the panel reads its controls' states itself
  // Decides whether the ZZCC, custom group and fill cases below do anything.
  const bool keyboard = deviceType_ == kKeyboardDeviceType;
  switch (action) {
    case LightingAction::ModeChosen: {
      const int n = GetSelectedMode();
      // With no mode selected the notification changes nothing.
      if (n < 0) return;
      page.ClearSynchronisedLighting();
      // Selecting again applies the mode's rule to the groups before the setting is stored.
      SelectMode(n);
      LightSetting setting = SettingOf(page);
      setting.selectItem = static_cast<uint8_t>(n);
      Update(page, setting);
      break;
    }
    case LightingAction::Brightness:
    case LightingAction::Speed: {
      const bool brightness = action == LightingAction::Brightness;
      // E.g. a slider whose maximum is 10 reading 7 gives level 4; writing 4 back makes the slider
      // show the stored level.
      const uint8_t v = Level(brightness ? GetBrightness() : GetSpeed());
      page.ClearSynchronisedLighting();
      LightSetting setting = SettingOf(page);
      if (brightness) {
        SetBrightness(v);
        setting.light = v;
      } else {
        SetSpeed(v);
        setting.speed = v;
      }
      Update(page, setting);
      break;
    }
    case LightingAction::MultiColour: {
      const bool m = GetMultiColor();
      page.ClearSynchronisedLighting();
      // Written back without notification, so the check is not stored and sent a second time.
      SetMultiColor(m);
      LightSetting setting = SettingOf(page);
      setting.multiColor = m ? 1 : 0;
      Update(page, setting);
      break;
    }
    case LightingAction::Direction: {
      // Index 1 is the left check and 0 the right; fx is stored as 1 for left.
      const bool left = index != 0;
      SetDirection(left);
      page.ClearSynchronisedLighting();
      LightSetting setting = SettingOf(page);
      setting.fx = left ? 1 : 0;
      Update(page, setting);
      break;
    }
    case LightingAction::PaletteColour:
      ChooseColour(page, ColourOfValue(GetPaletteColor()), ColourSource::Palette);
      break;
    case LightingAction::PresetColour:
      // A preset that does not exist gives colour 0.
      ChooseColour(page, ColourOfValue(GetOptionColor(index)), ColourSource::Preset);
      break;
    case LightingAction::ComponentTyped:
      ComponentTyped(page, index);
      break;
    case LightingAction::ZzccModeChosen: {
      // Outside the keyboard, or with no ZZCC entry selected, nothing changes.
      if (!keyboard) return;
      const int z = GetZzccMode();
      if (z < 0) return;
      SelectZzccMode(z);
      LightSetting setting = SettingOf(page);
      setting.zzccLedMode = static_cast<uint8_t>(z);
      Update(page, setting);
      break;
    }
    case LightingAction::CustomGroupChosen:
      if (!keyboard) return;
      // The chosen group is set and the profile saved before the group is loaded.
      page.SelectCustomGroup(GetCustomMode());
      page.SaveProfile();
      page.LoadCustomGroup();
      break;
    case LightingAction::FillCustomColours:
      // The index is passed on as a flag: nonzero is true.
      if (keyboard) page.FillCustomColors(index != 0);
      break;
    case LightingAction::PictureSelection:
      // What a selection of LEDs is to do is not settled; it changes no lighting value.
      break;
  }
}

}  // namespace vantor
