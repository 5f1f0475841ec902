/*
 * Holds the launcher's shared state and links three threads: the UI thread, the worker that drives
 * the state machine and downloader, and the primary thread that runs the self-replace after both
 * end. UI calls are mostly posted to the worker as tasks; the worker answers by posting to the UI
 * or by refreshing a snapshot the UI reads under lock_. Settings, the install record, game
 * windows, the text lookup and the snapshot are guarded by lock_, while data_ and the machine are
 * worked on by worker tasks. OnWorkerStart copies the save folder and gate settings that Init
 * fills, so Init runs first.
 */
#include "app/launcher_context.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/misc_thread.h"
#include "config/config_names.h"
#include "config/config_paths.h"
#include "config/settings_startup.h"
#include "config/user_locale.h"
#include "files/file_io.h"
#include "files/path_util.h"
#include "kit/base/thread_check.h"
#include "kit/base/thread_manager.h"
#include "platform/executable_path.h"
#include "platform/process.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"
#include "selfupdate/self_replace.h"
#include "states/enter_game_state.h"
#include "states/game_process.h"
#include "states/installed_game.h"
#include "states/mode_files.h"
#include "states/pre_download_state.h"
#include "states/prepare_state.h"
#include "states/version_text.h"
#include "telemetry/identity.h"
#include "transfer/service_addresses.h"
#include "transfer/transfer_names.h"

namespace zrn {

namespace {

// A hung game must not hold the worker longer than this per message.
constexpr std::chrono::milliseconds kGameAnswerTimeout(1000);
// Started by the replace run after a requested restart; the path is relative to the working
// folder.
constexpr char kRestartProgram[] = "./launcher.exe";
// One second in microseconds, the longest the worker sleeps while a started game is still waiting
// to be reaped.
constexpr kit::Micros kReapPeriod = 1000000;

}  // namespace

// Built on first call and shared by the whole process; C++ makes that first construction
// thread-safe.
LauncherContext& LauncherContext::Instance() {
  static LauncherContext instance;
  return instance;
}

// The port receives the downloader, machine and verifier; the version maps start reset and every
// machine trace line goes to the downloader's trace.
LauncherContext::LauncherContext(Downloader& downloader)
    : downloader_(downloader), port_(std::make_unique<states::DownloaderPort>(downloader, machine_, verifier_)) {
  data_.ResetVersionMaps();
  machine_.SetTrace([this](const std::string& line) { downloader_.WriteTrace(line); });
}

// Clears the states, which were built with a reference to this context, while its members still
// exist.
LauncherContext::~LauncherContext() { machine_.Clear(); }

void LauncherContext::Init(const ContextOptions& options) {
  data_.folders = states::StateFolders::Below(options.root);
  saveFolder_ = data_.folders.save;
  std::string launcherFolder = options.launcherFolder;
  // An explicit launcher folder wins; otherwise the executable's folder, and when that cannot be
  // found, the root.
  if (launcherFolder.empty() && !platform::ExecutableFolder(&launcherFolder)) launcherFolder = options.root;
  SettingsStartupInput input{launcherFolder, saveFolder_, options.languageOverride,
                             options.localeLanguage ? options.localeLanguage : LanguageFromUserLocale};
  {
    // Written under the lock because settings() and installRecord() read the same fields from
    // other threads.
    std::lock_guard<std::mutex> guard(lock_);
    SettingsStartupFlags flags = RunSettingsStartup(input, &settings_, &record_, &installId_);
    firstRun_ = flags.firstRun;
    askCloseAction_ = flags.askCloseAction;
    channel_ = kStoreChannel;
    // A missing or broken file leaves the built-in values (a broken one still demands signatures).
    gate_ = GateSettings{};
    gate_.Load(GateSettingsPath(saveFolder_));
    data_.gamePath = settings_.gamePath;
  }
  // Keys are loaded after the gate file, which may add publisher keys of its own.
  LoadPublisherKeys();
  data_.gate = states::StateGateSettings{gate_.GateKey, gate_.QaGate, gate_.RefreshInterval, gate_.UpdateInterval};
  data_.deviceId = MachineId();
  // Fonts come last, after the settings their selection reads are loaded.
  if (options.installFonts) options.installFonts();
}

// Each hook captures this and calls back on the worker thread; the process-wide instance outlives
// the worker.
WorkerHooks LauncherContext::MakeWorkerHooks() {
  WorkerHooks hooks;
  hooks.onStart = [this] { OnWorkerStart(); };
  hooks.onStop = [this] { OnWorkerStop(); };
  hooks.tick = [this] { Tick(); };
  hooks.nextDue = [this] { return NextTickDue(); };
  return hooks;
}

void LauncherContext::OnWorkerStart() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  // The downloader is configured from the gate settings Init loaded and reports back through this
  // context as UI, settings and telemetry interface.
  DownloaderConfig config;
  config.saveFolder = saveFolder_;
  config.gateUrls = gate_.GateURLs;
  config.trackUrl = gate_.TrackURL;
  config.caFile = gate_.CaFile;
  config.allowPlainHttp = gate_.AllowPlainHttp;
  config.ui = this;
  config.settings = this;
  config.telemetry = this;
  config.gameRunning = [] { return states::IsGameRunning(); };
  downloader_.Initialize(config);
  // Key problems found during Init are replayed here, after Initialize, into the downloader's
  // trace.
  for (const std::string& line : keyTrace_) downloader_.WriteTrace(line);

