#pragma once
// The macro library file of a kind ("macro.config" for the mouse and the keyboard,
// "zentik_macro.config" for the mouse pad and the headset): its "MacroInfo" array lists the
// user's macros in the order keys refer to them. Each entry names its macro file, the entry's
// "Guid" followed by ".mac", beside the library.

#include <json/json.h>

#include <optional>
#include <string>
#include <stop_token>
#include <string_view>
#include <vector>

#include "macros/model/macro_event.h"

namespace vantor {

inline constexpr const char* kMacroLibraryFile = "macro.config";
inline constexpr const char* kMacroFileExtension = ".mac";
inline constexpr size_t kMaxMacros = 50;
inline constexpr int kMacroDocumentVersion = 64;

// The library file name of a kind's type name ("mouse", "keyboard", "MousePad", "HD").
std::string_view MacroLibraryFileName(std::string_view typeName);

// Every "MacroName" of "MacroInfo", in array order (an entry without a text name reads as "");
// nothing when the file cannot be read or has no "MacroInfo" array.
std::optional<std::vector<std::string>> ReadMacroNames(const std::string& path);

// The events of every macro of the library libraryFileName in folder (a folder ending in '/'),
// in library order; each macro's file is its "Guid" + ".mac" beside the library. A macro without
// a text identifier, with one that is not a plain file name, or whose file is missing or
// unreadable has none. Nothing
// when the library cannot be read or has no "MacroInfo" array. A macro file unchanged since an
// earlier call is not parsed again.
std::optional<std::vector<std::vector<MacroEvent>>> ReadMacroLibraryEvents(const std::string& folder,
                                                                           std::string_view libraryFileName);
// Parses the library's macro files ahead of need, so that the next ReadMacroLibraryEvents finds
// them parsed (a full library takes about half a second); ends between two files once stop is
// requested. For a worker thread.
void PrefetchMacroLibrary(const std::string& folder, std::string_view libraryFileName, std::stop_token stop);

// Whether a new macro name is empty once white space is taken off both ends. White space is
// what a Unicode-aware iswspace calls space (tabs, line breaks, no-break and ideographic spaces,
// ...), read from UTF-8; bytes that are not UTF-8 count as text.
bool IsBlankMacroName(std::string_view text);

struct MacroEntry {
  std::string name;
  // The "Guid" text (a timestamp identifier, not a GUID). Used as a file name only when it is a
  // plain one; an entry whose identifier is not has no file.
  std::string identifier;
  bool operator==(const MacroEntry&) const = default;
};

enum class RenameResult {
  Changed,
  Blank,      // nothing but white space
  Duplicate,  // some entry, the renamed one included, has that name ignoring letter case
  Failed,     // no entry at the index, or the library could not be written
};

// The keyboard or mouse page's macro library ("macro.config" in the page's user data folder).
// The file is the one source of truth: every operation reads it afresh, acts on what it holds
// and writes it back; Entries() mirrors the file as last read or written. Every file is written
// through the atomic writer. Letter case is compared for ASCII letters only.
class MacroLibrary {
 public:
  // Reads folder + "macro.config" (folder with or without a final '/'); a missing or invalid
  // file gives no entries. An empty folder changes nothing.
  const std::vector<MacroEntry>& LoadMacroLibrary(const std::string& folder);

  const std::string& Folder() const { return folder_; }  // ends with '/'; "" before loading
  std::string LibraryPath() const;
  const std::vector<MacroEntry>& Entries() const { return entries_; }
  std::vector<std::string> Names() const;
  // folder + identifier + ".mac"; "" when the identifier is not a plain file name.
  std::string MacroPath(const std::string& identifier) const;

  // Appends "macro_N" (the smallest N no entry's name equals, ignoring case) with a new
  // identifier; the macro file is not created. The name, or "" when the library already holds
  // kMaxMacros entries or could not be written.
  std::string AddMacro();
  // The entry's name becomes text as typed (not trimmed); its macro file keeps the old name
  // until the next WriteMacro.
  RenameResult RenameMacro(int index, const std::string& text);
  // Removes the entry and deletes its macro file (unless another entry names the same file). The
  // index, or -1 when there is no such entry or the library could not be written (then nothing
  // is deleted). Later entries move down by one: keys must be renumbered (macro_keys.h).
  int RemoveMacro(int index);

  // The elements of the macro file's "Events" array as they are, unknown members included; none
  // for a missing or invalid file or an unusable identifier.
  std::vector<Json::Value> ReadMacroEvents(const std::string& identifier) const;
  // Replaces the macro file of the entry at index with {"MacroName", "Guid", "Events",
  // "Version": 64}; "Events" is left out when no event is given. Each event keeps its members;
  // a "Delay" that is not text is written as its decimal text. Values that are not objects are
  // left out. False when there is no such entry, its identifier is unusable or the write failed.
  bool WriteMacro(int index, const std::vector<Json::Value>& events);

  // Adds a macro as AddMacro does and gives it a byte copy of the file at path (any file: it is
  // not checked to be a macro document). The name, or "" for an empty path, a full library, or
  // a source that cannot be read (missing, not a regular file, larger than kMaxReadFileBytes, a
  // read error): then no entry is added and no file is written.
  std::string ImportMacro(const std::string& path);
  // Writes a byte copy of the entry's macro file to path; a macro that has no file (never saved,
  // or an unusable identifier) gives an empty file. False, leaving path as it was, when there is
  // no such entry, the macro file exists but cannot be read, or the write failed.
  bool ExportMacro(int index, const std::string& path);

 private:
  // The library document as the file holds it, with "MacroInfo" an array; entries_ then mirrors
  // it. A file that is there but cannot be used reads as an empty library and sets unusable.
  Json::Value ReadLibrary(bool& unusable);
  // An unusable file is kept aside as ".bak" before it is replaced.
  bool WriteLibrary(const Json::Value& library, bool unusable);
  std::string NewIdentifier() const;
  bool NameTaken(std::string_view name) const;
  // Appends an entry; when bytes are given, the macro file is written first and removed again
  // should the library write fail.
  std::string AppendMacro(const std::string* bytes);

  std::string folder_;
  std::vector<MacroEntry> entries_;
};

}  // namespace vantor
