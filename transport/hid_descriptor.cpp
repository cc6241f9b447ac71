/*
 * Turns a raw HID report descriptor into its top-level collections and their data fields, then
 * decodes input reports against them. ParseReportDescriptor walks the items once. Global state can
 * be saved and restored with Push and Pop. Local usages last for one main item. Each field's bit
 * offset comes from a running count kept per report type and report ID across the whole interface.
 * After the walk it derives report lengths, sorted report IDs and capability counts per
 * collection. MakeDataItems builds the item list that UnpackInputReport fills, and both walk the
 * fields in the same order (buttons first, then value elements), so a list must be made from the
 * same collection it is filled against.
 */
#include "transport/hid_descriptor.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace vantor {
namespace {

// Bits 2 and 3 of an item prefix; the fourth value, 3, is the reserved type and matches none of
// these.
enum ItemType : uint8_t { kMain = 0, kGlobal = 1, kLocal = 2 };

// Tags are the upper four bits of the prefix.
enum MainTag : uint8_t {
  kInput = 0x8,
  kOutput = 0x9,
  kCollection = 0xA,
  kFeature = 0xB,
  kEndCollection = 0xC,
};

enum GlobalTag : uint8_t {
  kUsagePage = 0x0,
  kLogicalMin = 0x1,
  kLogicalMax = 0x2,
  kPhysicalMin = 0x3,
  kPhysicalMax = 0x4,
  kReportSize = 0x7,
  kReportId = 0x8,
  kReportCount = 0x9,
  kPush = 0xA,
  kPop = 0xB,
};

enum LocalTag : uint8_t { kUsage = 0x0, kUsageMin = 0x1, kUsageMax = 0x2, kDelimiter = 0xA };

// Copied whole onto the push stack and restored whole on Pop, so every member here is saved and
// restored together.
struct GlobalState {
  uint16_t usagePage = 0;
  int64_t logicalMin = 0;
  int64_t logicalMax = 0;
  bool logicalMaxUnsignedFits = false;  // the max item read as unsigned (for 0..255 style ranges)
  uint32_t logicalMaxUnsigned = 0;
  int64_t physicalMin = 0;
  int64_t physicalMax = 0;
  uint32_t reportSize = 0;
  uint8_t reportId = 0;
  uint32_t reportCount = 0;
};

// Usages are kept extended (page << 16 | id); a short usage takes the usage page current at the
// main item, as a page set after the usage within the same item still applies to it.
struct LocalUsage {
  // The item's data as read; for a four-byte item the upper 16 bits already carry the page.
  uint32_t value = 0;
  bool extended = false;
};

struct LocalState {
  std::vector<LocalUsage> usages;
  bool hasMin = false, hasMax = false;
  LocalUsage usageMin, usageMax;
  // Assigning a fresh state drops the usage list and both range ends at once.
  void Clear() { *this = LocalState(); }
};

// Example: a short usage 0x30 under page 0x01 gives 0x00010030, while an extended 0x00090001 stays
// as it is whatever the current page.
uint32_t Resolve(const LocalUsage& usage, uint16_t page) {
  return usage.extended ? usage.value : (uint32_t{page} << 16) | (usage.value & 0xFFFFu);
}

// Always returns false so callers can write "return Fail(...), std::nullopt;": the comma discards
// the false and the nullopt is returned.
bool Fail(std::string* error, std::string reason) {
  if (error != nullptr) *error = std::move(reason);
  return false;
}

// Only given 4-bit tags here, so the text is at most "0xf".
std::string HexByte(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// Only called for Input, Output and Feature tags; anything else falls to Input.
HidReportType MainTagType(uint8_t tag) {
  switch (tag) {
    case kOutput: return HidReportType::Output;
    case kFeature: return HidReportType::Feature;
    default: return HidReportType::Input;
  }
}

// Reads width bits (at most 32) at bit position pos, least significant bit first.
uint32_t ReadBits(std::span<const uint8_t> report, uint64_t pos, uint32_t width) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < width; ++i) {
    uint64_t bit = pos + i;
    if ((report[static_cast<size_t>(bit / 8)] >> (bit % 8)) & 1u) value |= 1u << i;
  }
  return value;
}

