#pragma once
// Synchronised lighting: one effect on every connected device. ApplySameMode puts the active
// page's effect on every page (each kind under its own mode number) and marks them; the light
// synchroniser then steps one common animation and hands each step's colour to every LED of every
// marked page, whose own light thread shows and sends it as its frame. While no page is marked
// the synchroniser sleeps until it is woken.

#include <span>
#include <stop_token>
#include <vector>

#include "base/clock.h"
#include "base/wake_signal.h"
#include "devices/lighting/common_animation.h"

namespace vantor {

class CBrevinUSBDevice;

class LightSynchroniser {
 public:
  explicit LightSynchroniser(Clock& clock) : clock_(clock) {}

  // The pages it drives, any order (kept; set once before the thread starts).
  void SetPages(std::span<CBrevinUSBDevice* const> pages);
  // A new common effect; the animation state carries on. Wakes the thread.
  void SetEffect(const CommonEffect& effect);
  // Something changed that the thread should look at (a page was marked).
  void Wake() { wake_.Wake(); }
  // The thread's body: while a page with an open channel is marked, one frame per page frame
  // period, each running the ticks owed since the last.
  void Run(std::stop_token stop);

  const CommonAnimator& Animator() const { return animator_; }

 private:
  bool AnyPageSynchronised() const;
  void SetAllLeds(LedColor colour);

  Clock& clock_;
  CommonAnimator animator_;
  WakeSignal wake_;
  std::vector<CBrevinUSBDevice*> pages_;  // in the order the colours reach them
};

// The common effect of a page's light state, or nothing when its mode has none on its kind.
std::optional<CommonEffect> CommonEffectOfPage(const CBrevinUSBDevice& page);

// The active page's effect on every page with an open channel, kind by kind (keyboard, mouse,
// pad, headset): the page is marked, its panel shows the translated setting, the profile takes
// it and the device receives its settings block. Then the synchroniser animates them. False,
// and nothing changed, when there is no active page or its mode has no common effect.
bool ApplySameMode(CBrevinUSBDevice* active, std::span<CBrevinUSBDevice* const> pages, LightSynchroniser& synchroniser);

}  // namespace vantor
