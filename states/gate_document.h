// A gate answer, parsed once as it arrives: the address lists, the switches,
// the "Others" document and the remote map of "CDN" are all read from it.
// Worker thread.
#pragma once

#include <json/json.h>

#include <string>

#include "states/answer_document.h"

namespace zrn::states {

class GateDocument : public AnswerDocument {
 public:
  [[nodiscard]] size_t limit() const override;
  bool Read(std::string_view text) override;

  [[nodiscard]] bool parsed() const { return parsed_; }
  [[nodiscard]] const Json::Value& root() const { return root_; }
  // The parser's messages when the answer did not parse.
  [[nodiscard]] const std::string& errors() const { return errors_; }
  // Also frees the answer once it was used (it may carry a whole map).
  void Clear() override;

 private:
  Json::Value root_;
  std::string errors_;
  bool parsed_ = false;
};

}  // namespace zrn::states
