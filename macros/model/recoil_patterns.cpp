/*
 * Maps the recoil pattern files to bullets and back, and manages their working and factory copies.
 * The free functions treat a parsed document's "Events" array as 30 groups of six events: reading
 * a bullet looks only at a group's two move events, writing one rewrites the whole group, and
 * RecoilPath sums the bullets into pointer positions. RecoilPatternFiles ties these to paths,
 * reading each file afresh through JsonFile and writing through the atomic writer. Import checks a
 * file's parsed bytes with CheckRecoilDocument and then copies those same bytes.
 */
#include "macros/model/recoil_patterns.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "base/debug_trace.h"
#include "base/file_io.h"
#include "macros/model/mouse_actions.h"
#include "profiles/model/json_file.h"

namespace vantor {
namespace {

constexpr int kMouseButtonType = macro_type::kMouseButton;
constexpr int kHorizontalMoveType = macro_type::kHorizontalMove;
constexpr int kVerticalMoveType = macro_type::kVerticalMove;
constexpr int kLeftButton = 1;  // the button bit of the left button
// The click's press is held this long before the release; the horizontal move waits this long
// before the vertical one.
constexpr int kClickHoldMs = 10;
constexpr int kMoveGapMs = 5;
// CheckRecoilDocument's upper bounds; a "Type" of at most 127 fits the 7 type bits of an event
// code.
constexpr int kMaxButton = 255;
constexpr int kMaxType = 127;

// An empty folder stays empty, so an unset folder keeps the empty working_ that every operation
// refuses.
std::string WithSlash(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + '/';
}

bool ValidPattern(int pattern) { return pattern >= 0 && pattern < kRecoilPatternCount; }

// A number member as the panel shows it: an integer as it is, text by its leading digits,
// anything else 0; then held to 0-limit.
int ReadNumber(const Json::Value& member, int limit) {
  // A number too large for int64 is not isInt64 but is isUInt64, so it reads as the limit. A
  // negative one is clamped to 0 and 300 to 255; true or an array read as 0.
  int64_t value = 0;
  if (member.isInt64()) value = member.asInt64();
  else if (member.isUInt64()) value = limit;
  else if (member.isString()) value = LeadingNumber(member.asString(), static_cast<uint32_t>(limit));
  return static_cast<int>(std::clamp<int64_t>(value, 0, limit));
}

// Exactly four characters, compared case-insensitively, so "DOWN" counts but " down" and
// "downward" do not.
bool IsDown(const Json::Value& action) {
  if (!action.isString()) return false;
  const std::string text = action.asString();
  return text.size() == 4 && std::equal(text.begin(), text.end(), "down", [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// Returns a reference to a static null value for every miss, so callers can go on indexing it
// ("Action", "Button") and read nulls. The const lookups never insert members into document.
const Json::Value& EventAt(const Json::Value& document, int index) {
  static const Json::Value kNone;
  if (!document.isObject()) return kNone;
  const Json::Value& events = document["Events"];
  if (!events.isArray() || index < 0 || static_cast<Json::ArrayIndex>(index) >= events.size()) return kNone;
  const Json::Value& event = events[static_cast<Json::ArrayIndex>(index)];
  return event.isObject() ? event : kNone;
}

// Sets the four members the pattern owns, leaving any others of the event as they are.
void SetEvent(Json::Value& event, bool down, int button, int delay, int type) {
  // A non-object element, such as a null that operator[] has just added to a growing array,
  // becomes an empty object first.
  if (!event.isObject()) event = Json::Value(Json::objectValue);
  event["Action"] = down ? "down" : "up";
  event["Button"] = button;
  event["Delay"] = delay;
  event["Type"] = type;
}

// Event k (0-5) of a bullet's group for the values v.
void SetGroupEvent(Json::Value& event, int k, const RecoilBullet& v) {
  // The group: 0 presses the left button and holds it 10 ms, 1 releases it, 2 moves x horizontally
  // after 5 ms, 3 moves y vertically and then waits the bullet's delay, 4 and 5 are moves of 0 in
  // the same directions. Any k above 4 is treated as 5.
  const int x = std::clamp(v.x, 0, kMaxRecoilDistance);
  const int y = std::clamp(v.y, 0, kMaxRecoilDistance);
  const int delay = std::clamp(v.delay, 0, kMaxRecoilDelay);
  switch (k) {
    case 0: return SetEvent(event, true, kLeftButton, kClickHoldMs, kMouseButtonType);
    case 1: return SetEvent(event, false, kLeftButton, 0, kMouseButtonType);
    case 2: return SetEvent(event, v.left, x, kMoveGapMs, kHorizontalMoveType);
    case 3: return SetEvent(event, v.up, y, delay, kVerticalMoveType);
    case 4: return SetEvent(event, v.left, 0, 0, kHorizontalMoveType);
    default: return SetEvent(event, v.up, 0, 0, kVerticalMoveType);
  }
}

// Only true JSON integers pass; 3.0 or "3" do not. The isInt64 check also rejects unsigned values
// above the int64 range.
bool IsIntegerIn(const Json::Value& member, int64_t high) {
  if (member.type() != Json::intValue && member.type() != Json::uintValue) return false;
  if (!member.isInt64()) return false;
  const int64_t value = member.asInt64();
  return value >= 0 && value <= high;
}

}  // namespace

// Pattern 2 gives "ShootData_2.Shoot".
std::string RecoilPatternFileName(int n) { return "ShootData_" + std::to_string(n) + ".Shoot"; }

std::vector<std::vector<MacroEvent>> ReadRecoilPatterns(const std::string& folder) {
  std::vector<std::vector<MacroEvent>> patterns;
  patterns.reserve(kRecoilPatternCount);
  for (int n = 0; n < kRecoilPatternCount; ++n) {
    // A pattern's events are parsed from its document by ReadMacroEvents; a pattern is pushed on
    // every pass, so the result always has four entries.
    patterns.push_back(ReadMacroEvents(JsonFile::Read(folder + RecoilPatternFileName(n))));
  }
  return patterns;
}

RecoilBullet ReadRecoilBullet(const Json::Value& document, int bullet) {
  RecoilBullet out;
  if (bullet < 0 || bullet >= kRecoilBulletCount) return out;
  // Only a group's events 2 and 3 hold the bullet's values; bullet 2, for example, reads events 14
  // and 15, and its click events are ignored.
  const Json::Value& horizontal = EventAt(document, bullet * kRecoilEventsPerBullet + 2);
  const Json::Value& vertical = EventAt(document, bullet * kRecoilEventsPerBullet + 3);
  out.left = IsDown(horizontal["Action"]);
  out.x = ReadNumber(horizontal["Button"], kMaxRecoilDistance);
  out.up = IsDown(vertical["Action"]);
  out.y = ReadNumber(vertical["Button"], kMaxRecoilDistance);
  out.delay = ReadNumber(vertical["Delay"], kMaxRecoilDelay);
  return out;
}

void WriteRecoilBullet(Json::Value& document, int bullet, const RecoilBullet& values) {
  if (bullet < 0 || bullet >= kRecoilBulletCount) return;
  if (!document.isObject()) document = Json::Value(Json::objectValue);
  Json::Value& events = document["Events"];
  if (!events.isArray()) events = Json::Value(Json::arrayValue);
  // The events before the bullet's group that the array does not reach yet become still
  // bullets (a click, no move, no delay); the events it has keep what they hold.
  const auto first = static_cast<Json::ArrayIndex>(bullet * kRecoilEventsPerBullet);
  // Fills from the current end up to the group with still groups, i % 6 giving each event its
  // place. With 3 events and bullet 2, first is 12: events 3-5 finish group 0 and 6-11 become
  // group 1.
  for (Json::ArrayIndex i = events.size(); i < first; ++i) {
    SetGroupEvent(events[i], static_cast<int>(i % kRecoilEventsPerBullet), RecoilBullet{});
  }
  // Non-const operator[] grows the array up to first + 5 as needed; events past the group keep
  // what they hold.
  for (int k = 0; k < kRecoilEventsPerBullet; ++k) SetGroupEvent(events[first + static_cast<Json::ArrayIndex>(k)], k, values);
}

int TypedRecoilNumber(std::string_view text, int limit) {
  // A negative limit is raised to 0, so it yields 0.
  return static_cast<int>(LeadingNumber(text, static_cast<uint32_t>(std::max(limit, 0))));
}

std::vector<RecoilPoint> RecoilPath(const Json::Value& document) {
  std::vector<RecoilPoint> path;
  path.reserve(kRecoilBulletCount);
  RecoilPoint at;
  for (int b = 0; b < kRecoilBulletCount; ++b) {
    const RecoilBullet bullet = ReadRecoilBullet(document, b);
    // Positions add up: bullet 0 with x 3 to the left gives (-3, 0), then bullet 1 with x 5 to the
    // right and y 2 up gives (2, -2).
    at.x += bullet.left ? -bullet.x : bullet.x;
    at.y += bullet.up ? -bullet.y : bullet.y;
    path.push_back(at);
  }
  return path;
}

std::optional<RecoilFileProblem> CheckRecoilDocument(const Json::Value& document) {
  if (!document.isObject() || !document["Events"].isArray()) return RecoilFileProblem::NotAPattern;
  bool integers = true;
  for (const Json::Value& event : document["Events"]) {
    // A structural fault returns at once, whereas an integer fault is only noted, so a later
    // structural fault still gives NotAPattern. A missing "Button", "Type" or "Delay" reads as
    // null and fails as NotIntegers; an empty "Events" array passes.
    if (!event.isObject()) return RecoilFileProblem::NotAPattern;
    if (event.isMember("Action") && !event["Action"].isString()) return RecoilFileProblem::NotAPattern;
    integers = integers && IsIntegerIn(event["Button"], kMaxButton) && IsIntegerIn(event["Type"], kMaxType) &&
               IsIntegerIn(event["Delay"], kMaxRecoilDelay);
  }
  if (!integers) return RecoilFileProblem::NotIntegers;
  return std::nullopt;
}

void RecoilPatternFiles::SetWorkingFolder(const std::string& folder) { working_ = WithSlash(folder); }

void RecoilPatternFiles::SetFactoryFolder(const std::string& folder) { factory_ = WithSlash(folder); }

std::string RecoilPatternFiles::WorkingPath(int pattern) const { return working_ + RecoilPatternFileName(pattern); }

std::string RecoilPatternFiles::FactoryPath(int pattern) const { return factory_ + RecoilPatternFileName(pattern); }

std::vector<int> RecoilPatternFiles::RestoreUnreadable() {
  std::vector<int> restored;
  if (working_.empty()) return restored;
  for (int g = 0; g < kRecoilPatternCount; ++g) {
    // Only a working copy that reads as null is rebuilt; one that parses is left as it is, even
    // when its events are odd.
    if (!Read(g).isNull()) continue;
    KeepUnusableFile(WorkingPath(g));
    // A pattern whose reset write failed is not listed.
    if (Reset(g)) restored.push_back(g);
  }
  return restored;
}

bool RecoilPatternFiles::Reset(int pattern) {
  if (!ValidPattern(pattern) || working_.empty()) return false;
  ReadResult factory = ReadWholeFile(FactoryPath(pattern));
  // With no readable factory copy the working copy is still written, with no bytes, so that it
  // matches the default state; the trace records why.
  if (factory.status != ReadStatus::Ok) {
    DebugTrace("recoil: no factory copy of pattern " + std::to_string(pattern));
    factory.bytes.clear();
  }
  return WriteFileAtomic(WorkingPath(pattern), factory.bytes);
}

Json::Value RecoilPatternFiles::Read(int pattern) const {
  if (!ValidPattern(pattern) || working_.empty()) return Json::Value();
  return JsonFile::Read(WorkingPath(pattern));
}

RecoilBullet RecoilPatternFiles::Bullet(int pattern, int bullet) const { return ReadRecoilBullet(Read(pattern), bullet); }

bool RecoilPatternFiles::StoreBullet(int pattern, int bullet, const RecoilBullet& values) {
  if (!ValidPattern(pattern) || bullet < 0 || bullet >= kRecoilBulletCount || working_.empty()) return false;
  // The current document is read first, so other bullets and unknown members survive. An
  // unreadable file gives null, which WriteRecoilBullet turns into a fresh object with still
  // groups before the bullet.
  Json::Value document = Read(pattern);
  WriteRecoilBullet(document, bullet, values);
  return JsonFile::Write(WorkingPath(pattern), document);
}

std::optional<RecoilFileProblem> RecoilPatternFiles::Import(int pattern, const std::string& path) {
  if (!ValidPattern(pattern) || working_.empty() || path.empty()) return RecoilFileProblem::Unreadable;
  const ReadResult source = ReadWholeFile(path);
  if (source.status != ReadStatus::Ok) {
    DebugTrace("recoil import: " + path + " cannot be read");
    return RecoilFileProblem::Unreadable;
  }
  // The check parses the very bytes that are then written, so what passes is what lands,
  // formatting included.
  if (auto problem = CheckRecoilDocument(JsonFile::Parse(source.bytes))) {
    DebugTrace("recoil import: " + path + " refused");
    return problem;
  }
  if (!WriteFileAtomic(WorkingPath(pattern), source.bytes)) return RecoilFileProblem::WriteFailed;
  return std::nullopt;
}

bool RecoilPatternFiles::Export(int pattern, const std::string& path) const {
  if (!ValidPattern(pattern) || working_.empty() || path.empty()) return false;
  std::string bytes;
  ReadResult source = ReadWholeFile(WorkingPath(pattern));
  if (source.status == ReadStatus::Ok) {
    bytes = std::move(source.bytes);
  } else if (source.status != ReadStatus::Missing) {
    DebugTrace("recoil export: " + WorkingPath(pattern) + " cannot be read");
    return false;
  }
  return WriteFileAtomic(path, bytes);
}

}  // namespace vantor
