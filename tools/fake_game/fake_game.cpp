/*
 * Plays the game's side for tests: Run blocks SIGTERM and SIGINT, takes the instance lock,
 * registers the window, records its arguments, working folder and hand-over files, announces its
 * window to the launcher, then waits in sigwait for a signal. Messages from the receiver thread go
 * through Handle, which appends to the JSON record under mutex_ and rewrites the record file after
 * each change.
 */
#include "tools/fake_game/fake_game.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>

#include "files/file_io.h"
#include "files/json_util.h"
#include "platform/window_receiver.h"
#include "platform/window_registry.h"
#include "platform/window_messages.h"

namespace zrn::fake_game {

namespace {

constexpr char kInstanceLock[] = "_KELD_Instance_";
constexpr char kWindowClass[] = "UnityWndClass";
constexpr char kLauncherProperty[] = "_ZRN_LAUNCHER_";
constexpr std::chrono::milliseconds kAnswerTimeout(2000);

Json::Value Triple(uint32_t message, int64_t wParam, int64_t lParam) {
  Json::Value triple(Json::arrayValue);
  triple.append(message);
  triple.append(static_cast<Json::Int64>(wParam));
  triple.append(static_cast<Json::Int64>(lParam));
  return triple;
}

}  // namespace

int FakeGame::Run() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  // Blocked before the receiver exists, so threads started later inherit the mask and sigwait is
  // where these signals are taken.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  // Distinct exit codes: 2 when the instance lock is not acquired, 3 when the window cannot be
  // registered.
  if (lock_.Acquire(kInstanceLock) != platform::NamedLock::Result::kAcquired) return 2;
  if (!window_.Register(kWindowClass)) return 3;
  platform::WindowReceiver receiver(&window_, [this](uint32_t message, int64_t wParam, int64_t lParam) {
    return Handle(message, wParam, lParam);
  });
  {
    // Held because the receiver may already be calling Handle while the record is built.
    std::lock_guard<std::mutex> guard(mutex_);
    for (const std::string& argument : arguments_) record_["argv"].append(argument);
    char folder[4096];
    record_["cwd"] = getcwd(folder, sizeof folder) != nullptr ? folder : "";
    record_["received"] = Json::Value(Json::arrayValue);
    record_["answers"] = Json::Value(Json::arrayValue);
    RecordHandOver();
    if (int64_t launcher = platform::FindWindowByOwnHandleProperty(kLauncherProperty)) {
      record_["announced"] = platform::SendMessage(launcher, kMsgGameWindow, 0, window_.handle(), kAnswerTimeout) ==
                             platform::MessageResult::kOk;
    }
    Record();
  }
  int received = 0;
  sigwait(&signals, &received);
  return 0;
}

void FakeGame::RecordHandOver() {
  for (const char* name : {"gid.txt", "TransToGame"}) {
    std::string bytes;
    // A hand-over file that cannot be read is recorded as JSON null.
    record_["handOver"][name] = ReadWholeFile(std::string("save/") + name, &bytes) ? Json::Value(bytes) : Json::Value();
  }
}

int64_t FakeGame::Handle(uint32_t message, int64_t wParam, int64_t lParam) {
  if (message == kMsgClose) {
    // A close message raises SIGTERM so Run's sigwait returns; it does this before taking the
    // lock.
    kill(getpid(), SIGTERM);
    return 0;
  }
  std::lock_guard<std::mutex> guard(mutex_);
  if (message == kMsgAskLauncher) {
    int64_t reply = 0;
    const int64_t launcher = platform::FindWindowByOwnHandleProperty(kLauncherProperty);
    const bool ok = launcher != 0 && platform::SendMessage(launcher, static_cast<uint32_t>(wParam), 0,
                                                           window_.handle(), kAnswerTimeout, &reply) ==
                                         platform::MessageResult::kOk;
    // wParam names the message to ask; the answer records it, 1 or 0 for whether the send
    // succeeded, and the launcher's reply.
    Json::Value answer = Triple(static_cast<uint32_t>(wParam), ok ? 1 : 0, reply);
    record_["answers"].append(answer);
  } else {
    record_["received"].append(Triple(message, wParam, lParam));
  }
  Record();
  return 0;
}

void FakeGame::Record() { WriteWholeFileAtomic(kRecordFile, JsonToText(record_)); }

}  // namespace zrn::fake_game
