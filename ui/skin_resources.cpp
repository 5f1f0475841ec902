/*
 * Loads the skin and keeps a copy of its texts for other threads. Startup, Reload and
 * SwitchLanguage each open or reload the kit, publish a snapshot of its string table, and the last
 * two then read the common configuration, whose overrides change those strings. The snapshot is a
 * shared pointer swapped under textsLock_, so TextOnAnyThread reads off the UI thread while
 * publishing goes on; before the first publish it returns empty strings.
 */
#include "ui/skin_resources.h"

#include "app/launcher_context.h"
#include "config/font_roles.h"
#include "config/language_table.h"
#include "files/file_io.h"
#include "files/path_util.h"
#include "kit/base/string_table.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/ui_constants.h"
#include "states/mode_files.h"
#include "states/state_names.h"

namespace zrn::ui {

namespace {

constexpr char kResourceRoot[] = "resources/";
constexpr char kTheme[] = "themes/default";
constexpr char kThemeFolder[] = "resources/themes/default/";

}  // namespace

SkinResources::SkinResources(kit::ui::GlobalManager& global, LauncherContext& context, std::string root,
                             std::string_view embedded)
    : global_(global), context_(context), root_(std::move(root)), embedded_(embedded) {}

bool SkinResources::LoadSkinResources() {
  const std::string zip = JoinPath(root_, kit::ui::kSkinArchiveName);
  if (FileExists(zip)) {
    // A copy keeps "resources.zip" free for an update to replace.
    const std::string copy = JoinPath(context_.data().folders.update, states::kSkinCopyFile);
    // A failure at any step here (folder, copy or open) falls through to the embedded archive
    // below.
    if (CreateFolders(context_.data().folders.update) && CopyFileReplacing(zip, copy) &&
        global_.reader().OpenArchive(copy)) {
      // A skin without some window's layout (or image) takes the built-in one's.
      if (!embedded_.empty()) (void)global_.reader().SetFallbackArchiveBytes(std::string(embedded_));
      return true;
    }
  }
  return !embedded_.empty() && global_.reader().OpenArchiveBytes(std::string(embedded_));
}

bool SkinResources::Startup(const std::string& languageCode) {
  // The archive and fonts are set up before the kit starts; the archive's result is not needed,
  // since the kit can start without one.
  LoadSkinResources();
  ApplyFonts();
  const bool started = global_.Startup(kResourceRoot, kTheme, languageCode);
  PublishTexts();
  return started;
}

bool SkinResources::LoadCommonConfig() {
  SkinFileReader reader = [this](const std::string& name, std::string* bytes) {
    std::optional<std::string> read = global_.reader().ReadFile(kThemeFolder + name);
    if (read) *bytes = std::move(*read);
    return read.has_value();
  };
  // On a failed read it returns before any override is applied or any text republished.
  if (!config_.Load(reader, BuildChannel(), global_.language())) return false;
  config_.ApplyOverrides(&global_.strings());
  // Open windows take the overridden strings again, and the snapshot is republished so other
  // threads see them too.
  global_.windows().ReapplyTexts();
  PublishTexts();
  return true;
}

void SkinResources::PublishTexts() {
  // The table is copied before the lock is taken, so the lock covers only the pointer swap.
  auto copy = std::make_shared<const kit::StringTable>(global_.strings());
  std::lock_guard<std::mutex> guard(textsLock_);
  texts_ = std::move(copy);
}

std::string SkinResources::TextOnAnyThread(const std::string& id) const {
  std::shared_ptr<const kit::StringTable> texts;
  {
    std::lock_guard<std::mutex> guard(textsLock_);
    // Only the pointer is copied under the lock; the lookup runs on that snapshot outside it,
    // untouched by a later publish.
    texts = texts_;
  }
  return texts ? texts->Lookup(id) : std::string();
}

bool SkinResources::Reload() {
  LoadSkinResources();
  global_.Reload();
  // Also published here so the reloaded texts reach other threads even when the configuration then
  // fails to load.
  PublishTexts();
  return LoadCommonConfig();
}

bool SkinResources::SwitchLanguage(const std::string& code) {
  // The same language changes nothing and returns false, so no refresh follows.
  if (code == global_.language()) return false;
  // The language is set first because ApplyFonts picks the button fonts from global_.language().
  global_.SetLanguage(code);
  ApplyFonts();
  global_.Reload();
  PublishTexts();
  return LoadCommonConfig();
}

void SkinResources::ApplyFonts() {
  // Only once the carried fonts made it in (their families are set then).
  if (global_.fonts().roleFamilies(kSystemFontRole)[0].empty()) return;
  const FontFamilies button = ButtonFontFamilies(LanguageIndex(global_.language()));
  global_.fonts().SetRoleFamilies(kButtonFontRole, {button.normal, button.bold, button.italic});
}

}  // namespace zrn::ui
