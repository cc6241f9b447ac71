/*
 * Implements HidDevice on top of a HidBackend. Enumeration fills a path list that NextPath walks
 * with a cursor. Open asks the backend for a connection, parses its report descriptor and keeps
 * one top-level collection, together with the capabilities and data items built from it.
 * Everything except the path list sits behind connectionLock_. ReadReport and WriteReport copy the
 * shared pointers under that lock and then do their I/O without it, so Close or Open on another
 * thread can drop this object's references while a read is waiting. ReleaseLocked cancels the
 * connection first, so that such a read ends instead of waiting on.
 */
#include "transport/hid_device.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "base/debug_trace.h"
#include "transport/device_identity.h"

namespace vantor {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds left before deadline, never negative; kInfiniteTimeout stays infinite.
int Remaining(int timeoutMs, SteadyClock::time_point deadline) {
  // kInfiniteTimeout is passed through unchanged, so the deadline is never consulted for it.
  if (timeoutMs == kInfiniteTimeout) return kInfiniteTimeout;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  // The result is clamped at zero, so a deadline that has passed gives 0. For example, 100 ms with
  // 30 ms already spent gives 70.
  return static_cast<int>(std::max<int64_t>(0, left.count()));
}

}  // namespace

HidDevice::HidDevice(std::shared_ptr<HidBackend> backend) : backend_(std::move(backend)) {}

HidDevice::~HidDevice() { Close(); }

bool HidDevice::EnumeratePaths() {
  // The old list is freed first, so a failed enumeration leaves no paths and the cursor at 0, as
  // the header promises.
  FreePaths();
  std::vector<std::string> found;
  if (!backend_->Enumerate(found)) {
    DebugTrace("HID enumeration failed");
    return false;
  }
  paths_ = std::move(found);
  return true;
}

std::optional<std::string> HidDevice::NextPath() {
  if (cursor_ >= paths_.size()) return std::nullopt;
  return paths_[cursor_++];
}

void HidDevice::FreePaths() {
  paths_.clear();
  cursor_ = 0;
}

std::shared_ptr<HidConnection> HidDevice::Connection() const {
  std::lock_guard guard(connectionLock_);
  return connection_;
}

bool HidDevice::IsOpen() const { return Connection() != nullptr; }

// The caller must hold connectionLock_. Cancel comes before reset because a reader on another
// thread holds its own reference, which reset cannot take away. lastError_ and path_ are kept, so
// the fail lambda in Open can record its reason and then release.
void HidDevice::ReleaseLocked() {
  if (connection_) connection_->Cancel();  // a read or write still waiting ends now
  connection_.reset();
  collection_.reset();
  usesReportIds_ = false;
  capabilities_ = {};
  attributes_ = {};
  inputReport_.clear();
  inputItems_.clear();
  outputItems_.clear();
  featureItems_.clear();
  interfaceNumber_ = 0;
  collectionNumber_ = 0;
}

void HidDevice::Close() {
  std::lock_guard guard(connectionLock_);
  ReleaseLocked();
}

// The connection and the description stay in place, so a reader can still finish using them until
// Close or Open.
void HidDevice::CancelIo() {
  std::lock_guard guard(connectionLock_);
  if (connection_) connection_->Cancel();
}

bool HidDevice::Open(const std::string& path, bool read, bool write, bool overlapped,
                     bool exclusive) {
  std::lock_guard guard(connectionLock_);
  // Open runs entirely under the lock, so other threads never see a half-opened state; the getters
  // block while the backend opens and parses.
  ReleaseLocked();
  lastError_.clear();
  path_ = path;
  openForRead_ = read;
  openForWrite_ = write;
  overlapped_ = overlapped;
  exclusive_ = exclusive;

  auto fail = [&](std::string reason) {
    lastError_ = std::move(reason);
    DebugTrace("HID open failed: " + lastError_);
    ReleaseLocked();
    return false;
  };

  HidAccess access{read, write, overlapped, exclusive};
  std::string error;
  std::shared_ptr<HidConnection> connection = backend_->Open(path, access, &error);
  if (!connection) return fail(error.empty() ? "cannot open " + path : error);

  auto descriptor = ParseReportDescriptor(connection->ReportDescriptor(), &error);
  if (!descriptor) return fail("report descriptor of " + path + ": " + error);

  // A path without "&col" names the interface's only collection.
  const uint16_t collectionNumber = ParseCollectionNumber(path);
  // Collection number n maps to index n-1 (for example, 2 gives 1), and 0 maps to 0. An interface
  // with no collections fails even for 0.
  const size_t index = collectionNumber == 0 ? 0 : collectionNumber - 1u;
  if (index >= descriptor->collections.size()) {
    return fail(path + ": the interface has no collection " + std::to_string(collectionNumber));
  }

  // The connection is stored only after every check has passed; on an earlier failure the local
  // reference is simply dropped.
  connection_ = std::move(connection);
  // The collection is shared as const, so a read that copied the pointer can keep decoding after
  // Close resets collection_.
  collection_ = std::make_shared<const HidCollection>(std::move(descriptor->collections[index]));
  usesReportIds_ = descriptor->usesReportIds;
  attributes_ = connection_->Attributes();
  capabilities_ = collection_->caps;
  inputReport_.assign(capabilities_.inputReportByteLength, 0);
  inputItems_ = MakeDataItems(*collection_, HidReportType::Input);
  outputItems_ = MakeDataItems(*collection_, HidReportType::Output);
  featureItems_ = MakeDataItems(*collection_, HidReportType::Feature);
  interfaceNumber_ = ParseInterfaceNumber(path);
  collectionNumber_ = collectionNumber;
  return true;
}