  // Every worker start resets pending flags, counters and version maps, so nothing carries over
  // from an earlier run.
  data_.launcherExeUpdatePending = false;
  data_.askLauncherRestart = true;
  data_.browserUpdatePending = false;
  data_.fontUpdatePending = false;
  data_.resourcesChanged = 0;
  data_.startGameAfterCheck = false;
  data_.gamePath = GamePath();
  data_.ResetVersionMaps();
  data_.preDownloadFolders.clear();
  // A negative count means the listing failed; the list is then emptied rather than left partial.
  if (ListSubfolders(data_.folders.preDownload, &data_.preDownloadFolders) < 0) data_.preDownloadFolders.clear();
  ReadLauncherVersion();
  ReadGameVersion();
  // Refreshed last so the UI sees the versions just read.
  RefreshSnapshot();
}

void LauncherContext::LoadPublisherKeys() {
  // A fresh verifier, so repeated loads do not pile up keys.
  verifier_ = SignatureVerifier();
  keyTrace_.clear();
  std::vector<std::string> keys = BuiltInPublisherKeys();
  keys.insert(keys.end(), gate_.PublisherKeys.begin(), gate_.PublisherKeys.end());
  // Trace numbers start at 1 over built-in keys first, then the gate file's; with two built-in
  // keys, key 3 is the gate file's first.
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string problem;
    if (!verifier_.AddKey(keys[i], &problem)) {
      keyTrace_.push_back("publisher key " + std::to_string(i + 1) + " unusable (" + problem +
                          "): release documents are refused unless signed by another key");
    }
  }
  // Each unusable gate key is registered with the verifier as well as traced.
  for (const std::string& problem : gate_.UnusablePublisherKeys) {
    verifier_.AddUnusableKey();
    keyTrace_.push_back("publisher keys of save/setting.json unusable (" + problem +
                        "): release documents are refused unless signed by another key");
  }
  if (!verifier_.RequiresSignatures()) {
    keyTrace_.push_back("no publisher key: release documents are taken without signatures");
  }
}

// Undoes OnWorkerStart: downloader, states and version maps are dropped so a later start begins
// afresh.
void LauncherContext::OnWorkerStop() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  downloader_.Shutdown();
  machine_.Clear();
  data_.versionMaps.clear();
}

