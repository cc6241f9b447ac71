/*
 * Bridges a simulated HID device to the Linux kernel through /dev/uhid. Open starts two threads:
 * one answers kernel events by forwarding output reports to the wire and replying to report
 * requests, the other reads reports from the wire and sends them to the kernel as input. Every
 * write to the uhid descriptor goes through Send, serialized by writeLock_. The threads share
 * created_, started_ and the counters, and Create needs the descriptor that Open sets.
 */
#include "tests/kernel/uhid_bridge.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <system_error>

#include "platform/stop_wake.h"

namespace vantor::kernel_test {
namespace {

std::string ErrnoText(int err) { return std::generic_category().message(err); }

template <size_t N>
void CopyText(uint8_t (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  // At most N-1 bytes are copied, so the last byte stays zero; with N of 128, a 200-character name
  // is cut to 127 bytes plus the terminator.
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

struct UhidInterface::Event {
  // Value-initialized, so fields an event does not use are written as zeros.
  uhid_event e{};
};

UhidInterface::UhidInterface(UhidIdentity identity, std::shared_ptr<HidConnection> wire)
    : identity_(std::move(identity)), wire_(std::move(wire)) {}

UhidInterface::~UhidInterface() {
  std::string ignored;
  // Destroying first clears created_, so the input thread stops handing reports to the kernel
  // before shutdown.
  if (created_.load()) Destroy(ignored);
  answerThread_.Stop();
  // The input thread waits in a read of the wire without a time limit.
  inputThread_.RequestStop();
  // Cancel wakes the blocked read so WaitStopped can return.
  wire_->Cancel();
  inputThread_.WaitStopped();
  if (fd_ >= 0) ::close(fd_);
}

bool UhidInterface::Open(std::string& error) {
  // Non-blocking, so a read that finds nothing returns EAGAIN and AnswerKernel goes back to poll.
  fd_ = ::open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    error = "cannot open /dev/uhid: " + ErrnoText(errno);
    return false;
  }
  answerThread_.Start("uhid answer", [this](std::stop_token stop) { AnswerKernel(stop); });
  inputThread_.Start("uhid input", [this](std::stop_token stop) { FeedInput(stop); });
  return true;
}

bool UhidInterface::Send(const Event& event, std::string& error) {
  // The caller and both threads write here, and each event must go out as one whole struct.
  std::lock_guard lock(writeLock_);
  const ssize_t n = ::write(fd_, &event.e, sizeof event.e);
  if (n == static_cast<ssize_t>(sizeof event.e)) return true;
  error = n < 0 ? ErrnoText(errno) : "short write to /dev/uhid";
  return false;
}

bool UhidInterface::Create(std::string& error) {
  if (identity_.reportDescriptor.size() > HID_MAX_DESCRIPTOR_SIZE) {
    error = "report descriptor too long for uhid";
    return false;
  }
  auto event = std::make_unique<Event>();
  event->e.type = UHID_CREATE2;
  uhid_create2_req& req = event->e.u.create2;
  CopyText(req.name, identity_.name);
  CopyText(req.phys, identity_.phys);
  // The cast cannot truncate because the size was checked against HID_MAX_DESCRIPTOR_SIZE above.
  req.rd_size = static_cast<uint16_t>(identity_.reportDescriptor.size());
  req.bus = identity_.bus;
  req.vendor = identity_.vendorId;
  req.product = identity_.productId;
  req.version = identity_.version;
  std::copy(identity_.reportDescriptor.begin(), identity_.reportDescriptor.end(), req.rd_data);
  // Stays false until the kernel sends UHID_START for the new device.
  started_.store(false);
  if (!Send(*event, error)) {
    error = "UHID_CREATE2: " + error;
    return false;
  }
  created_.store(true);
  return true;
}

bool UhidInterface::Destroy(std::string& error) {
  auto event = std::make_unique<Event>();
  event->e.type = UHID_DESTROY;
  // Flags are cleared before the write, so input stops even if the write fails.
  created_.store(false);
  started_.store(false);
  if (!Send(*event, error)) {
    error = "UHID_DESTROY: " + error;
    return false;
  }
  return true;
}

void UhidInterface::AnswerKernel(std::stop_token stop) {
  StopWakeFd wake(stop);
  if (!wake.Valid()) return;
  auto event = std::make_unique<Event>();
  auto reply = std::make_unique<Event>();
  while (!stop.stop_requested()) {
    // Polling the wake descriptor alongside fd_ lets a stop request end an otherwise unlimited
    // wait.
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake.Fd(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // A stop takes priority over any pending kernel event.
    if (fds[1].revents != 0) return;
    const ssize_t n = ::read(fd_, &event->e, sizeof event->e);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    std::string ignored;
    switch (event->e.type) {
      case UHID_START:
        started_.store(true);
        break;
      case UHID_OUTPUT: {
        // Report ID first, as the wire of the simulator takes it.
        const uhid_output_req& out = event->e.u.output;
        // The size is clamped to the data buffer before forwarding; the write result is not
        // checked.
        const size_t size = std::min<size_t>(out.size, UHID_DATA_MAX);
        wire_->Write(std::span<const uint8_t>(out.data, size), 1000);
        ++outputs_;
        break;
      }
      case UHID_GET_REPORT: {
        ++getReports_;
        *reply = Event{};
        reply->e.type = UHID_GET_REPORT_REPLY;
        reply->e.u.get_report_reply.id = event->e.u.get_report.id;
        // Every get-report request is refused with EIO, echoing the request id so the kernel can
        // match the reply.
        reply->e.u.get_report_reply.err = EIO;
        Send(*reply, ignored);
        break;
      }
      case UHID_SET_REPORT: {
        ++setReports_;
        const uhid_set_report_req& set = event->e.u.set_report;
        uint16_t err = EIO;
        // Only output-type reports are forwarded; any other type, or a failed wire write, is
        // answered with EIO.
        if (set.rtype == UHID_OUTPUT_REPORT) {
          const size_t size = std::min<size_t>(set.size, UHID_DATA_MAX);
          err = wire_->Write(std::span<const uint8_t>(set.data, size), 1000) == HidIoStatus::Ok
                    ? 0
                    : EIO;
        }
        *reply = Event{};
        reply->e.type = UHID_SET_REPORT_REPLY;
        reply->e.u.set_report_reply.id = set.id;
        reply->e.u.set_report_reply.err = err;
        Send(*reply, ignored);
        break;
      }
      default:  // UHID_STOP, UHID_OPEN, UHID_CLOSE: nothing to answer
        break;
    }
  }
}

void UhidInterface::FeedInput(std::stop_token stop) {
  auto event = std::make_unique<Event>();
  std::vector<uint8_t> report;
  while (!stop.stop_requested()) {
    // Blocks until a report arrives; any status other than Ok, including one caused by Cancel,
    // ends the thread.
    if (wire_->Read(report, kInfiniteTimeout) != HidIoStatus::Ok) return;
    // A device that is not plugged into a host sends nowhere.
    if (!created_.load() || report.empty() || report.size() > UHID_DATA_MAX) continue;
    *event = Event{};
    event->e.type = UHID_INPUT2;
    // The cast is exact because the size was checked against UHID_DATA_MAX above.
    event->e.u.input2.size = static_cast<uint16_t>(report.size());
    std::copy(report.begin(), report.end(), event->e.u.input2.data);
    std::string ignored;
    // inputs_ counts only reports the kernel accepted.
    if (Send(*event, ignored)) ++inputs_;
  }
}

}  // namespace vantor::kernel_test
