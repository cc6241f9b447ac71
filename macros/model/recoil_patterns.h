#pragma once
// The mouse's recoil patterns: four files "ShootData_0.Shoot" ... "ShootData_3.Shoot" in the
// mouse's user data folder, each holding the events of one pattern in its "Events" array, as a
// macro file does. A pattern is 30 bullets; bullet b owns the six events 6b ... 6b + 5: a left
// click, then the horizontal and vertical correction moves (the vertical one carries the
// bullet's delay), then two moves of 0. The installation's default data folder keeps a factory
// copy of every pattern, from which a working copy is made again when it cannot be read or the
// user asks for it.

#include <json/json.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macros/model/macro_event.h"

namespace vantor {

inline constexpr int kRecoilPatternCount = 4;
inline constexpr int kRecoilBulletCount = 30;
inline constexpr int kRecoilEventsPerBullet = 6;
// The mouse keeps 8 bits of a move's distance and 16 of a delay.
inline constexpr int kMaxRecoilDistance = 255;
inline constexpr int kMaxRecoilDelay = 0xFFFF;

// The file name of pattern n.
std::string RecoilPatternFileName(int n);

// The events of the four patterns of folder (ending in '/'), in pattern order; a pattern whose
// file is missing or unreadable has none. Always four entries.
std::vector<std::vector<MacroEvent>> ReadRecoilPatterns(const std::string& folder);

// One bullet as the panel shows and edits it.
struct RecoilBullet {
  bool left = false;  // the horizontal move's "Action" is "down"
  int x = 0;          // its distance
  bool up = false;    // the vertical move's "Action" is "down"
  int y = 0;
  int delay = 0;      // ms after the vertical move
  bool operator==(const RecoilBullet&) const = default;
};

// Bullet b of a pattern document. Events that are missing read as a move right and down of 0
// with no delay; numbers that are not integers read as their leading digits (a hand-edited file
// must not stop the panel), and every number is held to what the mouse keeps (0-255 for a
// distance, 0-65535 for the delay).
RecoilBullet ReadRecoilBullet(const Json::Value& document, int bullet);

// Writes the six events of bullet b into document (made an object with an "Events" array when it
// is not one), setting exactly "Action", "Button", "Delay" and "Type" of each and keeping every
// other member. Bullets before b that the array does not reach yet get still groups (a click, no
// move, no delay), so the array stays a list of events. Distances and the delay are clamped to
// what the mouse keeps. b outside 0-29 changes nothing.
void WriteRecoilBullet(Json::Value& document, int bullet, const RecoilBullet& values);

// What an edit's text stands for: its leading decimal digits (0 when there are none), at most
// limit.
int TypedRecoilNumber(std::string_view text, int limit);

// Where the pointer is after each bullet's correction, counted from where the spray starts: x to
// the right, y downwards, in mouse counts. Always 30 points, each bullet read as
// ReadRecoilBullet reads it.
struct RecoilPoint {
  int x = 0;
  int y = 0;
  bool operator==(const RecoilPoint&) const = default;
};
std::vector<RecoilPoint> RecoilPath(const Json::Value& document);

// Why a file cannot become a pattern.
enum class RecoilFileProblem {
  Unreadable,    // missing, not a regular file, too large, or not read whole
  NotAPattern,   // not a JSON object with an "Events" array of event objects
  NotIntegers,   // some "Button", "Type" or "Delay" is not a JSON integer in its range
  WriteFailed,   // the file was good but the working copy could not be written
};

// Checks a pattern document: every event an object whose "Button" (0-255), "Type" (0-127) and
// "Delay" (0-65535) are JSON integers and whose "Action", when present, is text. The program
// itself only ever writes such files.
std::optional<RecoilFileProblem> CheckRecoilDocument(const Json::Value& document);

// The four patterns' files: working copies in the mouse's user data folder, factory copies in the
// default data folder. Each operation reads the file afresh; every write is atomic.
class RecoilPatternFiles {
 public:
  // Folders with or without a final '/'.
  void SetWorkingFolder(const std::string& folder);
  void SetFactoryFolder(const std::string& folder);
  const std::string& WorkingFolder() const { return working_; }
  const std::string& FactoryFolder() const { return factory_; }
  std::string WorkingPath(int pattern) const;
  std::string FactoryPath(int pattern) const;

  // Every pattern whose working copy reads as null (missing, empty, unparsable) is made again
  // from its factory copy; the others are not touched. A working copy that has text which does
  // not parse is kept aside as ".bak" first. The patterns restored, in order.
  std::vector<int> RestoreUnreadable();
  // The factory copy byte for byte over the working copy; a missing factory copy leaves the
  // working copy empty. False when pattern is out of range or the write failed.
  bool Reset(int pattern);

  // The working copy as parsed (null when it cannot be read).
  Json::Value Read(int pattern) const;
  RecoilBullet Bullet(int pattern, int bullet) const;
  // Writes the bullet's six events into the working copy. False when an index is out of range
  // or the write failed (the file is then as it was).
  bool StoreBullet(int pattern, int bullet, const RecoilBullet& values);

  // Replaces the working copy with a byte copy of the file at path once it passes
  // CheckRecoilDocument; otherwise the working copy is untouched and the problem returned. An
  // out-of-range pattern reads as Unreadable.
  std::optional<RecoilFileProblem> Import(int pattern, const std::string& path);
  // Writes a byte copy of the working copy to path (an empty file when there is no working
  // copy). False, leaving path as it was, when the working copy exists but cannot be read or the
  // write failed.
  bool Export(int pattern, const std::string& path) const;

 private:
  std::string working_;
  std::string factory_;
};

}  // namespace vantor
