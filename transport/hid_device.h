#pragma once
// One HID top-level collection, opened by its interface path: enumeration of the paths present,
// open with capabilities, attributes and data items, reads and writes with time-outs, and the
// decoding of input reports. The watcher keeps one for enumerating; every report channel owns one.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "transport/device_identity.h"
#include "transport/hid_backend.h"
#include "transport/hid_descriptor.h"
#include "transport/hid_types.h"

namespace vantor {

class HidDevice {
 public:
  explicit HidDevice(std::shared_ptr<HidBackend> backend);
  ~HidDevice();
  HidDevice(const HidDevice&) = delete;
  HidDevice& operator=(const HidDevice&) = delete;

  // Collects the paths of all present interfaces and resets the cursor. On failure no path
  // remains.
  bool EnumeratePaths();
  // The path at the cursor, advancing it; nothing when the list is empty or exhausted.
  std::optional<std::string> NextPath();
  void FreePaths();
  size_t PathCount() const { return paths_.size(); }

  // Closes whatever is open, then opens the collection of path. On failure the object is closed
  // and LastError() says why.
  bool Open(const std::string& path, bool read, bool write, bool overlapped, bool exclusive);
  // Ends a waiting read or write at once, then releases the interface. Callable from any thread.
  void Close();
  // Ends a waiting read or write at once and fails every later one, but keeps the interface and
  // its description until Close or Open: for a reader's stop request, so that the reader can
  // finish with the description before its owner releases it. Callable from any thread.
  void CancelIo();
  bool IsOpen() const;

  // One input report of this collection within timeoutMs (kInfiniteTimeout allowed). The report
  // starts with its report ID (0 when the collection has none) and is zero-padded to the input
  // report length; at most count bytes are copied. Reports of other collections of the same
  // interface are passed over. deviceLength, when given, receives the report's length before the
  // padding (its report ID byte counted), so that a caller can tell a short report from zeros.
  bool ReadReport(uint32_t count, uint32_t& bytesRead, uint8_t* buffer, int timeoutMs,
                  uint32_t* deviceLength = nullptr);
  // One output report (report ID first) within timeoutMs.
  bool WriteReport(uint32_t count, uint32_t& bytesWritten, const uint8_t* buffer, int timeoutMs);
  // Fills the input items whose report ID equals report[0]; false when a value cannot be read.
  bool UnpackInputReport(const uint8_t* report, uint32_t length);

  // Whether the interface of path is still present (the watcher's probe of a bound entry).
  bool IsPresent(const std::string& path);

  // What Open found, as copies: Close or Open on another thread may replace it at any time.
  std::string Path() const;
  HidCapabilities Capabilities() const;
  HidAttributes Attributes() const;
  // The input items as the last UnpackInputReport left them.
  std::vector<HidDataItem> InputItems() const;
  std::vector<HidDataItem> OutputItems() const;
  std::vector<HidDataItem> FeatureItems() const;
  uint16_t InterfaceNumber() const;
  uint16_t CollectionNumber() const;
  // The opened interface as a candidate for the device table: vendor, product, interface and
  // collection numbers, usage page and usage (the rest left empty).
  DeviceIdentity OpenedIdentity() const;
  std::string LastError() const;
  HidBackend& Backend() const { return *backend_; }

 private:
  std::shared_ptr<HidConnection> Connection() const;
  void ReleaseLocked();

  std::shared_ptr<HidBackend> backend_;
  // The enumeration list belongs to the one thread that enumerates (the watcher).
  std::vector<std::string> paths_;
  size_t cursor_ = 0;

  // Guards everything below, so that Close or Open from another thread can take the interface
  // away from a waiting read (which keeps its own references until it returns) and from a
  // reader of the description.
  mutable std::mutex connectionLock_;
  std::shared_ptr<HidConnection> connection_;
  std::shared_ptr<const HidCollection> collection_;
  bool usesReportIds_ = false;

  bool openForRead_ = false;
  bool openForWrite_ = false;
  bool overlapped_ = false;
  bool exclusive_ = false;
  std::string path_;
  HidCapabilities capabilities_;
  HidAttributes attributes_;
  std::vector<uint8_t> inputReport_;
  std::vector<HidDataItem> inputItems_;
  std::vector<HidDataItem> outputItems_;
  std::vector<HidDataItem> featureItems_;
  uint16_t interfaceNumber_ = 0;
  uint16_t collectionNumber_ = 0;
  std::string lastError_;
};

}  // namespace vantor