void LauncherContext::Tick() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  // The first tick, not OnWorkerStart, starts the chain with a launcher-mode prepare state; until
  // then NextTickDue keeps the regular period.
  if (!stateMachineStarted_) {
    stateMachineStarted_ = true;
    SetState(std::make_unique<states::PrepareState>(*this, states::kLauncherMode));
  }
  machine_.Update();
  // A folder change put off while a game chain worked is taken once that chain stops.
  if (gameFolderDeferred_ && !GameChainWorking()) FollowGameFolder();
  // The game entry sends waiting posts between its polls; a chain that ended
  // in the error box (or no chain at all) sends them here, so they drain and
  // the worker can rest.
  const int32_t type = machine_.currentType();
  if (type == states::kTypeException || type == states::kTypeNone) downloader_.SendQueuedPost();
  downloader_.Pump();
  useWebExtraParam_ = data_.useWebExtraParam;
  RefreshSnapshot();
  // Reaping every tick removes ended games, so NextTickDue stops waking each second.
  ReapGames();
}

kit::Micros LauncherContext::NextTickDue() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  // Before the first tick or while the port is busy, the worker keeps the regular period.
  if (!stateMachineStarted_ || port_->IsBusy()) return WorkerTick::kPeriod;
  kit::Micros due = machine_.NextUpdateDue(NowMs());
  // A negative due means no update is planned, so the worker may sleep; otherwise milliseconds
  // become microseconds, at least kPeriod, so 5 ms gives 5000 unless kPeriod is longer.
  due = due < 0 ? WorkerTick::kSleep : std::max<kit::Micros>(WorkerTick::kPeriod, due * 1000);
  // A started game is reaped when it ends; looking once a second is enough.
  if (!games_.empty() && (due < 0 || due > kReapPeriod)) due = kReapPeriod;
  return due;
}

// Runs on the primary thread once the UI loop has ended and the worker has
// stopped, so neither thread id is registered any more.
void LauncherContext::AfterWorker() {
  const bool pending = data_.launcherExeUpdatePending || data_.browserUpdatePending || data_.fontUpdatePending;
  // One replace run handles the hand-over lists, whoever asked for it.
  if (restartRequested_) {
    restartRequested_ = false;
    // A requested restart starts the launcher again and replaces the exe only when an update was
    // pending at the request.
    SelfReplace(kRestartProgram, restartReplacesExe_);
  } else if (pending) {
    // Pending updates without a restart still run the replace, with an empty program and the exe
    // flag from the pending launcher update.
    SelfReplace("", data_.launcherExeUpdatePending);
  }
}

// A zero handle drops the handler too, so later messages reach no closed window.
void LauncherContext::SetMainWindow(int64_t handle, MainWindowHandler handler) {
  ZRN_ASSERT_ON_THREAD(kit::kThreadUi);
  mainWindow_ = handle;
  mainWindowHandler_ = handle != 0 ? std::move(handler) : MainWindowHandler();
}

// Dead windows are pruned on each registration and duplicates ignored, so the list holds only
// live, distinct handles.
void LauncherContext::RegisterGameWindow(int64_t handle) {
  std::lock_guard<std::mutex> guard(lock_);
  std::erase_if(gameWindows_, [](int64_t window) { return !platform::IsWindow(window); });
  if (std::find(gameWindows_.begin(), gameWindows_.end(), handle) == gameWindows_.end()) {
    gameWindows_.push_back(handle);
  }
}

void LauncherContext::SetTextLookup(TextLookup lookup) {
  std::lock_guard<std::mutex> guard(lock_);
  textLookup_ = std::move(lookup);
}

void LauncherContext::PostToWorker(std::function<void()> task) {
  kit::ThreadManager::PostTask(kit::kThreadWorker, std::move(task));
}

void LauncherContext::SetState(std::unique_ptr<states::State> state) {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  machine_.SetState(std::move(state));
}

void LauncherContext::RefreshSnapshot() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadWorker);
  currentType_ = machine_.currentType();
  ChainSnapshot next;
  if (states::State* current = machine_.current()) {
    next.type = current->GetType();
    next.mode = current->mode();
  }
  next.preDownloading = machine_.preDownload() != nullptr;
  // The phase is read only when the pre-download slot holds a PreDownloadState; any other state
  // leaves the default.
  if (const auto* preDownload = dynamic_cast<const states::PreDownloadState*>(machine_.preDownload())) {
    next.preDownloadPhase = preDownload->phase();
  }
  next.preDownloadVersion = data_.preDownloadVersion;
  next.preDownloadBytes = data_.preDownloadBytes;
  next.localGameVersion = data_.localGameVersion;
  next.targetGameVersion = data_.targetGameVersion;
  next.displayGameVersion = data_.displayGameVersion;
  next.launcherVersion = data_.launcherVersion;
  next.activityAddr = data_.activityAddr;
  // Only the store into snapshot_ takes the lock, so building it blocks no reader; an equal
  // snapshot is left as it is.
  std::lock_guard<std::mutex> guard(lock_);
  if (!(next == snapshot_)) snapshot_ = std::move(next);
}

