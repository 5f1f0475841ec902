/*
 * Tracks which mirror a request is on and how many attempts that mirror has used.
 */
#include "transfer/mirror_cursor.h"

#include <utility>

namespace zrn {

MirrorCursor::MirrorCursor(MirrorList mirrors, int32_t attemptsPerMirror, int32_t attempts, int32_t index)
    : mirrors_(std::move(mirrors)), attemptsPerMirror_(attemptsPerMirror), attempts_(attempts), index_(index) {}

bool MirrorCursor::HasMirror() const {
  return mirrors_ && index_ >= 0 && static_cast<size_t>(index_) < mirrors_->size();
}

bool MirrorCursor::CountFailure() {
  // Example: with two attempts per mirror, the first failure stays on mirror 0 and the second
  // moves to mirror 1.
  if (++attempts_ >= attemptsPerMirror_) {
    attempts_ = 0;
    ++index_;
  }
  return HasMirror();
}

}  // namespace zrn
