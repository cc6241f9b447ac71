/*
 * Keeps a device kind's profiles in step between a list file and the entries shown. The file holds
 * "profilelist" (a name and UUID per entry) and "profileselect"; each entry's settings live in
 * their own document, named by its UUID, in the profile folder. InitList runs first: it creates a
 * first profile from the default document when the list is empty, and it mends unusable entries.
 * Each later change rereads the file through ReadListForWrite before writing back. Writes are
 * ordered so that no list entry names a document that was never written or was already removed.
 */
#include "profiles/model/profile_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "base/debug_trace.h"
#include "base/file_io.h"
#include "base/folders.h"
#include "profiles/model/json_access.h"
#include "profiles/model/json_file.h"
#include "profiles/model/timestamp_id.h"

namespace vantor {
namespace {

// ResetProfile keeps the user's equaliser presets only for this device type.
constexpr int kHeadsetDeviceType = 7;

// The entry form written for new or rebuilt entries; the two link members are always 0 and empty
// text.
Json::Value EntryValue(const ProfileEntry& entry) {
  Json::Value value(Json::objectValue);
  value["profilename"] = entry.name;
  value["profileUUID"] = entry.uuid;
  value["profileislink"] = 0;
  value["profilelinkmame"] = "";
  return value;
}

// Names compare as the drop-down compares them: ASCII letters without regard to case, every
// other byte exactly.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  // Sizes must match first, so "ab" and "ab " differ; tolower gets unsigned char values so bytes
  // above 127 are valid arguments.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// An empty string counts as blank, since all_of holds over no characters.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

// Returns nothing unless the document is an object and "profilelist" an array; entries are taken
// as stored, without InitList's mending, and "profileselect" is not range-checked.
std::optional<StoredProfileList> ReadProfileListFile(const std::string& path) {
  const Json::Value doc = JsonFile::Read(path);
  const Json::Value& list = Get(doc, "profilelist");
  if (!doc.isObject() || !list.isArray()) return std::nullopt;
  StoredProfileList stored;
  for (const Json::Value& entry : list) {
    stored.entries.push_back(
        {ReadText(Get(entry, "profilename")), ReadText(Get(entry, "profileUUID"))});
  }
  stored.selected = ReadInt(Get(doc, "profileselect"));
  return stored;
}

void ProfileList::SetPaths(const std::string& folder, const std::string& defaultDocumentPath) {
  folder_ = folder;
  // The added '/' lets ProfilePath join folder and UUID directly; an empty folder stays empty.
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  defaultPath_ = defaultDocumentPath;
}

std::string ProfileList::ProfilePath(const std::string& uuid) const {
  // An empty result means the UUID cannot name a file; DeleteProfile, CopyProfile, ExportProfile,
  // ResetProfile and RenameProfile check for it before touching a document.
  if (!IsPlainFileName(uuid)) return "";
  return folder_ + uuid + ".Json";
}

void ProfileList::InitList() {
  const std::string path = ListPath();
  Json::Value doc = JsonFile::Read(path);
  const Json::Value& stored = Get(doc, "profilelist");
  entries_.clear();
  selected_ = -1;
  currentUuid_.clear();

  if (ArraySize(stored) == 0) {
    // A file that is not an object, or whose "profilelist" is neither null nor an array, is kept
    // aside before being replaced.
    if (!doc.isObject() || !(stored.isNull() || stored.isArray())) KeepUnusableFile(path);
    if (!doc.isObject()) doc = Json::Value(Json::objectValue);
    const ProfileEntry first{"profile1", NewUuid()};
    doc["profilelist"] = Json::Value(Json::arrayValue);
    doc["profilelist"].append(EntryValue(first));
    doc["profileselect"] = 0;
    WriteList(doc);
    // The first profile is the default document with the new name and UUID; an unusable default
    // still yields a document holding those two members.
    Json::Value profile = JsonFile::Read(defaultPath_);
    if (!profile.isObject()) profile = Json::Value(Json::objectValue);
    profile["profilename"] = first.name;
    profile["profileUUID"] = first.uuid;
    JsonFile::Write(ProfilePath(first.uuid), profile);
    entries_.push_back(first);
  } else {
    // Mend entries that cannot be shown or used: a fresh UUID where the stored one is not a plain
    // file name, a free name where there is no text.
    Json::Value& list = doc["profilelist"];
    std::vector<bool> needsName;
    std::vector<bool> needsUuid;
    for (const Json::Value& entry : list) {
      const Json::Value& name = Get(entry, "profilename");
      const std::string uuid = ReadText(Get(entry, "profileUUID"));
      needsName.push_back(!name.isString() || IsBlank(name.asString()));
      needsUuid.push_back(!IsPlainFileName(uuid));
      // Blank names stay empty in entries_ for now, so FreeNumberedName does not count them as
      // taken. Mending in order lets each new name see the earlier ones: "profile1", "", "  "
      // become "profile1", "profile2", "profile3".
      entries_.push_back({needsName.back() ? std::string() : name.asString(), uuid});
    }
    bool mended = false;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (!needsName[i] && !needsUuid[i]) continue;
      if (needsName[i]) entries_[i].name = FreeNumberedName();
      if (needsUuid[i]) {
        DebugTrace("profile list: entry " + std::to_string(i) + " has no usable UUID");
        entries_[i].uuid = NewUuid();
      }
      Json::Value& entry = list[static_cast<Json::ArrayIndex>(i)];
      if (!entry.isObject()) entry = Json::Value(Json::objectValue);
      entry["profilename"] = entries_[i].name;
      entry["profileUUID"] = entries_[i].uuid;
      mended = true;
    }
    if (mended) {
      // The file as it was is kept aside before the mended list replaces it.
      KeepUnusableFile(path);
      WriteList(doc);
    }
  }

