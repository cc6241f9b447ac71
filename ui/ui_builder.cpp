/*
 * Turns XML layouts into control trees. CControlFactory is one process-wide map from lower-cased
 * class names to creator functions. CDialogBuilder::Create runs Load, which fills a pugixml
 * document from inline text, a resource name or a file. It then runs Build, which applies a
 * <Window> root's attributes and hands the elements to Parse. Parse sends fonts, defaults and
 * styles to the manager, expands <Include> through nested builders, and creates, configures and
 * attaches every other element as a control. Two thread-local counters are shared by all nested
 * builders on a thread and bound how deep includes go and how many files one top-level build
 * inserts.
 */
#include "ui/ui_builder.h"

#include <pugixml.hpp>

#include <string>

#include "base/debug_trace.h"
#include "ui/ui_combo.h"
#include "ui/ui_container.h"
#include "ui/ui_edit.h"
#include "ui/ui_label.h"
#include "ui/ui_list.h"
#include "ui/ui_manager.h"
#include "ui/ui_palette.h"
#include "ui/ui_resource.h"
#include "ui/ui_slider.h"

namespace vantor::ui {

namespace {

// Includes inside includes stop here, so that a file including itself cannot recurse forever.
constexpr int kMaxIncludeDepth = 16;
// Counts the Build calls now running on this thread: Build raises it on entry and lowers it on
// return. Being thread_local, builds on different threads do not limit each other.
thread_local int g_includeDepth = 0;
// Files inserted for one layout, nested ones included: a count on an include that includes
// itself would otherwise multiply at every level, up to the depth limit.
constexpr int kMaxIncludes = 1024;
// Only the outermost Build (depth 0) resets this, and Parse spends one per inserted file. A file
// with count="1000" that includes a file with count="1000" would ask for a million loads, but it
// stops after 1024.
thread_local int g_includesLeft = kMaxIncludes;

// Used as a CreateControlFn: each call heap-allocates a fresh control, and the caller owns it.
template <typename T>
CControlUI* Make() {
  return new T;
}

}  // namespace

CControlFactory* CControlFactory::GetInstance() {
  // A function-local static, built with its builtins on the first call; later RegistControl calls
  // change this same instance.
  static CControlFactory factory;
  return &factory;
}

CControlFactory::CControlFactory() {
  const struct {
    const char* tag;
    CreateControlFn fn;
  } builtins[] = {
      {"Control", &Make<CControlUI>},
      {"Container", &Make<CContainerUI>},
      {"VerticalLayout", &Make<CVerticalLayoutUI>},
      {"HorizontalLayout", &Make<CHorizontalLayoutUI>},
      {"TabLayout", &Make<CTabLayoutUI>},
      {"Label", &Make<CLabelUI>},
      {"Text", &Make<CLabelUI>},
      {"Button", &Make<CButtonUI>},
      {"Option", &Make<COptionUI>},
      {"CheckBox", &Make<COptionUI>},
      {"Edit", &Make<CEditUI>},
      {"Progress", &Make<CProgressUI>},
      {"Slider", &Make<CSliderUI>},
      {"Combo", &Make<CComboUI>},
      {"List", &Make<CListUI>},
      {"ListLabelElement", &Make<CListLabelElementUI>},
      {"ListContainerElement", &Make<CListContainerElementUI>},
      {"ColorPalette", &Make<CColorPaletteUI>},
  };
  // Each builtin goes in twice, as "Label" and as "CLabelUI", so layouts can use either form.
  // "Text"/"Label" and "CheckBox"/"Option" share one class.
  for (const auto& b : builtins) {
    RegistControl(b.tag, b.fn);
    RegistControl((std::string("C") + b.tag + "UI").c_str(), b.fn);
  }
}

void CControlFactory::RegistControl(const char* className, CreateControlFn creator) {
  // A null or empty name, or a null creator, is ignored. A repeated name (case ignored) replaces
  // the earlier creator, so a later registration overrides a builtin.
  if (!className || !*className || !creator) return;
  creators_[ToLowerAscii(className)] = creator;
}

CControlUI* CControlFactory::CreateControl(const char* className) const {
  if (!className) return nullptr;
  auto it = creators_.find(ToLowerAscii(className));
  // Returns a new control the caller owns, or nullptr for an unknown name.
  return it == creators_.end() ? nullptr : it->second();
}

bool CControlFactory::IsRegistered(const char* className) const {
  return className && creators_.count(ToLowerAscii(className)) != 0;
}

CDialogBuilder::CDialogBuilder() = default;
CDialogBuilder::~CDialogBuilder() = default;

// Load resets doc_ on every failure, so this is false after any failed Load.
bool CDialogBuilder::IsLoaded() const { return doc_ && doc_->document_element(); }

bool CDialogBuilder::Load(const char* xml) {
  error_.clear();
  // The previous layout is dropped before any check, so a failed Load also forgets it.
  doc_ = std::make_unique<pugi::xml_document>();
  if (!xml || !*xml) {
    error_ = "no layout given";
    doc_.reset();
    return false;
  }
  std::string_view text(xml);
  // Only leading whitespace is skipped to tell text from a name. The parsed buffer then starts at
  // the '<'.
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\r' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  pugi::xml_parse_result result;
  std::string source;
  if (!text.empty() && text.front() == '<') {
    result = doc_->load_buffer(text.data(), text.size());
    source = "layout text";
  } else {
    // A name that res.xml does not index is used as a path itself; either way it goes through
    // ResolvePath.
    const char* indexed = CResourceManager::GetInstance()->GetXmlPath(xml);
    source = CPaintManagerUI::ResolvePath(indexed ? indexed : xml);
    result = doc_->load_file(source.c_str());
  }
  if (!result) {
    error_ = source + ": " + result.description() + " at offset " + std::to_string(result.offset);
    DebugTrace("ui: " + error_);
    doc_.reset();
    return false;
  }
  if (!doc_->document_element()) {
    error_ = source + ": no element";
    doc_.reset();
    return false;
  }
  return true;
}

CControlUI* CDialogBuilder::Create(const char* xml, const char* type, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
  (void)type;
  // type is never read.
  if (!Load(xml)) return nullptr;
  return Build(callback, manager, parent);
}

CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent) {
  if (!IsLoaded()) {
    error_ = "no layout loaded";
    return nullptr;
  }
  // Each call creates a new set of controls from the same document.
  return Build(callback, manager, parent);
}

