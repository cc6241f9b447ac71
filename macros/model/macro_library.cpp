/*
 * Keeps the macro library: a JSON file whose "MacroInfo" array lists each macro's name and
 * identifier, plus one event file per identifier in the same folder. MacroLibrary mirrors the
 * array in entries_. Each change re-reads the file through ReadLibrary, checks against the fresh
 * entries, writes the file, and only then updates entries_, so an index is always a position in
 * the file as it is on disk. ReadMacroLibraryEvents and PrefetchMacroLibrary read every macro's
 * events through a process-wide cache keyed by path and file stamp, which a mutex lets a
 * background prefetch share.
 */
#include "macros/model/macro_library.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include "base/debug_trace.h"
#include "base/file_io.h"
#include "base/folders.h"
#include "profiles/model/json_access.h"
#include "profiles/model/json_file.h"
#include "profiles/model/timestamp_id.h"

namespace vantor {
namespace {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Only ASCII letters are folded; other bytes, including those of UTF-8 sequences, must match
  // exactly.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The code point of the UTF-8 sequence at text[at], advancing at; nothing for a byte that does
// not start a well-formed sequence (at then moves past that byte alone).
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3;
    cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  size_t next = at;
  for (int i = 0; i < length; ++i, ++next) {
    if (next >= text.size()) return std::nullopt;
    const auto byte = static_cast<unsigned char>(text[next]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    // For example, C2 A0 gives (0x02 << 6) | 0x20 = 0xA0.
    cp = cp << 6 | (byte & 0x3F);
  }
  // at moves past the continuation bytes only on success, so a bad sequence is skipped one byte at
  // a time.
  at = next;
  return cp;
}

// Unicode's White_Space characters.
bool IsWhiteSpace(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

// What identifies one content of a file. Every save replaces the file whole (a new inode), and
// an edit in place changes the modification time, so an unchanged stamp means unchanged content
// (see ReadMacroFileEvents for the one exception and how it is avoided).
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  time_t seconds = 0;
  long nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat info {};
  // A missing path or a non-regular file gives no stamp, which makes Read parse the file each time
  // and never keep it.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// Every profile switch sends the whole library to the mouse; with 50 macros of 2000 rows,
// parsing them all again took half a second. Parsed files are kept by path and stamp.
class MacroFileCache {
 public:
  std::vector<MacroEvent> Read(const std::string& path) {
    const std::optional<FileStamp> stamp = StampOf(path);
    {
      std::lock_guard lock(mutex_);
      const auto found = files_.find(path);
      // The lock covers only the lookup and the store. Parsing runs outside it, so two threads may
      // both parse one file, and the later store wins.
      if (stamp && found != files_.end() && found->second.first == *stamp) return found->second.second;
    }
    std::vector<MacroEvent> events = ReadMacroEvents(JsonFile::Read(path));
    // A file written within the last seconds could be written again, in place and to the same
    // size, without its time moving on a file system with coarse timestamps: it is kept only
    // once it is older than that.
    if (stamp && stamp->seconds + 2 < std::time(nullptr)) {
      std::lock_guard lock(mutex_);
      // When the cache is full, the whole cache is dropped rather than a single file.
      if (files_.size() >= kMaxFiles) files_.clear();
      files_[path] = {*stamp, events};
    }
    // The caller gets its own vector; the cached one stays as stored.
    return events;
  }

 private:
  static constexpr size_t kMaxFiles = 4 * kMaxMacros;
  std::mutex mutex_;
  std::map<std::string, std::pair<FileStamp, std::vector<MacroEvent>>> files_;
};

MacroFileCache& MacroFiles() {
  static MacroFileCache cache;
  return cache;
}

}  // namespace

std::string_view MacroLibraryFileName(std::string_view typeName) {
  const std::string name(typeName);
  // The match ignores case, so "Mouse" and "KEYBOARD" also get kMacroLibraryFile. Every other type
  // name gets the other library file.
  if (strcasecmp(name.c_str(), "mouse") == 0 || strcasecmp(name.c_str(), "keyboard") == 0) return kMacroLibraryFile;
  return "zentik_macro.config";
}

std::optional<std::vector<std::string>> ReadMacroNames(const std::string& path) {
  const Json::Value library = JsonFile::Read(path);
  const Json::Value& list = Get(library, "MacroInfo");
  if (!list.isArray()) return std::nullopt;
  std::vector<std::string> names;
  names.reserve(list.size());
  // There is one name per array element, so a name's position is its macro index.
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) names.push_back(ReadText(Get(Get(list, i), "MacroName")));
  return names;
}

namespace {

// The macro file of every entry of the library, in library order: empty for an entry without a
// text identifier or with one that is not a plain file name. Nothing when the library cannot be
// read or has no "MacroInfo" array.
std::optional<std::vector<std::string>> MacroFilePaths(const std::string& folder, std::string_view libraryFileName) {
  const Json::Value library = JsonFile::Read(folder + std::string(libraryFileName));
  const Json::Value& list = Get(library, "MacroInfo");
  if (!list.isArray()) return std::nullopt;
  std::vector<std::string> paths;
  paths.reserve(list.size());
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    const std::string guid = ReadText(Get(Get(list, i), "Guid"));
    if (guid.empty()) {
      // An empty path still takes a slot, so each path stays at its entry's index.
      paths.emplace_back();  // no identifier, no file
    } else if (IsPlainFileName(guid + ".mac")) {
      paths.push_back(folder + guid + ".mac");
    } else {
      DebugTrace("macro library: macro identifier refused: " + guid);
      paths.emplace_back();
    }
  }
  return paths;
}

}  // namespace

