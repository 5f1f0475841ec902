#include "selfupdate/post_update_steps.h"

#include <chrono>
#include <thread>
#include <vector>

#include "files/confined_folder.h"
#include "files/file_io.h"
#include "files/json_util.h"
#include "files/path_util.h"
#include "platform/fonts.h"
#include "platform/named_lock.h"

namespace zrn {

namespace {

// The step lists are worked by one process at a time: the replace run and a
// launcher starting meanwhile would otherwise copy and delete the same files.
constexpr char kStepListLock[] = "_ZRN_UPDATE_STEPS_";
constexpr auto kStepListLockWait = std::chrono::seconds(30);

class StepListLock {
 public:
  StepListLock() {
    auto deadline = std::chrono::steady_clock::now() + kStepListLockWait;
    while (lock_.Acquire(kStepListLock) == platform::NamedLock::Result::kHeldElsewhere &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Without the lock (held too long, or no runtime folder) the steps wait for the next start.
  [[nodiscard]] bool held() const { return lock_.held(); }

 private:
  platform::NamedLock lock_;
};

// Copies update/entry to root/entry, creating the target's folders, through
// both folders' descriptors; false when either side would leave its folder
// (a name, or a link on the way) or the copy fails.
bool CopyConfined(const ConfinedFolder& update, const ConfinedFolder& root, const std::string& entry) {
  return root.CreateFoldersFor(entry) && root.CopyFrom(update, entry, entry);
}

}  // namespace

int ApplyCefUpdate(const PostUpdateFolders& folders) {
  StepListLock lock;
  if (!lock.held()) return 0;
  std::string list = folders.update + "/" + kCefUpdateList;
  std::vector<std::string> entries;
  if (!ReadJsonStringList(list, &entries)) return 0;
  const ConfinedFolder update(folders.update), launcher(folders.launcher);
  int moved = 0;
  for (const std::string& raw : entries) {
    std::string entry = NormalizePath(raw, false);
    if (!entry.starts_with("cef")) continue;
    if (CopyConfined(update, launcher, entry)) {
      update.Remove(entry);
      ++moved;
    }
  }
  RemoveFile(list);
  return moved;
}

int ApplyFontUpdate(const PostUpdateFolders& folders) {
  StepListLock lock;
  if (!lock.held()) return 0;
  std::string list = folders.update + "/" + kFontUpdateList;
  std::vector<std::string> entries;
  if (!ReadJsonStringList(list, &entries)) return 0;
  std::string fontFolder = folders.fonts.empty() ? platform::UserFontFolder() : folders.fonts;
  if (fontFolder.empty()) return 0;
  CreateFolders(fontFolder);
  const ConfinedFolder update(folders.update), fonts(fontFolder), launcher(folders.launcher);
  int installed = 0;
  bool failed = false;
  for (const std::string& raw : entries) {
    std::string entry = NormalizePath(raw, false);
    if (!entry.ends_with(".ttf") || !IsConfinedRelativePath(entry)) continue;
    if (!CopyConfined(update, fonts, entry)) {
      failed = true;
      continue;
    }
    ++installed;
    if (CopyConfined(update, launcher, entry)) update.Remove(entry);
  }
  if (!failed) RemoveFile(list);
  return installed;
}

}  // namespace zrn
