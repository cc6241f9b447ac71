/*
 * Implements the non-throwing readers and lookups: each accessor checks the value's type before
 * calling any jsoncpp accessor, and a lookup that finds nothing returns one shared static null.
 * Touch and TouchMember add missing members to objects as null. Slot first turns a wrong-typed
 * parent into the container it needs and then indexes it.
 */
#include "profiles/model/json_access.h"

#include <cmath>
#include <limits>

namespace vantor {
namespace {

// Returned by reference from every failed lookup; being static, it outlives every caller that
// holds the reference.
const Json::Value& Null() {
  static const Json::Value null;
  return null;
}

}  // namespace

int32_t ReadInt(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
      // An integer beyond the int32 range, such as 3000000000, reads as 0 rather than wrapping,
      // since isInt is false for it.
      return value.isInt() ? value.asInt() : 0;
    case Json::realValue: {
      const double d = value.asDouble();
      if (!std::isfinite(d)) return 0;
      // Truncation goes toward zero: -2.7 gives -2 and 2.7 gives 2. The range check uses the
      // truncated value, so 2147483647.9 still fits.
      const double t = std::trunc(d);
      if (t < std::numeric_limits<int32_t>::min() || t > std::numeric_limits<int32_t>::max()) {
        return 0;
      }
      return static_cast<int32_t>(t);
    }
    case Json::booleanValue:
      return value.asBool() ? 1 : 0;
    default:
      return 0;
  }
}

bool ReadFlag(const Json::Value& value) {
  switch (value.type()) {
    case Json::booleanValue:
      return value.asBool();
    case Json::intValue:
      // The largest integer types are used, so any non-zero integer counts as true, even one
      // beyond 32 bits.
      return value.asLargestInt() != 0;
    case Json::uintValue:
      return value.asLargestUInt() != 0;
    case Json::realValue:
      return value.asDouble() != 0.0;
    default:
      return false;
  }
}

std::string ReadText(const Json::Value& value) {
  return value.isString() ? value.asString() : std::string();
}

const Json::Value& Get(const Json::Value& parent, const char* key) {
  if (!parent.isObject()) return Null();
  // find takes the key as a range and never inserts, so a const parent stays unchanged.
  const Json::Value* found = parent.find(key, key + std::char_traits<char>::length(key));
  return found != nullptr ? *found : Null();
}

const Json::Value& Get(const Json::Value& parent, Json::ArrayIndex index) {
  // Type and bounds are checked here so that parent[index] only ever sees an array and an index
  // inside it.
  if (!parent.isArray() || index >= parent.size()) return Null();
  return parent[index];
}

Json::Value* TouchMember(Json::Value& parent, const char* key) {
  if (!parent.isObject()) return nullptr;
  // Non-const operator[] inserts a null member when the key is absent.
  return &parent[key];
}

const Json::Value& Touch(Json::Value& parent, const char* key) {
  const Json::Value* member = TouchMember(parent, key);
  return member != nullptr ? *member : Null();
}

Json::Value& Slot(Json::Value& parent, const char* key) {
  // Any non-object is discarded, even a string or number holding data.
  if (!parent.isObject()) parent = Json::Value(Json::objectValue);
  return parent[key];
}

Json::Value& Slot(Json::Value& parent, Json::ArrayIndex index) {
  // Example: index 3 on a null parent gives an array of four elements, the first three null.
  if (!parent.isArray()) parent = Json::Value(Json::arrayValue);
  return parent[index];
}

}  // namespace vantor
