/*
 * Keeps the started runtime in a file-level pointer for Current; only a constructor that finds the
 * browser folder sets it.
 */
#include "app/browser_runtime.h"

#include "files/path_util.h"

namespace zrn {

namespace {
const BrowserRuntime* current = nullptr;
}

BrowserRuntime::BrowserRuntime(const std::string& launcherFolder) {
  std::string root = NormalizePath(launcherFolder, true);
  if (!IsDirectory(root + kBrowserFolder)) return;
  dataFolder_ = root + kBrowserDataFolder;
  CreateFolders(storageFolder());
  started_ = true;
  current = this;
}

BrowserRuntime::~BrowserRuntime() {
  // Clears the pointer only for its own entry, so a later runtime stays current.
  if (current == this) current = nullptr;
}

const BrowserRuntime* BrowserRuntime::Current() { return current; }

}  // namespace zrn
