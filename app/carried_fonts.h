// The four font files linked into launcher.exe.
#pragma once

#include <vector>

#include "selfupdate/font_installer.h"

namespace zrn {

[[nodiscard]] std::vector<CarriedFont> CarriedFonts();

}  // namespace zrn
