// hid-describe: what the program sees of HID devices.
//   hid-describe [--json] FILE   decode a report descriptor (raw bytes or hex text; "-" = stdin)
//   hid-describe FILE --events RECORDING
//                                decode recorded input reports ("E:" lines) with that descriptor
//   hid-describe --list [--demo] list the HID interfaces present and what each binds as
#include <json/json.h>

#include <algorithm>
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
         "       hid-describe FILE --events RECORDING\n"
         "       hid-describe --list [--demo]\n"
         "FILE holds a HID report descriptor as raw bytes or as hex text (bytes separated by\n"
         "white space or commas, optional 0x); \"-\" reads standard input. Report lengths are in\n"
         "bytes and include the report ID byte. What the descriptor holds that the kernel skips\n"
         "(an unknown main item, a field of report size 0) is skipped with a note.\n"
         "--events decodes the input reports of RECORDING, lines \"E: <seconds> <length> <hex\n"
         "bytes>\" as HID recorders write them (other lines are ignored), as the program decodes\n"
         "them: report ID, collection, the usages pressed (page:usage) and each value.\n"
         "--list shows the HID interfaces present and which supported-device row each binds;\n"
         "--demo adds the simulated mouse, mouse pad and headset.\n";
}

// Hex text when every character is a hex digit, white space, a comma or part of "0x";
// otherwise the bytes are the descriptor itself.
std::optional<std::vector<uint8_t>> ParseHexText(const std::string& text) {
  // Collects the bytes parsed so far. Any token that breaks the hex rules returns empty, and the
  // caller then takes the whole text as raw descriptor bytes.
  std::vector<uint8_t> bytes;
  size_t i = 0;
  bool any = false;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c) || c == ',') {
      ++i;
      continue;
    }
    // A leading "0x" or "0X" is skipped only when a '0' is followed by 'x'. A lone "0" is read as
    // a digit, so "0x05, 1, ff" gives 0x05 0x01 0xff.
    if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
    size_t start = i;
    while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) ++i;
    const size_t digits = i - start;
    // Each token holds one or two hex digits. "123" or a bare "0x" fails the whole text, which is
    // then read as raw bytes.
    if (digits == 0 || digits > 2) return std::nullopt;
    // The digits must end at white space, a comma or the end of the text, so "0x05;" fails rather
    // than being read as 0x05.
    if (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != ',') {
      return std::nullopt;
    }
    // At most two hex digits, so the value is at most 0xff and fits the byte.
    bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(start, digits), nullptr, 16)));
    any = true;
  }
  // Text holding only white space and commas is not taken as hex, so it goes through as raw bytes.
  if (!any) return std::nullopt;
  return bytes;
}

// Pads with zeros to width digits behind "0x": Hex(0x1, 4) gives "0x0001". Wider values keep all
// their digits.
std::string Hex(unsigned value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*x", width, value);
  return text;
}

// Reads and parses the descriptor in file; on failure says why on standard error.
std::optional<HidReportDescriptor> LoadDescriptor(const std::string& file) {
  std::string content;
  if (file == "-") {
    // Standard input is read to its end, so "-" cannot also serve as the recording (see
    // DescribeEvents).
    content.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << "hid-describe: cannot read " << file << "\n";
      return std::nullopt;
    }
    content.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The limit counts characters before parsing. It is 64 times the descriptor maximum because hex
  // text spends several characters on each byte.
  if (content.size() > 64 * kMaxReportDescriptorSize) {
    std::cerr << "hid-describe: " << file << " is too large for a report descriptor\n";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  // Hex is tried first. A raw descriptor whose every byte happens to be a hex digit, white space
  // or comma would therefore be read as hex text.
  if (auto hex = ParseHexText(content)) bytes = std::move(*hex);
  else bytes.assign(content.begin(), content.end());

  std::string error;
  // The error text is filled by ParseReportDescriptor and is shown only when no descriptor comes
  // back.
  auto descriptor = ParseReportDescriptor(bytes, &error);
  if (!descriptor) {
    std::cerr << "hid-describe: " << file << ": not a valid report descriptor: " << error << "\n";
  }
  return descriptor;
}

// Prints one line or JSON object per collection, numbered from 1 in descriptor order, then the
// parser's notes. Returns kExitError only when the descriptor cannot be loaded.
int Describe(const std::string& file, bool json) {
  auto descriptor = LoadDescriptor(file);
  if (!descriptor) return kExitError;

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
      // These are the collection's report lengths in bytes, including the report ID byte, as
      // PrintUsage states.
      entry["input_length"] = c.caps.inputReportByteLength;
      entry["output_length"] = c.caps.outputReportByteLength;
      entry["feature_length"] = c.caps.featureReportByteLength;
      all.append(entry);
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    std::cout << Json::writeString(builder, all) << "\n";
    // Standard output stays one JSON document; the notes go beside it.
    for (const std::string& note : descriptor->notes) {
      std::cerr << "hid-describe: note: " << note << "\n";
    }
    return kExitOk;
  }

  for (size_t i = 0; i < descriptor->collections.size(); ++i) {
    const HidCollection& c = descriptor->collections[i];
    std::cout << "collection " << i + 1 << ": usage page " << Hex(c.usagePage, 4) << ", usage "
              << Hex(c.usage, 4) << ", report IDs ";
    // A lone 0 means the interface uses no report IDs, so it prints as "none", like an empty list.
    if (c.reportIds.empty() || (c.reportIds.size() == 1 && c.reportIds[0] == 0)) {
      std::cout << "none";
    } else {
      for (size_t k = 0; k < c.reportIds.size(); ++k) {
        // int{} makes the byte print as a number rather than as a character.
        std::cout << (k ? " " : "") << int{c.reportIds[k]};
      }
    }
    std::cout << ", input " << c.caps.inputReportByteLength << ", output "
              << c.caps.outputReportByteLength << ", feature " << c.caps.featureReportByteLength
              << " bytes\n";
  }
  // In text mode the notes follow the collections on standard output. The JSON branch sends them
  // to standard error instead.
  for (const std::string& note : descriptor->notes) std::cout << "note: " << note << "\n";
  return kExitOk;
}

