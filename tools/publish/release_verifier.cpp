#include "tools/publish/release_verifier.h"

#include <stdlib.h>
#include <unistd.h>

#include "patch/apply_patch_file.h"
#include "files/file_io.h"
#include "files/md5.h"
#include "files/path_util.h"
#include "patch/patch_format.h"
#include "tools/publish/published_map.h"
#include "tools/publish/signing_key.h"
#include "transfer/signature_verifier.h"

namespace zrn::publish {
namespace {

void CheckFile(const std::string& path, const MapEntry& expected, VerifyReport* report) {
  std::string md5;
  int64_t size = 0;
  if (!FileMd5(path, &md5, &size)) {
    report->problems.push_back(path + ": missing or unreadable");
  } else if (md5 != expected.md5 || size != expected.size) {
    report->problems.push_back(path + ": MD5 " + md5 + " and size " + std::to_string(size) + " differ from the map (" +
                               expected.md5 + ", " + std::to_string(expected.size) + ")");
  }
}

// With `signatures`, `document` (its `bytes` as read) must have a valid
// "<document>.sig" beside it.
void CheckSignature(const std::string& document, const std::string& bytes, const SignatureVerifier* signatures,
                    VerifyReport* report) {
  if (signatures == nullptr) return;
  ++report->signatures;
  std::string signature;
  if (!ReadWholeFile(document + kSignatureSuffix, &signature)) signature.clear();  // as missing
  const SignatureVerifier::Check check = signatures->Verify(bytes, signature);
  if (check != SignatureVerifier::Check::kValid) {
    report->problems.push_back(document + ": " + SignatureVerifier::Describe(check));
  }
}

// A scratch file for patch results, removed when it goes.
class ScratchFile {
 public:
  ScratchFile() {
    const char* folder = getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/zrn-verify-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
      ::close(fd);
      path_ = pattern;
    }
  }
  ~ScratchFile() {
    if (!path_.empty()) RemoveFile(path_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void CheckPatchList(const std::string& root, ReleaseKind kind, const std::string& release_folder,
                    const PublishedMap& map, const std::string& old_version, const SignatureVerifier* signatures,
                    VerifyReport* report) {
  const std::string patch_folder = release_folder + "/" + kPatchFolder + "/" + old_version;
  const std::string list_path = patch_folder + "/" + kPatchListName;
  PublishedMap patch_list, old_map;
  std::string error, list_text;
  if (!patch_list.ReadFile(list_path, &error, &list_text)) {
    report->problems.push_back(error);
    return;
  }
  CheckSignature(list_path, list_text, signatures, report);
  const std::string old_folder = NormalizePath(root, true) + KindFolder(kind) + "/" + old_version;
  if (!old_map.ReadFile(old_folder + "/" + MapName(kind), &error)) {
    report->problems.push_back(list_path + ": its old version is not published: " + error);
    return;
  }
  ScratchFile result;
  for (const auto& [name, entry] : patch_list.entries()) {
    const std::string patch_path = patch_folder + "/" + name + kPatchSuffix;
    ++report->patches;
    const auto target = map.entries().find(name);
    if (!IsConfinedName(name) || target == map.entries().end() || !old_map.entries().count(name)) {
      report->problems.push_back(patch_path + ": \"" + name + "\" is not a file of both versions");
      continue;
    }
    if (target->second.size > patch_format::kMaxPatchedFileSize) {
      report->problems.push_back(patch_path + ": \"" + name + "\" is 2 GiB or more, which no patch can describe");
      continue;
    }
    const size_t before = report->problems.size();
    CheckFile(patch_path, entry, report);
    if (report->problems.size() != before) continue;
    int32_t detail = 0;
    const int32_t applied = ApplyPatchFile(old_folder + "/" + name, result.path(), patch_path, &detail);
    std::string md5;
    int64_t size = 0;
    if (applied != 0) {
      report->problems.push_back(patch_path + ": does not apply to version " + old_version + " (result " +
                                 std::to_string(applied) + ", detail " + std::to_string(detail) + ")");
    } else if (!FileMd5(result.path(), &md5, &size) || md5 != target->second.md5 || size != target->second.size) {
      report->problems.push_back(patch_path + ": applied to version " + old_version +
                                 " it does not give the file of the map (MD5 " + md5 + ")");
    }
  }
}

}  // namespace

bool ReleaseVerifier::Verify(const std::string& root, ReleaseKind kind, const std::string& version,
                             const SignatureVerifier* signatures, VerifyReport* report, std::string* error) {
  *report = {};
  if (!CheckVersion(kind, version, error)) return false;
  const std::string folder = ReleaseFolder(root, kind, version);
  PublishedMap map;
  std::string map_text;
  if (!map.ReadFile(folder + "/" + MapName(kind), error, &map_text)) return false;
  CheckSignature(folder + "/" + MapName(kind), map_text, signatures, report);
  if (map.version() != version) {
    report->problems.push_back(folder + "/" + MapName(kind) + ": carries version \"" + map.version() + "\"");
  }
  for (const auto& [name, entry] : map.entries()) {
    ++report->files;
    if (!IsConfinedName(name)) {
      report->problems.push_back(folder + ": entry \"" + name + "\" leaves the release folder");
      continue;
    }
    if (!IsPublishableName(kind, name)) {
      report->problems.push_back(folder + ": entry \"" + name + "\" is no launcher file; launchers refuse the map");
    }
    if (const std::string reason = UninstalledReason(kind, name); !reason.empty()) {
      report->warnings.push_back(folder + ": entry \"" + name + "\": " + reason);
    }
    CheckFile(folder + "/" + name, entry, report);
  }
  std::vector<std::string> old_versions;
  ListSubfolders(folder + "/" + kPatchFolder, &old_versions);
  for (const std::string& old_version : old_versions) {
    CheckPatchList(root, kind, folder, map, old_version, signatures, report);
  }
  return true;
}

}  // namespace zrn::publish
