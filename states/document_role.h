// The role object ("zrn") that binds a signed document to what it is: its
// kind, its product and its release, a patch list also to the version it
// starts from, a gate answer to its channel (and, where it names one, the key
// it answers for). With signatures in force a genuine document served in
// another's place (a patch list at a map's address, an older release's map,
// another product's map) is refused. List-form documents and gate answers
// carry it at the top; game maps, whose top-level members are their files,
// inside their "version" entry, which no reader takes for a file. Plain
// values and pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace zrn::states {

inline constexpr char kRoleMember[] = "zrn";
inline constexpr char kRoleGate[] = "gate";
inline constexpr char kRoleGameMap[] = "game-map";
inline constexpr char kRoleLauncherMap[] = "launcher-map";
inline constexpr char kRoleGamePatches[] = "game-patches";
inline constexpr char kRoleLauncherPatches[] = "launcher-patches";
// The product this launcher installs.
inline constexpr char kProductName[] = "zerathyn";

// What a requester expects a document to be.
struct DocumentRole {
  std::string kind;
  std::string version;  // the release it must belong to; empty: any
  std::string from;     // patch lists: the installed version they start from
  bool qa = false;      // gate answers: the channel asked
  std::string key;      // gate answers: the key asked
};

// Empty when `text` carries a role object matching `expected` (and this
// launcher's product), else the reason it is refused.
[[nodiscard]] std::string RoleMismatch(std::string_view text, const DocumentRole& expected);

// The role object's text found in a document: the top-level member "zrn", or
// the one inside a top-level "version" object; empty when there is none. A
// scan of the document's structure, cheap next to a parse of a large map.
[[nodiscard]] std::string FindRoleText(std::string_view text);

}  // namespace zrn::states