// One input report of a recording.
struct RecordedReport {
  // Line number in the recording, counted from 1 over every line, so messages point at the right
  // line of the file.
  size_t line = 0;
  std::string time;  // as written, so that the output lines up with the recording
  // Holds only as many bytes as the line declares. Extra bytes are counted by ParseEventLine but
  // not kept.
  std::vector<uint8_t> bytes;
};

// Accepts digits with at most one decimal point. "0.125" and "12." pass; ".", "-1" and "1e3" fail.
bool IsSeconds(const std::string& text) {
  size_t digits = 0, points = 0;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) ++digits;
    else if (c == '.') ++points;
    else return false;
  }
  return digits > 0 && points <= 1;
}

// Parses one "E: <seconds> <length> <hex bytes>" line (without its "E:"); empty on success,
// otherwise what is wrong with it.
std::string ParseEventLine(const std::string& rest, RecordedReport& report) {
  std::istringstream in(rest);
  std::string length;
  // The first two tokens after "E:" are the time and the declared byte count. Both must be
  // present.
  if (!(in >> report.time >> length)) return "expected \"E: <seconds> <length> <hex bytes>\"";
  if (!IsSeconds(report.time)) return "\"" + report.time + "\" is not a time in seconds";
  // At most five decimal digits keeps std::stoul from overflowing and holds any count that the
  // kMaxReportBytes check then judges.
  if (length.empty() || length.size() > 5 ||
      !std::all_of(length.begin(), length.end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    return "\"" + length + "\" is not a byte count";
  }
  const size_t declared = std::stoul(length);
  if (declared > kMaxReportBytes) {
    return "a report of " + length + " bytes is longer than any report can be";
  }
  std::string byte;
  size_t held = 0;
  // Every remaining token must be one or two hex digits, so "0x01" or "100" rejects the line.
  while (in >> byte) {
    if (byte.size() > 2 || !std::all_of(byte.begin(), byte.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c));
        })) {
      return "\"" + byte + "\" is not a hex byte";
    }
    ++held;
    // Counting past the declared length lets the mismatch message give the real count. For
    // example, "E: 0.1 3 01 02 03 04" reports "says 3 bytes but holds 4".
    if (held > declared) continue;  // counted, not kept
    report.bytes.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
  }
  if (held != declared) {
    return "the line says " + length + " bytes but holds " + std::to_string(held);
  }
  return {};
}

std::string UsageText(uint16_t page, uint16_t usage) { return Hex(page, 4) + ":" + Hex(usage, 4); }

