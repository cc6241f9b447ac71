#pragma once
// What a device page and its panels are told when one of their controls notified the main
// window: a typed action naming what the control is for, its number (the index of a numbered
// control, or the number its route gives), and the notification itself for the sender's state
// (an option's selection, a slider's value, an edit's text). Which control sends which action is
// the main window's route table (app/notify_routes.h); receivers act on the action alone.
//
// The action's type says which panel it is for; the page hands it to that panel. A page without
// the panel ignores it.

#include <variant>

#include "ui/ui_defs.h"

namespace vantor {

// DPI stages, report rate and pointer options (the mouse; the keyboard takes the report rate).
enum class PerformanceAction {
  StageEnabled,      // a stage's check switched (stage n)
  ActiveStage,       // a stage's option chosen as the active one (stage n)
  ReportRate,        // a report rate option chosen (option n)
  PointerPrecision,  // the pointer precision check switched
  ScrollsPage,       // the page-scrolling check switched
  DpiSliderMoving,   // a stage's slider is being dragged (stage n)
  DpiSlider,         // a stage's slider was let go (stage n)
  PointerSpeed,      // pointer speed slider
  ScrollSpeed,       // scroll lines slider
  DoubleClickTime,   // double-click time slider
  DpiTyped,          // a DPI typed into a stage's edit, which was then left (stage n)
};

// The keyboard's repeat settings and key flags.
enum class KeyboardAction {
  ResetRepeat,  // the repeat reset button
  RepeatDelay,  // a repeat delay option chosen (option n)
  WinLockFlag,
  WFlag,
  SixKeyFlag,
  RepeatRate,  // repeat rate slider
};

// The recoil panel.
enum class RecoilAction {
  SelectPattern,   // pattern n chosen
  SelectBullet,    // bullet n chosen
  XDirection,      // the horizontal direction check switched
  YDirection,      // the vertical direction check switched
  PreviousBullet,
  NextBullet,
  StoreBullet,     // one of the bullet's edits was left
  SendToDevice,    // the four patterns go to the mouse
  ResetPattern,
  ImportPattern,
  ExportPattern,
};

// The headset's equaliser, microphone and voice changer.
enum class HeadsetAction {
  SaveUserPreset,
  DeleteUserPreset,
  UserPresetChosen,  // a user preset chosen in the drop-down
  EqPreset,          // equaliser preset n chosen
  EqBand,            // band n's slider moved
  MicSwitch,
  MicLevel,
  MonitorSwitch,
  MonitorLevel,
  VoiceChanger,  // the voice changer switched on or off
  Voice,         // voice n chosen
};

// The key assignment panel and the keys of the device picture.
enum class KeyAction {
  PictureKey,       // key n of the device picture pressed
  Apply,            // the edited function becomes the key's
  ShowDefault,      // show the key's factory function
  Cancel,           // show the key's current function again
  WriteToDevice,    // the key table goes to the device
  ModifierCheck,    // a modifier check of the key field switched (check n)
  FunctionChosen,   // the function category chosen
  RepeatChosen,     // the macro repeat mode chosen
  ValueChosen,      // an entry of one of the category drop-downs chosen
  NumberTyped,      // one of the number edits was left
};

// The lighting panel.
enum class LightingAction {
  ModeChosen,
  CustomGroupChosen,  // the keyboard's custom colour group
  ZzccModeChosen,     // the keyboard's ZZCC mode
  Brightness,         // brightness slider
  Speed,              // speed slider
  MultiColour,        // the multi-colour check switched
  Direction,          // a direction check switched: n = 1 left, 0 right
  PaletteColour,      // a colour chosen in the palette
  PresetColour,       // preset colour button n
  ComponentTyped,     // a colour component edit was left: n = 0 red, 1 green, 2 blue
  FillCustomColours,  // fill all keys: n = 1 with the colour, 0 with black
  PictureSelection,   // a drag selection over the device picture ended
};

// The macro editor.
enum class MacroAction {
  AddMacro,
  DeleteMacro,
  RenameMacro,
  ImportMacro,
  ExportMacro,
  ShowSelected,     // a macro chosen in the list, or its rows read again
  Save,
  MoveRowUp,
  MoveRowDown,
  MoveRowToTop,
  MoveRowToBottom,
  DeleteRow,
  DeleteAllRows,
  StartRecording,
  StopRecording,
  InsertMove,       // insert a pointer move: n = 0 left, 1 right, 2 up, 3 down
  OpenRowMenu,      // a row activated (double click or Enter)
  DelayTyped,       // a row's delay field was left
};

// The profile list and the function tabs.
enum class ProfileAction {
  Add,
  Delete,
  Copy,
  Import,
  Export,
  Reset,
  Rename,
  ToggleMenu,
  FunctionTab,  // function tab n (1-8) chosen
};

using PanelAction = std::variant<PerformanceAction, KeyboardAction, RecoilAction, HeadsetAction, KeyAction,
                                 LightingAction, MacroAction, ProfileAction>;

struct PanelNotify {
  PanelAction action;
  int index = -1;  // the control's number; -1 when its route gives none
  ui::TNotifyUI& msg;
};

}  // namespace vantor
