#include "selfupdate/executable_swap.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_io.h"

namespace zrn {

bool ExecutableSwap::Install(const std::string& source) {
  struct stat installed {};
  if (stat(target_.c_str(), &installed) != 0) return false;
  RemoveFile(previous_);
  // A second name for the installed file costs nothing; a copy where links are not possible.
  if (link(target_.c_str(), previous_.c_str()) != 0 && !CopyFileReplacing(target_, previous_)) return false;
  // The download has no execute bits: it takes the installed file's mode.
  if (chmod(source.c_str(), (installed.st_mode & 07777) | S_IXUSR) == 0 && CopyFileReplacing(source, target_)) {
    return true;
  }
  RemoveFile(previous_);
  return false;
}

void ExecutableSwap::Commit() { RemoveFile(previous_); }

bool ExecutableSwap::Restore() { return rename(previous_.c_str(), target_.c_str()) == 0; }

}  // namespace zrn
