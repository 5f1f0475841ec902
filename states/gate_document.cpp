/*
 * Holds a gate answer parsed as JSON and keeps the parser's messages.
 */
#include "states/gate_document.h"

#include "files/json_util.h"
#include "transfer/transfer_names.h"

namespace zrn::states {

size_t GateDocument::limit() const { return transfer::kMaxGateAnswer; }

bool GateDocument::Read(std::string_view text) {
  Clear();
  parsed_ = ParseJson(text, &root_, &errors_);
  // A failed parse leaves an empty root, never a partial one.
  if (!parsed_) root_ = Json::Value();
  return parsed_;
}

void GateDocument::Clear() {
  root_ = Json::Value();
  errors_.clear();
  parsed_ = false;
}

}  // namespace zrn::states
