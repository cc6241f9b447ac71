#pragma once
// CEditUI: a one-line text field drawn by the toolkit: caret, selection with mouse and keys,
// UTF-8 text input, clipboard, a maximum number of characters and a digits-only mode.
// "textchanged" comes for every change the user makes, "return" for Enter; SetText sends
// nothing.

#include <string>

#include "ui/ui_label.h"

namespace vantor::ui {

// The clipboard the edits use (the desktop's when a display is open, else the process's own).
std::string GetClipboardText();
void SetClipboardText(const std::string& text);

class CEditUI : public CLabelUI {
 public:
  CEditUI();
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  unsigned GetControlFlags() const override;

  void SetText(const char* text) override;
  void SetMaxChar(int count);
  int GetMaxChar() const { return m_nMaxChar; }
  void SetNumberOnly(bool numberOnly) { m_bNumberOnly = numberOnly; }
  bool IsNumberOnly() const { return m_bNumberOnly; }
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetPasswordMode(bool password);
  bool IsPasswordMode() const { return m_bPassword; }
  void SetPromptText(const char* text);
  const CDuiString& GetPromptText() const { return m_sPrompt; }

  // Selection and caret, in bytes of the UTF-8 text.
  void SetSel(int start, int end);
  void SetSelAll();
  void SetReplaceSel(const char* text);
  int GetSelStart() const;
  int GetSelEnd() const;
  int GetCaretPos() const { return static_cast<int>(m_caret); }

  void DoEvent(TEventUI& event) override;
  void SetAttribute(const char* name, const char* value) override;
  void PaintBkColor(cairo_t* cr) override;
  void PaintStatusImage(cairo_t* cr) override;
  void PaintText(cairo_t* cr) override;
  void PaintBorder(cairo_t* cr) override;

 private:
  static constexpr uintptr_t kCaretTimer = 0x7E01;

  // Inserts typed or pasted text over the selection, within the limits; true when changed.
  bool InsertText(std::string_view text);
  bool DeleteSelection();
  void MoveCaret(size_t to, bool extend);
  void Changed();
  std::string DisplayText() const;
  size_t ToDisplayIndex(size_t index) const;
  size_t FromDisplayIndex(size_t index) const;
  RECT GetTextRect() const;
  PangoLayout* MakeLayout() const;
  size_t IndexFromPoint(POINT pt);
  int CaretX(PangoLayout* layout, size_t index) const;
  void EnsureCaretVisible();
  void RestartCaretBlink();
  void UpdateTextInput();

  int m_nMaxChar = 255;
  bool m_bNumberOnly = false;
  bool m_bReadOnly = false;
  bool m_bPassword = false;
  CDuiString m_sPrompt;
  uint32_t m_dwPromptColor = 0xFF9AA1B2;
  uint32_t m_dwSelBkColor = 0x80FF5A1F;
  uint32_t m_dwCaretColor = 0;
  uint32_t m_dwHotBorderColor = 0;
  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sFocusedImage;
  CDuiString m_sDisabledImage;
  unsigned m_uState = 0;
  size_t m_caret = 0;
  size_t m_anchor = 0;
  int m_nScrollX = 0;
  bool m_bCaretShown = false;
  bool m_bSelecting = false;
};

}  // namespace vantor::ui
