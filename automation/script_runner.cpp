/*
 * Parses a line-based test script into steps and runs them one at a time against a ScriptHost,
 * which supplies controls, simulated devices, windows and input. ParseScript tokenizes each line,
 * finds its command in kCommands, checks the argument count, and lets the command's parser
 * validate the rest and return a closure with its arguments captured. Blank and # lines make no
 * step. A line that fails to parse still becomes a step carrying its error, so every problem is
 * reported in file order when the run reaches it. Property commands go through kProperties, whose
 * readers and writers tell control types apart by interface name. ScriptRun reports each failure
 * as source:line: text: reason and goes on, stopping only at quit or once the host has ended.
 */
#include "automation/script_runner.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <limits>
#include <variant>

#include <linux/input-event-codes.h>

#include "automation/demo_devices.h"
#include "controls/device_key_button.h"
#include "platform/input_keymap.h"
#include "ui/ui_combo.h"
#include "ui/ui_container.h"
#include "ui/ui_label.h"
#include "ui/ui_list.h"
#include "ui/ui_render.h"
#include "ui/ui_slider.h"

namespace vantor {

namespace {

using ui::CControlUI;
using Args = std::vector<std::string>;
using Action = std::function<StepOutcome(ScriptHost&)>;

// --- tokens and numbers ---------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Strips spaces, tabs, CR and LF from both ends, so a line read from a file with CRLF endings
// loses its trailing carriage return before tokenizing.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Decimal, optionally negative; the whole token.
bool ParseInt(std::string_view s, int64_t& out) {
  if (s.empty()) return false;
  // The end check rejects trailing text such as "12ms". from_chars reports a value outside the
  // int64 range as an error rather than wrapping, and it does not accept a leading '+'.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

bool ParseUnsigned(std::string_view s, uint64_t& out, int base = 10) {
  // Any leading sign is refused here, so "-1" or "+1" never reaches from_chars; the base is 16 for
  // the part after 0x.
  if (s.empty() || s.front() == '-' || s.front() == '+') return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
  return ec == std::errc() && end == s.data() + s.size();
}

bool ParseBool(std::string_view s, bool& out) {
  if (s == "true") out = true;
  else if (s == "false") out = false;
  else return false;
  return true;
}

// Decimal, or hexadecimal after 0x.
bool ParseOffset(std::string_view s, uint64_t& out) {
  // "0x1F" parses as 31 and "0X10" as 16; a bare "0x" is too short for this branch and then fails
  // as a decimal.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return ParseUnsigned(s.substr(2), out, 16);
  return ParseUnsigned(s, out);
}

// Returns -1 for anything outside 0-9, a-f and A-F, which the caller treats as a malformed byte.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Tokens of hex digit pairs ("01 ff", "01ff") into bytes.
bool ParseHexBytes(const Args& tokens, size_t first, std::vector<uint8_t>& out, std::string& error) {
  // Each token must hold an even, non-zero number of digits: "01ff" gives 0x01 and 0xff, while "1"
  // or an empty quoted token fails. Bytes are appended to out in token order, and out is not
  // cleared first.
  for (size_t t = first; t < tokens.size(); ++t) {
    const std::string& token = tokens[t];
    if (token.empty() || token.size() % 2 != 0) {
      error = "'" + token + "' is not whole hex bytes (two digits each)";
      return false;
    }
    for (size_t i = 0; i < token.size(); i += 2) {
      const int hi = HexDigit(token[i]);
      const int lo = HexDigit(token[i + 1]);
      if (hi < 0 || lo < 0) {
        error = "'" + token + "' is not hex bytes";
        return false;
      }
      out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
  }
  return true;
}

// Prints lower-case pairs separated by spaces, so {1, 255} gives "01 ff". The loop stops at the
// vector's end even when from + count reaches past it.
std::string HexString(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  std::string out;
  char digits[4];
  for (size_t i = from; i < from + count && i < bytes.size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    if (!out.empty()) out += ' ';
    out += digits;
  }
  return out;
}

// Text as a script would write it, so that a reported value can be pasted back.
std::string Quote(std::string_view text) {
  // Escapes exactly the two characters the tokenizer unescapes, so a value printed through
  // FormatValue tokenizes back to the same text.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// --- control properties ---------------------------------------------------------------------

using Value = std::variant<bool, int64_t, std::string>;
// Selects how a property's value token is parsed and how the expected form is named in error
// messages.
enum class ValueKind { Text, Bool, Int };

// Text comes out quoted, while booleans and numbers come out bare, matching what ParseValue
// accepts.
std::string FormatValue(const Value& value) {
  if (const bool* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
  if (const int64_t* n = std::get_if<int64_t>(&value)) return std::to_string(*n);
  return Quote(std::get<std::string>(value));
}

// Text accepts any token, including an empty one; Bool takes only lower-case true or false; Int
// takes a signed decimal.
bool ParseValue(ValueKind kind, const std::string& token, Value& out) {
  switch (kind) {
    case ValueKind::Text:
      out = token;
      return true;
    case ValueKind::Bool: {
      bool b = false;
      if (!ParseBool(token, b)) return false;
      out = b;
      return true;
    }
    case ValueKind::Int: {
      int64_t n = 0;
      if (!ParseInt(token, n)) return false;
      out = n;
      return true;
    }
  }
  // Reached only for a value outside the enum.
  return false;
}

const char* KindWords(ValueKind kind) {
  switch (kind) {
    case ValueKind::Text: return "text";
    case ValueKind::Bool: return "true or false";
    case ValueKind::Int: return "a decimal number";
  }
  return "";
}

// Gives the control's name followed by its class in parentheses, so an error says which control it
// is about.
std::string Describe(CControlUI& control) {
  return control.GetName().str() + " (" + control.GetClass() + ")";
}

// Asks the control for the named interface and casts the result. A null return means the control
// does not offer that interface, which is how each reader and writer tells control types apart.
template <class T>
T* As(CControlUI& control, const char* interfaceName) {
  return static_cast<T*>(control.GetInterface(interfaceName));
}

// A reading: the value, or why the control has none.
struct Reading {
  // A non-empty error means the value is to be ignored.
  Value value;
  std::string error;
};

// Builds the failing reading for a control that lacks the property.
Reading NoSuch(CControlUI& control, std::string_view what) {
  return {{}, Describe(control) + " has no " + std::string(what)};
}

Reading ReadText(CControlUI& control, int) { return {control.GetText().str(), {}}; }

// Shown on screen: the control and every parent visible.
Reading ReadVisible(CControlUI& control, int) {
  // Walks up through every parent, so a visible control inside a hidden container reads false.
  for (const CControlUI* c = &control; c; c = c->GetParent()) {
    if (!c->IsVisible()) return {false, {}};
  }
  return {true, {}};
}

Reading ReadEnabled(CControlUI& control, int) { return {control.IsEnabled(), {}}; }

// The picture behind a control (its background image's file) and its background colour.
Reading ReadImage(CControlUI& control, int) { return {ui::ParseImageDescription(control.GetBkImage().view()).file, {}}; }

// The colour is formatted as eight upper-case hex digits after 0x and compared as text, so an
// expect must write it the same way, for example "0xFF00FF00".
Reading ReadBkColor(CControlUI& control, int) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", control.GetBkColor());
  return {std::string(text), {}};
}

// The interfaces are tried in this order, and the first one the control offers decides.
Reading ReadSelected(CControlUI& control, int) {
  if (auto* option = As<ui::COptionUI>(control, "Option")) return {option->IsSelected(), {}};
  if (auto* item = As<ui::IListItemUI>(control, "ListItem")) return {item->IsSelected(), {}};
  if (auto* key = As<CDeviceKeyButtonUI>(control, "DeviceKeyButton")) return {key->IsSelected(), {}};
  return NoSuch(control, "selected state");
}

// Only controls that offer the Progress interface have a value.
Reading ReadValue(CControlUI& control, int) {
  if (auto* progress = As<ui::CProgressUI>(control, "Progress")) return {int64_t{progress->GetValue()}, {}};
  return NoSuch(control, "value");
}

// A list owner is asked before a tab layout.
Reading ReadSelectIndex(CControlUI& control, int) {
  if (auto* owner = As<ui::IListOwnerUI>(control, "IListOwner")) return {int64_t{owner->GetCurSel()}, {}};
  if (auto* tabs = As<ui::CTabLayoutUI>(control, "TabLayout")) return {int64_t{tabs->GetCurSel()}, {}};
  return NoSuch(control, "items to select");
}

// Any control that offers IContainer has a count.
Reading ReadCount(CControlUI& control, int) {
  if (auto* container = As<ui::IContainerUI>(control, "IContainer")) return {int64_t{container->GetCount()}, {}};
  return NoSuch(control, "children");
}

// An index past the end makes GetItemAt return null here. The error then names the item count so
// the script can be corrected.
Reading ReadItemText(CControlUI& control, int index) {
  auto* container = As<ui::IContainerUI>(control, "IContainer");
  if (!container) return NoSuch(control, "items");
  CControlUI* item = container->GetItemAt(index);
  if (!item) return {{}, Describe(control) + " has " + std::to_string(container->GetCount()) + " items, no item " + std::to_string(index)};
  return {item->GetText().str(), {}};
}

// Writers return why the value could not be set, empty when it was. They use the toolkit's own
// setters with notification on, so a control notifies exactly as it does when the user changes it
// (options, combos, lists, tabs); text and value setters notify nothing in the toolkit, and a
// script follows them with the notify the program waits for.
std::string WriteText(CControlUI& control, const Value& value) {
  // The value always holds a string here, because ParseSet built it with this row's Text kind.
  control.SetText(std::get<std::string>(value).c_str());
  return {};
}

// The range is checked on the 64-bit value before narrowing to int, so 5000000000 fails instead of
// wrapping. With limits 0 and 100, the value 150 fails with "value 150 is outside 0..100".
std::string WriteValue(CControlUI& control, const Value& value) {
  auto* progress = As<ui::CProgressUI>(control, "Progress");
  if (!progress) return NoSuch(control, "value").error;
  const int64_t n = std::get<int64_t>(value);
  if (n < progress->GetMinValue() || n > progress->GetMaxValue()) {
    return "value " + std::to_string(n) + " is outside " + std::to_string(progress->GetMinValue()) + ".." +
           std::to_string(progress->GetMaxValue());
  }
  progress->SetValue(static_cast<int>(n));
  return {};
}

// Uses the same interface order as ReadSelected. A list item can refuse the selection, and the
// refusal is reported. A device key button is set directly and then invalidated so it repaints.
std::string WriteSelected(CControlUI& control, const Value& value) {
  const bool selected = std::get<bool>(value);
  if (auto* option = As<ui::COptionUI>(control, "Option")) {
    option->Selected(selected, true);
    return {};
  }
  if (auto* item = As<ui::IListItemUI>(control, "ListItem")) {
    if (!item->Select(selected, true)) return Describe(control) + " cannot be selected";
    return {};
  }
  if (auto* key = As<CDeviceKeyButtonUI>(control, "DeviceKeyButton")) {
    key->SetSelected(selected);
    key->Invalidate();
    return {};
  }
  return NoSuch(control, "selected state").error;
}

// n is checked against 0 and int's maximum before the cast, and only then is SelectItem called. A
// refused or out-of-range index fails with the item count, or with 0 items when the control is not
// a container.
std::string WriteSelectIndex(CControlUI& control, const Value& value) {
  const int64_t n = std::get<int64_t>(value);
  auto* owner = As<ui::IListOwnerUI>(control, "IListOwner");
  auto* tabs = As<ui::CTabLayoutUI>(control, "TabLayout");
  if (!owner && !tabs) return NoSuch(control, "items to select").error;
  const bool done = n >= 0 && n <= std::numeric_limits<int>::max() &&
                    (owner ? owner->SelectItem(static_cast<int>(n), false, true) : tabs->SelectItem(static_cast<int>(n), true));
  if (!done) {
    const auto* items = As<ui::IContainerUI>(control, "IContainer");
    return "no selectable item " + std::to_string(n) + " (" + std::to_string(items ? items->GetCount() : 0) + " items)";
  }
  return {};
}

// One row per property name; the row's kind decides how both set and expect parse its value.
struct PropertyRow {
  std::string_view name;
  ValueKind kind;
  bool indexed;  // takes an item number before the value
  Reading (*read)(CControlUI&, int);                // null: cannot be expected
  std::string (*write)(CControlUI&, const Value&);  // null: cannot be set
};

// This order is the order in which names appear in error messages. Rows with a null writer are
// read-only, so set refuses them.
constexpr PropertyRow kProperties[] = {
    {"text", ValueKind::Text, false, ReadText, WriteText},
    {"value", ValueKind::Int, false, ReadValue, WriteValue},
    {"selected", ValueKind::Bool, false, ReadSelected, WriteSelected},
    {"select-index", ValueKind::Int, false, ReadSelectIndex, WriteSelectIndex},
    {"visible", ValueKind::Bool, false, ReadVisible, nullptr},
    {"enabled", ValueKind::Bool, false, ReadEnabled, nullptr},
    {"count", ValueKind::Int, false, ReadCount, nullptr},
    {"item-text", ValueKind::Text, true, ReadItemText, nullptr},
    {"image", ValueKind::Text, false, ReadImage, nullptr},
    {"bkcolor", ValueKind::Text, false, ReadBkColor, nullptr},
};

// Case-sensitive linear search; returns null for an unknown name.
const PropertyRow* FindProperty(std::string_view name) {
  for (const PropertyRow& row : kProperties) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// With settable true, only rows that have a writer are listed, which gives "text, value, selected,
// select-index".
std::string PropertyNames(bool settable) {
  std::string out;
  for (const PropertyRow& row : kProperties) {
    if (settable && !row.write) continue;
    if (!out.empty()) out += ", ";
    out += row.name;
  }
  return out;
}

// --- commands -------------------------------------------------------------------------------

struct Parsed {
  // Holds either a runnable action with an empty error, or a null action with the reason the line
  // is malformed.
  Action action;
  std::string error;
};

Parsed Malformed(std::string why) { return {nullptr, std::move(why)}; }

// An empty reason makes a passing outcome, which is how a writer's empty result turns into
// success; stop is always false here.
StepOutcome Fail(std::string why) { return {std::move(why), false}; }

// The control is looked up by name when the step runs, not when it is parsed, so a control that an
// earlier step brought into being is found.
template <class F>
StepOutcome WithControl(ScriptHost& host, const std::string& name, F&& f) {
  CControlUI* control = host.FindControl(name);
  if (!control) return Fail("no control named " + name);
  return f(*control);
}

// Only the type is checked for emptiness. wParam must be an unsigned decimal that fits WParam and
// lParam a signed decimal, and each defaults to 0 when omitted, so "notify click okBtn" sends 0
// and 0.
Parsed ParseNotify(const Args& a) {
  if (a[0].empty()) return Malformed("the notification type is empty");
  uint64_t w = 0;
  int64_t l = 0;
  if (a.size() > 2 && (!ParseUnsigned(a[2], w) || w > std::numeric_limits<ui::WParam>::max()))
    return Malformed("wParam '" + a[2] + "' is not a decimal number");
  if (a.size() > 3 && !ParseInt(a[3], l)) return Malformed("lParam '" + a[3] + "' is not a decimal number");
  // Arguments are captured by value, because the step outlives the token vector.
  return {[type = a[0], name = a[1], w, l](ScriptHost& host) {
            return WithControl(host, name, [&](CControlUI& control) {
              host.Notify(&control, type, static_cast<ui::WParam>(w), static_cast<ui::LParam>(l));
              return StepOutcome{};
            });
          },
          {}};
}

// The caller has already checked for exactly three arguments. A property without a writer is
// rejected with the list of settable ones, and the value token is parsed by the property's kind at
// parse time.
Parsed ParseSet(const Args& a) {
  const PropertyRow* property = FindProperty(a[1]);
  if (!property || !property->write) return Malformed("cannot set '" + a[1] + "'; set takes " + PropertyNames(true));
  Value value;
  if (!ParseValue(property->kind, a[2], value))
    return Malformed(std::string(property->name) + " takes " + KindWords(property->kind) + ", not '" + a[2] + "'");
  return {[name = a[0], property, value](ScriptHost& host) {
            return WithControl(host, name, [&](CControlUI& control) {
              // A user cannot change a disabled control.
              if (!control.IsEnabled()) return Fail(name + " is disabled");
              // Passes the writer's message through; an empty message means the write succeeded.
              return Fail(property->write(control, value));
            });
          },
          {}};
}

// An indexed property takes four arguments and the others take three: expect list item-text 2
// "Two" checks the text of item 2. The expected value is always the last token.
Parsed ParseExpect(const Args& a) {
  const PropertyRow* property = FindProperty(a[1]);
  if (!property || !property->read) return Malformed("unknown property '" + a[1] + "'; expect takes " + PropertyNames(false));
  if (a.size() != (property->indexed ? 4u : 3u)) {
    return Malformed(property->indexed ? "usage: expect CONTROL " + std::string(property->name) + " N VALUE"
                                       : "usage: expect CONTROL " + std::string(property->name) + " VALUE");
  }
  int64_t index = 0;
  // The item number must lie between 0 and int's maximum, so the later cast cannot change it.
  if (property->indexed && (!ParseInt(a[2], index) || index < 0 || index > std::numeric_limits<int>::max()))
    return Malformed("item number '" + a[2] + "' is not a decimal number from 0");
  Value expected;
  const std::string& token = a.back();
  if (!ParseValue(property->kind, token, expected))
    return Malformed(std::string(property->name) + " takes " + KindWords(property->kind) + ", not '" + token + "'");
  return {[name = a[0], property, index, expected](ScriptHost& host) {
            return WithControl(host, name, [&](CControlUI& control) {
              const Reading got = property->read(control, static_cast<int>(index));
              if (!got.error.empty()) return Fail(got.error);
              // Variants compare equal only when they hold the same alternative with the same
              // value. The found value is printed in script syntax so it can be pasted into the
              // script.
              if (got.value != expected) return Fail("found " + FormatValue(got.value));
              return StepOutcome{};
            });
          },
          {}};
}

// Limited to the range of unsigned, the type RunFor takes.
Parsed ParseWait(const Args& a) {
  uint64_t ms = 0;
  if (!ParseUnsigned(a[0], ms) || ms > std::numeric_limits<unsigned>::max())
    return Malformed("'" + a[0] + "' is not a number of milliseconds");
  return {[ms](ScriptHost& host) {
            host.RunFor(static_cast<unsigned>(ms));
            return StepOutcome{};
          },
          {}};
}

// Joins the kinds with " or ", giving "mouse or pad or headset or keyboard".
std::string KindNames() {
  std::string out;
  for (std::string_view kind : DemoDevices::kKinds) out += (out.empty() ? "" : " or ") + std::string(kind);
  return out;
}

// The kind is checked when parsing. Whether the device can be plugged or unplugged is known only
// when the step runs, and a refusal is reported with a hint.
Parsed ParsePlugging(const Args& a, bool plug) {
  if (!DemoDevices::IsKind(a[0])) return Malformed("unknown device kind '" + a[0] + "'; use " + KindNames());
  return {[kind = a[0], plug](ScriptHost& host) {
            const bool done = plug ? host.Plug(kind) : host.Unplug(kind);
            if (!done) return Fail(plug ? "could not plug the " + kind + " (is it plugged already?)"
                                        : "could not unplug the " + kind + " (is it plugged?)");
            return StepOutcome{};
          },
          {}};
}

Parsed ParsePlug(const Args& a) { return ParsePlugging(a, true); }
Parsed ParseUnplug(const Args& a) { return ParsePlugging(a, false); }

// Kind and region names are checked here. Whether this kind has that region is known only at run
// time, when SimRegion returns nullopt for it.
Parsed ParseExpectSim(const Args& a) {
  if (!DemoDevices::IsKind(a[0])) return Malformed("unknown device kind '" + a[0] + "'; use " + KindNames());
  if (!DemoDevices::IsRegion(a[1])) {
    std::string names;
    for (std::string_view region : DemoDevices::kRegions) names += (names.empty() ? "" : ", ") + std::string(region);
    return Malformed("unknown memory region '" + a[1] + "'; use " + names);
  }
  uint64_t offset = 0;
  if (!ParseOffset(a[2], offset)) return Malformed("offset '" + a[2] + "' is not a decimal or 0x number");
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ParseHexBytes(a, 3, bytes, error)) return Malformed(error);
  return {[kind = a[0], region = a[1], offset, bytes](ScriptHost& host) {
            const std::optional<std::vector<uint8_t>> memory = host.SimRegion(kind, region);
            if (!memory) return Fail(kind + " has no " + region + " memory");
            // Written so that no sum can overflow: the offset is compared with the size first,
            // then the byte count with the room left. With 34 bytes, offset 32 and three bytes, 3
            // exceeds the 2 remaining and the step fails.
            if (offset > memory->size() || bytes.size() > memory->size() - offset) {
              return Fail(kind + " " + region + " memory is " + std::to_string(memory->size()) + " bytes; " +
                          std::to_string(bytes.size()) + " at " + std::to_string(offset) + " reach past it");
            }
            const auto at = memory->begin() + static_cast<std::ptrdiff_t>(offset);
            if (!std::equal(bytes.begin(), bytes.end(), at))
              return Fail("found " + HexString(*memory, static_cast<size_t>(offset), bytes.size()));
            return StepOutcome{};
          },
          {}};
}

// The entry is limited to 0..255 here; whether the key table has it is decided by the host at run
// time.
Parsed ParsePressSim(const Args& a) {
  if (!DemoDevices::IsKind(a[0])) return Malformed("unknown device kind '" + a[0] + "'; use " + KindNames());
  uint64_t entry = 0;
  if (!ParseUnsigned(a[1], entry) || entry > 255) return Malformed("entry '" + a[1] + "' is not a number from 0 to 255");
  if (a[2] != "down" && a[2] != "up") return Malformed("'" + a[2] + "' is neither down nor up");
  return {[kind = a[0], entry, down = a[2] == "down"](ScriptHost& host) {
            if (!host.PressSimKey(kind, static_cast<size_t>(entry), down)) {
              return Fail("the " + kind + " could not report entry " + std::to_string(entry) +
                          " (is it plugged, does its key table have the entry?)");
            }
            return StepOutcome{};
          },
          {}};
}

// N, when given, must be from 1 to int's maximum.
Parsed ParseSimFault(const Args& a) {
  if (!DemoDevices::IsKind(a[0])) return Malformed("unknown device kind '" + a[0] + "'; use " + KindNames());
  if (std::find(DemoDevices::kFaultModes.begin(), DemoDevices::kFaultModes.end(), a[1]) ==
      DemoDevices::kFaultModes.end()) {
    std::string names;
    for (std::string_view mode : DemoDevices::kFaultModes) names += (names.empty() ? "" : ", ") + std::string(mode);
    return Malformed("unknown fault '" + a[1] + "'; use " + names);
  }
  std::optional<int> n;
  if (a.size() > 2) {
    uint64_t value = 0;
    if (!ParseUnsigned(a[2], value) || value < 1 || value > static_cast<uint64_t>(std::numeric_limits<int>::max()))
      return Malformed("'" + a[2] + "' is not a number from 1");
    n = static_cast<int>(value);
  }
  // With a known mode and an N of at least 1, FaultOf returns nullopt only for "none" with a
  // number, which is why that is the one message given below.
  const std::optional<SimMisbehaviour> fault = DemoDevices::FaultOf(a[1], n);
  if (!fault) return Malformed("none takes no number");
  // The fault is built at parse time and copied into the step.
  return {[kind = a[0], fault = *fault](ScriptHost& host) {
            if (!host.SetSimFault(kind, fault)) return Fail("there is no simulated " + kind);
            return StepOutcome{};
          },
          {}};
}

// Exact match against the names in kScriptWindows.
bool IsWindowName(std::string_view name) {
  return std::find(std::begin(kScriptWindows), std::end(kScriptWindows), name) != std::end(kScriptWindows);
}

std::string WindowNames() {
  std::string out;
  for (std::string_view w : kScriptWindows) out += (out.empty() ? "" : ", ") + std::string(w);
  return out;
}

// The window defaults to "main", which goes through Screenshot. Any other known window uses
// ScreenshotWindow, and a failure there is reported with a hint that the window may not be open.
Parsed ParseScreenshot(const Args& a) {
  if (a[0].empty()) return Malformed("the file name is empty");
  const std::string window = a.size() > 1 ? a[1] : "main";
  if (!IsWindowName(window)) return Malformed("unknown window '" + window + "'; use " + WindowNames());
  return {[path = a[0], window](ScriptHost& host) {
            if (window == "main" ? !host.Screenshot(path) : !host.ScreenshotWindow(window, path)) {
              return Fail(window == "main" ? "could not write " + path
                                           : "could not write " + path + " (is the " + window + " window open?)");
            }
            return StepOutcome{};
          },
          {}};
}

// "open" compares a number with the host's open value and "enabled" compares a boolean; any other
// property word is refused when parsing.
Parsed ParseExpectWindow(const Args& a) {
  if (!IsWindowName(a[0])) return Malformed("unknown window '" + a[0] + "'; use " + WindowNames());
  const bool open = a[1] == "open";
  if (!open && a[1] != "enabled") return Malformed("unknown window property '" + a[1] + "'; use open or enabled");
  Value expected;
  if (!ParseValue(open ? ValueKind::Int : ValueKind::Bool, a[2], expected))
    return Malformed(a[1] + " takes " + KindWords(open ? ValueKind::Int : ValueKind::Bool) + ", not '" + a[2] + "'");
  return {[window = a[0], open, expected](ScriptHost& host) {
            const std::optional<ScriptHost::WindowState> state = host.Window(window);
            if (!state) return Fail("the program cannot tell about its " + window + " window");
            // For enabled, a window whose open value is 0 fails outright instead of having its
            // enabled flag compared.
            if (!open && state->open == 0) return Fail("the " + window + " window is not open");
            if (open) {
              if (std::get<int64_t>(expected) != state->open) return Fail("found " + std::to_string(state->open));
            } else if (std::get<bool>(expected) != state->enabled) {
              return Fail(std::string("found ") + (state->enabled ? "true" : "false"));
            }
            return StepOutcome{};
          },
          {}};
}

// A false return from ChooseMenuItem is reported as the program having no menu.
Parsed ParseMenu(const Args& a) {
  if (a[0].empty()) return Malformed("the menu item's name is empty");
  return {[item = a[0]](ScriptHost& host) {
            if (!host.ChooseMenuItem(item)) return Fail("the program has no menu to choose " + item + " from");
            return StepOutcome{};
          },
          {}};
}

// A false return from CloseWindow is reported as the window not being open.
Parsed ParseClose(const Args& a) {
  if (!IsWindowName(a[0])) return Malformed("unknown window '" + a[0] + "'; use " + WindowNames());
  return {[window = a[0]](ScriptHost& host) {
            if (!host.CloseWindow(window)) return Fail("the " + window + " window is not open");
            return StepOutcome{};
          },
          {}};
}

// The path is neither checked nor parsed, not even for emptiness, and the step never fails.
Parsed ParseChooseFile(const Args& a) {
  return {[path = a[0]](ScriptHost& host) {
            host.QueueFileChoice(path);
            return StepOutcome{};
          },
          {}};
}

// Mouse buttons by name; back and forward as mice report their side buttons.
constexpr std::pair<std::string_view, uint16_t> kButtons[] = {
    {"left", BTN_LEFT}, {"right", BTN_RIGHT}, {"middle", BTN_MIDDLE}, {"back", BTN_SIDE}, {"forward", BTN_EXTRA},
};

// Where the pointer is for a mouse event: X Y, the middle of a control, or (0, 0).
struct PointerPlace {
  // A non-empty control name takes precedence over x and y.
  std::string control;
  int32_t x = 0;
  int32_t y = 0;
};

// No extra argument leaves (0, 0), one extra argument is a control name, and two are X and Y, each
// within int32. ParseInput's count checks ensure there are at most two.
bool ParsePointerPlace(const Args& a, size_t first, PointerPlace& place, std::string& error) {
  if (a.size() == first) return true;
  if (a.size() == first + 1) {
    place.control = a[first];
    return true;
  }
  int64_t x = 0, y = 0;
  constexpr int64_t kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
  if (!ParseInt(a[first], x) || !ParseInt(a[first + 1], y) || x < kLow || x > kHigh || y < kLow || y > kHigh) {
    error = "'" + a[first] + " " + a[first + 1] + "' is no screen position (two decimal numbers)";
    return false;
  }
  place.x = static_cast<int32_t>(x);
  place.y = static_cast<int32_t>(y);
  return true;
}

// With a control, the pointer is placed at the middle of the control's screen rectangle instead of
// at X and Y.
StepOutcome Inject(ScriptHost& host, InputEvent event, const PointerPlace& place) {
  if (!place.control.empty()) {
    CControlUI* control = host.FindControl(place.control);
    if (!control) return Fail("no control named " + place.control);
    const std::optional<ui::RECT> rect = host.ScreenRectOf(*control);
    if (!rect) return Fail("cannot tell where " + place.control + " is on the screen");
    // Integer halving: a left edge of 100 and a width of 41 give x 120.
    event.mouse.x = rect->left + rect->Width() / 2;
    event.mouse.y = rect->top + rect->Height() / 2;
  } else if (event.kind == InputEvent::Kind::Mouse) {
    event.mouse.x = place.x;
    event.mouse.y = place.y;
  }
  // Nothing capturing is no failure: the real event would go to other programs.
  host.InjectInput(event);
  return {};
}

// pressedOf sets pressed and returns false for anything but down or up. Each input kind checks its
// own argument count, because the table's range of 2 to 5 spans all three forms.
Parsed ParseInput(const Args& a) {
  const std::string& kind = a[0];
  auto pressedOf = [](const std::string& token, bool& pressed) {
    pressed = token == "down";
    return token == "down" || token == "up";
  };
  InputEvent event;
  PointerPlace place;
  std::string error;
  bool pressed = false;
  if (kind == "key") {
    if (a.size() != 3) return Malformed("usage: input key KEY down|up");
    const std::optional<uint16_t> code = LinuxKeyCodeFromName(a[1]);
    if (!code) {
      return Malformed("unknown key '" + a[1] +
                       "' (keys are named as in linux/input-event-codes.h: a, leftctrl, kpenter, volumeup, ...)");
    }
    if (!pressedOf(a[2], pressed)) return Malformed("'" + a[2] + "' is neither down nor up");
    // A name known to the key map can still be one the capture layer does not report, so both
    // lookups are checked.
    const std::optional<KeyInput> key = KeyInputFromLinux(*code, pressed);
    if (!key) return Malformed("capture reports no key '" + a[1] + "'");
    event.kind = InputEvent::Kind::Key;
    event.key = *key;
  } else if (kind == "button") {
    if (a.size() < 3 || a.size() > 5) return Malformed("usage: input button BUTTON down|up [X Y|CONTROL]");
    const auto* button =
        std::find_if(std::begin(kButtons), std::end(kButtons), [&](const auto& b) { return b.first == a[1]; });
    if (button == std::end(kButtons)) {
      return Malformed("unknown button '" + a[1] + "'; use left, right, middle, back or forward");
    }
    if (!pressedOf(a[2], pressed)) return Malformed("'" + a[2] + "' is neither down nor up");
    if (!ParsePointerPlace(a, 3, place, error)) return Malformed(error);
    event.kind = InputEvent::Kind::Mouse;
    event.mouse = *ButtonInputFromLinux(button->second, pressed);
  } else if (kind == "wheel") {
    if (a.size() < 2 || a.size() > 4) return Malformed("usage: input wheel up|down [X Y|CONTROL]");
    if (a[1] != "up" && a[1] != "down") return Malformed("'" + a[1] + "' is neither up nor down");
    if (!ParsePointerPlace(a, 2, place, error)) return Malformed(error);
    event.kind = InputEvent::Kind::Mouse;
    // Up is one positive wheel step and down is one negative step.
    event.mouse = WheelInput(a[1] == "up" ? 1 : -1);
  } else {
    return Malformed("unknown input '" + kind + "'; use key, button or wheel");
  }
  return {[event, place](ScriptHost& host) { return Inject(host, event, place); }, {}};
}

// The stop flag ends the run after this step, which is still counted as run.
Parsed ParseQuit(const Args&) {
  return {[](ScriptHost& host) {
            host.Quit();
            return StepOutcome{{}, true};
          },
          {}};
}

// One row per script command; ParseScriptLine checks the argument count against minArgs and
// maxArgs before calling parse.
struct CommandRow {
  std::string_view name;
  std::string_view arguments;  // as the usage message shows them
  size_t minArgs;
  size_t maxArgs;
  Parsed (*parse)(const Args&);  // gets the arguments after the command, their count checked
};

// Used as the maximum so that expect-sim takes any number of hex tokens.
constexpr size_t kAnyCount = std::numeric_limits<size_t>::max();

// Names are matched exactly. Each parser indexes arguments up to its row's minimum without
// checking, so a row's minimum must cover every argument its parser reads unchecked.
constexpr CommandRow kCommands[] = {
    {"notify", "TYPE CONTROL [wParam] [lParam]", 2, 4, ParseNotify},
    {"set", "CONTROL PROPERTY VALUE", 3, 3, ParseSet},
    {"expect", "CONTROL PROPERTY [N] VALUE", 3, 4, ParseExpect},
    {"wait", "MS", 1, 1, ParseWait},
    {"plug", "KIND", 1, 1, ParsePlug},
    {"unplug", "KIND", 1, 1, ParseUnplug},
    {"expect-sim", "KIND REGION OFFSET HEX...", 4, kAnyCount, ParseExpectSim},
    {"press-sim", "KIND ENTRY down|up", 3, 3, ParsePressSim},
    {"sim-fault", "KIND MODE [N]", 2, 3, ParseSimFault},
    {"screenshot", "FILE [WINDOW]", 1, 2, ParseScreenshot},
    {"expect-window", "WINDOW open|enabled VALUE", 3, 3, ParseExpectWindow},
    {"close", "WINDOW", 1, 1, ParseClose},
    {"menu", "ITEM", 1, 1, ParseMenu},
    {"choose-file", "PATH", 1, 1, ParseChooseFile},
    {"input", "key KEY down|up | button BUTTON down|up [X Y|CONTROL] | wheel up|down [X Y|CONTROL]", 2, 5, ParseInput},
    {"quit", "", 0, 0, ParseQuit},
};

}  // namespace

// Splits on spaces and tabs only. A quoted token may hold blanks or be empty, and it must be
// followed by a blank or the end of the line; a quote inside a bare word is an error. Columns in
// messages count from 1. For example, set note text "a \"b\"" yields set, note, text and a "b".
std::optional<std::vector<std::string>> TokenizeScriptLine(std::string_view line, std::string* error) {
  std::vector<std::string> tokens;
  size_t i = 0;
  auto fail = [&](std::string why) -> std::optional<std::vector<std::string>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string token;
    if (line[i] == '"') {
      const size_t open = i++;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // \" and \\ escape; any other backslash is itself.
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) token += line[i++];
        else token += c;
      }
      if (!closed) return fail("the quote at column " + std::to_string(open + 1) + " is not closed");
      if (i < line.size() && !IsBlank(line[i]))
        return fail("text right after the closing quote at column " + std::to_string(i));
    } else {
      while (i < line.size() && !IsBlank(line[i])) {
        if (line[i] == '"') return fail("a quote inside a word at column " + std::to_string(i + 1));
        token += line[i++];
      }
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// Blank and # lines give nullopt; every other line gives a step, malformed or not. Trimming leaves
// a non-blank first character, so there is always at least one token for front.
std::optional<ScriptStep> ParseScriptLine(std::string_view text, int line) {
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty() || trimmed.front() == '#') return std::nullopt;
  ScriptStep step;
  step.line = line;
  step.source = std::string(trimmed);
  std::string error;
  std::optional<Args> tokens = TokenizeScriptLine(trimmed, &error);
  if (!tokens) {
    step.error = error;
    return step;
  }
  // The command is copied out and then erased, so parsers see only the arguments, indexed from 0.
  const std::string command = tokens->front();
  tokens->erase(tokens->begin());
  for (const CommandRow& row : kCommands) {
    if (row.name != command) continue;
    // A wrong count gives the usage line built from the row, such as "usage: wait MS", or "usage:
    // quit" when the command takes no arguments.
    if (tokens->size() < row.minArgs || tokens->size() > row.maxArgs) {
      step.error = "usage: " + std::string(row.name) + (row.arguments.empty() ? "" : " ") + std::string(row.arguments);
      return step;
    }
    Parsed parsed = row.parse(*tokens);
    step.error = std::move(parsed.error);
    step.run = std::move(parsed.action);
    return step;
  }
  // Command names are case-sensitive.
  step.error = "unknown command '" + command + "'";
  return step;
}

// The counter advances for every line, blank and comment lines too, so step.line matches the line
// number an editor shows.
std::vector<ScriptStep> ParseScript(std::istream& in) {
  std::vector<ScriptStep> steps;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    // A byte order mark that an editor put before the first line.
    if (line == 1 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    if (std::optional<ScriptStep> step = ParseScriptLine(text, line)) steps.push_back(std::move(*step));
  }
  return steps;
}

// An empty step list starts out done, so RunNext never indexes an empty vector.
ScriptRun::ScriptRun(const std::vector<ScriptStep>& steps, ScriptHost& host, std::ostream& errors,
                     std::string_view sourceName)
    : steps_(steps), host_(host), errors_(errors), sourceName_(sourceName), done_(steps.empty()) {}

// done_ is set as soon as the last step is taken, before that step runs, so Done becomes true
// right after the final RunNext.
void ScriptRun::RunNext() {
  if (done_) return;
  const ScriptStep& step = steps_[next_++];
  if (next_ >= steps_.size()) done_ = true;
  ++result_.stepsRun;
  // Once the host has ended, only the current step is reported, standing for itself and every
  // later line, and the run stops.
  if (host_.Ended()) {
    const std::string why = "the program has ended; this and later lines did not run";
    errors_ << sourceName_ << ':' << step.line << ": " << step.source << ": " << why << '\n';
    result_.failures.push_back({step.line, why});
    done_ = true;
    errors_.flush();
    return;
  }
  StepOutcome outcome;
  // A line that did not parse fails at its turn, in file order with the other failures.
  if (!step.Parsed()) {
    outcome.failure = step.error;
  } else {
    // Whatever the program does with a step, the script reports it and goes on.
    try {
      outcome = step.run(host_);
    } catch (const std::exception& e) {
      outcome = Fail(std::string("the program threw: ") + e.what());
    } catch (...) {
      outcome = Fail("the program threw");
    }
  }
  if (!outcome.failure.empty()) {
    errors_ << sourceName_ << ':' << step.line << ": " << step.source << ": " << outcome.failure << '\n';
    result_.failures.push_back({step.line, std::move(outcome.failure)});
  }
  // stop, which only quit sets, marks the result as quit and ends the run even when steps remain.
  if (outcome.stop) {
    result_.quit = true;
    done_ = true;
  }
  // Flushed after every step so that messages appear while a long run is still going.
  errors_.flush();
}

// Runs every step in one go; using ScriptRun directly lets a caller run one step at a time.
ScriptResult RunScriptSteps(const std::vector<ScriptStep>& steps, ScriptHost& host, std::ostream& errors,
                            std::string_view sourceName) {
  ScriptRun run(steps, host, errors, sourceName);
  while (!run.Done()) run.RunNext();
  return run.Result();
}

// The whole stream is parsed before the first step runs, and a malformed line anywhere in the file
// does not stop the other lines from running.
ScriptResult RunScript(std::istream& in, ScriptHost& host, std::ostream& errors, std::string_view sourceName) {
  return RunScriptSteps(ParseScript(in), host, errors, sourceName);
}

}  // namespace vantor
