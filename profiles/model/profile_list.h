#pragma once
// The profile list of one device kind and its commands, without any UI: "ProfileList.ini" in the
// kind's user data folder (a JSON document despite its name) lists the profiles in display order,
// each pointing by its UUID to the profile document UUID + ".Json" in the same folder. The
// profile panel shows Entries() in its drop-down and binds its buttons to the commands.
//
// Every command that writes the list reads the file afresh first, so edits made to it between
// commands are taken over; when the file no longer matches the entries shown it is rebuilt from
// them. Commands report whether they were carried out; on a failed write the entries shown stay
// as the file has them.

#include <json/json.h>

#include <optional>
#include <string>
#include <vector>

namespace vantor {

inline constexpr const char* kProfileListFileName = "ProfileList.ini";
inline constexpr size_t kMaxAddedProfiles = 50;  // Add refuses beyond; Copy and Import do not

struct ProfileEntry {
  std::string name;
  std::string uuid;
  bool operator==(const ProfileEntry&) const = default;
};

// What a list file holds, read without changing anything (for tools). Nothing when the file is
// missing or is not a list document.
struct StoredProfileList {
  std::vector<ProfileEntry> entries;  // a malformed entry reads as empty name and UUID
  int selected = -1;                  // "profileselect" as stored
};
std::optional<StoredProfileList> ReadProfileListFile(const std::string& path);

class ProfileList {
 public:
  // 1 keyboard, 2 mouse (6 behind a receiver), 3 mouse pad, 7 headset; Reset keeps a headset's
  // user equaliser presets.
  void SetDeviceKind(int deviceType) { deviceType_ = deviceType; }
  int GetDeviceKind() const { return deviceType_; }
  // folder: the user data folder, ending in '/'; defaultDocumentPath: the kind's default document.
  void SetPaths(const std::string& folder, const std::string& defaultDocumentPath);
  const std::string& Folder() const { return folder_; }
  std::string ListPath() const { return folder_ + kProfileListFileName; }
  // folder + uuid + ".Json"; "" for a UUID that is not a plain file name.
  std::string ProfilePath(const std::string& uuid) const;

  // Reads the list, or makes a one-entry list ("profile1") with a fresh profile document from the
  // default document when there is none; then selects the stored entry. Malformed entries are
  // mended first (a fresh UUID for one that is not a plain file name, a free "profile%d" name for
  // one without text); the list file is kept as ".bak" before anything of it is dropped.
  void InitList();

  const std::vector<ProfileEntry>& Entries() const { return entries_; }
  // The entry shown as selected, -1 when none.
  int GetSelectedIndex() const { return selected_; }
  std::string GetCurrentUuid() const { return currentUuid_; }
  std::string CurrentProfilePath() const { return ProfilePath(currentUuid_); }

  // Selects entry index and records it as "profileselect"; the current UUID is the file's.
  bool SelectProfile(int index);
  // Appends "profile%d" (the first free number) with a fresh copy of the default document and
  // records it as selected in the file, while the selection shown stays; refused with 50 entries.
  bool AddProfile();
  // Removes the selected entry and its document (never the last entry). The file records the
  // entry before it as selected; the selection shown moves to the entry that takes the removed
  // one's place (or the new last one), which the switch flow then records with SelectProfile.
  bool DeleteProfile();
  // Appends "<name> copy" (" copy" repeated until free) with a copy of the selected document.
  bool CopyProfile();
  // Appends the document at path under its "profilename" ("(1)", "(2)", ... appended until
  // free). The file must be a JSON object whose "profilename" is text and whose "profileUUID" is
  // not null; the file itself is not changed.
  bool ImportProfile(const std::string& path);
  // Writes the selected document to exactly path.
  bool ExportProfile(const std::string& path);
  // Replaces the selected document with the default one, keeping its name and UUID (and, on a
  // headset, its user equaliser presets). Refused when the default document has no device.
  bool ResetProfile();
  // 1 renamed, 0 the name is another entry's (ignoring case) or nothing is selected, 2 the name
  // is blank, -1 the list could not be written (nothing renamed). The name is stored as given,
  // not trimmed.
  int RenameProfile(const std::string& name);

 private:
  Json::Value ReadListForWrite();
  bool WriteList(const Json::Value& list);
  std::string NewUuid() const;
  bool NameTaken(const std::string& name, int except = -1) const;
  std::string FreeNumberedName() const;
  // Appends an entry for name with document doc (name and UUID are set in it).
  bool AppendProfile(const std::string& name, Json::Value doc, bool recordSelected);

  int deviceType_ = 0;
  std::string folder_;
  std::string defaultPath_;
  std::vector<ProfileEntry> entries_;
  int selected_ = -1;
  std::string currentUuid_;
};

}  // namespace vantor
