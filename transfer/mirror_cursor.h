// The mirror policy of one request, in the manner of aria2's
// InorderURISelector: the mirrors in their order, each tried a fixed number
// of times before the next. A request takes its own copy of the engine's
// mirror list when it is queued, so a later change of that list moves no
// queued or retried request. File ranges and requests into memory both walk
// their mirrors through it. Owned by its request; worker thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zrn {

// The mirror bases a request was queued with; shared by the ranges of one
// file and never changed.
using MirrorList = std::shared_ptr<const std::vector<std::string>>;

class MirrorCursor {
 public:
  MirrorCursor() = default;
  // Starts at mirror `index` with `attempts` already counted against it.
  MirrorCursor(MirrorList mirrors, int32_t attemptsPerMirror, int32_t attempts = 0, int32_t index = 0);

  // Whether the list has no mirror at all.
  [[nodiscard]] bool Empty() const { return !mirrors_ || mirrors_->empty(); }
  // Whether the cursor stands on a mirror of its list.
  [[nodiscard]] bool HasMirror() const;
  // The mirror base to try now; only while HasMirror().
  [[nodiscard]] const std::string& Current() const { return (*mirrors_)[static_cast<size_t>(index_)]; }
  // Counts a failed attempt, moving on to the next mirror after the last
  // attempt on this one; true when a mirror is left to try.
  [[nodiscard]] bool CountFailure();

  [[nodiscard]] int32_t index() const { return index_; }

 private:
  MirrorList mirrors_;
  int32_t attemptsPerMirror_ = 1;
  int32_t attempts_ = 0;
  int32_t index_ = 0;
};

}  // namespace zrn
