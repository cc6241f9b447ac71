// hid-describe: what the program sees of HID devices.
//   hid-describe [--json] FILE   decode a report descriptor (raw bytes or hex text; "-" = stdin)
//   hid-describe --list [--demo] list the HID interfaces present and what each binds as
#include <json/json.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/hidraw_backend.h"
#include "sim/demo.h"
#include "transport/device_identity.h"
#include "transport/hid_descriptor.h"
#include "transport/hid_device.h"

namespace vantor {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitError = 2;

void PrintUsage(std::ostream& out) {
  out << "usage: hid-describe [--json] FILE\n"
         "       hid-describe --list [--demo]\n"
         "FILE holds a HID report descriptor as raw bytes or as hex text (bytes separated by\n"
         "white space or commas, optional 0x); \"-\" reads standard input. Report lengths are in\n"
         "bytes and include the report ID byte.\n"
         "--list shows the HID interfaces present and which supported-device row each binds;\n"
         "--demo adds the simulated mouse and mouse pad.\n";
}

// Hex text when every character is a hex digit, white space, a comma or part of "0x";
// otherwise the bytes are the descriptor itself.
std::optional<std::vector<uint8_t>> ParseHexText(const std::string& text) {
  std::vector<uint8_t> bytes;
  size_t i = 0;
  bool any = false;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c) || c == ',') {
      ++i;
      continue;
    }
    if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
    size_t start = i;
    while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) ++i;
    const size_t digits = i - start;
    if (digits == 0 || digits > 2) return std::nullopt;
    if (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != ',') {
      return std::nullopt;
    }
    bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(start, digits), nullptr, 16)));
    any = true;
  }
  if (!any) return std::nullopt;
  return bytes;
}

std::string Hex(unsigned value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*x", width, value);
  return text;
}

int Describe(const std::string& file, bool json) {
  std::string content;
  if (file == "-") {
    content.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << "hid-describe: cannot read " << file << "\n";
      return kExitError;
    }
    content.assign(std::istreambuf_iterator<char>(in), {});
  }
  if (content.size() > 64 * kMaxReportDescriptorSize) {
    std::cerr << "hid-describe: " << file << " is too large for a report descriptor\n";
    return kExitError;
  }
  std::vector<uint8_t> bytes;
  if (auto hex = ParseHexText(content)) bytes = std::move(*hex);
  else bytes.assign(content.begin(), content.end());

  std::string error;
  auto descriptor = ParseReportDescriptor(bytes, &error);
  if (!descriptor) {
    std::cerr << "hid-describe: " << file << ": not a valid report descriptor: " << error << "\n";
    return kExitError;
  }

  if (json) {
    Json::Value all(Json::arrayValue);
    for (size_t i = 0; i < descriptor->collections.size(); ++i) {
      const HidCollection& c = descriptor->collections[i];
      Json::Value entry(Json::objectValue);
      entry["collection"] = static_cast<Json::UInt>(i + 1);
      entry["usage_page"] = c.usagePage;
      entry["usage"] = c.usage;
      entry["report_ids"] = Json::Value(Json::arrayValue);
      for (uint8_t id : c.reportIds) {
        if (id != 0) entry["report_ids"].append(id);  // 0 stands for "no report ID"
      }
      entry["input_length"] = c.caps.inputReportByteLength;
      entry["output_length"] = c.caps.outputReportByteLength;
      entry["feature_length"] = c.caps.featureReportByteLength;
      all.append(entry);
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    std::cout << Json::writeString(builder, all) << "\n";
    return kExitOk;
  }

  for (size_t i = 0; i < descriptor->collections.size(); ++i) {
    const HidCollection& c = descriptor->collections[i];
    std::cout << "collection " << i + 1 << ": usage page " << Hex(c.usagePage, 4) << ", usage "
              << Hex(c.usage, 4) << ", report IDs ";
    if (c.reportIds.empty() || (c.reportIds.size() == 1 && c.reportIds[0] == 0)) {
      std::cout << "none";
    } else {
      for (size_t k = 0; k < c.reportIds.size(); ++k) {
        std::cout << (k ? " " : "") << int{c.reportIds[k]};
      }
    }
    std::cout << ", input " << c.caps.inputReportByteLength << ", output "
              << c.caps.outputReportByteLength << ", feature " << c.caps.featureReportByteLength
              << " bytes\n";
  }
  return kExitOk;
}

