// What a state needs from the launcher around it. The launcher context
// implements it; unit tests implement it with a recording double. States get
// their host by reference at construction and reach nothing else. Every call
// comes from the worker thread unless noted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "states/dialog_request.h"
#include "states/state_data.h"
#include "states/transfer_port.h"

namespace zrn::states {

class InstalledGame;
class State;

class StateHost {
 public:
  virtual ~StateHost() = default;

  [[nodiscard]] virtual StateData& data() = 0;
  [[nodiscard]] virtual TransferPort& transfers() = 0;

  // Replaces the current state (same-type rule of the StateMachine).
  virtual void SetState(std::unique_ptr<State> state) = 0;

  // Main window and game messages; both return at once.
  virtual void NotifyUi(uint32_t message, int64_t wParam, int64_t lParam) = 0;
  virtual void NotifyGame(uint32_t message, int64_t wParam, int64_t lParam) = 0;
  // A message box on the UI thread; dropped when there is no UI to own it.
  virtual void ShowMessageBox(DialogRequest request) = 0;
  // The current language's text of a string id (the id itself when unknown).
  [[nodiscard]] virtual std::string Text(const std::string& id) = 0;

  // New chains (any thread; they post to the worker).
  virtual void CheckGame(bool startGame) = 0;
  virtual void CheckLauncher() = 0;
  // Reloads the skin on the UI thread, then posts `task` to the worker.
  virtual void ReloadResourcesThen(std::function<void()> task) = 0;

  // Versions from the map files.
  virtual void ReadLauncherVersion() = 0;
  virtual void ReadGameVersion() = 0;
  // The versions of maps just installed, as read with them (the launcher's
  // default version when it carries none).
  virtual void UseLauncherVersion(const std::string& version) = 0;
  virtual void UseGameVersion(const std::string& version) = 0;
  // Fills the local game map from "version_map.txt"; false when unreadable.
  [[nodiscard]] virtual bool LoadLocalGameMap() = 0;

  // The game process: starts the proven executable of `game`; false with
  // `error` when no process could be started.
  [[nodiscard]] virtual bool StartGame(const InstalledGame& game, std::string* error) = 0;
  // Restarts the launcher into its replace run (any answer of the restart question may call it).
  virtual void RestartLauncher() = 0;

  // Install record.
  [[nodiscard]] virtual bool firstInstall() const = 0;
  virtual void ClearFirstInstall() = 0;  // and saves the record

  // Pre-download slot and bookkeeping.
  virtual void StartPreDownload() = 0;
  virtual void StopPreDownload(bool now) = 0;
  [[nodiscard]] virtual State* preDownloadState() = 0;
  // -1 no version, 0 complete in its folder, 1 otherwise.
  [[nodiscard]] virtual int32_t CheckPreDownloadFolder() = 0;
  // Folders left, 0 none, -1 no installed version, -2 malformed version.
  [[nodiscard]] virtual int32_t PruneOldPreDownloads() = 0;

  // Telemetry (fire and forget).
  virtual void SendLauncherEvent(const std::string& printInfo, const std::string& speed, const std::string& size,
                                 const std::string& actionType, const std::string& step, bool sendNow) = 0;

  // Milliseconds of the monotonic tick, modulo 2147483647.
  [[nodiscard]] virtual uint32_t NowMs() = 0;
};

}  // namespace zrn::states
