// The gate request path and the pieces of a gate answer that several states
// read: address lists and the launcher-mode "Others" document. Pure
// functions; any thread.
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

#include "states/state_data.h"

namespace zrn::states {

// The key a gate request asks for, without any white space.
[[nodiscard]] std::string GateKey(const StateData& data);

// "get/urls?key=..." with the device identifier and the QA switch, without
// any white space.
[[nodiscard]] std::string GatePath(const StateData& data);

// The member `name` found by the member search: every element's text of an
// array, else the value's own text. Empty when absent.
[[nodiscard]] std::vector<std::string> CollectAddresses(const Json::Value& object, const char* name);

// The JSON document held as text by the member "Others"; false when it is
// missing or does not parse.
[[nodiscard]] bool ParseOthers(const Json::Value& answer, Json::Value* others);

// The patch-list path of an installed version: "patchs/<version>/patch_list.txt".
[[nodiscard]] std::string PatchListPath(const std::string& version);
// The patch path of an entry: "patchs/<version>/<name>.patch".
[[nodiscard]] std::string PatchFilePath(const std::string& version, const std::string& name);

}  // namespace zrn::states