std::optional<std::vector<std::vector<MacroEvent>>> ReadMacroLibraryEvents(const std::string& folder,
                                                                           std::string_view libraryFileName) {
  const std::optional<std::vector<std::string>> paths = MacroFilePaths(folder, libraryFileName);
  if (!paths) return std::nullopt;
  std::vector<std::vector<MacroEvent>> macros;
  macros.reserve(paths->size());
  // Entries without a file get an empty event list, so the result has one list per library entry.
  for (const std::string& path : *paths) macros.push_back(path.empty() ? std::vector<MacroEvent>{} : MacroFiles().Read(path));
  return macros;
}

void PrefetchMacroLibrary(const std::string& folder, std::string_view libraryFileName, std::stop_token stop) {
  const std::optional<std::vector<std::string>> paths = MacroFilePaths(folder, libraryFileName);
  if (!paths) return;
  for (const std::string& path : *paths) {
    // The stop is checked before each file, so it takes effect within one file read. The events
    // read here only fill the cache.
    if (stop.stop_requested()) return;
    if (!path.empty()) MacroFiles().Read(path);
  }
}

bool IsBlankMacroName(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const std::optional<char32_t> cp = NextCodePoint(text, at);
    // Invalid UTF-8 counts as not blank, and empty text counts as blank.
    if (!cp || !IsWhiteSpace(*cp)) return false;
  }
  return true;
}

const std::vector<MacroEntry>& MacroLibrary::LoadMacroLibrary(const std::string& folder) {
  // An empty folder leaves the library as it was.
  if (folder.empty()) return entries_;
  folder_ = folder;
  if (folder_.back() != '/') folder_ += '/';
  bool unusable = false;
  // Nothing is written here, so the unusable flag is not needed.
  ReadLibrary(unusable);
  return entries_;
}

std::string MacroLibrary::LibraryPath() const { return folder_.empty() ? std::string() : folder_ + kMacroLibraryFile; }

std::vector<std::string> MacroLibrary::Names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const MacroEntry& entry : entries_) names.push_back(entry.name);
  return names;
}

std::string MacroLibrary::MacroPath(const std::string& identifier) const {
  const std::string file = identifier + kMacroFileExtension;
  // Empty for an unset folder, an empty identifier, or a file name IsPlainFileName refuses;
  // callers treat that as no file.
  if (folder_.empty() || identifier.empty() || !IsPlainFileName(file)) return "";
  return folder_ + file;
}

