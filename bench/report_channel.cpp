// Exchanges per second of the report channel against the simulated mouse, beside the round
// trip of the bare simulated device, so that the cost the channel and HidDevice add per
// exchange can be read off as the difference.
#include <benchmark/benchmark.h>

#include "sim/sim_backend.h"
#include "sim/sim_mouse.h"
#include "transport/device_identity.h"
#include "transport/report_channel.h"

namespace vantor {
namespace {

const std::string kPath = MakeInterfacePath("sim:/mouse0", MAKER_VENDOR_ID, 0x2210, 1, 4);

struct SimRig {
  SimRig() : backend(std::make_shared<SimHidBackend>()), mouse(std::make_shared<SimMouse>()) {
    backend->Plug(mouse, "mouse0");
  }
  std::shared_ptr<SimHidBackend> backend;
  std::shared_ptr<SimMouse> mouse;
};

// The device's own time: one request written and its answer read on a bare connection.
void BM_SimDeviceRoundTrip(benchmark::State& state) {
  SimRig rig;
  auto connection = rig.backend->Open(kPath, HidAccess{true, true, true, false});
  const Report request = BuildRequest(Command::Begin);
  std::vector<uint8_t> response;
  for (auto _ : state) {
    connection->Write(request, 1000);
    connection->Read(response, 1000);
    benchmark::DoNotOptimize(response.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimDeviceRoundTrip);

void BM_ChannelBegin(benchmark::State& state) {
  SimRig rig;
  ReportChannel channel(rig.backend);
  channel.Open(kPath);
  for (auto _ : state) {
    if (channel.CmdBegin() != kResultOk) state.SkipWithError("exchange failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChannelBegin);

// The settings block of a mouse: 95 bytes in two exchanges.
void BM_ChannelWriteSettingsBlock(benchmark::State& state) {
  SimRig rig;
  ReportChannel channel(rig.backend);
  channel.Open(kPath);
  std::vector<uint8_t> block(95, 0x11);
  for (auto _ : state) {
    if (channel.CmdWriteBlock(block.data(), block.size(), 0) != kResultOk) {
      state.SkipWithError("exchange failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ChannelWriteSettingsBlock);

}  // namespace
}  // namespace vantor
