// The launcher's shared state and the operations that cross threads: the
// settings records (UI thread), the state machine with its data, the
// transfer engine's collaborators and the worker tick (worker thread), and
// the messages to the main window, the game and the dialogs. Fields belong
// to the thread of their activity; the few values both threads read
// (settings, game windows) sit behind one small lock.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/dialog_presenter.h"
#include "app/telemetry_sink.h"
#include "telemetry/telemetry_source.h"
#include "app/worker_tick.h"
#include "config/gate_settings.h"
#include "config/install_record.h"
#include "config/user_settings.h"
#include "states/downloader_port.h"
#include "states/state_host.h"
#include "states/state_machine.h"
#include "transfer/downloader.h"
#include "transfer/signature_verifier.h"

namespace zrn {

struct WorkerHooks;

// What the UI reads of the worker's state machine and versions: a copy the
// worker refreshes after each tick and before each message to the UI, so the
// UI never reads worker fields directly.
struct ChainSnapshot {
  int32_t type = states::kTypeNone;  // current state's type, kTypeNone without one
  int32_t mode = states::kLauncherMode;
  bool preDownloading = false;  // a pre-download state exists
  int32_t preDownloadPhase = -1;  // its phase (4 while files download), -1 without one
  std::string preDownloadVersion;
  int64_t preDownloadBytes = 0;  // bytes the offered pre-download needs
  std::string localGameVersion;
  std::string targetGameVersion;
  std::string displayGameVersion;
  std::string launcherVersion;
  std::string activityAddr;