Json::Value MacroLibrary::ReadLibrary(bool& unusable) {
  unusable = false;
  // entries_ is rebuilt from the file on each call, so after an unreadable file it is empty.
  entries_.clear();
  if (folder_.empty()) return Json::Value(Json::objectValue);
  Json::Value library = JsonFile::Read(LibraryPath());
  if (!library.isObject()) {
    unusable = true;  // a missing or empty file has nothing to keep: KeepUnusableFile leaves it
    library = Json::Value(Json::objectValue);
  }
  Json::Value& list = library["MacroInfo"];
  if (!list.isArray()) {
    // A missing "MacroInfo" is accepted. One of another type marks the file unusable, so
    // WriteLibrary passes the file to KeepUnusableFile before overwriting it.
    unusable = unusable || !list.isNull();
    list = Json::Value(Json::arrayValue);
  }
  entries_.reserve(list.size());
  for (const Json::Value& entry : list) {
    entries_.push_back({ReadText(Get(entry, "MacroName")), ReadText(Get(entry, "Guid"))});
  }
  // The returned value always holds "MacroInfo" as an array, ready for append or removeIndex by
  // the caller.
  return library;
}

bool MacroLibrary::WriteLibrary(const Json::Value& library, bool unusable) {
  if (unusable) KeepUnusableFile(LibraryPath());
  return JsonFile::Write(LibraryPath(), library);
}

std::string MacroLibrary::NewIdentifier() const {
  std::string identifier;
  // After 1000 clashes, the last identifier is returned unchecked. A failing exists check counts
  // as no file.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    identifier = MakeTimestampId();
    const bool listed = std::any_of(entries_.begin(), entries_.end(),
                                    [&](const MacroEntry& e) { return e.identifier == identifier; });
    std::error_code error;
    if (!listed && !std::filesystem::exists(MacroPath(identifier), error)) break;
  }
  return identifier;
}

bool MacroLibrary::NameTaken(std::string_view name) const {
  // For example, "Macro_1" counts as taken when "macro_1" is listed.
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const MacroEntry& e) { return EqualIgnoringAsciiCase(e.name, name); });
}

std::string MacroLibrary::AppendMacro(const std::string* bytes) {
  if (folder_.empty()) return "";
  bool unusable = false;
  Json::Value library = ReadLibrary(unusable);
  // The limit is checked against the freshly read entries, not the ones held before.
  if (entries_.size() >= kMaxMacros) return "";
  std::string name;
  // The first free number wins: with macro_1 and macro_3 listed, the new name is macro_2.
  for (int n = 1;; ++n) {
    name = "macro_" + std::to_string(n);
    if (!NameTaken(name)) break;
  }
  const std::string identifier = NewIdentifier();
  const std::string file = MacroPath(identifier);
  // The macro file first: a library entry never names a file that failed to arrive.
  if (bytes != nullptr && !WriteFileAtomic(file, *bytes)) return "";
  Json::Value entry(Json::objectValue);
  entry["MacroName"] = name;
  entry["Guid"] = identifier;
  library["MacroInfo"].append(entry);
  // If the library cannot be written, the new macro file is removed again and entries_ stays as it
  // was read.
  if (!WriteLibrary(library, unusable)) {
    if (bytes != nullptr) {
      std::error_code error;
      std::filesystem::remove(file, error);
    }
    return "";
  }
  entries_.push_back({name, identifier});
  return name;
}

// Adds an entry with no event file until WriteMacro writes one.
std::string MacroLibrary::AddMacro() { return AppendMacro(nullptr); }

RenameResult MacroLibrary::RenameMacro(int index, const std::string& text) {
  if (IsBlankMacroName(text)) return RenameResult::Blank;
  bool unusable = false;
  Json::Value library = ReadLibrary(unusable);
  // The name is checked against every entry, including the one being renamed, so renaming a macro
  // to its own name, even in another case, gives Duplicate. This check also comes before the index
  // check.
  if (NameTaken(text)) return RenameResult::Duplicate;
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return RenameResult::Failed;
  Slot(Slot(library["MacroInfo"], static_cast<Json::ArrayIndex>(index)), "MacroName") = text;
  if (!WriteLibrary(library, unusable)) return RenameResult::Failed;
  entries_[static_cast<size_t>(index)].name = text;
  return RenameResult::Changed;
}