// What one recorded report says, decoded with the collection's input items exactly as the
// event listener decodes the reports it reads.
std::string DecodeReport(const HidReportDescriptor& descriptor, const RecordedReport& recorded) {
  std::vector<uint8_t> report = recorded.bytes;
  // The interface's reports carry no ID byte when it uses none; the decoder expects a 0 there.
  if (!descriptor.usesReportIds) report.insert(report.begin(), 0);
  const std::string where = "line " + std::to_string(recorded.line) + ": ";
  // Empty only when the descriptor uses report IDs and the line declared 0 bytes. Without IDs, the
  // inserted 0 keeps the report non-empty.
  if (report.empty()) return where + "empty report";
  const uint8_t id = report[0];
  const std::string idText = descriptor.usesReportIds ? std::to_string(id) : "none";
  // Looks up which collection has an input report with this ID. With no IDs, the looked-up ID is
  // the inserted 0.
  const auto index = InputCollectionOf(descriptor, id);
  if (!index) {
    // Builds the list of valid input IDs for the message. An ID shared by several collections
    // appears once per collection.
    std::string known;
    for (const HidCollection& c : descriptor.collections) {
      for (uint8_t other : c.reportIds) {
        if (c.HasInputReportId(other)) known += " " + std::to_string(other);
      }
    }
    return where + "report ID " + idText + " is not an input report of the descriptor (input " +
           "report IDs:" + (known.empty() ? " none" : known) + ")";
  }
  const HidCollection& collection = descriptor.collections[*index];
  std::string text = "report ID " + idText + ", collection " + std::to_string(*index + 1) + " (" +
                     UsageText(collection.usagePage, collection.usage) + ")";
  // The expected length includes the ID byte, matching the report vector, which now always starts
  // with one.
  const size_t expected = collection.caps.inputReportByteLength;
  // With no report IDs, one byte was inserted, so it is subtracted from the counts shown. For
  // example, expected 5 and 3 recorded bytes gives report size 4 and "truncated, 3 of 4 bytes".
  const size_t idByte = descriptor.usesReportIds ? 0 : 1;  // not in the recording
  if (report.size() < expected) {
    return where + text + ": truncated, " + std::to_string(report.size() - idByte) + " of " +
           std::to_string(expected - idByte) + " bytes";
  }
  // Fresh input items for this collection. UnpackInputReport fills them from the report bytes.
  std::vector<HidDataItem> items = MakeDataItems(collection, HidReportType::Input);
  if (!UnpackInputReport(collection, report, items)) return where + text + ": cannot be decoded";

  std::vector<std::pair<uint16_t, uint16_t>> pressed;
  std::string values;
  for (const HidDataItem& item : items) {
    // Items that were not set, or that belong to another report ID of the same collection, say
    // nothing about this report.
    if (!item.isSet || item.reportId != id) continue;
    if (!item.isButton) {
      values += " " + UsageText(item.usagePage, item.usage) + "=" +
                std::to_string(item.scaledValue);
      continue;
    }
    for (uint16_t usage : item.usages) {
      const std::pair<uint16_t, uint16_t> entry{item.usagePage, usage};
      // Two items of one page may both cover a usage; it is pressed once.
      if (usage != 0 && std::find(pressed.begin(), pressed.end(), entry) == pressed.end()) {
        pressed.push_back(entry);
      }
    }
  }
  text += ": pressed";
  if (pressed.empty()) text += " none";
  for (const auto& [page, usage] : pressed) text += " " + UsageText(page, usage);
  if (!values.empty()) text += "; values" + values;
  // Bytes past the expected length are reported, not decoded. For example, expected 4 with 6
  // report bytes reads "2 bytes past the report's 3 ignored" when no IDs are used.
  if (report.size() > expected) {
    text += "; " + std::to_string(report.size() - expected) + " bytes past the report's " +
            std::to_string(expected - idByte) + " ignored";
  }
  return text;
}

int DescribeEvents(const std::string& file, const std::string& recording) {
  // Both would be read to their end from the one standard input, so this is refused before
  // anything is read.
  if (file == "-" && recording == "-") {
    std::cerr << "hid-describe: the descriptor and the recording cannot both be standard input\n";
    return kExitError;
  }
  auto descriptor = LoadDescriptor(file);
  if (!descriptor) return kExitError;

  std::ifstream opened;
  std::istream* in = &std::cin;
  if (recording != "-") {
    opened.open(recording);
    if (!opened) {
      std::cerr << "hid-describe: cannot read " << recording << "\n";
      return kExitError;
    }
    in = &opened;
  }
  // The whole recording is checked before anything is decoded, so a bad line costs no half output.
  std::vector<RecordedReport> reports;
  std::string line;
  // Numbering counts every line, including the skipped ones, so it matches the line numbers in the
  // file.
  for (size_t number = 1; std::getline(*in, line); ++number) {
    // Drops the carriage return of CRLF files so the last hex token still parses.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("E:", 0) != 0) continue;  // comments, name, descriptor, ids, phys
    RecordedReport report;
    report.line = number;
    // Drops the "E:" prefix. The time token may follow it directly or after spaces.
    const std::string problem = ParseEventLine(line.substr(2), report);
    if (!problem.empty()) {
      std::cerr << "hid-describe: " << recording << ":" << number
                << ": malformed event line: " << problem << "\n";
      return kExitError;
    }
    reports.push_back(std::move(report));
  }
  // A recording with no event lines is an error, not an empty success.
  if (reports.empty()) {
    std::cerr << "hid-describe: " << recording << " holds no \"E:\" lines\n";
    return kExitError;
  }
  // The descriptor's notes come first, then one line per report, prefixed with its time as
  // written.
  for (const std::string& note : descriptor->notes) std::cout << "note: " << note << "\n";
  for (const RecordedReport& report : reports) {
    std::cout << report.time << " " << DecodeReport(*descriptor, report) << "\n";
  }
  return kExitOk;
}

