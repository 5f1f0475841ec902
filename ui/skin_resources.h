// The launcher's skin on the UI thread: opens the skin archive (a copy of
// "resources.zip" beside the launcher, else the archive carried by the
// executable), starts the kit with its strings, keeps the common
// configuration of the current language and channel, and switches language.
// UI thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "config/common_config.h"

namespace kit {
class StringTable;
}  // namespace kit

namespace kit::ui {
class GlobalManager;
}  // namespace kit::ui

namespace zrn {
class LauncherContext;
}  // namespace zrn

namespace zrn::ui {

class SkinResources {
 public:
  // `root` is the working folder (with "resources.zip" and "update");
  // `embedded` the archive carried by the executable (may be empty).
  SkinResources(kit::ui::GlobalManager& global, LauncherContext& context, std::string root,
                std::string_view embedded);

  // Opens the skin archive: the copy "update/tmp_resources.zip" of
  // "resources.zip" when there is one, else the embedded archive. False when
  // neither opens (the kit then reads the "resources" folder on disk).
  bool LoadSkinResources();
  // LoadSkinResources and the kit's start-up in `languageCode`.
  bool Startup(const std::string& languageCode);
  // Reads the common configuration for the current language and channel
  // and applies its string overrides; false (and the old one kept) when it
  // cannot be read.
  bool LoadCommonConfig();
  // After a new skin was installed: archive, kit reload, configuration.
  // True when the configuration loaded.
  bool Reload();
  // The language switch: kit language, button fonts, reload and
  // configuration; true when the main window should refresh (2225).
  bool SwitchLanguage(const std::string& code);

  [[nodiscard]] const CommonConfig& config() const { return config_; }
  // A text of the current language for any thread (the states' dialogs
  // and records): read from a copy taken after each load.
  [[nodiscard]] std::string TextOnAnyThread(const std::string& id) const;

 private:
  void ApplyFonts();
  void PublishTexts();

  kit::ui::GlobalManager& global_;
  LauncherContext& context_;
  std::string root_;
  std::string_view embedded_;
  CommonConfig config_;
  mutable std::mutex textsLock_;
  std::shared_ptr<const kit::StringTable> texts_;  // under textsLock_
};

}  // namespace zrn::ui