// Example: raw 0xFF at width 8 has bit 7 set, giving 255 - 256 = -1. Width 32 is reinterpreted as
// int32_t. Width 0 and widths above 32 come back unchanged.
int64_t SignExtend(uint32_t raw, uint32_t width) {
  if (width == 0 || width >= 64) return raw;
  if (width < 32 && (raw & (1u << (width - 1))) != 0) return int64_t{raw} - (int64_t{1} << width);
  if (width == 32) return static_cast<int32_t>(raw);
  return raw;
}

// Example: a 2-byte report holds 16 bits, so pos 8 width 8 fits but pos 9 width 8 does not.
bool FitsIn(std::span<const uint8_t> report, uint64_t pos, uint32_t width) {
  return pos + width <= uint64_t{report.size()} * 8;
}

// One data item per usage, capped at reportCount; a field with no usage still yields one item.
// Example: range 0x30..0x32 with count 2 gives 2 items, and three listed usages with count 5 give
// 3.
size_t ValueItemCount(const HidField& field) {
  if (field.reportCount == 0) return 0;
  size_t usages = field.isRange ? size_t{field.usageMax} - field.usageMin + 1
                                : std::max<size_t>(field.usages.size(), 1);
  return std::min<size_t>(usages, field.reportCount);
}

// A list shorter than j repeats its last usage; an empty list gives 0.
uint16_t ValueItemUsage(const HidField& field, size_t j) {
  if (field.isRange) return static_cast<uint16_t>(field.usageMin + j);
  return field.usages.empty() ? 0 : field.usages[std::min(j, field.usages.size() - 1)];
}

// The usage an element of a button field stands for when it is on, or 0.
uint16_t ButtonUsage(const HidField& field, uint32_t element, uint32_t raw) {
  // A variable element is one on/off switch whose position picks the usage.
  if (field.IsVariable()) {
    if (raw == 0) return 0;
    if (field.isRange) {
      uint32_t usage = uint32_t{field.usageMin} + element;
      return usage <= field.usageMax ? static_cast<uint16_t>(usage) : 0;
    }
    if (field.usages.empty()) return 0;
    return field.usages[std::min<size_t>(element, field.usages.size() - 1)];
  }
  // Array: the element holds an index into the usages, counted from the logical minimum.
  int64_t value = field.logicalMin < 0 ? SignExtend(raw, field.reportSize) : int64_t{raw};
  if (value < field.logicalMin || value > field.logicalMax) return 0;
  int64_t index = value - field.logicalMin;
  if (field.isRange) {
    int64_t usage = int64_t{field.usageMin} + index;
    return usage <= field.usageMax ? static_cast<uint16_t>(usage) : 0;
  }
  return static_cast<size_t>(index) < field.usages.size()
             ? field.usages[static_cast<size_t>(index)]
             : 0;
}

}  // namespace

// Relies on reportIds being sorted, which ParseReportDescriptor keeps by inserting at upper_bound.
bool HidCollection::HasReportId(uint8_t id) const {
  return std::binary_search(reportIds.begin(), reportIds.end(), id);
}

// Scans the fields, so unlike HasReportId it tells an input report apart from an output or feature
// report with the same ID.
bool HidCollection::HasInputReportId(uint8_t id) const {
  return std::any_of(fields.begin(), fields.end(), [id](const HidField& f) {
    return f.type == HidReportType::Input && f.reportId == id;
  });
}

