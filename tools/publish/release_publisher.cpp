#include "tools/publish/release_publisher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "files/path_util.h"
#include "tools/publish/patch_generator.h"
#include "tools/publish/published_map.h"

namespace zrn::publish {
namespace {

// Removes a staging folder unless it was moved into place.
class StagingFolder {
 public:
  explicit StagingFolder(std::string path) : path_(std::move(path)) {}
  ~StagingFolder() {
    if (!kept_) DeleteFolderTree(path_);
  }
  const std::string& path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

std::string Errno() { return std::strerror(errno); }

bool ScanFiles(const ReleaseRequest& request, PublishedMap* map, std::vector<std::string>* names,
               std::vector<std::string>* notes, std::string* error) {
  const std::string folder = NormalizePath(request.files, false);
  std::vector<std::string> paths;
  if (!IsDirectory(folder) || ListFilesRecursive(folder, {}, &paths) < 0) {
    *error = request.files + ": not a readable folder";
    return false;
  }
  for (const std::string& path : paths) {
    const std::string name = path.substr(folder.size() + 1);
    if (name == MapName(request.kind)) {
      notes->push_back("skipped " + name + ": the version map is generated");
      continue;
    }
    const std::string top = name.substr(0, name.find('/'));
    if (top == kPatchFolder || name == kVersionEntry ||
        (request.kind == ReleaseKind::kGame && name == kListMember)) {
      *error = path + ": the name \"" + top + "\" is reserved by the server layout";
      return false;
    }
    if (!IsPublishableName(request.kind, name)) {
      *error = path + ": the file name cannot be published" +
               (request.kind == ReleaseKind::kLauncher ? " (a launcher release names only launcher.exe, "
                                                          "resources.zip, top-level fonts and cef/ files)"
                                                        : "");
      return false;
    }
    if (const std::string reason = UninstalledReason(request.kind, name); !reason.empty()) {
      notes->push_back("warning: " + name + ": " + reason);
    }
    MapEntry entry;
    if (!FileMd5(path, &entry.md5, &entry.size)) {
      *error = path + ": cannot be read";
      return false;
    }
    if (entry.size > kMaxMapFileSize) {
      *error = path + ": larger than 2^53 - 1 bytes, which version maps cannot describe";
      return false;
    }
    map->entries()[name] = entry;
    names->push_back(name);
  }
  return true;
}

bool CopyFiles(const std::string& from, const std::vector<std::string>& names, const std::string& to,
               std::string* error) {
  const std::string source = NormalizePath(from, true);
  for (const std::string& name : names) {
    const std::string target = to + "/" + name;
    std::string folder, file;
    if (SplitPath(target, &folder, &file)) CreateFolders(folder);
    if (!CopyFileReplacing(source + name, target)) {
      *error = source + name + ": cannot be copied to " + target;
      return false;
    }
  }
  return true;
}

// Versions to patch from: the named ones and, on request, every other
// published version of the kind.
bool PatchSources(const ReleaseRequest& request, std::vector<std::string>* versions, std::string* error) {
  std::set<std::string> chosen;
  for (const std::string& version : request.patch_from) {
    if (!CheckVersion(request.kind, version, error)) return false;
    chosen.insert(VersionPathName(request.kind, version));
  }
  if (request.patch_from_all) {
    std::vector<std::string> folders;
    const std::string kind_folder = NormalizePath(request.root, true) + KindFolder(request.kind);
    ListSubfolders(kind_folder, &folders);
    for (const std::string& folder : folders) {
      if (folder.front() != '.' && FileExists(kind_folder + "/" + folder + "/" + MapName(request.kind))) {
        chosen.insert(folder);
      }
    }
  }
  chosen.erase(VersionPathName(request.kind, request.version));
  versions->assign(chosen.begin(), chosen.end());
  return true;
}

bool MoveIntoPlace(StagingFolder* staging, const std::string& target, bool replace, std::string* error) {
  const std::string retired = target + ".retired-" + std::to_string(::getpid());
  const bool existed = IsDirectory(target);
  if (existed && (!replace || ::rename(target.c_str(), retired.c_str()) != 0)) {
    *error = target + (replace ? ": cannot be moved aside: " + Errno() : ": already published (use --replace)");
    return false;
  }
  if (::rename(staging->path().c_str(), target.c_str()) != 0) {
    *error = target + ": cannot be put in place: " + Errno();
    if (existed) ::rename(retired.c_str(), target.c_str());
    return false;
  }
  staging->Keep();
  if (existed) DeleteFolderTree(retired);
  return true;
}

}  // namespace

void ReleasePublisher::Note(const std::string& line) {
  if (log_ != nullptr) log_->push_back(line);
}

bool ReleasePublisher::Publish(const ReleaseRequest& request, ReleaseSummary* summary, std::string* error) {
  *summary = {};
  if (!CheckVersion(request.kind, request.version, error)) return false;
  const std::string target = ReleaseFolder(request.root, request.kind, request.version);
  if (IsDirectory(target) && !request.replace) {
    *error = target + ": already published (use --replace)";
    return false;
  }
  std::vector<std::string> old_versions;
  if (!PatchSources(request, &old_versions, error)) return false;

  PublishedMap map;
  map.set_version(request.version);
  map.set_role(MapRoleKind(request.kind), request.product);
  std::vector<std::string> names, notes;
  if (!ScanFiles(request, &map, &names, &notes, error)) return false;
  for (const std::string& note : notes) Note(note);

  std::string kind_folder, version_name;
  if (!SplitPath(target, &kind_folder, &version_name) || !CreateFolders(kind_folder)) {
    *error = target + ": bad target folder";
    return false;
  }
  StagingFolder staging(kind_folder + "/.staging-" + version_name + "-" + std::to_string(::getpid()));
  DeleteFolderTree(staging.path());
  if (::mkdir(staging.path().c_str(), 0755) != 0) {
    *error = staging.path() + ": cannot be created: " + Errno();
    return false;
  }
  if (!CopyFiles(request.files, names, staging.path(), error)) return false;
  summary->files = static_cast<int>(names.size());
  const PublishedMap::Form form =
      request.kind == ReleaseKind::kGame ? PublishedMap::Form::kTopLevel : PublishedMap::Form::kList;
  if (!WriteSignedDocument(staging.path() + "/" + MapName(request.kind), map.ToText(form), request.key, error)) {
    return false;
  }
  for (const std::string& old_version : old_versions) {
    if (!PublishPatches(request, map, old_version, staging.path(), summary, error)) return false;
  }
  return MoveIntoPlace(&staging, target, request.replace, error);
}

bool ReleasePublisher::PublishPatches(const ReleaseRequest& request, const PublishedMap& map,
                                      const std::string& old_version, const std::string& staging,
                                      ReleaseSummary* summary, std::string* error) {
  const std::string old_folder = NormalizePath(request.root, true) + KindFolder(request.kind) + "/" + old_version;
  PublishedMap old_map;
  if (!old_map.ReadFile(old_folder + "/" + MapName(request.kind), error)) {
    *error = "version " + old_version + " is not published: " + *error;
    return false;
  }
  const std::string patch_folder = staging + "/" + kPatchFolder + "/" + old_version;
  CreateFolders(patch_folder);
  PublishedMap patch_list;
  patch_list.set_version(request.version);
  patch_list.set_role(PatchListRoleKind(request.kind), request.product, old_version);
  for (const auto& [name, entry] : map.entries()) {
    const auto old_entry = old_map.entries().find(name);
    if (old_entry == old_map.entries().end() || old_entry->second.md5 == entry.md5) continue;
    if (entry.size > kMaxPatchedFileSize || old_entry->second.size > kMaxPatchedFileSize) {
      ++summary->patches_skipped;
      Note("no patch for " + name + " from " + old_version + ": 2 GiB or more, sent whole");
      continue;
    }
    const std::string old_path = old_folder + "/" + name;
    if (!IsConfinedName(name) || !FileMd5Equals(old_path, old_entry->second.md5)) {
      *error = old_path + ": does not match the map of version " + old_version;
      return false;
    }
    const std::string patch_path = patch_folder + "/" + name + kPatchSuffix;
    std::string folder, file;
    if (SplitPath(patch_path, &folder, &file)) CreateFolders(folder);
    if (!CreatePatchFile(old_path, staging + "/" + name, patch_path, error)) {
      *error = "patch of " + name + " from " + old_version + ": " + *error;
      return false;
    }
    MapEntry patch_entry;
    if (!FileMd5(patch_path, &patch_entry.md5, &patch_entry.size)) {
      *error = patch_path + ": cannot be read back";
      return false;
    }
    if (patch_entry.size >= entry.size) {
      RemoveFile(patch_path);
      ++summary->patches_skipped;
      Note("no patch for " + name + " from " + old_version + ": not smaller than the file");
      continue;
    }
    patch_list.entries()[name] = patch_entry;
    ++summary->patches;
    Note("patch " + old_version + "/" + name + kPatchSuffix + ": " + std::to_string(patch_entry.size) +
         " bytes for " + std::to_string(entry.size));
  }
  const std::string list_path = patch_folder + "/" + kPatchListName;
  return WriteSignedDocument(list_path, patch_list.ToText(PublishedMap::Form::kList), request.key, error);
}

}  // namespace zrn::publish
