// Feeds untrusted bytes to the report-descriptor parser and, when they parse, decodes the rest
// of the input as a report of every collection.
#include <cstddef>
#include <cstdint>
#include <span>

#include "transport/hid_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t descriptorLength = std::min<size_t>(size - 2, size_t{data[0]} | size_t{data[1]} << 8);
  std::span<const uint8_t> descriptor(data + 2, descriptorLength);
  std::span<const uint8_t> report(data + 2 + descriptorLength, size - 2 - descriptorLength);

  auto parsed = vantor::ParseReportDescriptor(descriptor);
  if (!parsed) return 0;
  for (const vantor::HidCollection& collection : parsed->collections) {
    for (auto type : {vantor::HidReportType::Input, vantor::HidReportType::Output,
                      vantor::HidReportType::Feature}) {
      auto items = vantor::MakeDataItems(collection, type);
      if (type == vantor::HidReportType::Input) vantor::UnpackInputReport(collection, report, items);
    }
  }
  return 0;
}
