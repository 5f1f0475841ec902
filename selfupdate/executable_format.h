// Whether a file is a program this machine runs the way it runs the
// launcher: an ELF executable or position-independent executable of the
// running launcher's class, byte order and machine. A patch, an archive or a
// build for another processor is none, however it is named. Stateless; any
// thread.
#pragma once

#include <string>

namespace zrn {

// Why `path` is not such a program (unreadable, not ELF, another class, byte
// order or machine, or an object that is not a program); empty when it is.
[[nodiscard]] std::string ForeignProgramReason(const std::string& path);

}  // namespace zrn
