/*
 * Builds the launcher's version map and writes it atomically into the launcher folder. The map
 * lists a fixed set of file names plus every file under the cef folder, each with its MD5 and
 * size, together with the version string.
 */
#include "selfupdate/make_version.h"

#include <json/json.h>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "files/path_util.h"

namespace zrn {

namespace {

// These come first in the map list, in this order, ahead of the cef files.
const char* const kFixedFiles[] = {
    "launcher.exe",
    "resources.zip",
    "SourceHanSansCNRegular.ttf",
    "SourceHanSansCNBold.ttf",
    "Quadrat-Serial-Regular.ttf",
    "quadrat-serial-boldXXX.ttf",  // sic: kept as the system spells it
};

}  // namespace

std::vector<std::string> LauncherMapFiles(const std::string& launcherFolder) {
  std::vector<std::string> files(std::begin(kFixedFiles), std::end(kFixedFiles));
  std::string root = NormalizePath(launcherFolder, true);
  std::vector<std::string> browserFiles;
  // Each listed path is cut to be relative to the root; for example, root "/l/" and "/l/cef/a.pak"
  // give "cef/a.pak".
  if (ListFilesRecursive(root + "cef", {}, &browserFiles) > 0) {
    for (const std::string& path : browserFiles) files.push_back(path.substr(root.size()));
  }
  return files;
}

bool MakeVersion(const std::string& launcherFolder, const std::string& version) {
  std::string root = NormalizePath(launcherFolder, true);
  Json::Value list(Json::objectValue);
  for (const std::string& relative : LauncherMapFiles(launcherFolder)) {
    std::string digest;
    int64_t size = 0;
    // A file that cannot be hashed is left out of the list, and the map is still written.
    if (!FileMd5(root + relative, &digest, &size)) continue;
    Json::Value entry;
    entry["md5"] = digest;
    entry["size"] = static_cast<Json::Int64>(size);
    list[NormalizePath(relative, false)] = entry;
  }
  Json::Value map;
  map["list"] = list;
  map["version"] = version.empty() ? kDefaultLauncherVersion : version;
  return WriteWholeFileAtomic(root + kLauncherVersionMapFile, JsonToText(map));
}

}  // namespace zrn