CControlUI* CDialogBuilder::Build(IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent) {
  // Checked before the reset below, so the seventeenth nested Build on one thread fails without
  // touching the document.
  if (g_includeDepth >= kMaxIncludeDepth) {
    error_ = "layouts include each other too deeply";
    DebugTrace("ui: " + error_);
    return nullptr;
  }
  // Resetting only at depth 0 lets nested builders draw on the same budget as their outermost one.
  if (g_includeDepth == 0) g_includesLeft = kMaxIncludes;
  ++g_includeDepth;
  pugi::xml_node root = doc_->document_element();
  CControlUI* result = nullptr;
  if (EqualsNoCase(root.name(), "Window")) {
    // Window attributes go to the manager only when building a whole window (a manager and no
    // parent). Includes that carry a <Window> root keep their controls but not their attributes.
    if (manager && !parent) {
      for (pugi::xml_attribute a : root.attributes()) manager->SetWindowAttribute(a.name(), a.value());
    }
    result = Parse(root, parent, callback, manager, 0);
  } else {
    // For any other root, the document itself is parsed, so the root element counts as the one
    // top-level control.
    result = Parse(*doc_, parent, callback, manager, 0);
  }
  --g_includeDepth;
  // An error set by Parse is kept. Note that Parse can also leave an error behind when it does
  // return a tree.
  if (!result && error_.empty()) error_ = "the layout holds no control";
  return result;
}

CControlUI* CDialogBuilder::CreateByTag(const char* tag, IDialogBuilderCallback* callback) {
  // The callback is asked first, then the exact name, then "C"+tag+"UI". That last form only finds
  // classes registered under that name alone, since builtins already match the first.
  if (callback) {
    if (CControlUI* control = callback->CreateControl(tag)) return control;
  }
  CControlFactory* factory = CControlFactory::GetInstance();
  if (CControlUI* control = factory->CreateControl(tag)) return control;
  return factory->CreateControl((std::string("C") + tag + "UI").c_str());
}

