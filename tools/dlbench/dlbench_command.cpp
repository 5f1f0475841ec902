/*
 * Runs zrn-dlbench's two commands. get downloads a listed set of files from a base address with
 * DownloadRun, then prints timing and counters. md5 prints one digest line per file. get parses
 * its options into a map, checks the numeric and mode values and reads the list. It sets
 * SyncProbe's skip flag before the run and reads SyncProbe's totals after it. Exit codes are 0 on
 * success, 1 on file failures or a timeout, and 2 on bad input.
 */
#include "tools/dlbench/dlbench_command.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "app/worker_tick.h"
#include "files/md5.h"
#include "tools/dlbench/download_list.h"
#include "tools/dlbench/download_run.h"
#include "tools/dlbench/sync_probe.h"

namespace zrn::dlbench {

namespace {

constexpr char kUsage[] =
    "usage: zrn-dlbench get --base <url> --list <file> --out <folder> [--ca <pem>] [--tick-us <n>]\n"
    "                       [--timeout <seconds>] [--skip-fdatasync] [--cap <KB/s>]\n"
    "                       [--playing fullSpeed|background|pause]\n"
    "       zrn-dlbench md5 <file>...\n";

// "--name value" options of `get`, each given at most once, and its switches.
struct GetOptions {
  std::map<std::string, std::string> values;
  bool skipSync = false;
};

// Starts at index 1 to skip the command word. A repeated option overwrites its earlier value, and
// a valued option given as the last word fails as unknown.
bool ParseGet(const std::vector<std::string>& words, GetOptions* options, std::string* error) {
  static const std::set<std::string> kValued = {"--base", "--list", "--out", "--ca", "--tick-us", "--timeout",
                                               "--cap", "--playing"};
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--skip-fdatasync") {
      options->skipSync = true;
    } else if (kValued.count(word) != 0 && i + 1 < words.size()) {
      options->values[word] = words[++i];
    } else {
      *error = "unknown option or missing value: " + word;
      return false;
    }
  }
  for (const char* required : {"--base", "--list", "--out"}) {
    if (options->values.count(required) == 0) {
      *error = std::string("missing ") + required;
      return false;
    }
  }
  return true;
}

// A whole non-negative number, or false.
bool ParseCount(const std::string& text, long long* value) {
  // At most 12 digits keeps stoll within long long range; signs, spaces and empty text fail.
  if (text.empty() || text.size() > 12) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  *value = std::stoll(text);
  return true;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

int RunGet(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  GetOptions options;
  std::string error;
  if (!ParseGet(words, &options, &error)) {
    err << error << "\n" << kUsage;
    return 2;
  }
  // Defaults: the worker's own tick period and 600 seconds.
  long long tick = WorkerTick::kPeriod;
  long long timeout = 600;
  // A zero timeout is refused, but a zero tick passes.
  if ((options.values.count("--tick-us") != 0 && !ParseCount(options.values["--tick-us"], &tick)) ||
      (options.values.count("--timeout") != 0 && !ParseCount(options.values["--timeout"], &timeout)) ||
      timeout == 0) {
    err << "--tick-us and --timeout take a whole number (timeout above 0)\n";
    return 2;
  }
  long long cap = 0;
  if (options.values.count("--cap") != 0 && !ParseCount(options.values["--cap"], &cap)) {
    err << "--cap takes a whole number of KB/s\n";
    return 2;
  }
  std::optional<PlayingMode> playing = kDefaultPlayingMode;
  if (options.values.count("--playing") != 0) playing = PlayingModeFromText(options.values["--playing"]);
  if (!playing) {
    err << "--playing takes fullSpeed, background or pause\n";
    return 2;
  }
  std::string base = options.values["--base"];
  if (base.rfind("https://", 0) != 0 && base.rfind("http://", 0) != 0) {
    err << "--base must be an http(s) address\n";
    return 2;
  }
  if (base.back() != '/') base += '/';
  DownloadList list;
  if (!list.Read(options.values["--list"], &error)) {
    err << error << "\n";
    return 2;
  }
  SyncProbe::SetSkip(options.skipSync);
  DownloadRun run({base, options.values["--ca"], options.values["--out"], tick, static_cast<int>(timeout),
                   static_cast<int>(cap), *playing});
  const RunResult result = run.Run(list);
  const SyncTotals sync = SyncProbe::Totals();

  for (const FileFailure& failure : result.failures) {
    err << "failed: " << failure.path << " code " << failure.code << " " << failure.message << "\n";
  }
  // A timed-out run still lists its failures, then exits 1 without the summary line.
  if (!result.finished) {
    err << "timed out after " << timeout << " s with " << result.answered << " of " << list.files().size()
        << " files answered\n";
    return 1;
  }
  // Uses the list's total bytes over the run's seconds, in decimal megabytes; a zero duration
  // prints 0.
  const double mbPerSecond = result.seconds > 0 ? static_cast<double>(list.totalBytes()) / 1e6 / result.seconds : 0;
  out << "files " << list.files().size() << " bytes " << list.totalBytes() << " seconds " << Fixed(result.seconds, 3)
      << " MB/s " << Fixed(mbPerSecond, 1) << " ticks " << result.ticks << " pump_seconds "
      << Fixed(result.pumpSeconds, 3) << " queue_seconds " << Fixed(result.queueSeconds, 3) << " progress_notices "
      << result.progressNotices << " fdatasync_calls " << sync.calls << " fdatasync_seconds "
      << Fixed(sync.seconds, 3) << (options.skipSync ? " (skipped)" : "") << " failures " << result.failures.size()
      << "\n";
  // A finished run with any failed file still exits 1.
  return result.failures.empty() ? 0 : 1;
}

int RunMd5(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  if (words.size() < 2) {
    err << kUsage;
    return 2;
  }
  // An unreadable file is reported and skipped. The exit code becomes 1, but the remaining files
  // are still hashed.
  int code = 0;
  for (size_t i = 1; i < words.size(); ++i) {
    std::string digest;
    int64_t size = 0;
    if (!FileMd5(words[i], &digest, &size)) {
      err << "cannot read " << words[i] << "\n";
      code = 1;
      continue;
    }
    // Digest, two spaces, then the path: the layout md5sum prints.
    out << digest << "  " << words[i] << "\n";
  }
  return code;
}

}  // namespace

// Any first word other than get or md5, or no words at all, prints the usage and exits 2.
int RunDlbenchCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  if (!words.empty() && words[0] == "get") return RunGet(words, out, err);
  if (!words.empty() && words[0] == "md5") return RunMd5(words, out, err);
  err << kUsage;
  return 2;
}

}  // namespace zrn::dlbench
