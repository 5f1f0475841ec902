// Names and folders of a published root, the tree a static web server serves
// as gate and content servers:
//   <root>/game/<version>/              game release ("DlcAddr", "PreDlcAddr")
//       version_map.txt, the files, patchs/<old version>/patch_list.txt and .patch files
//   <root>/launcher/<version with "_">/ launcher release ("DlcAddr" of "Others")
//       launcher_version_map.txt, the files, patchs/<old version with "_">/...
//   <root>/gate/get/urls                gate answer, served for any query
// Stateless; any thread.
#pragma once

#include <string>

#include "states/document_role.h"
#include "states/state_names.h"

namespace zrn::publish {

inline constexpr char kGameFolder[] = "game";
inline constexpr char kLauncherFolder[] = "launcher";
inline constexpr char kGameMapName[] = "version_map.txt";
inline constexpr char kLauncherMapName[] = "launcher_version_map.txt";
inline constexpr const char* kPatchFolder = states::kPatchFolder;
inline constexpr char kPatchListName[] = "patch_list.txt";
inline constexpr char kPatchSuffix[] = ".patch";
inline constexpr char kGateAnswerPath[] = "gate/get/urls";
inline constexpr char kVersionEntry[] = "version";
inline constexpr char kListMember[] = "list";
inline constexpr const char* kRoleMember = states::kRoleMember;
inline constexpr const char* kDefaultProduct = states::kProductName;

enum class ReleaseKind { kGame, kLauncher };

// "game" or "launcher" into `kind`; false for anything else.
[[nodiscard]] bool ParseReleaseKind(const std::string& text, ReleaseKind* kind);

[[nodiscard]] const char* KindFolder(ReleaseKind kind);
[[nodiscard]] const char* MapName(ReleaseKind kind);
// The role kinds of a release's map and of its patch lists.
[[nodiscard]] const char* MapRoleKind(ReleaseKind kind);
[[nodiscard]] const char* PatchListRoleKind(ReleaseKind kind);

// Game versions are three decimal numbers joined by "_"; launcher versions
// are dot-separated decimal numbers ("1.0.0"). False with a reason otherwise.
[[nodiscard]] bool CheckVersion(ReleaseKind kind, const std::string& version, std::string* error);

// The version as it appears in folder and patch paths: launcher versions
// with every "." replaced by "_".
[[nodiscard]] std::string VersionPathName(ReleaseKind kind, const std::string& version);

// <root>/<kind folder>/<version path name>
[[nodiscard]] std::string ReleaseFolder(const std::string& root, ReleaseKind kind, const std::string& version);

// A relative name that stays inside its folder and can be a file name on a
// player's disk: IsConfinedRelativePath, and no "\".
[[nodiscard]] bool IsConfinedName(const std::string& name);

// A confined name that launchers take for a release of `kind`: a launcher
// release names only the launcher's own files (launcher.exe, resources.zip,
// top-level fonts, cef/...).
[[nodiscard]] bool IsPublishableName(ReleaseKind kind, const std::string& name);

// Why launchers leave the file `name` of a release uninstalled (a game
// release's "launcher.exe" belongs to the launcher); empty when they install it.
[[nodiscard]] std::string UninstalledReason(ReleaseKind kind, const std::string& name);

}  // namespace zrn::publish
