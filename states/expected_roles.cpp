/*
 * Builds the document role each chain request expects, and records which releases a parsed gate
 * answer announced so later roles can carry those versions.
 */
#include "states/expected_roles.h"

#include <json/json.h>

#include "states/gate_answer.h"
#include "states/state_names.h"

namespace zrn::states {

DocumentRole GateAnswerRole(const StateData& data) {
  return DocumentRole{.kind = kRoleGate, .qa = data.gate.qaGate, .key = GateKey(data)};
}

DocumentRole CurrentMapRole(int32_t mode, const StateData& data) {
  // Launcher mode takes the announced launcher release; every other mode takes the announced game
  // release.
  if (mode == kLauncherMode) return DocumentRole{.kind = kRoleLauncherMap, .version = data.announced.launcher};
  return DocumentRole{.kind = kRoleGameMap, .version = data.announced.game};
}

DocumentRole NextMapRole(const StateData& data) {
  return DocumentRole{.kind = kRoleGameMap, .version = data.announced.next};
}

DocumentRole PatchListRole(int32_t mode, const std::string& from, const std::string& version) {
  return DocumentRole{.kind = mode == kLauncherMode ? kRoleLauncherPatches : kRoleGamePatches,
                      .version = version,
                      .from = from};
}

void NoteAnnouncedReleases(const Json::Value& gateAnswer, StateData* data) {
  // Cleared first, so an answer that is not an object, or whose role member is not an object,
  // leaves every release empty.
  data->announced = {};
  if (!gateAnswer.isObject() || !gateAnswer[kRoleMember].isObject()) return;
  const Json::Value& role = gateAnswer[kRoleMember];
  // A member that is missing or not a string counts as an empty release.
  const auto text = [&role](const char* name) { return role[name].isString() ? role[name].asString() : ""; };
  data->announced = {text("game"), text("launcher"), text("next")};
}

}  // namespace zrn::states
