#pragma once
// Records that describe one HID top-level collection as the rest of the program sees it.

#include <cstdint>
#include <vector>

namespace vantor {

enum class HidReportType : uint8_t { Input = 0, Output = 1, Feature = 2 };

// USB identity of an interface.
struct HidAttributes {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t versionNumber = 0;
  bool operator==(const HidAttributes&) const = default;
};

// What a top-level collection offers. Report byte lengths include the leading report ID byte
// (0 on collections without report IDs) and are 0 for a report type the collection lacks.
struct HidCapabilities {
  uint16_t usage = 0;
  uint16_t usagePage = 0;
  uint16_t inputReportByteLength = 0;
  uint16_t outputReportByteLength = 0;
  uint16_t featureReportByteLength = 0;
  uint16_t numberInputButtonCaps = 0;
  uint16_t numberInputValueCaps = 0;
  uint16_t numberOutputButtonCaps = 0;
  uint16_t numberOutputValueCaps = 0;
  uint16_t numberFeatureButtonCaps = 0;
  uint16_t numberFeatureValueCaps = 0;
  bool operator==(const HidCapabilities&) const = default;
};

// One decoded element of a report: a button item (a range of usages, the ones currently
// pressed) or a value item (one usage and its value).
struct HidDataItem {
  bool isButton = false;
  uint16_t usagePage = 0;
  int32_t lastStatus = 0;  // 0 after a successful decode, negative after a failed one
  uint8_t reportId = 0;
  bool isSet = false;
  // Button items.
  uint16_t usageMin = 0;
  uint16_t usageMax = 0;
  uint32_t maxUsageListLength = 0;
  std::vector<uint16_t> usages;  // pressed usages, then 0 when fewer than maxUsageListLength
  // Value items.
  uint16_t usage = 0;
  uint32_t rawValue = 0;
  int32_t scaledValue = 0;
};

}  // namespace vantor
