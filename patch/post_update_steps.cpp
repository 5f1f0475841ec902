/*
 * Carries out the update steps that follow a launcher update. Two JSON lists in the update folder
 * name files to move: entries starting with "cef" go into the launcher folder, and ".ttf" entries
 * go into the font folder and also into the launcher folder. Each entry is normalized and joined
 * below both folders with a confinement check before copying. A copied source file is removed only
 * after its copy succeeds.
 */
#include "patch/post_update_steps.h"

#include <vector>

#include "patch/file_io.h"
#include "patch/json_util.h"
#include "patch/path_util.h"
#include "platform/fonts.h"

namespace zrn {

namespace {

// rfind starting at position 0 can match only at index 0, so this is a prefix test.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Copies update/entry to root/entry, creating the target's folders; false
// when either side would leave its folder or the copy fails.
bool CopyConfined(const std::string& updateFolder, const std::string& root, const std::string& entry) {
  std::string source, target, folder, name;
  if (!ConfinedJoin(updateFolder, entry, &source) || !ConfinedJoin(root, entry, &target)) return false;
  // The result of CreateFolders is not checked; a missing folder shows up as a failed copy.
  if (SplitPath(target, &folder, &name)) CreateFolders(folder);
  // Folders created just now may not hide a link; check the target again.
  return ConfinedJoin(root, entry, &target) && CopyFileReplacing(source, target);
}

}  // namespace

int ApplyCefUpdate(const PostUpdateFolders& folders) {
  std::string list = folders.update + "/" + kCefUpdateList;
  std::vector<std::string> entries;
  // A missing or unreadable list means there is nothing to do, and the result is 0.
  if (!ReadJsonStringList(list, &entries)) return 0;
  int moved = 0;
  for (const std::string& raw : entries) {
    std::string entry = NormalizePath(raw, false);
    // This is a plain prefix test, so "cef_data" passes just as "cef/x" does.
    if (!StartsWith(entry, "cef")) continue;
    if (CopyConfined(folders.update, folders.launcher, entry)) {
      RemoveFile(folders.update + "/" + entry);
      ++moved;
    }
  }
  // The list is removed even when some entries did not move, so a later run does not see those
  // entries again.
  RemoveFile(list);
  return moved;
}

int ApplyFontUpdate(const PostUpdateFolders& folders) {
  std::string list = folders.update + "/" + kFontUpdateList;
  std::vector<std::string> entries;
  if (!ReadJsonStringList(list, &entries)) return 0;
  // An empty fonts field falls back to the platform's user font folder. If that is empty too,
  // nothing is installed and the list stays.
  std::string fontFolder = folders.fonts.empty() ? platform::UserFontFolder() : folders.fonts;
  if (fontFolder.empty()) return 0;
  CreateFolders(fontFolder);
  int installed = 0;
  bool failed = false;
  for (const std::string& raw : entries) {
    std::string entry = NormalizePath(raw, false);
    if (!EndsWith(entry, ".ttf") || !IsConfinedRelativePath(entry)) continue;
    if (!CopyConfined(folders.update, fontFolder, entry)) {
      failed = true;
      continue;
    }
    ++installed;
    // The launcher-folder copy is secondary: its failure does not set `failed` and only keeps the
    // source file.
    if (CopyConfined(folders.update, folders.launcher, entry)) RemoveFile(folders.update + "/" + entry);
  }
  // The list is kept when any font copy failed, so a later run retries every entry on it.
  if (!failed) RemoveFile(list);
  return installed;
}

}  // namespace zrn
