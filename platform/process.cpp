#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/unique_fd.h"

extern char** environ;

namespace zrn::platform {

namespace {

bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

std::string AbsoluteProgram(const std::string& program) {
  if (program.empty() || program[0] == '/' || program.find('/') == std::string::npos) return program;
  char cwd[4096];
  if (getcwd(cwd, sizeof(cwd)) == nullptr) return program;
  return std::string(cwd) + "/" + program;
}

// posix_spawn attributes and file actions, released on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_init(&actions_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  int Configure(const SpawnOptions& options) {
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.new_session) flags |= POSIX_SPAWN_SETSID;
    int rc = posix_spawnattr_setflags(&attributes_, flags);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attributes_, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attributes_, &all);
    if (rc == 0 && !options.working_folder.empty()) {
      rc = posix_spawn_file_actions_addchdir_np(&actions_, options.working_folder.c_str());
    }
    return rc;
  }

  const posix_spawnattr_t* attributes() const { return &attributes_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

// Waits until `pid` may have ended or the time is up (negative: no limit).
void AwaitEnd(pid_t pid, int timeout_ms) {
  UniqueFd pidfd = OpenProcessFd(pid);
  if (pidfd.valid()) {
    pollfd watch{pidfd.get(), POLLIN, 0};
    while (poll(&watch, 1, timeout_ms) < 0 && errno == EINTR) {
    }
    return;
  }
  // Kernels without pidfd: look again every few milliseconds.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (timeout_ms < 0 || std::chrono::steady_clock::now() < deadline) {
    siginfo_t info{};
    if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

bool SpawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options, pid_t* pid,
                  std::string* error) {
  if (argv.empty() || argv[0].empty()) return Fail(error, "no program to start");
  std::string program = AbsoluteProgram(argv[0]);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  SpawnSetup setup;
  int rc = setup.Configure(options);
  if (rc == 0) {
    auto spawn = program.find('/') == std::string::npos ? posix_spawnp : posix_spawn;
    rc = spawn(pid, program.c_str(), setup.actions(), setup.attributes(), args.data(), environ);
  }
  if (rc != 0) return Fail(error, "cannot start " + argv[0] + ": " + std::strerror(rc));
  return true;
}

WaitResult WaitProcess(pid_t pid, int timeout_ms, ProcessExit* exit) {
  if (pid <= 0) return WaitResult::kError;
  int status = 0;
  pid_t done = waitpid(pid, &status, WNOHANG);
  if (done == 0 && timeout_ms != 0) {
    AwaitEnd(pid, timeout_ms);
    done = waitpid(pid, &status, WNOHANG);
  }
  if (done == 0) return WaitResult::kTimedOut;
  if (done < 0) return WaitResult::kError;
  if (exit != nullptr) {
    *exit = ProcessExit{};
    if (WIFEXITED(status)) exit->exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) exit->signal = WTERMSIG(status);
  }
  return WaitResult::kExited;
}

UniqueFd OpenProcessFd(pid_t pid) { return UniqueFd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))); }

bool IsProcessAlive(pid_t pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  // kill() succeeds for zombies too; their state in /proc tells them apart.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

}  // namespace zrn::platform