// Why a path fails the path test, in words.
std::string PathRefusal(const std::string& path, const std::vector<DeviceIdentity>& entries) {
  const uint16_t vid = ParseVendorId(path), pid = ParseProductId(path);
  const uint16_t mi = ParseInterfaceNumber(path), col = ParseCollectionNumber(path);
  bool product = false;
  for (const DeviceIdentity& row : SupportedDeviceTable()) {
    if (row.vendorId == vid && row.productId == pid) product = true;
    if (row.vendorId == vid && row.productId == pid && row.interfaceNumber == mi &&
        row.collectionNumber == col) {
      for (const DeviceIdentity& entry : entries) {
        if (entry.vendorId == vid && entry.productId == pid && entry.interfaceNumber == mi &&
            entry.collectionNumber == col && entry.inUse) {
          return "not bound: the same interface of another device is bound (" + entry.path + ")";
        }
      }
    }
  }
  if (!product) return "not bound: not a supported device";
  std::string used;
  for (const DeviceIdentity& row : SupportedDeviceTable()) {
    if (row.vendorId != vid || row.productId != pid) continue;
    used += used.empty() ? "" : ", ";
    used += "interface " + std::to_string(row.interfaceNumber) + " collection " +
            std::to_string(row.collectionNumber);
  }
  return "not bound: this collection is not used (the program takes " + used + ")";
}

int List(bool demo) {
  auto backends = std::make_shared<HidBackendSet>();
  auto hidraw = std::make_shared<HidrawBackend>();
  backends->Add(hidraw);
  if (demo) backends->Add(MakeDemoBackend());

  HidDevice enumerator(backends);
  if (!enumerator.EnumeratePaths()) {
    std::cerr << "hid-describe: cannot list the HID interfaces under " << hidraw->SysfsRoot()
              << "/class/hidraw\n";
    return kExitError;
  }
  if (enumerator.PathCount() == 0) {
    std::cout << "No HID interfaces found." << (demo ? "" : " Add --demo for simulated devices.")
              << "\n";
    return kExitOk;
  }

  std::vector<DeviceIdentity> entries = MakeDeviceEntries();
  HidDevice probe(backends);
  while (auto path = enumerator.NextPath()) {
    std::cout << *path << "\n";
    const bool mayBind = PathMayBind(*path, entries);
    // Opened as the device watcher opens candidates: read only, shared.
    if (!probe.Open(*path, true, false, true, false)) {
      std::cout << "    cannot open: " << probe.LastError() << "\n";
      if (mayBind) std::cout << "    would be a supported interface if it could be opened\n";
      continue;
    }
    const HidCapabilities& caps = probe.Capabilities();
    const HidAttributes& attributes = probe.Attributes();
    std::cout << "    vendor " << Hex(attributes.vendorId, 4) << ", product "
              << Hex(attributes.productId, 4) << ", usage page " << Hex(caps.usagePage, 4)
              << ", usage " << Hex(caps.usage, 4) << ", input " << caps.inputReportByteLength
              << ", output " << caps.outputReportByteLength << ", feature "
              << caps.featureReportByteLength << " bytes\n";
    if (!mayBind) {
      std::cout << "    " << PathRefusal(*path, entries) << "\n";
      probe.Close();
      continue;
    }
    DeviceIdentity candidate;
    candidate.vendorId = attributes.vendorId;
    candidate.productId = attributes.productId;
    candidate.interfaceNumber = probe.InterfaceNumber();
    candidate.collectionNumber = probe.CollectionNumber();
    candidate.usagePage = caps.usagePage;
    candidate.usage = caps.usage;
    if (auto index = BindOpenedInterface(candidate, *path, entries)) {
      std::cout << "    binds row " << *index << ": " << DeviceKindName(candidate.kind) << ", "
                << InterfaceRoleName(candidate.role) << " interface\n";
    } else {
      std::cout << "    not bound: usage page and usage (or the device's own ids) match no "
                   "supported row\n";
    }
    probe.Close();
  }
  return kExitOk;
}

}  // namespace
}  // namespace vantor

int main(int argc, char** argv) {
  bool json = false, list = false, demo = false;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--json") json = true;
    else if (arg == "--list") list = true;
    else if (arg == "--demo") demo = true;
    else if (arg == "--help" || arg == "-h") {
      vantor::PrintUsage(std::cout);
      return vantor::kExitOk;
    } else if (file.empty() && (arg == "-" || arg.rfind("--", 0) != 0)) {
      file = arg;
    } else {
      std::cerr << "hid-describe: unexpected argument " << arg << "\n";
      vantor::PrintUsage(std::cerr);
      return vantor::kExitError;
    }
  }
  if (list && file.empty() && !json) return vantor::List(demo);
  if (!list && !demo && !file.empty()) return vantor::Describe(file, json);
  vantor::PrintUsage(std::cerr);
  return vantor::kExitError;
}