bool HidDevice::ReadReport(uint32_t count, uint32_t& bytesRead, uint8_t* buffer, int timeoutMs,
                           uint32_t* deviceLength) {
  // The outputs are zeroed first, so every false return leaves them at 0.
  bytesRead = 0;
  if (deviceLength) *deviceLength = 0;
  std::shared_ptr<HidConnection> connection;
  std::shared_ptr<const HidCollection> collection;
  bool usesReportIds = false;
  {
    // The copies are taken under the lock and the lock is released before Read waits, so Close can
    // take the lock and cancel.
    std::lock_guard guard(connectionLock_);
    connection = connection_;
    collection = collection_;
    usesReportIds = usesReportIds_;
  }
  if (!connection || buffer == nullptr) return false;

  // The deadline is fixed once. Each retry after a skipped report gets only the time that remains,
  // so reports of other collections never lengthen the total wait. A negative timeout counts as 0
  // here.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
  std::vector<uint8_t> raw;
  for (;;) {
    if (connection->Read(raw, Remaining(timeoutMs, deadline)) != HidIoStatus::Ok) return false;
    if (!usesReportIds) {
      // Prepending the 0 puts the report ID at raw[0] in both layouts; for example, an 8-byte
      // report becomes 9 bytes.
      raw.insert(raw.begin(), 0);  // the report ID byte that an unnumbered report lacks
      break;
    }
    // Every reader of an interface sees every report; keep only this collection's.
    if (!raw.empty() && collection->HasInputReportId(raw[0])) break;
  }
  // This length includes the inserted ID byte but not the padding added next.
  if (deviceLength) *deviceLength = static_cast<uint32_t>(raw.size());
  // Reports reach the caller at the collection's full input length.
  const size_t length = std::max<size_t>(raw.size(), collection->caps.inputReportByteLength);
  raw.resize(length, 0);
  const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(raw.size()));
  std::memcpy(buffer, raw.data(), n);
  bytesRead = n;
  return true;
}

bool HidDevice::WriteReport(uint32_t count, uint32_t& bytesWritten, const uint8_t* buffer,
                            int timeoutMs) {
  bytesWritten = 0;
  std::shared_ptr<HidConnection> connection = Connection();
  // A zero-length write is refused. The count is sent as given, without padding to the output
  // report length.
  if (!connection || buffer == nullptr || count == 0) return false;
  if (connection->Write(std::span(buffer, count), timeoutMs) != HidIoStatus::Ok) return false;
  bytesWritten = count;
  return true;
}

bool HidDevice::UnpackInputReport(const uint8_t* report, uint32_t length) {
  // The lock is held for the whole decode because inputItems_ is written in place.
  std::lock_guard guard(connectionLock_);  // a Close from another thread may release the items
  if (!collection_ || report == nullptr) return false;
  return vantor::UnpackInputReport(*collection_, std::span(report, length), inputItems_);
}

bool HidDevice::IsPresent(const std::string& path) { return backend_->IsPresent(path); }

std::string HidDevice::Path() const {
  std::lock_guard guard(connectionLock_);
  return path_;
}

HidCapabilities HidDevice::Capabilities() const {
  std::lock_guard guard(connectionLock_);
  return capabilities_;
}

HidAttributes HidDevice::Attributes() const {
  std::lock_guard guard(connectionLock_);
  return attributes_;
}

std::vector<HidDataItem> HidDevice::InputItems() const {
  std::lock_guard guard(connectionLock_);
  return inputItems_;
}

std::vector<HidDataItem> HidDevice::OutputItems() const {
  std::lock_guard guard(connectionLock_);
  return outputItems_;
}

std::vector<HidDataItem> HidDevice::FeatureItems() const {
  std::lock_guard guard(connectionLock_);
  return featureItems_;
}

uint16_t HidDevice::InterfaceNumber() const {
  std::lock_guard guard(connectionLock_);
  return interfaceNumber_;
}

uint16_t HidDevice::CollectionNumber() const {
  std::lock_guard guard(connectionLock_);
  return collectionNumber_;
}

DeviceIdentity HidDevice::OpenedIdentity() const {
  std::lock_guard guard(connectionLock_);
  // All fields are read under one lock, so they all come from the same Open.
  DeviceIdentity identity;
  identity.vendorId = attributes_.vendorId;
  identity.productId = attributes_.productId;
  identity.interfaceNumber = interfaceNumber_;
  identity.collectionNumber = collectionNumber_;
  identity.usagePage = capabilities_.usagePage;
  identity.usage = capabilities_.usage;
  return identity;
}

std::string HidDevice::LastError() const {
  std::lock_guard guard(connectionLock_);
  return lastError_;
}

}  // namespace vantor
