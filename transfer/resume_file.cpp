#include "transfer/resume_file.h"

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/path_util.h"
#include "transfer/transfer_names.h"

namespace zrn {

namespace {

bool ReadResumeJson(const std::string& file, Json::Value* root) {
  std::string text;
  return ReadWholeFile(ResumeFile::PathFor(file), &text) && ParseJson(text, root);
}

bool IsInteger(const Json::Value& value) { return value.isInt64(); }

// The ranges still to do, or none when the content is unusable.
std::optional<std::vector<Segment>> PendingSegments(const Json::Value& root, const std::string& md5) {
  if (!root.isObject()) return std::nullopt;
  const Json::Value& saved = root["md5"];
  const Json::Value& list = root["infoList"];
  if (!saved.isString() || saved.asString() != md5 || !list.isArray()) return std::nullopt;
  std::vector<Segment> pending;
  for (const Json::Value& item : list) {
    if (!item.isObject() || !IsInteger(item["begin"]) || !IsInteger(item["end"])) return std::nullopt;
    const int64_t begin = item["begin"].asInt64();
    const int64_t end = item["end"].asInt64();
    if (end < begin) continue;
    if (!item["index"].isInt() || begin < 0) return std::nullopt;
    pending.push_back({item["index"].asInt(), begin, end});
  }
  if (pending.empty()) return std::nullopt;
  return pending;
}

void EnsureFolderOf(const std::string& file) {
  std::string folder;
  std::string name;
  if (SplitPath(file, &folder, &name) && !IsDirectory(folder)) CreateFolders(folder);
}

std::string ResumeText(const std::string& md5, const std::vector<Segment>& segments) {
  Json::Value root(Json::objectValue);
  root["md5"] = md5;
  Json::Value& list = root["infoList"] = Json::Value(Json::arrayValue);
  for (const Segment& segment : segments) {
    Json::Value item(Json::objectValue);
    item["index"] = segment.index;
    item["begin"] = Json::Int64(segment.begin);
    item["end"] = Json::Int64(segment.end);
    list.append(item);
  }
  return JsonToText(root);
}

}  // namespace

std::string ResumeFile::PathFor(const std::string& file) { return file + transfer::kResumeSuffix; }

std::optional<std::vector<Segment>> ResumeFile::Load(const std::string& file, const std::string& md5) {
  Json::Value root;
  if (!ReadResumeJson(file, &root)) return std::nullopt;  // unreadable: as if absent
  auto pending = PendingSegments(root, md5);
  if (!pending) Discard(file);
  return pending;
}

void ResumeFile::Save(const std::string& file, const std::string& md5, const std::vector<Segment>& segments) {
  EnsureFolderOf(file);
  // Atomic replace: a crash mid-write must not leave a torn resume file that
  // names progress the data file does not have.
  WriteWholeFileAtomic(PathFor(file), ResumeText(md5, segments));
}

void ResumeFile::SavePlan(const std::string& file, const std::string& md5, const std::vector<Segment>& segments) {
  EnsureFolderOf(file);
  WriteWholeFile(PathFor(file), ResumeText(md5, segments));
}

void ResumeFile::Discard(const std::string& file) {
  RemoveFile(PathFor(file));
  RemoveFile(file);
}

bool ResumeFile::Matches(const std::string& file, const std::string& md5) {
  Json::Value root;
  return ReadResumeJson(file, &root) && root.isObject() && root["md5"].isString() && root["md5"].asString() == md5;
}

}  // namespace zrn
