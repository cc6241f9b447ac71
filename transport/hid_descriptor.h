#pragma once
// Our own HID report-descriptor parser (HID 1.11, section 6.2.2). It turns the descriptor of one
// interface into its top-level collections: usage, report IDs, report lengths and the data fields
// from which capabilities and decoded input items are made. Descriptors come from devices and are
// untrusted: every limit is checked and a descriptor that does not parse is refused whole. It is
// exactly as lenient as the Linux HID core: what the kernel skips with a warning (a main item of
// an unknown tag, an item of the reserved type, a field of Report Size 0) is skipped here with a
// note, so that every device the kernel binds can be opened.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "transport/hid_types.h"

namespace vantor {

// Limits that keep a hostile descriptor from costing unbounded memory or time.
inline constexpr size_t kMaxReportDescriptorSize = 4096;  // the kernel's HID_MAX_DESCRIPTOR_SIZE
inline constexpr uint32_t kMaxReportBytes = 16384;        // the kernel's HID_MAX_BUFFER_SIZE
inline constexpr size_t kMaxCollectionDepth = 32;
inline constexpr size_t kMaxGlobalStackDepth = 32;
inline constexpr size_t kMaxTopLevelCollections = 255;
inline constexpr uint32_t kMaxReportSize = 256;     // bits per element; the kernel refuses more
inline constexpr uint32_t kMaxReportCount = 12288;  // elements per field; HID_MAX_USAGES

// One main item (Input, Output or Feature) of a top-level collection.
struct HidField {
  HidReportType type = HidReportType::Input;
  uint8_t reportId = 0;
  uint32_t bitOffset = 0;  // from the start of the report, report ID byte included when present
  uint32_t reportSize = 0;  // bits per element
  uint32_t reportCount = 0;
  uint32_t flags = 0;  // the main item's data: bit 0 constant, bit 1 variable, bit 2 relative, ...
  uint16_t usagePage = 0;
  // Either a usage range (usageMin..usageMax) or a list of usages, one per element.
  bool isRange = false;
  uint16_t usageMin = 0;
  uint16_t usageMax = 0;
  std::vector<uint16_t> usages;
  int32_t logicalMin = 0;
  int32_t logicalMax = 0;
  int32_t physicalMin = 0;
  int32_t physicalMax = 0;

  bool IsConstant() const { return (flags & 0x01) != 0; }
  bool IsVariable() const { return (flags & 0x02) != 0; }
  // Arrays and one-bit variables are buttons; wider variables are values; constants are padding.
  bool IsButton() const { return !IsConstant() && (!IsVariable() || reportSize == 1); }
  bool IsValue() const { return !IsConstant() && IsVariable() && reportSize > 1; }
};

struct HidCollection {
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  std::vector<uint8_t> reportIds;  // every report ID used in the collection, ascending
  HidCapabilities caps;
  std::vector<HidField> fields;  // in descriptor order
  bool HasReportId(uint8_t id) const;
  bool HasInputReportId(uint8_t id) const;
};

struct HidReportDescriptor {
  bool usesReportIds = false;
  std::vector<HidCollection> collections;  // top-level collections in descriptor order
  // What was skipped as the kernel skips it, one line each, with the byte it was found at.
  std::vector<std::string> notes;
};

// Parses a descriptor. On failure returns nothing and, when error is given, a one-line reason.
std::optional<HidReportDescriptor> ParseReportDescriptor(std::span<const uint8_t> bytes,
                                                         std::string* error = nullptr);

// The data items of one report type of a collection, in the order capabilities list them:
// one item per button field, then one item per value usage.
std::vector<HidDataItem> MakeDataItems(const HidCollection& collection, HidReportType type);

// The index of the collection an input report read from the interface belongs to (the first
// whose input reports carry that ID; 0 for an interface without report IDs), or nothing.
std::optional<size_t> InputCollectionOf(const HidReportDescriptor& descriptor, uint8_t reportId);

// Fills the input items whose report ID equals report[0]. Returns false (and stops) when a value
// lies beyond the end of the report. Reports of collections without IDs carry 0 in report[0].
bool UnpackInputReport(const HidCollection& collection, std::span<const uint8_t> report,
                       std::vector<HidDataItem>& items);

}  // namespace vantor
