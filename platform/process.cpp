/*
 * Starts children in one of two ways. posix_spawn uses a SpawnSetup that carries the signal and
 * folder settings. fork plus execveat runs an open descriptor, with ExecInChild applying the same
 * settings by hand and reporting failure through a close-on-exec pipe. WaitProcess looks with
 * WNOHANG, waits in AwaitEnd (a pidfd poll, or a waitid check every 5 ms), then reaps.
 * IsProcessAlive reads /proc to tell zombies from live processes.
 */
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

// The NULL-terminated pointer array an exec call takes; valid while `argv` lives.
std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  return args;
}

std::string AbsoluteProgram(const std::string& program) {
  // Bare names stay as they are for the PATH search, and absolute paths are kept too. Only a
  // relative path with a slash gets the current folder, e.g. "bin/tool" in /home/u becomes
  // "/home/u/bin/tool". If getcwd fails, the path stays relative.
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
    // SETSIGDEF with the full set resets every signal to its default action in the child, and
    // SETSIGMASK with the empty set clears the inherited mask.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.new_session) flags |= POSIX_SPAWN_SETSID;
    int rc = posix_spawnattr_setflags(&attributes_, flags);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attributes_, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attributes_, &all);
    // A folder descriptor takes precedence; the path is used only when no descriptor is given.
    if (rc == 0 && options.working_folder_fd >= 0) {
      rc = posix_spawn_file_actions_addfchdir_np(&actions_, options.working_folder_fd);
    } else if (rc == 0 && !options.working_folder.empty()) {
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
    // Retries only on EINTR; a time-out and readiness both just return, and the caller's second
    // waitpid tells them apart.
    while (poll(&watch, 1, timeout_ms) < 0 && errno == EINTR) {
    }
    return;
  }
  // Kernels without pidfd: look again every few milliseconds.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (timeout_ms < 0 || std::chrono::steady_clock::now() < deadline) {
    siginfo_t info{};
    // WNOWAIT leaves the child unreaped so that WaitProcess can still collect its status. A
    // nonzero si_pid means it has ended, and an error also ends the wait.
    if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The forked child of SpawnDescriptor: only async-signal-safe calls. What
// posix_spawn does for SpawnProcess is done here by hand; a failure goes to
// the parent as the errno value through `report`, closed by a good exec.
[[noreturn]] void ExecInChild(int program, char* const* args, const SpawnOptions& options, int report) {
  sigset_t all;
  sigfillset(&all);
  // Signals stay blocked while the handlers are reset and the folder is changed, and are unblocked
  // just before exec.
  sigprocmask(SIG_SETMASK, &all, nullptr);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int number = 1; number < NSIG; ++number) sigaction(number, &byDefault, nullptr);
  int rc = options.new_session ? static_cast<int>(setsid()) : 0;
  if (rc >= 0 && options.working_folder_fd >= 0) {
    rc = fchdir(options.working_folder_fd);
  } else if (rc >= 0 && !options.working_folder.empty()) {
    rc = chdir(options.working_folder.c_str());
  }
  if (rc >= 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // An empty path with AT_EMPTY_PATH executes the descriptor itself; the call returns only on
    // failure, leaving errno for the report.
    syscall(SYS_execveat, program, "", args, environ, AT_EMPTY_PATH);
  }
  const int failure = errno;
  (void)!write(report, &failure, sizeof failure);
  _exit(127);
}

}  // namespace

bool SpawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options, pid_t* pid,
                  std::string* error) {
  if (argv.empty() || argv[0].empty()) return Fail(error, "no program to start");
  std::string program = AbsoluteProgram(argv[0]);
  std::vector<char*> args = ArgumentPointers(argv);
  SpawnSetup setup;
  int rc = setup.Configure(options);
  if (rc == 0) {
    auto spawn = program.find('/') == std::string::npos ? posix_spawnp : posix_spawn;
    rc = spawn(pid, program.c_str(), setup.actions(), setup.attributes(), args.data(), environ);
  }
  if (rc != 0) return Fail(error, "cannot start " + argv[0] + ": " + std::strerror(rc));
  return true;
}

bool SpawnDescriptor(int program, const std::vector<std::string>& argv, const SpawnOptions& options, pid_t* pid,
                     std::string* error) {
  if (program < 0 || argv.empty()) return Fail(error, "no program to start");
  std::vector<char*> args = ArgumentPointers(argv);
  int ends[2];
  // O_CLOEXEC closes the child's write end on a good exec, so the parent's read then sees end of
  // file with zero bytes.
  if (pipe2(ends, O_CLOEXEC) != 0) return Fail(error, std::string("cannot start a process: ") + std::strerror(errno));
  UniqueFd reader(ends[0]);
  UniqueFd writer(ends[1]);
  const pid_t child = fork();
  if (child == 0) ExecInChild(program, args.data(), options, writer.get());
  const int forkError = errno;
  // The parent's own write end must be closed, or the read below would wait forever after a good
  // exec.
  writer.Reset();
  if (child < 0) return Fail(error, "cannot start " + argv[0] + ": " + std::strerror(forkError));
  int childError = 0;
  ssize_t got = 0;
  while ((got = read(reader.get(), &childError, sizeof childError)) < 0 && errno == EINTR) {
  }
  // Bytes read mean the child wrote its errno and is exiting with 127; it is reaped here so that
  // no zombie remains.
  if (got > 0) {
    (void)WaitProcess(child, -1);
    return Fail(error, "cannot start " + argv[0] + ": " + std::strerror(childError));
  }
  *pid = child;
  return true;
}

WaitResult WaitProcess(pid_t pid, int timeout_ms, ProcessExit* exit) {
  if (pid <= 0) return WaitResult::kError;
  int status = 0;
  pid_t done = waitpid(pid, &status, WNOHANG);
  // With a zero time-out only the first WNOHANG look is made.
  if (done == 0 && timeout_ms != 0) {
    AwaitEnd(pid, timeout_ms);
    done = waitpid(pid, &status, WNOHANG);
  }
  if (done == 0) return WaitResult::kTimedOut;
  if (done < 0) return WaitResult::kError;
  if (exit != nullptr) {
    *exit = ProcessExit{};
    if (WIFEXITED(status)) exit->exit_code = WEXITSTATUS(status);
    // A child ended by a signal keeps exit_code at -1.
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
  // The state letter follows ") " after the command name, which is searched from the right because
  // the name may itself contain ")"; e.g. "42 (a) b) Z 1" gives 'Z', a zombie. A line with no
  // parenthesis, or one too short, counts as alive.
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

}  // namespace zrn::platform