// Returns a copy so the caller reads it without holding the lock.
ChainSnapshot LauncherContext::chainSnapshot() const {
  std::lock_guard<std::mutex> guard(lock_);
  return snapshot_;
}

void LauncherContext::NotifyUi(uint32_t message, int64_t wParam, int64_t lParam) {
  // The message must find the UI's copy as new as the state that sent it.
  if (kit::ThreadManager::CurrentThreadId() == kit::kThreadWorker) RefreshSnapshot();
  // Delivery happens on the UI thread, where mainWindow_ and its handler are set.
  kit::ThreadManager::PostTask(kit::kThreadUi,
                               [this, message, wParam, lParam] { DeliverToMainWindow(message, wParam, lParam); });
}

// Dropped when no main window is registered.
void LauncherContext::DeliverToMainWindow(uint32_t message, int64_t wParam, int64_t lParam) {
  if (mainWindow_ != 0 && mainWindowHandler_) mainWindowHandler_(message, wParam, lParam);
}

// Sent from the worker because each send waits up to kGameAnswerTimeout for the game's answer.
void LauncherContext::NotifyGame(uint32_t message, int64_t wParam, int64_t lParam) {
  PostToWorker([this, message, wParam, lParam] { SendToGame(message, wParam, lParam); });
}

void LauncherContext::SendToGame(uint32_t message, int64_t wParam, int64_t lParam) {
  std::vector<int64_t> windows;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Copied under the lock so the blocking sends below run without it.
    windows = gameWindows_;
  }
  if (windows.empty()) {
    // With no registered window, one found by the game's window class is tried.
    if (int64_t window = platform::FindWindowByClass(states::kGameWindowClass)) windows.push_back(window);
  }
  for (int64_t window : windows) {
    if (platform::IsWindow(window)) {
      (void)platform::SendMessage(window, message, wParam, lParam, kGameAnswerTimeout);
    }
  }
}

void LauncherContext::ShowMessageBox(states::DialogRequest request) {
  // The request is copied into the task and presented later on the UI thread, where it may still
  // be dropped.
  kit::ThreadManager::PostTask(kit::kThreadUi, [this, request] { PresentOnUi(request); });
}

void LauncherContext::ShowMessageBoxWithDetail(states::DialogRequest request) {
  request.withDetail = true;
  ShowMessageBox(std::move(request));
}

void LauncherContext::PresentOnUi(states::DialogRequest request) {
  // The dialog needs an owner window the UI knows.
  if (presenter_ == nullptr || (request.owner == 0 && mainWindow_ == 0)) return;
  presenter_->ShowMessageBox(std::move(request));
}

void LauncherContext::ShowOptionsBox(const std::string& content, const std::string& groupName,
                                     const std::vector<std::string>& options, const std::string& okButton,
                                     std::function<void(int32_t)> callback) {
  // All arguments are captured by value, as the UI runs the task after this call returns; unlike a
  // message box, an options box needs the main window itself, not just an owner.
  kit::ThreadManager::PostTask(kit::kThreadUi, [=, this] {
    if (presenter_ != nullptr && mainWindow_ != 0) {
      presenter_->ShowOptionsBox(content, groupName, options, okButton, callback);
    }
  });
}

// The lookup is copied out under the lock and called without it; a missing lookup or an empty text
// gives back the id, so an unknown id "ok" shows as "ok".
std::string LauncherContext::Text(const std::string& id) {
  TextLookup lookup;
  {
    std::lock_guard<std::mutex> guard(lock_);
    lookup = textLookup_;
  }
  if (!lookup) return id;
  std::string text = lookup(id);
  return text.empty() ? id : text;
}

