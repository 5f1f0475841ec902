// Puts a new launcher executable in place while the one it replaces stays
// beside it ("<target>.previous") until the new one has shown that it
// starts: Commit then lets the previous one go, Restore puts it back in one
// rename. Replace run only; not shared between threads.
#pragma once

#include <string>

namespace zrn {

inline constexpr char kPreviousSuffix[] = ".previous";

class ExecutableSwap {
 public:
  explicit ExecutableSwap(const std::string& target) : target_(target), previous_(target + kPreviousSuffix) {}

  // Keeps the installed executable as the previous one, then copies `source`
  // over the target in one rename, with the installed file's mode and
  // executable. False, with the target untouched, when either fails.
  [[nodiscard]] bool Install(const std::string& source);
  // The new executable started: the previous one is removed.
  void Commit();
  // The new executable did not start: the previous one is the target again.
  [[nodiscard]] bool Restore();

 private:
  std::string target_;
  std::string previous_;
};

}  // namespace zrn
