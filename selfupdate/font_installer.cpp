/*
 * Writes each carried font into the folder unless a file of that name is already there, then
 * registers it for this process. The pending font update is applied only after every font
 * succeeds. A failure partway leaves the earlier fonts written and registered.
 */
#include "selfupdate/font_installer.h"

#include "files/file_io.h"
#include "files/path_util.h"
#include "selfupdate/post_update_steps.h"
#include "platform/fonts.h"

namespace zrn {

bool InstallFonts(const std::vector<CarriedFont>& fonts, const std::string& fontFolder) {
  if (fontFolder.empty()) return false;
  CreateFolders(fontFolder);
  for (const CarriedFont& font : fonts) {
    std::string path = fontFolder + "/" + font.file;
    // An empty font body fails before its file is written.
    if (font.bytes.empty()) return false;
    if (!FileExists(path) && !WriteWholeFileAtomic(path, std::string(font.bytes))) return false;
    if (!platform::RegisterProcessFont(path)) return false;
  }
  PostUpdateFolders folders;
  folders.fonts = fontFolder;
  ApplyFontUpdate(folders);
  return true;
}

void RemoveFonts(const std::vector<CarriedFont>& fonts, const std::string& fontFolder) {
  if (fontFolder.empty()) return;
  for (const CarriedFont& font : fonts) RemoveFile(fontFolder + "/" + font.file);
}

}  // namespace zrn