void LauncherContext::CheckGame(bool startGame) {
  // On the worker: takes the current game folder, cancels any deferred folder change since it is
  // taken now, and restarts the chain in game mode.
  PostToWorker([this, startGame] {
    data_.startGameAfterCheck = startGame;
    data_.gamePath = GamePath();
    gameFolderDeferred_ = false;
    SetState(std::make_unique<states::PrepareState>(*this, states::kGameMode));
  });
}

void LauncherContext::CheckLauncher() {
  PostToWorker([this] {
    data_.startGameAfterCheck = false;
    SetState(std::make_unique<states::PrepareState>(*this, states::kLauncherMode));
  });
}

void LauncherContext::ReloadResourcesThen(std::function<void()> task) {
  // The skin reloads on the UI thread, the main window hears of a change when the reloader reports
  // one, and the chain then resumes on the worker with the resource counter cleared before the
  // task runs.
  auto resume = [this, task] {
    PostToWorker([this, task] {
      data_.resourcesChanged = 0;
      task();
    });
  };
  const bool posted = kit::ThreadManager::PostTask(kit::kThreadUi, [this, resume] {
    if (reloader_ && reloader_()) DeliverToMainWindow(kMsgConfigReloaded, 0, 0);
    resume();
  });
  // Without a UI there is no skin to reload; the chain goes on.
  if (!posted) resume();
}

void LauncherContext::ReadLauncherVersion() {
  UseLauncherVersion(states::ReadVersionString(JoinPath(data_.folders.work, states::kLauncherMapFile), ""));
}

void LauncherContext::ReadGameVersion() {
  UseGameVersion(states::ReadVersionString(JoinPath(data_.gamePath, states::kGameMapFile), ""));
}

void LauncherContext::UseLauncherVersion(const std::string& version) {
  // An empty map version falls back to the built-in launcher version.
  data_.launcherVersion = version.empty() ? states::kDefaultLauncherVersion : version;
}

void LauncherContext::UseGameVersion(const std::string& version) {
  // The target is reset to the local version, so GameUpdateAvailable stays false until a newer
  // target is set; an empty version also empties the display text.
  data_.localGameVersion = version;
  data_.targetGameVersion = data_.localGameVersion;
  data_.displayGameVersion = data_.localGameVersion.empty() ? "" : states::FormatVersion(data_.localGameVersion);
}

bool LauncherContext::LoadLocalGameMap() {
  // Fills the local-game slot of the version maps from the installed game's map file.
  return states::ReadVersionMapFile(JoinPath(data_.gamePath, states::kGameMapFile),
                                    &data_.Map(states::kLocalGameKey));
}

bool LauncherContext::StartGame(const states::InstalledGame& game, std::string* error) {
  (void)states::MakeExecutable(game.executable());
  platform::SpawnOptions options;
  // The game runs in its own folder, reached by descriptor, and in a new session of its own.
  options.working_folder_fd = game.folder().descriptor();
  options.new_session = true;
  pid_t pid = -1;
  if (!platform::SpawnDescriptor(game.executable(), states::GameArguments(data_.gamePath, game.mapDigest()), options,
                                 &pid, error)) {
    return false;
  }
  // The pid is kept so ReapGames can collect it once the game exits.
  games_.push_back(pid);
  SendLauncherEvent(states::kEventRunGame, "", "", "", states::kStepPreInstall, false);
  return true;
}

void LauncherContext::ReapGames() {
  // Polls each pid with zero wait; any result but a timeout, ended or failed, drops it.
  std::erase_if(games_, [](pid_t pid) { return platform::WaitProcess(pid, 0) != platform::WaitResult::kTimedOut; });
}

void LauncherContext::RestartLauncher() {
  // Goes UI, worker, UI: the UI requires a main window, the worker takes and clears the pending
  // exe update on its own thread, and the UI then records the restart for AfterWorker and asks to
  // close.
  kit::ThreadManager::PostTask(kit::kThreadUi, [this] {
    if (mainWindow_ == 0) return;
    PostToWorker([this] {
      const bool replaceExe = data_.launcherExeUpdatePending;
      data_.launcherExeUpdatePending = false;
      kit::ThreadManager::PostTask(kit::kThreadUi, [this, replaceExe] {
        restartRequested_ = true;
        restartReplacesExe_ = replaceExe;
        if (closeRequester_) closeRequester_();
      });
    });
  });
}

