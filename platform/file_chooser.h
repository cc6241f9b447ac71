#pragma once
// Choosing a file to open or save: the desktop's file chooser portal over D-Bus, else zenity or
// kdialog when installed. Each chooser blocks its caller until the user answers; the UI runs
// it beside a modal loop.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantor {

struct FileFilter {
  std::string name;                   // "Profile Files(*.json)"
  std::vector<std::string> patterns;  // "*.json"
};

struct FileChooserRequest {
  bool save = false;
  std::string title;
  std::vector<FileFilter> filters;
  std::string suggestedName;  // for saving
  std::string folder;         // where to start; empty: the chooser's choice
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The chosen file's path, or nothing when the user cancelled or the chooser failed.
  virtual std::optional<std::string> Choose(const FileChooserRequest& request) = 0;
  // Whether this chooser can be shown here at all.
  virtual bool Available() = 0;
};

// The file chooser portal on the session bus at busAddress (empty: the user's session bus).
std::unique_ptr<FileChooser> MakePortalFileChooser(std::string busAddress = "");
// zenity or kdialog, found on PATH (program: "zenity" or "kdialog").
std::unique_ptr<FileChooser> MakeCommandFileChooser(std::string program);
// The first available of the portal, zenity and kdialog; null when none is.
std::unique_ptr<FileChooser> MakeSystemFileChooser();

// Runs program with arguments (no shell) and returns its standard output and exit status;
// nothing when it could not be started.
struct CommandResult {
  int status = -1;
  std::string output;
};
std::optional<CommandResult> RunCommand(const std::vector<std::string>& argv);
// Whether program is an executable on PATH.
bool ProgramOnPath(const std::string& program);

}  // namespace vantor