int MacroLibrary::RemoveMacro(int index) {
  bool unusable = false;
  Json::Value library = ReadLibrary(unusable);
  // Returns the removed index on success, or -1 for a bad index or a failed write.
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return -1;
  Json::Value removed;
  library["MacroInfo"].removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
  // The library first: a macro file is deleted only once no entry names it.
  if (!WriteLibrary(library, unusable)) return -1;
  const MacroEntry gone = entries_[static_cast<size_t>(index)];
  entries_.erase(entries_.begin() + index);
  // If another entry has the same identifier, the file stays in place.
  const bool stillListed = std::any_of(entries_.begin(), entries_.end(),
                                       [&](const MacroEntry& e) { return e.identifier == gone.identifier; });
  const std::string file = MacroPath(gone.identifier);
  if (!stillListed && !file.empty()) {
    std::error_code error;
    std::filesystem::remove(file, error);  // a macro never saved has no file
  }
  return index;
}

// Reads only the macro file, not the library, and returns its events as the JSON values stored
// there.
std::vector<Json::Value> MacroLibrary::ReadMacroEvents(const std::string& identifier) const {
  const std::string file = MacroPath(identifier);
  if (file.empty()) return {};
  const Json::Value document = JsonFile::Read(file);
  const Json::Value& list = Get(document, "Events");
  if (!list.isArray()) return {};
  std::vector<Json::Value> events;
  events.reserve(list.size());
  for (const Json::Value& event : list) events.push_back(event);
  return events;
}

bool MacroLibrary::WriteMacro(int index, const std::vector<Json::Value>& events) {
  bool unusable = false;
  // Re-read so that the index and the identifier match the file on disk.
  ReadLibrary(unusable);
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return false;
  const MacroEntry& entry = entries_[static_cast<size_t>(index)];
  const std::string file = MacroPath(entry.identifier);
  if (file.empty()) {
    DebugTrace("macro library: macro identifier refused: " + entry.identifier);
    return false;
  }
  Json::Value document(Json::objectValue);
  document["MacroName"] = entry.name;
  document["Guid"] = entry.identifier;
  Json::Value list(Json::arrayValue);
  for (const Json::Value& event : events) {
    // Non-object events are dropped. A Delay that is not a string is saved as the text of its
    // clamped value: 300 becomes "300" and 70000 becomes "65535". String delays are saved
    // unchanged.
    if (!event.isObject()) continue;
    Json::Value& written = list.append(event);
    if (!written["Delay"].isString()) written["Delay"] = std::to_string(ReadDelayClamped(written["Delay"]));
  }
  // With no events left, the document has no "Events" member.
  if (!list.empty()) document["Events"] = std::move(list);
  document["Version"] = kMacroDocumentVersion;
  return JsonFile::Write(file, document);
}

std::string MacroLibrary::ImportMacro(const std::string& path) {
  if (path.empty()) return "";
  const ReadResult source = ReadWholeFile(path);
  if (source.status != ReadStatus::Ok) {
    DebugTrace("macro import: " + path + " cannot be read");
    return "";
  }
  // The file's bytes are copied unchanged under a new identifier and a new macro_N name; nothing
  // inside the file is read.
  return AppendMacro(&source.bytes);
}

bool MacroLibrary::ExportMacro(int index, const std::string& path) {
  if (path.empty()) return false;
  bool unusable = false;
  ReadLibrary(unusable);
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return false;
  const std::string file = MacroPath(entries_[static_cast<size_t>(index)].identifier);
  std::string bytes;
  if (!file.empty()) {
    ReadResult source = ReadWholeFile(file);
    if (source.status == ReadStatus::Ok) {
      bytes = std::move(source.bytes);
    } else if (source.status != ReadStatus::Missing) {
      DebugTrace("macro export: " + file + " cannot be read");
      return false;
    }
  }
  return WriteFileAtomic(path, bytes);
}

}  // namespace vantor