// Stops at the first structural error with nullopt and a reason. Oddities that can be passed over
// go into notes and parsing continues.
std::optional<HidReportDescriptor> ParseReportDescriptor(std::span<const uint8_t> bytes,
                                                         std::string* error) {
  if (bytes.empty()) return Fail(error, "empty report descriptor"), std::nullopt;
  if (bytes.size() > kMaxReportDescriptorSize) {
    return Fail(error, "report descriptor longer than " +
                           std::to_string(kMaxReportDescriptorSize) + " bytes"),
           std::nullopt;
  }

  HidReportDescriptor result;
  GlobalState global;
  std::vector<GlobalState> globalStack;
  LocalState local;
  size_t depth = 0;
  // Bits used so far per (report type, report ID), across the whole interface.
  std::map<std::pair<int, uint8_t>, uint64_t> bitsUsed;
  bool sawUnnumberedField = false;
  bool delimiterOpen = false;  // sets of alternative usages do not nest

  size_t pos = 0;
  while (pos < bytes.size()) {
    const uint8_t prefix = bytes[pos];
    // Long item layout: 0xFE, data size, long tag, data. When the size byte itself is missing,
    // size reads 0 and the bounds check below still fails.
    if (prefix == 0xFE) {  // long item: size, tag, data; none is defined, so skip it
      const size_t size = pos + 1 < bytes.size() ? bytes[pos + 1] : 0;
      if (pos + 3 + size > bytes.size()) {
        return Fail(error, "truncated long item at byte " + std::to_string(pos)), std::nullopt;
      }
      pos += 3 + size;
      continue;
    }
    // Size code 3 means four bytes, so sizes are 0, 1, 2 or 4. Example: prefix 0x75 gives size 1,
    // type 1 (global), tag 7 (report size).
    const size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
    const uint8_t type = (prefix >> 2) & 3;
    const uint8_t tag = prefix >> 4;
    if (pos + 1 + size > bytes.size()) {
      return Fail(error, "truncated item at byte " + std::to_string(pos)), std::nullopt;
    }
    uint32_t u = 0;
    // Item data is little-endian.
    for (size_t i = 0; i < size; ++i) u |= uint32_t{bytes[pos + 1 + i]} << (8 * i);
    // The signed reading, used for minimum and maximum items. Example: one byte 0x81 gives s =
    // -127 while u stays 0x81.
    int64_t s = size == 0 ? 0 : SignExtend(u, static_cast<uint32_t>(size * 8));
    const size_t itemPos = pos;
    pos += 1 + size;

    if (type == kGlobal) {
      switch (tag) {
        case kUsagePage: global.usagePage = static_cast<uint16_t>(u); break;
        case kLogicalMin: global.logicalMin = s; break;
        case kLogicalMax:
          global.logicalMax = s;
          // Both readings are kept because which one applies is decided at the main item, against
          // the minimum current then.
          global.logicalMaxUnsigned = u;
          global.logicalMaxUnsignedFits = true;
          break;
        case kPhysicalMin: global.physicalMin = s; break;
        case kPhysicalMax: global.physicalMax = s; break;
        case kReportSize:
          if (u > kMaxReportSize) {
            return Fail(error, "report size " + std::to_string(u) + " beyond " +
                                   std::to_string(kMaxReportSize) + " at byte " +
                                   std::to_string(itemPos)),
                   std::nullopt;
          }
          global.reportSize = u;
          break;
        case kReportCount:
          if (u > kMaxReportCount) {
            return Fail(error, "report count " + std::to_string(u) + " beyond " +
                                   std::to_string(kMaxReportCount) + " at byte " +
                                   std::to_string(itemPos)),
                   std::nullopt;
          }
          global.reportCount = u;
          break;
        case kReportId:
          // ID 0 stands for unnumbered reports, so a Report ID item must carry 1 to 255.
          if (u == 0 || u > 0xFF) {
            return Fail(error, "invalid report ID at byte " + std::to_string(itemPos)),
                   std::nullopt;
          }
          global.reportId = static_cast<uint8_t>(u);
          result.usesReportIds = true;
          break;
        case kPush:
          if (globalStack.size() >= kMaxGlobalStackDepth) {
            return Fail(error, "push nested too deep"), std::nullopt;
          }
          globalStack.push_back(global);
          break;
        case kPop:
          if (globalStack.empty()) {
            return Fail(error, "pop without push at byte " + std::to_string(itemPos)),
                   std::nullopt;
          }
          global = globalStack.back();
          globalStack.pop_back();
          break;
        default: break;  // unit, unit exponent: not used
      }
      continue;
    }

    if (type == kLocal) {
      // A four-byte usage is taken as already holding its page.
      LocalUsage usage{u, size == 4};
      switch (tag) {
        case kUsage: local.usages.push_back(usage); break;
        case kUsageMin: local.usageMin = usage; local.hasMin = true; break;
        case kUsageMax: local.usageMax = usage; local.hasMax = true; break;
        case kDelimiter:
          // Data 1 opens a set and 0 closes it. Opening while open or closing while closed fails;
          // any nonzero value counts as opening.
          if ((u != 0) == delimiterOpen) {
            return Fail(error, std::string(u != 0 ? "nested" : "unopened") +
                                   " delimiter at byte " + std::to_string(itemPos)),
                   std::nullopt;
          }
          delimiterOpen = u != 0;
          break;
        default: break;  // designators, strings: not used
      }
      continue;
    }

    if (type != kMain) {
      // The reserved type has no meaning yet; the kernel passes over it, and so do we.
      result.notes.push_back("skipped an item of the reserved type (tag " + HexByte(tag) +
                             ") at byte " + std::to_string(itemPos));
      continue;
    }

    switch (tag) {
      case kCollection: {
        if (depth >= kMaxCollectionDepth) {
          return Fail(error, "collections nested too deep"), std::nullopt;
        }
        // Only top-level collections are recorded. Nested ones just raise depth, and their fields
        // go to the enclosing top-level collection through collections.back().
        if (depth == 0) {
          if (result.collections.size() >= kMaxTopLevelCollections) {
            return Fail(error, "too many top-level collections"), std::nullopt;
          }
          HidCollection collection;
          uint32_t usage = 0;
          // The collection's usage comes from its first Usage, else from Usage Minimum; with
          // neither, page and usage are both 0.
          if (!local.usages.empty()) usage = Resolve(local.usages.front(), global.usagePage);
          else if (local.hasMin) usage = Resolve(local.usageMin, global.usagePage);
          collection.usagePage = static_cast<uint16_t>(usage >> 16);
          collection.usage = static_cast<uint16_t>(usage & 0xFFFF);
          result.collections.push_back(std::move(collection));
        }
        ++depth;
        break;
      }
      case kEndCollection:
        if (depth == 0) {
          return Fail(error, "end collection without collection at byte " +
                                 std::to_string(itemPos)),
                 std::nullopt;
        }
        --depth;
        break;
      case kInput:
      case kOutput:
      case kFeature: {
        if (global.reportSize == 0) {
          // Takes no bits and can carry nothing; some devices declare padding this way.
          result.notes.push_back("skipped a field of report size 0 at byte " +
                                 std::to_string(itemPos));
          break;
        }
        HidField field;
        field.type = MainTagType(tag);
        field.reportId = global.reportId;
        field.reportSize = global.reportSize;
        field.reportCount = global.reportCount;
        field.flags = u;
        // operator[] creates the counter at 0 for the first field of this type and ID.
        uint64_t& used = bitsUsed[{static_cast<int>(field.type), field.reportId}];
        const uint64_t fieldBits = uint64_t{field.reportSize} * field.reportCount;
        // kMaxReportBytes includes the report ID byte, so the data of one report may take at most
        // kMaxReportBytes - 1 bytes.
        if (used + fieldBits > uint64_t{kMaxReportBytes - 1} * 8) {
          return Fail(error, "report longer than " + std::to_string(kMaxReportBytes) +
                                 " bytes at byte " + std::to_string(itemPos)),
                 std::nullopt;
        }
        // UnpackInputReport takes report[0] as the ID and reads from these offsets, so a report
        // handed to it must begin with its ID byte, 0 when unnumbered.
        field.bitOffset = static_cast<uint32_t>(8 + used);  // after the report ID byte
        used += fieldBits;
        // Constant fields are padding and are never read, so they may be wider. The check comes
        // after the bits are counted.
        if (!field.IsConstant() && field.reportSize > 32) {
          return Fail(error, "data field wider than 32 bits at byte " + std::to_string(itemPos)),
                 std::nullopt;
        }
        // Its bits still advance the offset of later fields of the same report.
        if (depth == 0) break;  // outside any collection: takes room, belongs to no one

        field.logicalMin = static_cast<int32_t>(std::clamp<int64_t>(global.logicalMin, INT32_MIN, INT32_MAX));
        int64_t logicalMax = global.logicalMax;
        // Example: minimum 0 with the maximum written as one byte 0xFF gives s = -1, below the
        // minimum, so the unsigned 255 is used.
        if (global.logicalMin >= 0 && logicalMax < global.logicalMin && global.logicalMaxUnsignedFits) {
          logicalMax = global.logicalMaxUnsigned;  // e.g. 0..255 written as one byte 0xFF
        }
        field.logicalMax = static_cast<int32_t>(std::clamp<int64_t>(logicalMax, INT32_MIN, INT32_MAX));
        field.physicalMin = static_cast<int32_t>(std::clamp<int64_t>(global.physicalMin, INT32_MIN, INT32_MAX));
        field.physicalMax = static_cast<int32_t>(std::clamp<int64_t>(global.physicalMax, INT32_MIN, INT32_MAX));

        uint32_t page = uint32_t{global.usagePage} << 16;
        // When only one end of the range was given, the other takes the same value, giving a
        // one-usage range. The page comes from the lower end, and usageMax is never below
        // usageMin.
        if (local.hasMin || local.hasMax) {
          uint32_t lo = Resolve(local.hasMin ? local.usageMin : local.usageMax, global.usagePage);
          uint32_t hi = Resolve(local.hasMax ? local.usageMax : local.usageMin, global.usagePage);
          page = lo & 0xFFFF0000u;
          field.isRange = true;
          field.usageMin = static_cast<uint16_t>(lo & 0xFFFF);
          field.usageMax = static_cast<uint16_t>(std::max(lo & 0xFFFF, hi & 0xFFFF));
        } else if (!local.usages.empty()) {
          // The field's page is that of its first usage; later usages of another page keep only
          // their low 16 bits.
          page = Resolve(local.usages.front(), global.usagePage) & 0xFFFF0000u;
          for (const LocalUsage& usage : local.usages) {
            field.usages.push_back(static_cast<uint16_t>(Resolve(usage, global.usagePage) & 0xFFFF));
          }
        }
        field.usagePage = static_cast<uint16_t>(page >> 16);
        // Fields outside any collection never get here, so they cannot trip the unnumbered check
        // below.
        if (field.reportId == 0) sawUnnumberedField = true;
        result.collections.back().fields.push_back(std::move(field));
        break;
      }
      default:
        // Typically a zero byte after the last End Collection. Its local items go with it.
        result.notes.push_back("skipped an unknown main item (tag " + HexByte(tag) + ") at byte " +
                               std::to_string(itemPos));
        break;
    }
    // Reached after every main item, skipped ones included; global and local items leave through
    // continue and do not clear it.
    local.Clear();  // local items last for one main item
  }

  if (depth != 0) return Fail(error, "collection not closed"), std::nullopt;
  if (delimiterOpen) return Fail(error, "delimiter not closed"), std::nullopt;
  if (result.collections.empty()) return Fail(error, "no top-level collection"), std::nullopt;
  // Once any Report ID item appears, a data field recorded inside a collection before it fails the
  // whole parse.
  if (result.usesReportIds && sawUnnumberedField) {
    return Fail(error, "data before the first report ID"), std::nullopt;
  }

  for (HidCollection& collection : result.collections) {
    uint64_t length[3] = {0, 0, 0};
    for (const HidField& field : collection.fields) {
      const int t = static_cast<int>(field.type);
      // Bits of the whole report across the interface, rounded up, plus the ID byte. Example: 13
      // bits give 2 + 1 = 3 bytes. Each type keeps the largest over the collection's report IDs.
      const uint64_t bytesOfReport = (bitsUsed[{t, field.reportId}] + 7) / 8 + 1;
      length[t] = std::max(length[t], bytesOfReport);
      // Keeps reportIds sorted and free of duplicates.
      if (!std::binary_search(collection.reportIds.begin(), collection.reportIds.end(),
                              field.reportId)) {
        collection.reportIds.insert(std::upper_bound(collection.reportIds.begin(),
                                                     collection.reportIds.end(), field.reportId),
                                    field.reportId);
      }
      uint16_t* buttons[3] = {&collection.caps.numberInputButtonCaps,
                              &collection.caps.numberOutputButtonCaps,
                              &collection.caps.numberFeatureButtonCaps};
      uint16_t* values[3] = {&collection.caps.numberInputValueCaps,
                             &collection.caps.numberOutputValueCaps,
                             &collection.caps.numberFeatureValueCaps};
      // A button field counts once; a value field counts once per data item, matching what
      // MakeDataItems builds.
      if (field.IsButton()) ++*buttons[t];
      if (field.IsValue()) *values[t] = static_cast<uint16_t>(*values[t] + ValueItemCount(field));
    }
    collection.caps.usagePage = collection.usagePage;
    collection.caps.usage = collection.usage;
    collection.caps.inputReportByteLength = static_cast<uint16_t>(length[0]);
    collection.caps.outputReportByteLength = static_cast<uint16_t>(length[1]);
    collection.caps.featureReportByteLength = static_cast<uint16_t>(length[2]);
  }
  return result;
}