  int select = ReadInt(Get(doc, "profileselect"));
  // A stored selection outside the list falls back to the first entry; SelectProfile writes the
  // choice back.
  if (select < 0 || static_cast<size_t>(select) >= entries_.size()) select = 0;
  SelectProfile(select);
}

Json::Value ProfileList::ReadListForWrite() {
  const std::string path = ListPath();
  Json::Value doc = JsonFile::Read(path);
  Json::Value* list = TouchMember(doc, "profilelist");
  // The file's list is matched position by position only when it has exactly as many elements as
  // entries_.
  if (list != nullptr && list->isArray() && list->size() == entries_.size()) {
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
      Json::Value& entry = (*list)[i];
      ProfileEntry& shown = entries_[i];
      if (!entry.isObject()) {
        entry = EntryValue(shown);
        continue;
      }
      const std::string uuid = ReadText(Get(entry, "profileUUID"));
      // A usable UUID in the file is taken over into the shown entry; an unusable one is
      // overwritten with the shown UUID.
      if (IsPlainFileName(uuid)) {
        shown.uuid = uuid;
      } else {
        entry["profileUUID"] = shown.uuid;
      }
    }
    return doc;
  }
  // The file no longer lists what is shown (removed, broken or changed in length): rebuild it
  // from the entries shown, keeping what it held aside.
  DebugTrace("profile list: " + path + " rebuilt from the entries shown");
  KeepUnusableFile(path);
  if (!doc.isObject()) doc = Json::Value(Json::objectValue);
  Json::Value rebuilt(Json::arrayValue);
  for (const ProfileEntry& entry : entries_) rebuilt.append(EntryValue(entry));
  doc["profilelist"] = rebuilt;
  return doc;
}

bool ProfileList::WriteList(const Json::Value& list) { return JsonFile::Write(ListPath(), list); }

std::string ProfileList::NewUuid() const {
  std::string id;
  // Up to 1000 timestamp ids are tried until one is neither listed nor present as a document; if
  // all are taken, the last one tried is returned anyway.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    id = MakeTimestampId();
    const bool listed = std::any_of(entries_.begin(), entries_.end(),
                                    [&](const ProfileEntry& e) { return e.uuid == id; });
    std::error_code error;
    if (!listed && !std::filesystem::exists(folder_ + id + ".Json", error)) break;
  }
  return id;
}

