/*
 * Builds and writes the gate answer: a JSON document with the game release's addresses under each
 * web base, optionally the game's map text, an Others object stored as text, and a role object
 * describing the answer. Every release it names must already have its map file under the publish
 * root, and any failed check stops the build with an error before anything is written. Write then
 * signs the text into the answer file.
 */
#include "tools/publish/gate_writer.h"

#include <json/json.h>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/path_util.h"
#include "tools/publish/server_layout.h"

namespace zrn::publish {
namespace {

bool IsWebAddress(const std::string& base) {
  return base.rfind("http://", 0) == 0 || base.rfind("https://", 0) == 0;
}

// The addresses of one published release below every base; the release must exist.
bool ReleaseAddresses(const GateRequest& request, ReleaseKind kind, const std::string& version,
                      Json::Value* addresses, std::string* error) {
  if (!CheckVersion(kind, version, error)) return false;
  const std::string folder = ReleaseFolder(request.root, kind, version);
  if (!FileExists(folder + "/" + MapName(kind))) {
    *error = folder + ": version " + version + " is not published";
    return false;
  }
  *addresses = Json::Value(Json::arrayValue);
  for (const std::string& base : request.bases) {
    // One address per base, in base order: the normalized base, the kind's folder, the version's
    // path name and a closing "/".
    addresses->append(NormalizePath(base, true) + KindFolder(kind) + "/" + VersionPathName(kind, version) + "/");
  }
  return true;
}

bool BuildOthers(const GateRequest& request, Json::Value* others, std::string* error) {
  (*others)["PatchOption"] = request.patch_option;
  (*others)["UseWebExtraParam"] = request.use_web_extra_param;
  (*others)["PreDlcCheck"] = request.pre_download_check;
  // Checked only when asked for; the launcher's addresses go to Others.DlcAddr, while the game's
  // go to the top-level DlcAddr.
  if (!request.launcher_version.empty() &&
      !ReleaseAddresses(request, ReleaseKind::kLauncher, request.launcher_version, &(*others)["DlcAddr"], error)) {
    return false;
  }
  if (!request.next_version.empty() &&
      !ReleaseAddresses(request, ReleaseKind::kGame, request.next_version, &(*others)["PreDlcAddr"], error)) {
    return false;
  }
  if (!request.activity_address.empty()) (*others)["ActivityAddr"] = request.activity_address;
  if (!request.force_update_launcher.empty()) (*others)["ForceUpdateLauncher"] = request.force_update_launcher;
  if (!request.trans_to_game.empty()) {
    std::string messages;
    // TransToGame is stored as parsed JSON, not as text, so text that is not JSON stops the build.
    if (!ParseJson(request.trans_to_game, &(*others)["TransToGame"], &messages)) {
      *error = "TransToGame is not JSON: " + messages;
      return false;
    }
  }
  return true;
}

// What the answer is: the gate's, for this product and channel (and key),
// naming the releases it points the launcher to.
Json::Value RoleObject(const GateRequest& request) {
  Json::Value role(Json::objectValue);
  role["kind"] = states::kRoleGate;
  role["product"] = request.product;
  role["qa"] = request.qa;
  if (!request.gate_key.empty()) role["key"] = request.gate_key;
  role["game"] = request.game_version;
  if (!request.launcher_version.empty()) role["launcher"] = request.launcher_version;
  if (!request.next_version.empty()) role["next"] = request.next_version;
  return role;
}

}  // namespace

bool GateWriter::Build(const GateRequest& request, std::string* answer, std::string* error) {
  // The bases are checked before anything is read from disk.
  if (request.bases.empty()) {
    *error = "no base address given";
    return false;
  }
  for (const std::string& base : request.bases) {
    if (!IsWebAddress(base)) {
      *error = base + ": a base address must begin with http:// or https://";
      return false;
    }
  }
  Json::Value root(Json::objectValue);
  // The game release is always required, whatever else the request names.
  if (!ReleaseAddresses(request, ReleaseKind::kGame, request.game_version, &root["DlcAddr"], error)) return false;
  if (request.include_map) {
    const std::string map_path = ReleaseFolder(request.root, ReleaseKind::kGame, request.game_version) + "/" +
                                 kGameMapName;
    std::string text;
    if (!ReadWholeFile(map_path, &text)) {
      *error = map_path + ": cannot be read";
      return false;
    }
    // The map file's text is embedded as one JSON string.
    root["CDN"] = text;
  }
  Json::Value others(Json::objectValue);
  if (!BuildOthers(request, &others, error)) return false;
  // Others is serialized to text and stored as a string inside the answer, not as a nested object.
  root["Others"] = JsonToText(others);
  root[kRoleMember] = RoleObject(request);
  *answer = JsonToText(root);
  return true;
}

bool GateWriter::Write(const GateRequest& request, std::string* written_path, std::string* error) {
  std::string answer;
  if (!Build(request, &answer, error)) return false;
  *written_path = request.output.empty() ? NormalizePath(request.root, true) + kGateAnswerPath : request.output;
  std::string folder, name;
  // Folders are created only when the path splits into a folder and a name.
  if (SplitPath(*written_path, &folder, &name)) CreateFolders(folder);
  return WriteSignedDocument(*written_path, answer, request.key, error);
}

}  // namespace zrn::publish
