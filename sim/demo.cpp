/*
 * Builds the --demo backend by plugging one each of the simulated mouse, mouse pad, headset and
 * keyboard, in that order, under the demo names.
 */
#include "sim/demo.h"

#include "sim/sim_headset.h"
#include "sim/sim_keyboard.h"
#include "sim/sim_mouse.h"
#include "sim/sim_pad.h"

namespace vantor {

std::shared_ptr<SimHidBackend> MakeDemoBackend() {
  auto backend = std::make_shared<SimHidBackend>();
  backend->Plug(std::make_shared<SimMouse>(), kDemoMouseName);
  backend->Plug(std::make_shared<SimMousePad>(), kDemoPadName);
  backend->Plug(std::make_shared<SimHeadset>(), kDemoHeadsetName);
  backend->Plug(std::make_shared<SimKeyboard>(), kDemoKeyboardName);
  return backend;
}

}  // namespace vantor