bool LauncherContext::firstInstall() const {
  std::lock_guard<std::mutex> guard(lock_);
  return record_.firstInstall;
}

void LauncherContext::ClearFirstInstall() {
  std::lock_guard<std::mutex> guard(lock_);
  record_.firstInstall = false;
  // Saved under the same lock, so the file on disk matches the cleared flag.
  record_.Save(InstallRecordPath(saveFolder_));
}

void LauncherContext::StartPreDownload() {
  PostToWorker([this] {
    // Only one pre-download exists at a time; a request while one runs does nothing.
    if (machine_.preDownload() == nullptr) machine_.StartPreDownload(std::make_unique<states::PreDownloadState>(*this));
  });
}

void LauncherContext::RequestPreDownload(bool resume) {
  // Both tasks reach the worker in order, so the wanted and paused flags are set before the state
  // starts.
  PostToWorker([this, resume] {
    data_.preDownloadWanted = true;
    if (resume) data_.preDownloadPaused = false;
  });
  StartPreDownload();
}

void LauncherContext::SetPreDownloadPaused(bool paused) {
  PostToWorker([this, paused] { data_.preDownloadPaused = paused; });
}

void LauncherContext::StopPreDownload(bool now) {
  if (now) {
    // The machine is stopped on the calling thread here, not by a posted task.
    machine_.StopPreDownload();
  } else {
    PostToWorker([this] { machine_.StopPreDownload(); });
  }
}

// Returns -1 without a known pre-download version, 0 when its folder's map names that version, and
// 1 for a missing folder, a name that cannot be joined inside the pre-download folder, an
// unreadable map or another version.
int32_t LauncherContext::CheckPreDownloadFolder() {
  const std::string& version = data_.preDownloadVersion;
  if (version.empty()) return -1;
  const auto& folders = data_.preDownloadFolders;
  if (std::find(folders.begin(), folders.end(), version) == folders.end()) return 1;
  states::VersionMap& local = data_.Map(states::kLocalPreDownloadKey);
  // Emptied first, so no entries from an earlier check remain.
  local.clear();
  std::string folder;
  if (!ConfinedJoin(data_.folders.preDownload, version, &folder)) return 1;
  std::string text;
  if (!ReadWholeFile(JoinPath(folder, states::kPreDownloadMapFile), &text) || !states::ReadVersionMapText(text, &local)) {
    return 1;
  }
  return states::VersionOf(local) == version ? 0 : 1;
}

// Returns 0 without folders, -1 without a local version, -2 when it does not parse, otherwise how
// many folders stay listed.
int32_t LauncherContext::PruneOldPreDownloads() {
  auto& folders = data_.preDownloadFolders;
  if (folders.empty()) return 0;
  if (data_.localGameVersion.empty()) return -1;
  states::VersionNumbers installed;
  if (!states::ParseVersion(data_.localGameVersion, &installed)) return -2;
  std::erase_if(folders, [&](const std::string& name) {
    states::VersionNumbers version;
    if (!states::ParseVersion(name, &version)) return true;  // kept on disk, dropped from the list
    // Newer folders stay; an equal or older one is deleted from disk and dropped from the list.
    if (states::OrderVersions(version, installed) > 0) return false;
    std::string folder;
    if (ConfinedJoin(data_.folders.preDownload, name, &folder)) DeleteFolderTree(folder);
    return true;
  });
  return static_cast<int32_t>(folders.size());
}

bool LauncherContext::PreDownloadUnfinished() const {
  // The worker's fields are not the UI thread's to read.
  const std::string version = kit::ThreadManager::CurrentThreadId() == kit::kThreadUi
                                  ? chainSnapshot().preDownloadVersion
                                  : data_.preDownloadVersion;
  std::string folder = data_.folders.preDownload;
  // A version that cannot be joined inside the folder counts as finished; without a version the
  // pre-download folder itself is checked.
  if (!version.empty() && !ConfinedJoin(folder, version, &folder)) return false;
  return FileExists(JoinPath(folder, states::kTmpPreDownloadMapFile));
}