// Why a path fails the path test, in words.
std::string PathRefusal(const std::string& path, const std::vector<DeviceIdentity>& entries) {
  // The IDs come from the path text alone. A row is considered only when all four match for the
  // interface case.
  const uint16_t vid = ParseVendorId(path), pid = ParseProductId(path);
  const uint16_t mi = ParseInterfaceNumber(path), col = ParseCollectionNumber(path);
  bool product = false;
  // product records whether any row has this vendor and product. The inner search reports an
  // interface already bound by another entry marked inUse.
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
  // Lists every row of the product, e.g. "interface 1 collection 2, interface 2 collection 1", so
  // the message shows which collections the program would take.
  for (const DeviceIdentity& row : SupportedDeviceTable()) {
    if (row.vendorId != vid || row.productId != pid) continue;
    used += used.empty() ? "" : ", ";
    used += "interface " + std::to_string(row.interfaceNumber) + " collection " +
            std::to_string(row.collectionNumber);
  }
  return "not bound: this collection is not used (the program takes " + used + ")";
}

int List(bool demo) {
  // Real hidraw devices are always listed; the simulated ones join the same set only with --demo.
  auto backends = std::make_shared<HidBackendSet>();
  auto hidraw = std::make_shared<HidrawBackend>();
  backends->Add(hidraw);
  if (demo) backends->Add(MakeDemoBackend());

  // One HidDevice walks the paths while a second, probe, opens each one in turn. Each opened path
  // is closed before the next.
  HidDevice enumerator(backends);
  if (!enumerator.EnumeratePaths()) {
    std::cerr << "hid-describe: cannot list the HID interfaces under " << hidraw->SysfsRoot()
              << "/class/hidraw\n";
    return kExitError;
  }
  // Finding no interfaces is not an error. The hint about --demo is shown only when demo is off.
  if (enumerator.PathCount() == 0) {
    std::cout << "No HID interfaces found." << (demo ? "" : " Add --demo for simulated devices.")
              << "\n";
    return kExitOk;
  }

  // The same entries are passed to PathMayBind, PathRefusal and BindOpenedInterface, so all three
  // judge against one list.
  std::vector<DeviceIdentity> entries = MakeDeviceEntries();
  HidDevice probe(backends);
  while (auto path = enumerator.NextPath()) {
    std::cout << *path << "\n";
    // Decided from the path before opening, so the bind hint can still print when opening fails.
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
    // The refusal reason is worked out from the path again, and the probe is closed before the
    // next path.
    if (!mayBind) {
      std::cout << "    " << PathRefusal(*path, entries) << "\n";
      probe.Close();
      continue;
    }
    DeviceIdentity candidate = probe.OpenedIdentity();
    // Row indexes at or past kSupportedDeviceCount belong to rows used only by simulated devices.
    if (auto index = BindOpenedInterface(candidate, *path, entries)) {
      std::cout << "    binds row " << *index << ": " << DeviceKindName(candidate.kind) << ", "
                << InterfaceRoleName(candidate.role) << " interface"
                << (*index >= kSupportedDeviceCount ? " (a row for simulated devices only)" : "") << "\n";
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
  bool json = false, list = false, demo = false, events = false;
  std::string file, recording;
  // Flags may come in any order. Which combination is valid is decided only after the loop.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--json") json = true;
    else if (arg == "--events" && !events && i + 1 < argc) {
      events = true;
      recording = argv[++i];
    }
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
  // Each mode accepts only its own flags. For example, "--list --json" or "--demo FILE" matches no
  // mode and ends in usage with status 2.
  if (list && file.empty() && !json && !events) return vantor::List(demo);
  if (events && !list && !demo && !json && !file.empty()) {
    return vantor::DescribeEvents(file, recording);
  }
  // --json is the only flag Describe accepts.
  if (!list && !demo && !events && !file.empty()) return vantor::Describe(file, json);
  vantor::PrintUsage(std::cerr);
  return vantor::kExitError;
}