std::optional<size_t> InputCollectionOf(const HidReportDescriptor& descriptor, uint8_t reportId) {
  for (size_t i = 0; i < descriptor.collections.size(); ++i) {
    if (descriptor.collections[i].HasInputReportId(reportId)) return i;
  }
  return std::nullopt;
}

// Each button item's usage buffer is sized for every button element of its page in this collection
// and type, summed over all report IDs.
std::vector<HidDataItem> MakeDataItems(const HidCollection& collection, HidReportType type) {
  // The longest usage list any page can need: all button elements of that page together.
  std::map<uint16_t, uint32_t> listLength;
  for (const HidField& field : collection.fields) {
    if (field.type == type && field.IsButton()) listLength[field.usagePage] += field.reportCount;
  }
  std::vector<HidDataItem> items;
  for (const HidField& field : collection.fields) {
    if (field.type != type || !field.IsButton()) continue;
    HidDataItem item;
    item.isButton = true;
    item.usagePage = field.usagePage;
    item.reportId = field.reportId;
    if (field.isRange) {
      item.usageMin = field.usageMin;
      item.usageMax = field.usageMax;
    } else if (!field.usages.empty()) {
      // For a usage list the range spans its smallest to largest usage, so unlisted usages in
      // between also pass the range test in UnpackInputReport.
      item.usageMin = *std::min_element(field.usages.begin(), field.usages.end());
      item.usageMax = *std::max_element(field.usages.begin(), field.usages.end());
    }
    item.maxUsageListLength = listLength[field.usagePage];
    item.usages.assign(item.maxUsageListLength, 0);
    items.push_back(std::move(item));
  }
  for (const HidField& field : collection.fields) {
    if (field.type != type || !field.IsValue()) continue;
    for (size_t j = 0; j < ValueItemCount(field); ++j) {
      HidDataItem item;
      item.usagePage = field.usagePage;
      item.reportId = field.reportId;
      item.usage = ValueItemUsage(field, j);
      items.push_back(std::move(item));
    }
  }
  return items;
}

