// The four font files linked into launcher.exe.
#pragma once

#include <vector>

#include "patch/font_installer.h"

namespace zrn {

[[nodiscard]] std::vector<CarriedFont> CarriedFonts();

}  // namespace zrn