bool ProfileList::NameTaken(const std::string& name, int except) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    // Skipping position except lets an entry be renamed to its own name in another case, e.g.
    // "Work" to "work".
    if (static_cast<int>(i) != except && EqualIgnoringCase(entries_[i].name, name)) return true;
  }
  return false;
}

std::string ProfileList::FreeNumberedName() const {
  // With "Profile1" and "profile3" listed, "profile1" matches ignoring case, so "profile2" is
  // returned.
  for (int n = 1;; ++n) {
    std::string name = "profile" + std::to_string(n);
    if (!NameTaken(name)) return name;
  }
}

bool ProfileList::SelectProfile(int index) {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return false;
  selected_ = index;
  Json::Value doc = ReadListForWrite();
  doc["profileselect"] = index;
  // The UUID is read after ReadListForWrite, which may have replaced it with the file's. selected_
  // changes even if the write fails.
  currentUuid_ = entries_[static_cast<size_t>(index)].uuid;
  return WriteList(doc);
}

bool ProfileList::AppendProfile(const std::string& name, Json::Value doc, bool recordSelected) {
  Json::Value listDoc = ReadListForWrite();
  const ProfileEntry entry{name, NewUuid()};
  // The document first: should the list write fail, nothing lists it and it is removed again.
  if (!doc.isObject()) doc = Json::Value(Json::objectValue);
  doc["profilename"] = entry.name;
  doc["profileUUID"] = entry.uuid;
  const std::string documentPath = ProfilePath(entry.uuid);
  if (!JsonFile::Write(documentPath, doc)) return false;
  listDoc["profilelist"].append(EntryValue(entry));
  // The size before the push is the new entry's index: with three entries, 3 is recorded.
  // selected_ is not changed here.
  if (recordSelected) listDoc["profileselect"] = static_cast<int>(entries_.size());
  if (!WriteList(listDoc)) {
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing; the file is then left
    // unlisted.
    std::filesystem::remove(documentPath, error);
    return false;
  }
  entries_.push_back(entry);
  return true;
}

bool ProfileList::AddProfile() {
  if (entries_.size() >= kMaxAddedProfiles) return false;
  return AppendProfile(FreeNumberedName(), JsonFile::Read(defaultPath_), true);
}

bool ProfileList::DeleteProfile() {
  const int sel = selected_;
  // At least two entries are needed, so the list is never left empty.
  if (sel < 0 || entries_.size() < 2) return false;
  Json::Value doc = ReadListForWrite();
  const ProfileEntry removed = entries_[static_cast<size_t>(sel)];
  Json::Value gone;
  doc["profilelist"].removeIndex(static_cast<Json::ArrayIndex>(sel), &gone);
  doc["profileselect"] = sel == 0 ? 0 : sel - 1;
  // The list first: a document is deleted only once no list names it.
  if (!WriteList(doc)) return false;
  entries_.erase(entries_.begin() + sel);
  // Another entry can carry the same UUID; its document is then kept.
  const bool stillListed =
      std::any_of(entries_.begin(), entries_.end(),
                  [&](const ProfileEntry& e) { return e.uuid == removed.uuid; });
  const std::string documentPath = ProfilePath(removed.uuid);
  if (!stillListed && !documentPath.empty()) {
    std::error_code error;
    std::filesystem::remove(documentPath, error);
  }
  // The file records the entry before the removed one (0 for the first), but in memory the entry
  // moving into the freed position is selected. Removing position 1 of three selects the former
  // position 2; removing position 2 selects 1.
  selected_ = std::min(sel, static_cast<int>(entries_.size()) - 1);
  currentUuid_ = entries_[static_cast<size_t>(selected_)].uuid;
  return true;
}