void LauncherContext::SendLauncherEvent(const std::string& printInfo, const std::string& speed,
                                        const std::string& size, const std::string& actionType,
                                        const std::string& step, bool sendNow) {
  // Each Send method forwards to the telemetry sink when one is set, and drops the event
  // otherwise.
  if (telemetry_ != nullptr) telemetry_->SendLauncherEvent(printInfo, speed, size, actionType, step, sendNow);
}

void LauncherContext::SendUiClick(const std::string& uitype, const std::string& action) {
  if (telemetry_ != nullptr) telemetry_->SendUiClick(uitype, action);
}

void LauncherContext::SendLauncherDetail(const std::string& actionId, const std::string& speed,
                                         const std::string& size, const std::string& downloadTime) {
  if (telemetry_ != nullptr) telemetry_->SendLauncherDetail(actionId, speed, size, downloadTime);
}

void LauncherContext::SendAttribution(const std::string& eventName, const std::string& value1,
                                      const std::string& value2, const std::string& value3) {
  if (telemetry_ != nullptr) telemetry_->SendAttribution(eventName, value1, value2, value3);
}

void LauncherContext::SendSettingsEvent(const std::string& autoStart, const std::string& close,
                                        int32_t installSpeed, int32_t preInstallSpeed) {
  if (telemetry_ != nullptr) telemetry_->SendSettingsEvent(autoStart, close, installSpeed, preInstallSpeed);
}

void LauncherContext::SendLauncherRecord(const std::string& speed, const std::string& size, const std::string& tag) {
  // Records are sent now, with the tag as action type and no print info or step.
  SendLauncherEvent("", speed, size, tag, "", true);
}

void LauncherContext::SendDetailRecord(const std::string& actionId, const std::string& speed,
                                       const std::string& size, const std::string& duration) {
  SendLauncherDetail(actionId, speed, size, duration);
}

void LauncherContext::SendAttributionEvent(const std::string& eventName, const std::string& speed,
                                           const std::string& size, const std::string& duration) {
  SendAttribution(eventName, speed, size, duration);
}

uint32_t LauncherContext::NowMs() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // Steady-clock milliseconds taken modulo kTickModulus, so the value wraps to 0 there and fits 32
  // bits.
  return static_cast<uint32_t>(ms % states::kTickModulus);
}

SpeedLimit LauncherContext::SpeedLimitFor(int32_t mode) const {
  std::lock_guard<std::mutex> guard(lock_);
  // Pre-download mode takes its own limit pair; every other mode uses the download pair.
  if (mode == transfer::kModePreDownload) return SpeedLimit{settings_.predlcLimit, settings_.predlcSpeed};
  return SpeedLimit{settings_.downloadLimit, settings_.downloadSpeed};
}

PlayingMode LauncherContext::DownloadWhilePlaying() const {
  std::lock_guard<std::mutex> guard(lock_);
  return settings_.downloadWhilePlaying;
}

void LauncherContext::RepairGame() {
  const std::string game = GamePath();
  RemoveFile(JoinPath(game, states::kUnityResourcesSpaced));
  RemoveFile(JoinPath(game, states::kGameMapFile));
  // The game check that follows runs without starting the game, after the game map and resources
  // file are removed.
  CheckGame(false);
}

void LauncherContext::TogglePause() {
  PostToWorker([this] { downloader_.TogglePause(); });
}

bool LauncherContext::IsGameInstalled(const std::string& folder) const {
  // An empty folder means the configured game folder.
  return FileExists(JoinPath(folder.empty() ? GamePath() : folder, states::kGameExecutable));
}

bool LauncherContext::HasUnfinishedInstall() const {
  return FileExists(JoinPath(GamePath(), states::kTmpGameMapFile));
}

