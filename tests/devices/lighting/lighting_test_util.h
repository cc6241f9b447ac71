#pragma once
// Builders the lighting tests share: light inputs, sequence steps and LED records from plain
// numbers, and a colour no renderer draws.
#include "devices/lighting/light_renderer.h"
#include "profiles/model/profile_records.h"

namespace vantor::lighting_test {

inline LightInputs In(int effect, int brightness, int speed, int direction, int multi, Rgb c = {}) {
  LightInputs in;
  in.effect = static_cast<uint8_t>(effect);
  in.brightness = static_cast<uint8_t>(brightness);
  in.speed = static_cast<uint8_t>(speed);
  in.direction = static_cast<uint8_t>(direction);
  in.multiColor = static_cast<uint8_t>(multi);
  in.red = c.red;
  in.green = c.green;
  in.blue = c.blue;
  return in;
}

inline CustomEffectStep Step(int kind, int level, int speed, int direction, int multi, Rgb c, int timeMs) {
  CustomEffectStep s;
  s.regMode = static_cast<uint8_t>(kind);
  s.brightness = static_cast<uint8_t>(level);
  s.speed = static_cast<uint8_t>(speed);
  s.direction = static_cast<uint8_t>(direction);
  s.multiColor = static_cast<uint8_t>(multi);
  s.red = c.red;
  s.green = c.green;
  s.blue = c.blue;
  s.time = timeMs;
  return s;
}

inline LedEffect Record(int mode, int level, int speed, int direction, int multi, Rgb c = {}, int present = 1) {
  LedEffect e;
  e.regMode = static_cast<uint8_t>(mode);
  e.brightness = static_cast<uint8_t>(level);
  e.speed = static_cast<uint8_t>(speed);
  e.direction = static_cast<uint8_t>(direction);
  e.multiColor = static_cast<uint8_t>(multi);
  e.red = c.red;
  e.green = c.green;
  e.blue = c.blue;
  e.present = static_cast<uint8_t>(present);
  return e;
}

// A colour no renderer draws: what a renderer leaves alone keeps it.
inline constexpr LedColor kMarker{1, 2, 3, 4};

}  // namespace vantor::lighting_test