  [[nodiscard]] bool hasState() const { return type != states::kTypeNone; }
  [[nodiscard]] bool launcherChain() const { return hasState() && mode == states::kLauncherMode; }
  // A step of an update chain runs (Prepare to ApplyUpdate, in either mode):
  // no pre-download may start beside it.
  [[nodiscard]] bool UpdateStepRunning() const {
    return type >= states::kTypePrepare && type <= states::kTypeApplyUpdate;
  }
  // A game update (check, download or apply) runs.
  [[nodiscard]] bool GameUpdateRunning() const { return UpdateStepRunning() && !launcherChain(); }
  // The launcher is busy: a launcher chain, or a step of a game update.
  [[nodiscard]] bool Busy() const { return launcherChain() || UpdateStepRunning(); }
  [[nodiscard]] bool GameUpdateAvailable() const {
    return !targetGameVersion.empty() && !localGameVersion.empty() && targetGameVersion != localGameVersion;
  }
  bool operator==(const ChainSnapshot&) const = default;
};

// What the context's start-up takes from the process.
struct ContextOptions {
  std::string launcherFolder;        // "" : the executable's folder
  std::string root = ".";            // working folder (the current directory in the launcher)
  std::string languageOverride;      // "set_language" code of the command line
  std::function<int()> localeLanguage;  // empty: the user's locale
  std::function<void()> installFonts;   // carried fonts; empty: none
};

class LauncherContext : public states::StateHost,
                        public UiNotifier,
                        public TransferSettings,
                        public TransferTelemetry,
                        public telemetry::TelemetrySource {
 public:
  using MainWindowHandler = std::function<int64_t(uint32_t message, int64_t wParam, int64_t lParam)>;
  using TextLookup = std::function<std::string(const std::string& id)>;
  // Reloads the skin, its strings and the common configuration on the UI
  // thread; true when the configuration loaded.
  using ResourceReloader = std::function<bool()>;

  // The launcher's one context (created on first use).
  static LauncherContext& Instance();

  explicit LauncherContext(Downloader& downloader = Downloader::Instance());
  ~LauncherContext() override;

  // UI thread, before the worker starts: settings, records, gate settings.
  void Init(const ContextOptions& options);
  // The worker's duties for MiscThread.
  [[nodiscard]] WorkerHooks MakeWorkerHooks();
  // Worker thread.
  void OnWorkerStart();
  void OnWorkerStop();
  void Tick();
  [[nodiscard]] kit::Micros NextTickDue();
  // Primary thread, after the UI loop and the worker stopped: the replace run
  // of a pending launcher update.
  void AfterWorker();

  // UI thread: the main window and what it answers; a handle of 0 forgets it.
  void SetMainWindow(int64_t handle, MainWindowHandler handler);
  [[nodiscard]] int64_t mainWindow() const { return mainWindow_; }
  // A game window announced by message 2525 (any thread).
  void RegisterGameWindow(int64_t handle);
  void SetDialogPresenter(DialogPresenter* presenter) { presenter_ = presenter; }
  void SetTelemetrySink(TelemetrySink* sink) { telemetry_ = sink; }
  void SetTextLookup(TextLookup lookup);
  void SetResourceReloader(ResourceReloader reloader) { reloader_ = std::move(reloader); }
  // UI thread: closes the main window (ends the UI loop); used by the restart.
  void SetCloseRequester(std::function<void()> close) { closeRequester_ = std::move(close); }

  // StateHost.
  [[nodiscard]] states::StateData& data() override { return data_; }
  [[nodiscard]] states::TransferPort& transfers() override { return *port_; }
  void SetState(std::unique_ptr<states::State> state) override;
  void NotifyUi(uint32_t message, int64_t wParam, int64_t lParam) override;
  void NotifyGame(uint32_t message, int64_t wParam, int64_t lParam) override;
  void ShowMessageBox(states::DialogRequest request) override;
  [[nodiscard]] std::string Text(const std::string& id) override;
  void CheckGame(bool startGame) override;
  void CheckLauncher() override;
  void ReloadResourcesThen(std::function<void()> task) override;
  void ReadLauncherVersion() override;
  void ReadGameVersion() override;
  void UseLauncherVersion(const std::string& version) override;
  void UseGameVersion(const std::string& version) override;
  [[nodiscard]] bool LoadLocalGameMap() override;
  [[nodiscard]] bool StartGame(const states::InstalledGame& game, std::string* error) override;
  void RestartLauncher() override;
  [[nodiscard]] bool firstInstall() const override;
  void ClearFirstInstall() override;
  void StartPreDownload() override;
  void StopPreDownload(bool now) override;
  [[nodiscard]] states::State* preDownloadState() override { return machine_.preDownload(); }
  [[nodiscard]] int32_t CheckPreDownloadFolder() override;
  [[nodiscard]] int32_t PruneOldPreDownloads() override;
  void SendLauncherEvent(const std::string& printInfo, const std::string& speed, const std::string& size,
                         const std::string& actionType, const std::string& step, bool sendNow) override;
  [[nodiscard]] uint32_t NowMs() override;

  // UiNotifier, TransferSettings, TransferTelemetry (for the Downloader).
  [[nodiscard]] SpeedLimit SpeedLimitFor(int32_t mode) const override;
  [[nodiscard]] bool UseWebExtraParam() const override { return useWebExtraParam_; }
  [[nodiscard]] PlayingMode DownloadWhilePlaying() const override;
  void SendLauncherRecord(const std::string& speed, const std::string& size, const std::string& tag) override;
  void SendDetailRecord(const std::string& actionId, const std::string& speed, const std::string& size,
                        const std::string& duration) override;
  void SendAttributionEvent(const std::string& eventName, const std::string& speed, const std::string& size,
                            const std::string& duration) override;

  // TelemetrySource: what records read, on the worker while they are built.
  [[nodiscard]] telemetry::TelemetryValues Values() override;
  [[nodiscard]] bool NewerPreDownloadWaiting() override;
  [[nodiscard]] bool GameRunning() override { return IsGameRunning(); }

  // Telemetry senders for the UI (any thread).
  void SendUiClick(const std::string& uitype, const std::string& action);
  void SendLauncherDetail(const std::string& actionId, const std::string& speed, const std::string& size,
                          const std::string& downloadTime);
  void SendAttribution(const std::string& eventName, const std::string& value1, const std::string& value2,
                       const std::string& value3);
  void SendSettingsEvent(const std::string& autoStart, const std::string& close, int32_t installSpeed,
                         int32_t preInstallSpeed);

  // Operations of the UI (any thread unless noted).
  void ShowMessageBoxWithDetail(states::DialogRequest request);
  void ShowOptionsBox(const std::string& content, const std::string& groupName,
                      const std::vector<std::string>& options, const std::string& okButton,
                      std::function<void(int32_t)> callback);
  void RepairGame();
  void TogglePause();
  [[nodiscard]] bool IsGameInstalled(const std::string& folder = "") const;
  [[nodiscard]] bool HasUnfinishedInstall() const;
  [[nodiscard]] bool GameUpdateAvailable() const;
  // Whether the pre-download of the known next version was started and not
  // finished; the UI thread asks with the version of its snapshot.
  [[nodiscard]] bool PreDownloadUnfinished() const;
  // The player asks for the pre-download (`resume`: after a pause): posts
  // to the worker, which sets `preDownloadWanted` and starts it.
  void RequestPreDownload(bool resume);
  // The panel's view of the engine's pause, kept for the game-entry poll.
  void SetPreDownloadPaused(bool paused);
  [[nodiscard]] bool IsGameRunning() const;
  // UI thread: brings a running game's window to the front (the first live
  // announced window, else the game's window class); false when none.
  bool ActivateGameWindow();
  // Whether no chain is at work (resting, failed, or not started); any thread.
  [[nodiscard]] bool ChainIdle() const;

  // Settings records (UI thread writes; copies for other threads).
  [[nodiscard]] UserSettings settings() const;
  void SetSettings(const UserSettings& settings);
  [[nodiscard]] InstallRecord installRecord() const;
  [[nodiscard]] const GateSettings& gateSettings() const { return gate_; }
  // Whether release documents must be signed: some publisher key, usable or
  // not, was given (any thread, after Init). Without one the launcher takes
  // unsigned releases, and the main window says so.
  [[nodiscard]] bool signaturesRequired() const { return verifier_.RequiresSignatures(); }
  [[nodiscard]] const std::string& installId() const { return installId_; }
  [[nodiscard]] const std::string& channel() const { return channel_; }
  // UI thread: writes the settings file ("EnvConfig.json"); false on failure.
  bool SaveUserSettings();
  // Any thread: the game folder setting changed; the worker re-reads the
  // game version and the main window gets 2126. While a game chain works on
  // the current folder the change waits for the chain's end.
  void GameFolderChanged();
  // The settings window applied a new language; the main window switches on 3025.
  void SetLanguageChanged() { languageChanged_ = true; }
  [[nodiscard]] bool TakeLanguageChanged() { return languageChanged_.exchange(false); }
  // Any thread: the latest copy of the state machine's view for the UI.
  [[nodiscard]] ChainSnapshot chainSnapshot() const;
  // Any thread: whether the transfer engine's transfers are paused.
  [[nodiscard]] bool transfersPaused() const { return downloader_.paused(); }
  [[nodiscard]] bool firstRun() const { return firstRun_; }
  [[nodiscard]] bool askCloseAction() const { return askCloseAction_; }
  void ClearAskCloseAction() { askCloseAction_ = false; }

  // Worker thread: the state machine (tests look at it).
  [[nodiscard]] states::StateMachine& machine() { return machine_; }
  [[nodiscard]] bool stateMachineStarted() const { return stateMachineStarted_; }

 private:
  // Init: the built-in and the configured publisher keys, and the trace
  // lines the worker writes at its start (each unusable key, or that there
  // is none).
  void LoadPublisherKeys();
  void PostToWorker(std::function<void()> task);
  void DeliverToMainWindow(uint32_t message, int64_t wParam, int64_t lParam);
  void SendToGame(uint32_t message, int64_t wParam, int64_t lParam);
  void PresentOnUi(states::DialogRequest request);
  void ReapGames();
  // Worker thread: copies what the UI reads into snapshot_.
  void RefreshSnapshot();
  [[nodiscard]] std::string GamePath() const;
  // Worker thread: whether a game chain works on the current game folder.
  [[nodiscard]] bool GameChainWorking() const;
  // Worker thread: takes the settings' game folder, or defers it while a
  // game chain works; true when taken.
  bool TakeGameFolder();
  // Worker thread: takes the settings' folder, re-reads the game version and tells the main window.
  void FollowGameFolder();

  Downloader& downloader_;
  states::StateMachine machine_;
  SignatureVerifier verifier_;  // built by Init, const afterwards
  std::vector<std::string> keyTrace_;  // what Init found about the keys, for the worker's trace
  std::unique_ptr<states::DownloaderPort> port_;
  states::StateData data_;
  bool stateMachineStarted_ = false;
  bool gameFolderDeferred_ = false;  // a folder change waits for the game chain's end
  std::atomic<bool> useWebExtraParam_{false};
  std::atomic<int32_t> currentType_{states::kTypeNone};  // snapshot for other threads
  std::atomic<bool> languageChanged_{false};
  ChainSnapshot snapshot_;  // under lock_

  // Settings and records: written on the UI thread, read under the lock.
  mutable std::mutex lock_;
  UserSettings settings_;
  InstallRecord record_;
  GateSettings gate_;
  std::string installId_;
  std::string channel_;
  std::string saveFolder_ = "save";
  bool firstRun_ = false;
  bool askCloseAction_ = false;
  std::vector<int64_t> gameWindows_;  // under lock_

  int64_t mainWindow_ = 0;
  MainWindowHandler mainWindowHandler_;
  DialogPresenter* presenter_ = nullptr;
  TelemetrySink* telemetry_ = nullptr;
  TextLookup textLookup_;  // under lock_
  ResourceReloader reloader_;
  std::function<void()> closeRequester_;
  // Restart of a self-update chosen by the player (UI thread).
  bool restartRequested_ = false;
  bool restartReplacesExe_ = false;
  std::vector<pid_t> games_;  // started game processes, reaped by the tick
};

}  // namespace zrn
