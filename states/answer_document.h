// A document a state asks the servers for, read once as it arrives: the
// transfer port hands the text of every answer to it, and an answer that is
// no JSON document fails that attempt, so the next mirror is tried. The
// state then takes what was read. Worker thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace zrn::states {

class AnswerDocument {
 public:
  virtual ~AnswerDocument() = default;

  // The largest answer taken; a longer one is refused as it arrives.
  [[nodiscard]] virtual size_t limit() const = 0;
  // Reads `text` in place of any earlier answer; false when it is no JSON
  // document.
  virtual bool Read(std::string_view text) = 0;
  // Forgets what was read (an answer refused after it arrived).
  virtual void Clear() = 0;
};

}  // namespace zrn::states
