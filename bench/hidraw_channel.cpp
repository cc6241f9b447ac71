// The report channel over the real hidraw code (fake sysfs, a SOCK_SEQPACKET pair standing for
// the node, a thread answering as the device), beside a bare socket round trip with the same
// answering thread: the difference is what HidDevice, the hidraw backend and the channel add to
// every exchange.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "platform/fake_sysfs.h"
#include "sim/sim_descriptors.h"
#include "transport/device_identity.h"
#include "transport/report_channel.h"

namespace vantor {
namespace {

// Answers every 64-byte request on fd with its echo (status 0) until the peer closes.
void Echo(int fd) {
  uint8_t report[kReportSize];
  for (;;) {
    const ssize_t n = recv(fd, report, sizeof report, 0);
    if (n <= 0) return;
    report[7] = 0;
    if (send(fd, report, static_cast<size_t>(n), MSG_NOSIGNAL) != n) return;
  }
}

void BM_SocketRoundTrip(benchmark::State& state) {
  int fds[2];
  socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds);
  std::thread device(Echo, fds[1]);
  const Report request = BuildRequest(Command::Begin);
  uint8_t response[kReportSize];
  for (auto _ : state) {
    send(fds[0], request.data(), request.size(), MSG_NOSIGNAL);
    recv(fds[0], response, sizeof response, 0);
  }
  shutdown(fds[0], SHUT_RDWR);
  device.join();
  close(fds[0]);
  close(fds[1]);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SocketRoundTrip)->UseRealTime();

void BM_HidrawChannelBegin(benchmark::State& state) {
  hidraw_test::FakeSysfs sysfs;
  hidraw_test::FakeNode node;
  node.number = 1;
  node.usbInterface = 1;
  node.descriptor = SimCommandInterfaceDescriptor();
  sysfs.Add(node);
  // Each open gets a socket pair whose far end the same answering loop serves.
  int deviceFd = -1;
  std::thread device;
  auto opener = [&](const std::string&, const HidAccess&, std::string*) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) return -1;
    deviceFd = fds[1];
    device = std::thread(Echo, fds[1]);
    return fds[0];
  };
  auto backend = std::make_shared<HidrawBackend>(sysfs.Root(), opener);
  {
    ReportChannel channel(backend);
    if (!channel.Open(MakeInterfacePath("/dev/hidraw1", MAKER_VENDOR_ID, 0x2210, 1, 4))) {
      state.SkipWithError("open failed");
      return;
    }
    for (auto _ : state) {
      if (channel.CmdBegin() != kResultOk) state.SkipWithError("exchange failed");
    }
  }  // closing the channel closes the program's end, which ends the answering loop
  if (device.joinable()) device.join();
  close(deviceFd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HidrawChannelBegin)->UseRealTime();

}  // namespace
}  // namespace vantor
