// The role each request of the chain expects its document to have, from the
// chain's mode, the installed versions and the releases the gate answer
// announced. Worker thread (reads the state data).
#pragma once

#include <cstdint>
#include <string>

#include <json/json.h>

#include "states/document_role.h"
#include "states/state_data.h"

namespace zrn::states {

// The gate answer asked for with GatePath.
[[nodiscard]] DocumentRole GateAnswerRole(const StateData& data);
// The current release's map of the mode (launcher or game).
[[nodiscard]] DocumentRole CurrentMapRole(int32_t mode, const StateData& data);
// The next game release's map (pre-download).
[[nodiscard]] DocumentRole NextMapRole(const StateData& data);
// A patch list from the installed `from` to `version` (empty: any).
[[nodiscard]] DocumentRole PatchListRole(int32_t mode, const std::string& from, const std::string& version);

// Keeps the releases the role object of a parsed gate answer names ("game",
// "launcher", "next"); a release it does not name is not pinned.
void NoteAnnouncedReleases(const Json::Value& gateAnswer, StateData* data);

}  // namespace zrn::states
