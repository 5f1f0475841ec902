/*
 * Prepares the user settings, install record and install id before the UI starts. Each record is
 * loaded from the save folder; if that fails it is replaced by defaults and written back. A
 * first-time settings record also takes the locale's language and a default game folder. The
 * install id is read after the settings because its second location depends on gamePath. The
 * language override and normalisation come last and only change memory.
 */
#include "config/settings_startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/config_paths.h"
#include "config/language_table.h"
#include "files/file_io.h"
#include "files/path_util.h"
#include "files/working_folders.h"

namespace zrn {
namespace {

// "Can be opened for reading" - a folder of that name does not count.
bool IsReadableFile(const std::string& path) {
  // The type check uses fstat on the descriptor that was opened, so the file tested for being
  // regular is the same one the open reached.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  close(fd);
  return regular;
}

}  // namespace

std::string DefaultGamePath(const std::string& launcherFolder) {
  const std::string folder = NormalizePath(launcherFolder, true);
  if (IsReadableFile(folder + kGameExecutable)) {
    std::string itself = NormalizePath(launcherFolder, false);
    return itself.empty() ? folder : itself;  // the root folder keeps its "/"
  }
  return DefaultGameFolderFor(launcherFolder);
}

std::string ReadInstallId(const std::string& saveFolder, const std::string& gamePath) {
  std::string id;
  if (ReadWholeFile(JoinPath(saveFolder, kInstallIdFile), &id)) return id;
  const std::string gameSave = JoinPath(gamePath, kGameSaveFolder);
  if (!gamePath.empty() && ReadWholeFile(JoinPath(gameSave, kInstallIdFile), &id)) return id;
  return {};
}

SettingsStartupFlags RunSettingsStartup(const SettingsStartupInput& input, UserSettings* settings,
                                        InstallRecord* record, std::string* installId) {
  CreateFolders(input.saveFolder);
  SettingsStartupFlags flags;

  const std::string settingsFile = UserSettingsPath(input.saveFolder);
  if (!settings->Load(settingsFile)) {
    *settings = UserSettings{};
    flags.firstRun = true;
    flags.askCloseAction = true;
    settings->languageType = input.localeLanguage ? input.localeLanguage() : kEnglish;
    settings->gamePath = DefaultGamePath(input.launcherFolder);
    settings->Save(settingsFile);
  }

  const std::string recordFile = InstallRecordPath(input.saveFolder);
  if (!record->Load(recordFile)) {
    *record = InstallRecord{};
    record->Save(recordFile);
  }

  *installId = ReadInstallId(input.saveFolder, settings->gamePath);

  // This covers a loaded file whose gamePath was empty, and only memory changes. In that case the
  // install id above was looked up in the save folder alone.
  if (settings->gamePath.empty()) settings->gamePath = DefaultGameFolderFor(input.launcherFolder);

  // For this run only: the file keeps the stored index.
  if (const int overridden = LanguageIndex(input.languageOverride); overridden >= 0) {
    settings->languageType = overridden;
  }
  // This also runs for a stored index of 2, 3, 17 or out of range, so such a value becomes 0 in
  // memory while the file keeps it.
  settings->SetLanguage(NormalizeLanguage(settings->languageType));
  return flags;
}

}  // namespace zrn
