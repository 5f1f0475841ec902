/*
 * Pure checks and sums for the pre-download: character rules for version folder names and MD5 file
 * names, the reading of a gate answer into two address lists, and the byte total of an update with
 * patch sizes used in place of file sizes where they apply.
 */
#include "states/pre_download_rules.h"

#include <json/json.h>

#include "states/gate_answer.h"
#include "states/state_names.h"

namespace zrn::states {

namespace {

constexpr size_t kMd5Length = 32;
constexpr size_t kVersionParts = 3;

bool IsDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool IsVersionFolderName(const std::string& text) {
  size_t parts = 0;
  size_t begin = 0;
  while (true) {
    const size_t end = text.find('_', begin);
    // For the last part `end` is npos, so substr takes the rest; an empty part, as in "1__2" or a
    // trailing "_", fails IsDigits.
    if (!IsDigits(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin))) return false;
    ++parts;
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  // Example: "1_2_3" gives three parts and passes; "1_2" and "1_2_3_4" fail.
  return parts == kVersionParts;
}

bool IsMd5FileName(const std::string& text) {
  if (text.size() != kMd5Length) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool ReadPreDownloadGateAnswer(const GateDocument& answer, std::vector<std::string>* downloadAddresses,
                               std::vector<std::string>* preDownloadAddresses, std::string* errors) {
  downloadAddresses->clear();
  preDownloadAddresses->clear();
  if (!answer.parsed()) {
    *errors = answer.errors().empty() ? kEmptyAnswer : answer.errors();
    return false;
  }
  *downloadAddresses = CollectAddresses(answer.root(), kDlcAddr);
  if (downloadAddresses->empty()) {
    *errors = kGetDlcAddrFailed;
    return false;
  }
  Json::Value others;
  // A missing or unreadable "Others" document leaves the pre-download list empty, and the call
  // still succeeds.
  if (ParseOthers(answer.root(), &others)) *preDownloadAddresses = CollectAddresses(others, kPreDlcAddr);
  errors->clear();
  return true;
}

int64_t PreDownloadBytes(const VersionMap& update, const VersionMap& patches, int32_t patchOption) {
  // A patch option of zero or less, or an empty patch list, counts every file whole.
  const bool usePatches = patchOption > 0 && !patches.empty();
  int64_t bytes = 0;
  for (const auto& [name, entry] : update) {
    auto patch = usePatches ? patches.find(name) : patches.end();
    bytes += patch != patches.end() ? patch->second.size : entry.size;
  }
  return bytes;
}

}  // namespace zrn::states
