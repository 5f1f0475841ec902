// The four fonts the launcher carries: installed into the user's font folder
// when missing, made usable by the running process at once, and removed
// before a launcher update brings new ones. Runs on the UI thread at start
// and in the exiting launcher.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zrn {

struct CarriedFont {
  std::string file;        // file name in the font folder, e.g. "SourceHanSansCNBold.ttf"
  std::string_view bytes;  // the font as carried by the executable
};

// For each font: writes it into `fontFolder` when no file of that name is
// there (an existing file is never overwritten) and registers it for this
// process. Then applies a pending font update. False, and stop, at the first
// font that cannot be written completely or registered.
[[nodiscard]] bool InstallFonts(const std::vector<CarriedFont>& fonts, const std::string& fontFolder);

// Deletes the carried fonts' files from `fontFolder`; failures are ignored.
void RemoveFonts(const std::vector<CarriedFont>& fonts, const std::string& fontFolder);

}  // namespace zrn
