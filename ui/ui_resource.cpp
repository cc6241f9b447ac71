/*
 * Loads the skin's resource index and language text tables from XML, given either inline (text
 * starting with '<') or as a file resolved against the resource path, and answers lookups from one
 * process-wide instance. The index fills two lower-cased name-to-file maps, and the language file
 * fills an id-to-text map plus its lang tag. Text lookups ask the registered text provider first,
 * then the table, and finally return the id itself. ReloadText then pushes any change to every
 * paint manager. Font files go into fontconfig's current configuration, and the pango font map is
 * reset after a successful addition so that later layouts can use the new faces.
 */
#include "ui/ui_resource.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <pugixml.hpp>

#include "base/debug_trace.h"
#include "ui/ui_manager.h"
#include "ui/ui_render.h"

namespace vantor::ui {

namespace {

bool LoadXml(pugi::xml_document& doc, const char* xmlOrFile, std::string* source) {
  std::string_view text = xmlOrFile ? xmlOrFile : "";
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\r' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  // Null or all-whitespace input fails here before source is set, so callers must not read source
  // after a false return.
  if (text.empty()) return false;
  pugi::xml_parse_result result;
  if (text.front() == '<') {
    *source = "text";
    result = doc.load_buffer(text.data(), text.size());
  } else {
    *source = CPaintManagerUI::ResolvePath(xmlOrFile);
    result = doc.load_file(source->c_str());
  }
  if (!result) {
    DebugTrace("ui: " + *source + ": " + result.description() + " at offset " + std::to_string(result.offset));
    return false;
  }
  // A parse that succeeds but yields no root element still fails, so callers can use
  // document_element() without checking it.
  return doc.document_element() != nullptr;
}

// A language tag such as "th", "zh-cn" or "zh_TW", as opposed to a display name.
bool LooksLikeLanguageTag(std::string_view s) {
  // Traced cases: "zh-cn" has 2 leading letters and then '-' followed by alphanumerics, so it
  // passes; "th" is all letters; "English" has 7 letters and fails; "zh1" passes the loop but
  // fails the final check, because a digit directly follows the letters.
  if (s.size() < 2 || s.size() > 20) return false;
  size_t letters = 0;
  while (letters < s.size() && std::isalpha(static_cast<unsigned char>(s[letters]))) ++letters;
  if (letters < 2 || letters > 3) return false;
  for (size_t i = letters; i < s.size(); ++i) {
    const char c = s[i];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
  }
  return letters == s.size() || s[letters] == '-' || s[letters] == '_';
}

}  // namespace

CResourceManager* CResourceManager::GetInstance() {
  static CResourceManager manager;
  return &manager;
}

bool CResourceManager::LoadResource(const char* xmlOrFile) {
  pugi::xml_document doc;
  std::string source;
  if (!LoadXml(doc, xmlOrFile, &source)) return false;
  // The XPath matches named elements at any depth, not only direct children of the root.
  for (pugi::xpath_node found : doc.document_element().select_nodes(".//*[@name]")) {
    const pugi::xml_node node = found.node();
    // When a file attribute exists its value wins even if it is empty, and the entry is then
    // skipped even when value is set.
    const char* file = node.attribute("file") ? node.attribute("file").value() : node.attribute("value").value();
    if (!*file) continue;
    const std::string key = ToLowerAscii(node.attribute("name").value());
    // Element names are compared case-insensitively: Image entries go to images_ and every other
    // element goes to xmls_. A repeated name overwrites the earlier file. The maps are not cleared
    // first, so a second index adds to the first one.
    if (EqualsNoCase(node.name(), "Image")) images_[key] = file;
    else xmls_[key] = file;
  }
  return true;
}

const char* CResourceManager::GetXmlPath(const char* name) const {
  if (!name) return nullptr;
  auto it = xmls_.find(ToLowerAscii(name));
  return it == xmls_.end() ? nullptr : it->second.c_str();
}

const char* CResourceManager::GetImagePath(const char* name) const {
  // Keys are lower-cased on insert and lookup, so names match regardless of case.
  if (!name || images_.empty()) return nullptr;
  auto it = images_.find(ToLowerAscii(name));
  return it == images_.end() ? nullptr : it->second.c_str();
}

void CResourceManager::ResetResourceMap() {
  xmls_.clear();
  images_.clear();
}

bool CResourceManager::LoadLanguage(const char* xmlOrFile) {
  // Both are cleared before parsing, so a file that fails to load leaves an empty table and no
  // lang tag.
  texts_.clear();
  textLang_.clear();
  pugi::xml_document doc;
  std::string source;
  if (!LoadXml(doc, xmlOrFile, &source)) return false;
  const pugi::xml_node root = doc.document_element();
  // A missing lang attribute gives an empty string, so GetTextLanguage falls back to language_.
  textLang_ = root.attribute("lang").value();
  for (pugi::xml_node node : root.children()) {
    if (node.type() != pugi::node_element) continue;
    const char* id = node.attribute("id").value();
    if (!*id) continue;
    const pugi::xml_attribute value = node.attribute("value");
    // A value attribute takes priority over the element text, even when it is empty. A repeated id
    // keeps the last entry.
    texts_[id] = SanitizeUtf8(value ? value.value() : node.text().get());
  }
  return true;
}

CDuiString CResourceManager::GetText(const char* id, const char* type) const {
  if (!id || !*id) return CDuiString();
  // An empty or null provider answer falls through to the table. type reaches only the provider.
  if (query_) {
    const char* text = query_->QueryControlText(id, type);
    if (text && *text) return CDuiString(text);
  }
  auto it = texts_.find(id);
  if (it != texts_.end()) return CDuiString(it->second);
  // An unknown id comes back unchanged, so a missing entry shows its key on screen.
  return CDuiString(id);
}

bool CResourceManager::HasText(const char* id) const {
  if (!id || !*id) return false;
  if (query_) {
    const char* text = query_->QueryControlText(id, nullptr);
    if (text && *text) return true;
  }
  return texts_.count(id) != 0;
}

void CResourceManager::ReloadText() {
  // Only marks the controls and managers for update and repaints them; the table itself must
  // already have been replaced with LoadLanguage.
  for (CPaintManagerUI* manager : CPaintManagerUI::GetPaintManagers()) {
    if (CControlUI* root = manager->GetRoot()) root->NeedUpdate();
    manager->NeedUpdate();
    manager->Invalidate();
  }
}

PangoLanguage* CResourceManager::GetTextLanguage() const {
  const std::string& tag = !textLang_.empty() ? textLang_ : language_;
  // A display name such as "English" yields nullptr, which the text drawing calls accept as their
  // default.
  if (tag.empty() || !LooksLikeLanguageTag(tag)) return nullptr;
  return pango_language_from_string(tag.c_str());
}

bool CResourceManager::LoadFontFile(const std::string& path) {
  const bool added = FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str()));
  if (!added) {
    DebugTrace("ui: font not loaded: " + path);
    return false;
  }
  CRenderEngine::ResetFontMap();
  return true;
}

int CResourceManager::LoadFontFolder(const std::string& dir) {
  std::error_code ec;
  int count = 0;
  // The error_code overload is used: a directory that cannot be opened gives an empty loop instead
  // of an exception. The walk does not go into subfolders.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    // The extension is lower-cased, so ".TTF" counts as well. Files that fontconfig rejects are
    // skipped without a trace.
    const std::string ext = ToLowerAscii(entry.path().extension().string());
    if (ext != ".ttf" && ext != ".otf" && ext != ".ttc") continue;
    if (FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(entry.path().c_str()))) ++count;
  }
  // The font map is reset once, after the whole folder, instead of once per file.
  if (count > 0) CRenderEngine::ResetFontMap();
  return count;
}

void CResourceManager::Release() {
  ResetResourceMap();
  texts_.clear();
  language_.clear();
  textLang_.clear();
  // The provider is only dropped, not destroyed; its owner keeps it.
  query_ = nullptr;
}

}  // namespace vantor::ui