CControlUI* CDialogBuilder::Parse(const pugi::xml_node& node, CControlUI* parent, IDialogBuilderCallback* callback,
                                  CPaintManagerUI* manager, int depth) {
  // Holds the first control (or included tree) made at this level, which is what the caller gets
  // back. depth is only passed down.
  CControlUI* first = nullptr;
  // Null when there is no parent or the parent is not a container. Both cases are checked before
  // attaching.
  IContainerUI* container = parent ? static_cast<IContainerUI*>(parent->GetInterface("IContainer")) : nullptr;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const char* tag = child.name();
    if (EqualsNoCase(tag, "Font")) {
      if (!manager) continue;
      // An id below 0 adds no numbered font, but default="true" still sets the default font. The
      // size falls back to 13.
      const int id = child.attribute("id").as_int(-1);
      const char* face = child.attribute("name").as_string("");
      const int size = child.attribute("size").as_int(13);
      const bool bold = child.attribute("bold").as_bool(), underline = child.attribute("underline").as_bool();
      const bool italic = child.attribute("italic").as_bool(), shared = child.attribute("shared").as_bool();
      if (id >= 0) manager->AddFont(id, face, size, bold, underline, italic, shared);
      if (child.attribute("default").as_bool()) manager->SetDefaultFont(face, size, bold, underline, italic, shared);
      continue;
    }
    if (EqualsNoCase(tag, "Default")) {
      if (manager) {
        manager->AddDefaultAttributeList(child.attribute("name").as_string(), child.attribute("value").as_string(),
                                         child.attribute("shared").as_bool());
      }
      continue;
    }
    if (EqualsNoCase(tag, "Style")) {
      if (manager) {
        manager->AddStyle(child.attribute("name").as_string(), child.attribute("value").as_string(),
                          child.attribute("shared").as_bool());
      }
      continue;
    }
    if (EqualsNoCase(tag, "Image") || EqualsNoCase(tag, "Window")) continue;
    if (EqualsNoCase(tag, "Include")) {
      const char* source = child.attribute("source").as_string("");
      // Clamped to 0..1000, so count="0" inserts nothing and a negative count acts as 0.
      const int count = std::clamp(child.attribute("count").as_int(1), 0, 1000);
      for (int i = 0; i < count; ++i) {
        // A parent that cannot hold children would leave every included tree unowned.
        if (!container && parent) break;
        if (g_includesLeft == 0) {
          error_ = "the layout includes more than " + std::to_string(kMaxIncludes) + " files";
          DebugTrace("ui: " + error_);
          break;
        }
        --g_includesLeft;
        CDialogBuilder sub;
        // The nested builder gets the same parent, so its own Parse adds the included controls
        // straight into parent's container.
        CControlUI* included = sub.Create(source, nullptr, callback, manager, parent);
        if (!included) {
          error_ = sub.GetLastError();
          break;
        }
        if (!first) first = included;
        if (!parent) break;  // without a parent only one tree can be returned
      }
      continue;
    }

    // An unknown tag records an error but does not stop the siblings that follow.
    CControlUI* control = CreateByTag(tag, callback);
    if (!control) {
      error_ = std::string("unknown control tag <") + tag + ">";
      DebugTrace("ui: " + error_);
      continue;
    }
    if (manager) control->SetManager(manager, parent, false);
    // The tag's default list is applied before the element's own attributes, so the element's
    // attributes win.
    if (manager) {
      if (const char* defaults = manager->GetDefaultAttributeList(tag)) control->ApplyAttributeList(defaults);
    }
    for (pugi::xml_attribute a : child.attributes()) control->SetAttribute(a.name(), a.value());
    // Children are parsed only into containers. A non-container's element children are dropped
    // with a trace.
    if (child.first_child()) {
      if (control->GetInterface("IContainer")) {
        Parse(child, control, callback, manager, depth + 1);
      } else if (child.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; })) {
        DebugTrace(std::string("ui: <") + tag + "> holds no controls; its children are left out");
      }
    }
    if (parent) {
      if (!container) {
        DebugTrace(std::string("ui: <") + parent->GetClass() + "> holds no controls; <" + tag + "> left out");
        // The control was never attached, so it is deleted here to avoid leaking it.
        delete control;
        continue;
      }
      container->Add(control);
    } else if (first) {
      DebugTrace(std::string("ui: only the first top-level control is used; <") + tag + "> left out");
      // With no parent, nothing can own a second top-level control, so each one after the first is
      // deleted.
      delete control;
      continue;
    }
    if (!first) first = control;
  }
  return first;
}

}  // namespace vantor::ui
