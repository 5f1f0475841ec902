#include "tools/publish/server_layout.h"

#include <algorithm>
#include <cctype>

#include "files/path_util.h"
#include "states/document_role.h"
#include "states/launcher_files.h"

namespace zrn::publish {
namespace {

bool IsNumberList(const std::string& text, char separator, size_t parts) {
  const std::vector<std::string> pieces = SplitText(text, separator);
  if (pieces.size() != parts || text.back() == separator) return false;
  return std::all_of(pieces.begin(), pieces.end(), [](const std::string& piece) {
    return !piece.empty() && piece.size() <= 9 &&
           std::all_of(piece.begin(), piece.end(), [](unsigned char c) { return std::isdigit(c); });
  });
}

}  // namespace

bool ParseReleaseKind(const std::string& text, ReleaseKind* kind) {
  if (text == "game") {
    *kind = ReleaseKind::kGame;
  } else if (text == "launcher") {
    *kind = ReleaseKind::kLauncher;
  } else {
    return false;
  }
  return true;
}

const char* KindFolder(ReleaseKind kind) { return kind == ReleaseKind::kGame ? kGameFolder : kLauncherFolder; }

const char* MapName(ReleaseKind kind) { return kind == ReleaseKind::kGame ? kGameMapName : kLauncherMapName; }

bool CheckVersion(ReleaseKind kind, const std::string& version, std::string* error) {
  const bool game = kind == ReleaseKind::kGame;
  if (!version.empty() && IsNumberList(version, game ? '_' : '.', 3)) return true;
  *error = "version \"" + version + "\" is malformed: a " + (game ? "game" : "launcher") +
           " version is three decimal numbers joined by \"" + (game ? "_" : ".") + "\"";
  return false;
}

std::string VersionPathName(ReleaseKind kind, const std::string& version) {
  std::string name = version;
  if (kind == ReleaseKind::kLauncher) std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

std::string ReleaseFolder(const std::string& root, ReleaseKind kind, const std::string& version) {
  return NormalizePath(root, true) + KindFolder(kind) + "/" + VersionPathName(kind, version);
}

bool IsConfinedName(const std::string& name) {
  // A "\" would become a separator on a player's disk.
  return name.find('\\') == std::string::npos && IsConfinedRelativePath(name);
}

const char* MapRoleKind(ReleaseKind kind) {
  return kind == ReleaseKind::kGame ? states::kRoleGameMap : states::kRoleLauncherMap;
}

const char* PatchListRoleKind(ReleaseKind kind) {
  return kind == ReleaseKind::kGame ? states::kRoleGamePatches : states::kRoleLauncherPatches;
}

std::string UninstalledReason(ReleaseKind kind, const std::string& name) {
  if (kind == ReleaseKind::kGame && name == "launcher.exe") {
    return "launchers never install a game release's launcher.exe";
  }
  return {};
}

bool IsPublishableName(ReleaseKind kind, const std::string& name) {
  return IsConfinedName(name) && (kind == ReleaseKind::kGame || states::IsLauncherFile(name));
}

}  // namespace zrn::publish
