#pragma once
// Reading and writing members of documents that come from files, without ever letting jsoncpp
// throw or assert: a member of the wrong type reads as absent instead of ending the program.
//
// Reading follows the documents' historical "creating" access: a member that an object lacks is
// added to it as null when it is read, so a later save writes that null. Values of the wrong
// type are left as they are when read, and replaced when written.

#include <json/json.h>

#include <cstdint>
#include <string>

namespace vantor {

// Number rules for every reader: an integer within the 32-bit range as it is, a fractional
// number within it truncated, true and false as 1 and 0; anything else (null, text, arrays,
// objects, numbers beyond the range) as 0.
int32_t ReadInt(const Json::Value& value);
inline uint8_t ReadByte(const Json::Value& value) {
  return static_cast<uint8_t>(static_cast<uint32_t>(ReadInt(value)) & 0xFFu);
}
inline uint16_t ReadWord(const Json::Value& value) {
  return static_cast<uint16_t>(static_cast<uint32_t>(ReadInt(value)) & 0xFFFFu);
}
// Truth value: a boolean as it is, a number when non-zero; anything else is false.
bool ReadFlag(const Json::Value& value);
// Text as it is; anything that is not a string reads as "".
std::string ReadText(const Json::Value& value);

// Const lookups that never create and never throw: null for an absent member, an index out of
// range or a parent of another type.
const Json::Value& Get(const Json::Value& parent, const char* key);
const Json::Value& Get(const Json::Value& parent, Json::ArrayIndex index);

// Creating read: parent[key], adding the member as null when parent is an object without it.
// A parent that is not an object is not changed and gives null (TouchMember: nullptr).
const Json::Value& Touch(Json::Value& parent, const char* key);
Json::Value* TouchMember(Json::Value& parent, const char* key);

// Writable member or element. A parent of another type (or null) becomes an empty object or
// array first; an element beyond the end extends the array with nulls.
Json::Value& Slot(Json::Value& parent, const char* key);
Json::Value& Slot(Json::Value& parent, Json::ArrayIndex index);

// Elements of an array, 0 for anything else.
inline Json::ArrayIndex ArraySize(const Json::Value& value) {
  return value.isArray() ? value.size() : 0;
}

}  // namespace vantor
