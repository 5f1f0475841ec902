/*
 * Reads and writes the resume file through ConfinedFolder as a JSON object with an "md5" string
 * and an "infoList" array of index/begin/end entries. Load checks the content against the expected
 * MD5 and deletes both files when it is unusable. Save goes through a replacing write, SavePlan
 * through a plain write, and Discard removes the resume file before the data file.
 */
#include "transfer/resume_file.h"

#include "files/confined_folder.h"
#include "files/json_util.h"
#include "transfer/transfer_names.h"

namespace zrn {

namespace {

bool ReadResumeJson(const DownloadTarget& target, Json::Value* root) {
  std::string text;
  return ConfinedFolder(target.folder).Read(target.ResumeName(), &text) && ParseJson(text, root);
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
    // One entry with a missing or non-integer begin or end rejects the whole file, not only that
    // entry.
    if (!item.isObject() || !IsInteger(item["begin"]) || !IsInteger(item["end"])) return std::nullopt;
    const int64_t begin = item["begin"].asInt64();
    const int64_t end = item["end"].asInt64();
    // A complete range is dropped before its index and begin are checked. For example, a finished
    // first range of 32 MiB holds begin 33554432 and end 33554431, and is skipped.
    if (end < begin) continue;
    if (!item["index"].isInt() || begin < 0) return std::nullopt;
    pending.push_back({item["index"].asInt(), begin, end});
  }
  // An empty list, or one where every range is complete, also counts as unusable, so Load then
  // discards both files.
  if (pending.empty()) return std::nullopt;
  return pending;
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

std::optional<std::vector<Segment>> ResumeFile::Load(const DownloadTarget& target, const std::string& md5) {
  Json::Value root;
  if (!ReadResumeJson(target, &root)) return std::nullopt;  // unreadable: as if absent
  auto pending = PendingSegments(root, md5);
  // Only content that parses but fails the checks deletes files. An unreadable or unparsable
  // resume file returned earlier and stays.
  if (!pending) Discard(target);
  return pending;
}

void ResumeFile::Save(const DownloadTarget& target, const std::string& md5, const std::vector<Segment>& segments) {
  const ConfinedFolder folder(target.folder);
  // Atomic replace: a crash mid-write must not leave a torn resume file that
  // names progress the data file does not have.
  if (folder.CreateFoldersFor(target.name)) folder.WriteReplacing(target.ResumeName(), ResumeText(md5, segments));
}

bool ResumeFile::SavePlan(const DownloadTarget& target, const std::string& md5, const std::vector<Segment>& segments) {
  const ConfinedFolder folder(target.folder);
  // Unlike Save, the result is reported, and the folders are created before the write is tried.
  return folder.CreateFoldersFor(target.name) && folder.Write(target.ResumeName(), ResumeText(md5, segments));
}

void ResumeFile::Remove(const DownloadTarget& target) { ConfinedFolder(target.folder).Remove(target.ResumeName()); }

void ResumeFile::Discard(const DownloadTarget& target) {
  const ConfinedFolder folder(target.folder);
  folder.Remove(target.ResumeName());
  folder.Remove(target.name);
}

bool ResumeFile::Matches(const DownloadTarget& target, const std::string& md5) {
  Json::Value root;
  // Checks the MD5 alone and ignores the ranges, so a file that Load would discard can still
  // match.
  return ReadResumeJson(target, &root) && root.isObject() && root["md5"].isString() && root["md5"].asString() == md5;
}

}  // namespace zrn
