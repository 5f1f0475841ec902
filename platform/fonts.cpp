/*
 * Derives the per-user font folder from the data home and hands single font files to fontconfig's
 * current configuration for this process only.
 */
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

#include "platform/user_folders.h"

namespace zrn::platform {

std::string UserFontFolder() {
  std::string data = DataHomeFolder();
  return data.empty() ? std::string() : data + "/fonts";
}

bool RegisterProcessFont(const std::string& path) {
  return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

}  // namespace zrn::platform
