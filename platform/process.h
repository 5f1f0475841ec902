// Starting programs without a shell (posix_spawn with an argument vector, or
// an open program file), waiting for them with a time-out and telling whether
// a process lives. Stateless; any thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace zrn::platform {

struct SpawnOptions {
  // Working folder of the new process; empty keeps ours.
  std::string working_folder;
  // The same as an open folder (O_PATH will do); wins over `working_folder`.
  int working_folder_fd = -1;
  // Start the program in a session of its own, so it outlives our terminal
  // and does not receive the signals sent to our process group.
  bool new_session = false;
};

// Starts argv[0] with the argument vector `argv`. A program name without "/"
// is searched in PATH; a relative path is taken relative to our current
// folder (not the new working folder). The child starts with default signal
// handling and an empty signal mask. Returns false with `error` when the
// program cannot be started (missing, not executable, bad folder).
[[nodiscard]] bool SpawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options, pid_t* pid,
                                std::string* error = nullptr);

// Starts the open program file `program` itself (execveat on the
// descriptor: the file that was checked is the file that runs, whatever
// happens to its path meanwhile), with the argument vector `argv` (argv[0]
// only names it) and the same environment, signal and session handling as
// SpawnProcess. Descriptors without close-on-exec are inherited as there.
// `program` may be close-on-exec: an ELF program does not need it after the
// start. Returns false with `error` when the program cannot be started.
[[nodiscard]] bool SpawnDescriptor(int program, const std::vector<std::string>& argv, const SpawnOptions& options,
                                   pid_t* pid, std::string* error = nullptr);

struct ProcessExit {
  int exit_code = -1;  // exit status when the process exited normally
  int signal = 0;      // the terminating signal, 0 when it exited normally
};

enum class WaitResult { kExited, kTimedOut, kError };

// Waits up to `timeout_ms` (0: just look, negative: forever) for our child
// `pid` to end, and reaps it. kError when `pid` is not our child.
[[nodiscard]] WaitResult WaitProcess(pid_t pid, int timeout_ms, ProcessExit* exit = nullptr);

// A descriptor that turns readable when `pid` ends (pidfd), for poll();
// invalid when the process is gone or the kernel has no pidfd.
[[nodiscard]] UniqueFd OpenProcessFd(pid_t pid);

// Whether `pid` names a running process of ours (same user); a zombie that
// waits to be reaped counts as ended. Does not reap.
[[nodiscard]] bool IsProcessAlive(pid_t pid);

}  // namespace zrn::platform