bool UnpackInputReport(const HidCollection& collection, std::span<const uint8_t> report,
                       std::vector<HidDataItem>& items) {
  // An empty report fails with no item touched.
  if (report.empty()) return false;
  const uint8_t reportId = report[0];
  size_t index = 0;
  // Button items, in field order: each takes the pressed usages of its page in this report that
  // lie within its own range.
  for (const HidField& field : collection.fields) {
    if (field.type != HidReportType::Input || !field.IsButton()) continue;
    // An item list shorter than the fields fails here; items already passed may have been updated.
    if (index >= items.size()) return false;
    HidDataItem& item = items[index++];
    // Items of other report IDs keep their earlier values but still consume an index, so positions
    // stay aligned with the fields.
    if (item.reportId != reportId) continue;
    std::vector<uint16_t> pressed;
    // Every button field of this report and page feeds this item, so fields sharing a page share
    // pressed usages, and each item keeps those inside its own range.
    for (const HidField& other : collection.fields) {
      if (other.type != HidReportType::Input || !other.IsButton() ||
          other.reportId != reportId || other.usagePage != field.usagePage) {
        continue;
      }
      for (uint32_t e = 0; e < other.reportCount; ++e) {
        const uint64_t bit = uint64_t{other.bitOffset} + uint64_t{e} * other.reportSize;
        // Button elements past the report's end are ignored, while a value element past the end
        // fails the whole call.
        if (!FitsIn(report, bit, other.reportSize)) break;
        const uint16_t usage = ButtonUsage(other, e, ReadBits(report, bit, other.reportSize));
        if (usage != 0 && usage >= item.usageMin && usage <= item.usageMax &&
            pressed.size() < item.maxUsageListLength) {
          pressed.push_back(usage);
        }
      }
    }
    // The zeroed tail marks the unused slots.
    std::fill(item.usages.begin(), item.usages.end(), 0);
    std::copy(pressed.begin(), pressed.end(), item.usages.begin());
    item.lastStatus = 0;
    item.isSet = true;
  }
  for (const HidField& field : collection.fields) {
    if (field.type != HidReportType::Input || !field.IsValue()) continue;
    for (size_t j = 0; j < ValueItemCount(field); ++j) {
      if (index >= items.size()) return false;
      HidDataItem& item = items[index++];
      if (item.reportId != reportId) continue;
      const uint64_t bit = uint64_t{field.bitOffset} + uint64_t{j} * field.reportSize;
      // Earlier items stay updated and this one is marked with -1.
      if (!FitsIn(report, bit, field.reportSize)) {
        item.lastStatus = -1;
        return false;
      }
      const uint32_t raw = ReadBits(report, bit, field.reportSize);
      item.rawValue = raw;
      const int64_t logical = field.logicalMin < 0 ? SignExtend(raw, field.reportSize) : int64_t{raw};
      int64_t scaled = 0;
      if (field.physicalMin == 0 && field.physicalMax == 0) {
        scaled = logical;  // no physical range: the physical value is the logical one
      } else if (field.logicalMax > field.logicalMin && logical >= field.logicalMin &&
                 logical <= field.logicalMax) {
        // Integer scaling. Example: logical 0..255 to physical 0..100 with logical 128 gives 12800
        // / 255 = 50. A logical value outside its range, or a range whose maximum is not above its
        // minimum, leaves 0.
        scaled = (logical - field.logicalMin) * (int64_t{field.physicalMax} - field.physicalMin) /
                     (int64_t{field.logicalMax} - field.logicalMin) +
                 field.physicalMin;
      }
      item.scaledValue = static_cast<int32_t>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
      item.lastStatus = 0;
      item.isSet = true;
    }
  }
  return true;
}

}  // namespace vantor
