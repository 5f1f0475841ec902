// The launcher context's fields that the states read and write: version maps,
// versions, pending-update flags, gate values, pre-download bookkeeping and
// the game-entry timers. The launcher context owns the one instance; the
// worker thread writes it (the UI thread only reads single values of it).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "states/version_map.h"

namespace zrn::states {

// The folders the states work in. The launcher's own folder is the current
// directory, so the defaults are relative; tests point them elsewhere.
struct StateFolders {
  std::string work = ".";
  std::string save = "save";
  std::string update = "update";
  std::string preDownload = "update/predownload";
  std::string exception = "exception";

  // Every folder below `root` (the launcher folder).
  [[nodiscard]] static StateFolders Below(const std::string& root);
};

// Values of "setting.json" the states use.
struct StateGateSettings {
  std::string gateKey;
  bool qaGate = false;
  int32_t refreshInterval = 0;  // minutes
  int32_t updateInterval = 0;   // minutes
};

// The releases a gate answer names; empty where it names none.
struct AnnouncedReleases {
  std::string game;
  std::string launcher;
  std::string next;
};

struct StateData {
  StateFolders folders;
  StateGateSettings gate;
  std::string gamePath;  // game folder, no trailing separator
  std::string deviceId;  // "udid" of gate requests

  std::map<std::string, VersionMap> versionMaps;
  // The version text of the server's map each chain read, by the remote key
  // of its mode: installing the map makes it the installed version.
  std::map<std::string, std::string> remoteMapVersions;

  // Versions (UTF-8).
  std::string launcherVersion;
  std::string localGameVersion;
  std::string remoteVersion;
  std::string displayGameVersion;
  std::string targetGameVersion;
  // MD5 of the bytes of the game map being installed (empty before one was fetched).
  std::string remoteGameMapMd5;

  // Flags.
  bool launcherExeUpdatePending = false;
  bool askLauncherRestart = true;
  bool browserUpdatePending = false;
  bool fontUpdatePending = false;
  bool forceUpdateLauncher = false;
  // 0 nothing, 1 a new "resources.zip" was installed, -1 it was removed.
  int32_t resourcesChanged = 0;
  bool startGameAfterCheck = false;

  // Gate values.
  int32_t patchOption = 2;
  bool useWebExtraParam = false;
  std::string activityAddr;
  AnnouncedReleases announced;

  // Pre-download bookkeeping.
  std::vector<std::string> preDownloadFolders;
  std::string preDownloadVersion;
  int64_t preDownloadBytes = 0;
  bool preDownloadWanted = false;
  bool preDownloadPaused = false;
  bool preDownloadCheck = false;  // "PreDlcCheck"; reused files are proven whatever it says

  // Game-entry timers (tick milliseconds); they outlive the state.
  uint32_t lastRefresh = 0;
  uint32_t lastRecheck = 0;
  uint32_t lastPoll = 0;

  // The map of `key` (created empty when missing).
  VersionMap& Map(const std::string& key) { return versionMaps[key]; }
  // Empties all twelve maps (keeping their keys).
  void ResetVersionMaps();
};

}  // namespace zrn::states
