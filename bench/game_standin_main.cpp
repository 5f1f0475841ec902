// zrn-game-standin: behaves like a game's frame loop for bench/game_impact.sh.
// Every frame (60 per second) does a fixed amount of CPU work on each of its
// threads and one small uncached read from a data file, then sleeps to the
// next frame's start; it records how long every frame's work took and prints
// the median and the 99th percentile. While it runs it holds the game's
// instance lock "_KELD_Instance_", so the launcher's engine sees a running
// game exactly as it sees ZERATHYN.exe.
//
//   zrn-game-standin calibrate <work ms>       prints the work units of one frame
//   zrn-game-standin run --units <n> [--frames 900] [--threads 1] [--read <file>]
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/named_lock.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFramePeriod = std::chrono::nanoseconds(1000000000 / 60);
constexpr size_t kReadSize = 64 * 1024;

// One unit of CPU work: a dependent chain the compiler cannot fold.
uint64_t Work(uint64_t units) {
  uint64_t x = 0x9e3779b97f4a7c15ULL;
  for (uint64_t i = 0; i < units * 1000; ++i) x = (x ^ (x >> 29)) * 0xbf58476d1ce4e5b9ULL + i;
  return x;
}

std::atomic<uint64_t> sink{0};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Units for `ms` of work: the fastest of 30 tries, so a busy machine does not
// inflate it.
int Calibrate(double ms) {
  const uint64_t probe = 1000;
  double best = 1e9;
  for (int i = 0; i < 30; ++i) {
    const auto start = Clock::now();
    sink += Work(probe);
    best = std::min(best, Ms(Clock::now() - start));
  }
  std::printf("%llu\n", static_cast<unsigned long long>(static_cast<double>(probe) * ms / best));
  return 0;
}

// A small read the page cache cannot answer: the range is dropped first.
void ReadSome(int fd, off_t size, uint64_t frame, std::vector<char>* buffer) {
  if (fd < 0 || size < static_cast<off_t>(kReadSize)) return;
  const off_t slots = size / static_cast<off_t>(kReadSize);
  const off_t at = static_cast<off_t>((frame * 7919) % static_cast<uint64_t>(slots)) * static_cast<off_t>(kReadSize);
  ::posix_fadvise(fd, at, kReadSize, POSIX_FADV_DONTNEED);
  if (::pread(fd, buffer->data(), kReadSize, at) < 0) std::perror("pread");
}

int Run(uint64_t units, int frames, int threads, const std::string& readFile) {
  zrn::platform::NamedLock lock;
  if (lock.Acquire("_KELD_Instance_") != zrn::platform::NamedLock::Result::kAcquired) {
    std::fprintf(stderr, "the game's instance lock is held elsewhere\n");
    return 1;
  }
  const int fd = readFile.empty() ? -1 : ::open(readFile.c_str(), O_RDONLY | O_CLOEXEC);
  const off_t size = fd >= 0 ? ::lseek(fd, 0, SEEK_END) : 0;
  std::vector<char> buffer(kReadSize);
  std::vector<double> times;
  times.reserve(static_cast<size_t>(frames));
  // Helper threads do the same work as the main one each frame (a render
  // thread beside the game thread); the frame ends when all are done.
  std::barrier start(threads);
  std::barrier done(threads);
  std::atomic<bool> stop{false};
  std::vector<std::thread> helpers;
  for (int i = 1; i < threads; ++i) {
    helpers.emplace_back([&] {
      while (true) {
        start.arrive_and_wait();
        if (stop) return;
        sink += Work(units);
        done.arrive_and_wait();
      }
    });
  }
  auto next = Clock::now();
  for (int frame = 0; frame < frames; ++frame) {
    std::this_thread::sleep_until(next);
    const auto begin = Clock::now();
    start.arrive_and_wait();
    sink += Work(units);
    ReadSome(fd, size, static_cast<uint64_t>(frame), &buffer);
    done.arrive_and_wait();
    times.push_back(Ms(Clock::now() - begin));
    next += kFramePeriod;
    if (next < Clock::now()) next = Clock::now();  // a late frame does not make the next ones rush
  }
  stop = true;
  start.arrive_and_wait();
  for (std::thread& helper : helpers) helper.join();
  if (fd >= 0) ::close(fd);
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  auto at = [&sorted](double q) { return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))]; };
  const auto late = std::count_if(times.begin(), times.end(), [](double t) { return t > Ms(kFramePeriod); });
  std::printf("frames %d median_ms %.2f p99_ms %.2f max_ms %.2f late_frames %ld\n", frames, at(0.5), at(0.99),
              sorted.back(), static_cast<long>(late));
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: zrn-game-standin calibrate <work ms>\n"
               "       zrn-game-standin run --units <n> [--frames 900] [--threads 1] [--read <file>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "calibrate") == 0) return Calibrate(std::atof(argv[2]));
  if (argc < 2 || std::strcmp(argv[1], "run") != 0) return Usage();
  uint64_t units = 0;
  int frames = 900;
  int threads = 1;
  std::string readFile;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--units") {
      units = std::strtoull(value, nullptr, 10);
    } else if (name == "--frames") {
      frames = std::atoi(value);
    } else if (name == "--threads") {
      threads = std::atoi(value);
    } else if (name == "--read") {
      readFile = value;
    } else {
      return Usage();
    }
  }
  if (units == 0 || frames <= 0 || threads < 1 || threads > 8 || (argc % 2) != 0) return Usage();
  return Run(units, frames, threads, readFile);
}
