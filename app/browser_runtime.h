// The embedded browser's runtime, present only when the launcher folder has
// a "cef" folder (launcher updates still deliver into it). The engine is
// WebKitGTK; its data lives in "cef_temp". Owned by the entry.
#pragma once

#include <string>

namespace zrn {

inline constexpr char kBrowserFolder[] = "cef";
inline constexpr char kBrowserDataFolder[] = "cef_temp";

class BrowserRuntime {
 public:
  // Starts the runtime when `launcherFolder`/cef exists; creates the data
  // folder "cef_temp" with its "CefLocalStorage" storage.
  explicit BrowserRuntime(const std::string& launcherFolder);
  // Shuts the runtime down when it was started.
  ~BrowserRuntime();
  BrowserRuntime(const BrowserRuntime&) = delete;
  BrowserRuntime& operator=(const BrowserRuntime&) = delete;

  [[nodiscard]] bool started() const { return started_; }
  // Where the browser keeps its data (meaningful only when started).
  [[nodiscard]] const std::string& dataFolder() const { return dataFolder_; }
  [[nodiscard]] std::string storageFolder() const { return dataFolder_ + "/CefLocalStorage"; }

  // The runtime of this process, or null when none was started.
  [[nodiscard]] static const BrowserRuntime* Current();

 private:
  bool started_ = false;
  std::string dataFolder_;
};

}  // namespace zrn
