#include "app/light_synchroniser.h"

#include <algorithm>

#include "devices/device_page.h"
#include "keys_lighting/light_panel.h"
#include "keys_lighting/model/light_effects.h"
#include "profiles/model/light_library.h"

namespace vantor {
namespace {

// The order in which the pages' colours are set: mouse, pad, headset, keyboard.
int ColourOrder(const CBrevinUSBDevice* page) {
  switch (page->GetLightTableIndex()) {
    case kLightTableMouse:
      return 0;
    case kLightTablePad:
      return 1;
    case kLightTableHeadset:
      return 2;
    default:
      return 3;
  }
}

}  // namespace

void LightSynchroniser::SetPages(std::span<CBrevinUSBDevice* const> pages) {
  pages_.assign(pages.begin(), pages.end());
  std::stable_sort(pages_.begin(), pages_.end(),
                   [](const CBrevinUSBDevice* a, const CBrevinUSBDevice* b) { return ColourOrder(a) < ColourOrder(b); });
}

void LightSynchroniser::SetEffect(const CommonEffect& effect) {
  animator_.SetEffect(effect);
  wake_.Wake();
}

bool LightSynchroniser::AnyPageSynchronised() const {
  return std::any_of(pages_.begin(), pages_.end(),
                     [](const CBrevinUSBDevice* page) { return page->IsChannelOpen() && page->IsSynchronisedLighting(); });
}

void LightSynchroniser::SetAllLeds(LedColor colour) {
  // A page whose device went away keeps its flag for when it comes back, but its light thread
  // has nothing to show or send meanwhile and is not woken for it.
  for (CBrevinUSBDevice* page : pages_) {
    if (page->IsChannelOpen() && page->IsSynchronisedLighting()) page->ShowCommonColour(colour);
  }
}

void LightSynchroniser::Run(std::stop_token stop) {
  // Frames go out at the pages' frame pace, each carrying the newest step, so that every device
  // receives a step at the same moment; the ticks in between are counted, not waited for.
  bool running = false;
  int64_t nextFrameMs = 0;
  std::optional<LedColor> colour;
  while (!stop.stop_requested()) {
    int64_t deadline = kForever;
    if (AnyPageSynchronised()) {
      const int64_t now = clock_.NowMs();
      if (!running) {
        animator_.Restart(now);
        nextFrameMs = now;
        running = true;
      }
      if (now >= nextFrameMs) {
        if (std::optional<LedColor> stepped = animator_.Advance(now)) colour = stepped;
        // The devices take a frame every period even while the colour holds.
        if (colour) SetAllLeds(*colour);
        nextFrameMs += kLightFramePeriodMs;
        if (nextFrameMs <= now) nextFrameMs = now + kLightFramePeriodMs;
      }
      deadline = nextFrameMs;
    } else {
      running = false;
    }
    if (!wake_.WaitUntil(clock_, deadline, stop)) return;
  }
}

std::optional<CommonEffect> CommonEffectOfPage(const CBrevinUSBDevice& page) {
  const LightState& state = page.GetLightState();
  const std::optional<int> type = CommonEffectOf(page.GetLightTableIndex(), state.Effect());
  if (!type) return std::nullopt;
  const LightSetting s = LightSetting::FromWords({state.word0, state.word1, state.word2});
  return CommonEffect{static_cast<uint8_t>(*type), s.light, s.speed, s.fx, s.multiColor, s.red, s.green, s.blue};
}

bool ApplySameMode(CBrevinUSBDevice* active, std::span<CBrevinUSBDevice* const> pages, LightSynchroniser& synchroniser) {
  if (!active) return false;
  const std::optional<CommonEffect> common = CommonEffectOfPage(*active);
  if (!common) return false;
  const LightState source = active->GetLightState();
  synchroniser.SetEffect(*common);
  // Kind by kind: the light table indexes run keyboard, mouse, pad, headset.
  std::vector<CBrevinUSBDevice*> ordered(pages.begin(), pages.end());
  std::stable_sort(ordered.begin(), ordered.end(), [](const CBrevinUSBDevice* a, const CBrevinUSBDevice* b) {
    return a->GetLightTableIndex() < b->GetLightTableIndex();
  });
  for (CBrevinUSBDevice* page : ordered) {
    if (!page->IsChannelOpen()) continue;
    const std::optional<int> mode = ModeOfCommonEffect(page->GetLightTableIndex(), common->type);
    if (!mode) continue;
    LightState t = source;
    t.word0 = (t.word0 & ~0xFFu) | static_cast<uint32_t>(*mode & 0xFF);
    page->SetSynchronisedLighting();
    if (CLightControlUI* panel = page->GetLightPanel()) panel->ShowLightSetting(t.word0, t.word1);
    page->SetLightState(t);
    page->SaveProfile();
    page->ApplyLightState();
    page->WriteSettings(0, 0, 1, 0, 0);
  }
  synchroniser.Wake();
  return true;
}

}  // namespace vantor