bool LauncherContext::GameUpdateAvailable() const {
  // False while either version is unknown, so an empty target never counts as an update.
  return !data_.targetGameVersion.empty() && !data_.localGameVersion.empty() &&
         data_.targetGameVersion != data_.localGameVersion;
}

bool LauncherContext::IsGameRunning() const { return states::IsGameRunning(); }

bool LauncherContext::ActivateGameWindow() {
  // The first live registered window wins, else one found by class; true only when the activate
  // message was posted.
  ZRN_ASSERT_ON_THREAD(kit::kThreadUi);
  int64_t window = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (int64_t candidate : gameWindows_) {
      if (platform::IsWindow(candidate)) {
        window = candidate;
        break;
      }
    }
  }
  if (window == 0) window = platform::FindWindowByClass(states::kGameWindowClass);
  return window != 0 && platform::PostMessage(window, kMsgActivateWindow, 0, 0) == platform::MessageResult::kOk;
}

bool LauncherContext::ChainIdle() const {
  // Reads the type RefreshSnapshot copies each tick; idle means the chain rests at game entry or
  // in the error box.
  const int32_t type = currentType_;
  return type == states::kTypeEnterGame || type == states::kTypeException;
}

UserSettings LauncherContext::settings() const {
  std::lock_guard<std::mutex> guard(lock_);
  return settings_;
}

// New settings are stored at once; the game folder is taken on the worker, where a working game
// chain may defer it.
void LauncherContext::SetSettings(const UserSettings& settings) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    settings_ = settings;
  }
  PostToWorker([this] { (void)TakeGameFolder(); });
}

bool LauncherContext::SaveUserSettings() {
  std::lock_guard<std::mutex> guard(lock_);
  return settings_.Save(UserSettingsPath(saveFolder_));
}

void LauncherContext::GameFolderChanged() {
  PostToWorker([this] { FollowGameFolder(); });
}

// True for a game-mode state whose type lies from kTypePrepare through kTypeApplyUpdate.
bool LauncherContext::GameChainWorking() const {
  const states::State* current = machine_.current();
  return current != nullptr && current->mode() == states::kGameMode &&
         current->GetType() >= states::kTypePrepare && current->GetType() <= states::kTypeApplyUpdate;
}

bool LauncherContext::TakeGameFolder() {
  // A chain fixed its paths at its start: a new folder taken halfway would
  // apply the files of one installation into another.
  gameFolderDeferred_ = GameChainWorking();
  if (gameFolderDeferred_) return false;
  data_.gamePath = GamePath();
  return true;
}

// Only a taken folder re-reads the game version and refreshes the main window; a deferred one
// waits for Tick.
void LauncherContext::FollowGameFolder() {
  if (!TakeGameFolder()) return;
  ReadGameVersion();
  NotifyUi(kMsgRefreshMainWindow, 0, 0);
}

InstallRecord LauncherContext::installRecord() const {
  std::lock_guard<std::mutex> guard(lock_);
  return record_;
}

std::string LauncherContext::GamePath() const {
  // Read under the lock, as SetSettings may replace settings_ from another thread.
  std::lock_guard<std::mutex> guard(lock_);
  return NormalizePath(settings_.gamePath, false);
}

telemetry::TelemetryValues LauncherContext::Values() {
  // Settings are copied once, so every settings field comes from one copy; the UI language reports
  // the same code as the language.
  UserSettings current = settings();
  telemetry::TelemetryValues values;
  values.languageCode = current.languageCode;
  values.uiLanguageCode = current.languageCode;
  values.gamePath = current.gamePath;
  values.downloadSpeed = current.downloadSpeed;
  values.installId = installId();
  values.localGameVersion = data_.localGameVersion;
  values.targetGameVersion = data_.targetGameVersion;
  values.remoteVersion = data_.remoteVersion;
  return values;
}

bool LauncherContext::NewerPreDownloadWaiting() {
  // True only when a pre-download version is known and CompareVersions rates it newer against the
  // local and target versions.
  return !data_.preDownloadVersion.empty() &&
         states::CompareVersions(data_.preDownloadVersion, data_.localGameVersion, data_.targetGameVersion) ==
             states::kCandidateNewer;
}

}  // namespace zrn
