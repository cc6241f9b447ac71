#pragma once
// How vantorctl answers: JSON on standard output, one line prefixed "vantorctl: " on standard
// error for every failure, and the exit statuses its commands share.

#include <json/json.h>

#include <iostream>
#include <string>

#include "profiles/model/profile_records.h"

namespace vantor {

inline constexpr int kExitOk = 0;
// Nothing stored yet; for device commands: the device is absent, refused or owned by the program.
inline constexpr int kExitRefused = 1;
inline constexpr int kExitError = 2;  // bad arguments or bad input files

inline int Fail(const std::string& message, int status = kExitError) {
  std::cerr << "vantorctl: " << message << "\n";
  return status;
}

inline void Print(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "  ";
  builder["emitUTF8"] = true;
  std::cout << Json::writeString(builder, value) << "\n";
}

inline Json::Value LightJson(const LightSetting& s) {
  Json::Value v(Json::objectValue);
  v["SelectItem"] = s.selectItem;
  v["Light"] = s.light;
  v["Speed"] = s.speed;
  v["Fx"] = s.fx;
  v["MultiColor"] = s.multiColor;
  v["Red"] = s.red;
  v["Green"] = s.green;
  v["Blue"] = s.blue;
  v["ZZCCLedMode"] = s.zzccLedMode;
  return v;
}

}  // namespace vantor
