// The user's own font folder and fonts known only to the running process
// (fontconfig). Stands in for the Windows font folder and its registry key.
// Any thread; fontconfig's configuration is process-wide.
#pragma once

#include <string>

namespace zrn::platform {

// "$XDG_DATA_HOME/fonts" (default ~/.local/share/fonts), where fontconfig
// finds fonts installed for this user; empty when no home is known.
[[nodiscard]] std::string UserFontFolder();

// Makes the font file usable by this process at once, without installing
// it (FcConfigAppFontAddFile on the current configuration). False when the
// file is missing or not a font. Text layout that caches its font map must
// be told to reload it afterwards.
[[nodiscard]] bool RegisterProcessFont(const std::string& path);

}  // namespace zrn::platform
