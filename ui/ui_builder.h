#pragma once
// Layout files to control trees. A layout is XML: an optional <Window> root with window
// attributes, fonts (<Font>), default attribute lists per tag (<Default>) and named styles
// (<Style>), then the controls, one element per control with its attributes; <Include
// source="file.xml" count="n"/> inserts another layout file. Tags resolve through the builder's
// callback first, then the toolkit's classes and the registered ones (tag T also finds a class
// registered as "CTUI").

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ui/ui_control.h"
#include "ui/ui_defs.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace vantor::ui {

using CreateControlFn = CControlUI* (*)();

class CControlFactory {
 public:
  static CControlFactory* GetInstance();
  // A class name (case ignored) and the function that makes one.
  void RegistControl(const char* className, CreateControlFn creator);
  CControlUI* CreateControl(const char* className) const;
  bool IsRegistered(const char* className) const;

 private:
  CControlFactory();
  std::map<std::string, CreateControlFn> creators_;
};

class CDialogBuilder {
 public:
  CDialogBuilder();
  ~CDialogBuilder();
  CDialogBuilder(const CDialogBuilder&) = delete;
  CDialogBuilder& operator=(const CDialogBuilder&) = delete;

  // xml: the layout text itself (starts with '<'), a resource name of res.xml, or a file under
  // the resource path. Returns the first top-level control (the others go into parent when one
  // is given), or nullptr with GetLastError() set; a bad file never crashes.
  CControlUI* Create(const char* xml, const char* type = nullptr, IDialogBuilderCallback* callback = nullptr,
                     CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
  // Builds again from the layout loaded by the last Create.
  CControlUI* Create(IDialogBuilderCallback* callback = nullptr, CPaintManagerUI* manager = nullptr,
                     CControlUI* parent = nullptr);
  bool IsLoaded() const;
  const std::string& GetLastError() const { return error_; }

 private:
  bool Load(const char* xml);
  CControlUI* Build(IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent);
  CControlUI* Parse(const pugi::xml_node& node, CControlUI* parent, IDialogBuilderCallback* callback,
                    CPaintManagerUI* manager, int depth);
  CControlUI* CreateByTag(const char* tag, IDialogBuilderCallback* callback);

  std::unique_ptr<pugi::xml_document> doc_;
  std::string error_;
};

}  // namespace vantor::ui
