#pragma once
// The skin's resources: the resource index (res.xml) naming layout and image files, the text
// table of the current language, the text provider window, and process-private font files.

#include <pango/pango.h>

#include <map>
#include <string>

#include "ui/ui_defs.h"

namespace vantor::ui {

class CResourceManager {
 public:
  static CResourceManager* GetInstance();

  // Reads the resource index: <Res><Xml name="XML_MAIN" file="main.xml"/><Image .../></Res>
  // (any element with a name and a file or value). A path is taken relative to the resource
  // path; text starting with '<' is the index itself. False when it cannot be read.
  bool LoadResource(const char* xmlOrFile);
  // The file a resource name stands for, or nullptr.
  const char* GetXmlPath(const char* name) const;
  const char* GetImagePath(const char* name) const;
  void ResetResourceMap();

  // Text tables: <Language lang="zh-cn"><Text id="..." value="..."/></Language>. Replaces the
  // current table; false (table left empty) when the file does not parse.
  bool LoadLanguage(const char* xmlOrFile);
  void SetLanguage(const char* name) { language_ = name ? name : ""; }
  const char* GetLanguage() const { return language_.c_str(); }
  // The text of an id: the text provider's first, then the table's, else the id itself.
  CDuiString GetText(const char* id, const char* type = nullptr) const;
  bool HasText(const char* id) const;
  void SetTextQueryInterface(IQueryControlText* query) { query_ = query; }
  // Every control that shows a text id takes the current table's text again.
  void ReloadText();
  // The language pango shapes text for: the table's lang attribute, else the language name
  // when it looks like a language tag (zh-cn, th, ...). Chinese needs it to get its own glyphs.
  PangoLanguage* GetTextLanguage() const;

  // Process-private fonts through fontconfig. LoadFontFolder adds every .ttf/.otf/.ttc in dir.
  static bool LoadFontFile(const std::string& path);
  static int LoadFontFolder(const std::string& dir);

  void Release();

 private:
  std::map<std::string, std::string> xmls_;    // lower-case name -> file
  std::map<std::string, std::string> images_;  // lower-case name -> file
  std::map<std::string, std::string> texts_;
  std::string language_;
  std::string textLang_;
  IQueryControlText* query_ = nullptr;
};

}  // namespace vantor::ui
