#include "platform/settings_store.h"

#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "base/debug_trace.h"
#include "base/file_io.h"
#include "base/folders.h"

namespace vantor {
namespace {

// The store's document; an unreadable or broken file reads as empty (and is kept aside before
// it is replaced, so that nothing a user edited by hand is lost).
Json::Value Load(const std::string& file, bool* broken = nullptr) {
  if (broken) *broken = false;
  ReadResult read = ReadWholeFile(file, 256 * 1024);
  if (read.status != ReadStatus::Ok) return Json::Value(Json::objectValue);
  Json::Value root;
  Json::CharReaderBuilder builder;
  builder["stackLimit"] = 64;
  std::string errors;
  std::istringstream in(read.bytes);
  if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject()) {
    DebugTrace("settings store " + file + " is not usable: " + errors);
    if (broken) *broken = true;
    return Json::Value(Json::objectValue);
  }
  return root;
}

bool Save(const std::string& file, const Json::Value& root) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "  ";
  return WriteFileAtomic(file, Json::writeString(builder, root) + "\n");
}

}  // namespace

std::string ConfigHome() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config/";
}

std::string DefaultSettingsFile() {
  return ConfigHome() + kApplicationName + "/registry.json";
}

std::string ApplicationSettingsKey() { return std::string("SOFTWARE\\") + kApplicationName; }

SettingsStore::SettingsStore(std::string file) : file_(std::move(file)) {}

bool SettingsStore::KeyExists(std::string_view key) const {
  const Json::Value root = Load(file_);
  return root.isMember(std::string(key)) && root[std::string(key)].isObject();
}

bool SettingsStore::CreateKey(std::string_view key) {
  bool broken = false;
  Json::Value root = Load(file_, &broken);
  if (root.isMember(std::string(key)) && root[std::string(key)].isObject()) return true;
  if (broken) KeepUnusableFile(file_);
  root[std::string(key)] = Json::Value(Json::objectValue);
  return Save(file_, root);
}

std::optional<uint32_t> SettingsStore::QueryDword(std::string_view key, std::string_view name) const {
  const Json::Value root = Load(file_);
  const Json::Value* values = root.find(key.data(), key.data() + key.size());
  if (values == nullptr || !values->isObject()) return std::nullopt;
  const Json::Value* value = values->find(name.data(), name.data() + name.size());
  if (value == nullptr || !value->isIntegral()) return std::nullopt;
  if (value->isUInt()) return value->asUInt();
  if (value->isInt()) return static_cast<uint32_t>(value->asInt());  // stored signed: same bits
  return std::nullopt;
}

bool SettingsStore::SetDword(std::string_view key, std::string_view name, uint32_t value) {
  Json::Value root = Load(file_);
  const std::string k(key);
  if (!root.isMember(k) || !root[k].isObject()) return false;  // opened, never created
  root[k][std::string(name)] = value;
  return Save(file_, root);
}

}  // namespace vantor
