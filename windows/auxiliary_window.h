#pragma once
// What the settings window, the skin frame and the about window share: their class names, the
// hook that sees each of them once it is ready to be shown (automation reaches them from there),
// and the handling of the system commands and DPI changes of a window with its own title bar.

#include <functional>

#include "ui/ui_window.h"

namespace vantor {

inline constexpr const char* kSettingsWindowClass = "SetWnd";
inline constexpr const char* kAboutWindowClass = "AboutWnd";
inline constexpr const char* kSkinFrameClass = "UISkinFrame";

// Called with each auxiliary window when it is built and placed, just before it is shown (for
// the modal ones, before their loop starts).
void SetAuxiliaryWindowObserver(std::function<void(ui::CWindowWnd&)> observer);
void NotifyAuxiliaryWindowReady(ui::CWindowWnd& window);

// The title-bar buttons follow the maximised state: "maxbtn" shown while restored,
// "restorebtn" while maximised.
void SyncMaximiseButtons(ui::CPaintManagerUI& pm, bool maximised);

// WM_DPICHANGED of an auxiliary window: the new DPI (low word of wParam) for its own paint
// manager, its assets reset, and the rectangle of lParam (a ui::RECT*, may be absent) taken.
void ApplyDpiChange(ui::CWindowWnd& window, ui::CPaintManagerUI& pm, ui::WParam wParam, ui::LParam lParam);

}  // namespace vantor
