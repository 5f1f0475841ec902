// Which files a launcher release may name: the launcher's executable, skin,
// fonts and browser files. Nothing else of the launcher's folder (its
// settings, records and working files) is ever replaced by an update. Pure;
// any thread.
#pragma once

#include <string>

namespace zrn::states {

[[nodiscard]] bool IsLauncherFile(const std::string& name);

}  // namespace zrn::states