bool ProfileList::CopyProfile() {
  const int sel = selected_;
  if (sel < 0) return false;
  ReadListForWrite();  // takes over a UUID changed in the file
  std::string name = entries_[static_cast<size_t>(sel)].name + " copy";
  while (NameTaken(name)) name += " copy";
  const std::string source = ProfilePath(entries_[static_cast<size_t>(sel)].uuid);
  return AppendProfile(name, source.empty() ? Json::Value() : JsonFile::Read(source), false);
}

bool ProfileList::ImportProfile(const std::string& path) {
  if (selected_ < 0) return false;
  Json::Value doc = JsonFile::Read(path);
  // Only an object with a non-null "profileUUID" and a string "profilename" is taken.
  // AppendProfile replaces the UUID with a fresh one, so importing one file twice gives two
  // profiles.
  if (!doc.isObject() || Get(doc, "profileUUID").isNull() || !Get(doc, "profilename").isString()) {
    DebugTrace("profile import: " + path + " is not a profile document");
    return false;
  }
  std::string name = Get(doc, "profilename").asString();
  // Suffixes accumulate: with "A" and "A(1)" taken, "A" becomes "A(1)" and then "A(1)(2)".
  for (int n = 1; NameTaken(name); ++n) name += "(" + std::to_string(n) + ")";
  return AppendProfile(name, std::move(doc), false);
}

bool ProfileList::ExportProfile(const std::string& path) {
  if (selected_ < 0 || path.empty()) return false;
  ReadListForWrite();
  const std::string source = ProfilePath(entries_[static_cast<size_t>(selected_)].uuid);
  // The document is read from disk, so changes held only in memory are not exported.
  const Json::Value doc = source.empty() ? Json::Value() : JsonFile::Read(source);
  if (doc.isNull()) {
    DebugTrace("profile export: nothing to export from " + source);
    return false;
  }
  return JsonFile::Write(path, doc);
}

bool ProfileList::ResetProfile() {
  if (selected_ < 0) return false;
  ReadListForWrite();
  const ProfileEntry entry = entries_[static_cast<size_t>(selected_)];
  const std::string file = ProfilePath(entry.uuid);
  Json::Value doc = JsonFile::Read(defaultPath_);
  // The reset needs a default document whose "Device" element 0 is an object; the profile keeps
  // its own name and UUID.
  if (file.empty() || !Get(Get(doc, "Device"), 0u).isObject()) {
    DebugTrace("profile reset: no default document in " + defaultPath_);
    return false;
  }
  doc["profilename"] = entry.name;
  doc["profileUUID"] = entry.uuid;
  if (deviceType_ == kHeadsetDeviceType) {
    // The user's own equaliser presets survive a reset.
    const Json::Value current = JsonFile::Read(file);
    const Json::Value& device = Get(Get(current, "Device"), 0u);
    doc["Device"][0]["CustomEQNameInfo"] = Get(device, "CustomEQNameInfo");
    doc["Device"][0]["CustomEQHzValueInfo"] = Get(device, "CustomEQHzValueInfo");
  }
  return JsonFile::Write(file, doc);
}

int ProfileList::RenameProfile(const std::string& name) {
  // Returns 2 for a blank or empty name, checked first; 0 without a selection or when another
  // entry has the name; -1 when the list cannot be written; 1 otherwise.
  if (IsBlank(name)) return 2;
  const int sel = selected_;
  if (sel < 0) return 0;
  if (NameTaken(name, sel)) return 0;
  Json::Value doc = ReadListForWrite();
  doc["profilelist"][static_cast<Json::ArrayIndex>(sel)]["profilename"] = name;
  if (!WriteList(doc)) return -1;
  ProfileEntry& entry = entries_[static_cast<size_t>(sel)];
  entry.name = name;
  // The document repeats the name; one that cannot be read is left for Load to deal with.
  const std::string file = ProfilePath(entry.uuid);
  Json::Value profile = file.empty() ? Json::Value() : JsonFile::Read(file);
  if (profile.isObject()) {
    profile["profilename"] = name;
    // This write's result does not change the return value; the list already holds the new name.
    JsonFile::Write(file, profile);
  }
  return 1;
}

}  // namespace vantor
