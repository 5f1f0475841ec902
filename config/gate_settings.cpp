#include "config/gate_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "config/json_file.h"

namespace zrn {
namespace {

void AppendStrings(const Json::Value& member, std::vector<std::string>* list) {
  if (member.isString()) {
    list->push_back(member.asString());
    return;
  }
  if (!member.isArray()) return;
  for (const Json::Value& element : member) {
    if (element.isString()) list->push_back(element.asString());
  }
}

constexpr char kKeysMember[] = "PublisherKeys";

// Keys as text or a list of texts; anything else where a key was meant (a
// null included) is noted, never dropped in silence.
void ReadKeys(const Json::Value& object, std::vector<std::string>* keys, std::vector<std::string>* unusable) {
  const Json::Value* found = object.find(kKeysMember, kKeysMember + sizeof kKeysMember - 1);
  if (found == nullptr) return;
  const Json::Value& member = *found;
  if (!member.isString() && !member.isArray()) {
    unusable->push_back("\"PublisherKeys\" is neither a text nor a list of texts");
    return;
  }
  AppendStrings(member, keys);
  if (!member.isArray()) return;
  for (const Json::Value& element : member) {
    if (!element.isString()) unusable->push_back("an entry of \"PublisherKeys\" is not a text");
  }
}

// A boolean, or a number that counts as true when non-zero.
void ReadFlag(const Json::Value& object, const char* name, bool* field) {
  const Json::Value& member = object[name];
  if (member.isBool()) {
    *field = member.asBool();
  } else if (member.isNumeric()) {
    *field = member.asDouble() != 0.0;
  }
}

enum class Source { kMissing, kRegularFile, kUnusable };

// What lies at the file's name. Only nothing at all names no keys: a
// folder, a link that leads nowhere, a name that cannot be looked at (a
// folder on the way is not searchable) may stand where keys were meant.
Source LookAt(const std::string& file, std::string* problem) {
  struct stat entry {};
  if (lstat(file.c_str(), &entry) != 0) {
    if (errno == ENOENT) return Source::kMissing;
    *problem = std::string("the file cannot be looked at: ") + std::strerror(errno);
    return Source::kUnusable;
  }
  struct stat target {};
  if (stat(file.c_str(), &target) != 0) {
    *problem = std::string("the file is a link that cannot be followed: ") + std::strerror(errno);
    return Source::kUnusable;
  }
  if (!S_ISREG(target.st_mode)) {
    *problem = S_ISDIR(target.st_mode) ? "the file is a folder" : "the file is not a regular file";
    return Source::kUnusable;
  }
  return Source::kRegularFile;
}

}  // namespace

bool GateSettings::Load(const std::string& file) {
  std::string problem;
  const Source source = LookAt(file, &problem);
  if (source == Source::kMissing) return false;
  Json::Value root;
  if (source == Source::kRegularFile && !ReadJsonObjectFile(file, &root)) {
    problem = "the file is not a readable JSON object";
  }
  if (!problem.empty()) {
    UnusablePublisherKeys.push_back(problem);
    return false;
  }
  ReadJsonString(root, "GateKey", &GateKey);
  AppendStrings(std::as_const(root)["GateURLs"], &GateURLs);
  ReadFlag(root, "QaGate", &QaGate);
  ReadJsonString(root, "ActivityURL", &ActivityURL);
  ReadJsonInt(root, "RefreshInterval", &RefreshInterval);
  ReadJsonInt(root, "UpdateInterval", &UpdateInterval);
  ReadJsonString(root, "TrackURL", &TrackURL);
  ReadJsonString(root, "CaFile", &CaFile);
  ReadKeys(root, &PublisherKeys, &UnusablePublisherKeys);
  ReadFlag(root, "AllowPlainHttp", &AllowPlainHttp);
  return true;
}

}  // namespace zrn
