// zrn-first-frame: how long launcher.exe takes from its start to a painted
// main window on the X display, with the embedded browser (a "cef" folder
// beside it) and without, and how much CPU the launcher then uses while it
// rests with the activity page shown. A loopback server answers the gate and
// serves the page ("ActivityURL" of "setting.json"); the launcher runs from a
// scratch folder with a private HOME.
//
//   zrn-first-frame LAUNCHER_BUILD_BIN RUNS IDLE_SECONDS
//
// "Painted" is the first moment the logo's area of the window on the screen
// shows the skin's art (32 distinct colours), polled every millisecond once
// the window is mapped, so a figure includes up to one poll and one small
// screen capture of delay.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "tools/xscreen/x_screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kMainWindowTitle[] = "Launcher";
constexpr int kPaintedColours = 32;
// The game logo of the main window's skin (window coordinates): many colours
// once painted, one before.
constexpr zrn::tools::XWindowGeometry kLogoArea{60, 60, 380, 130};

struct Server {
  httplib::Server http;
  int port = 0;
  std::atomic<int> pageLoads{0};
  std::thread serving;

  Server() {
    http.Get("/activity.html", [this](const httplib::Request&, httplib::Response& response) {
      ++pageLoads;
      response.set_content(
          "<html><body style='margin:0;background:#1b1530;color:#f2c14e;font:20px sans-serif'>"
          "<h1>Season notes</h1><p>A static page.</p></body></html>",
          "text/html");
    });
    http.Get(R"(/gate/.*)", [this](const httplib::Request&, httplib::Response& response) {
      const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
      response.set_content("{\"DlcAddr\": [\"" + base + "content/\"]}", "application/json");
    });
    port = http.bind_to_any_port("127.0.0.1");
    serving = std::thread([this] { http.listen_after_bind(); });
  }
  ~Server() {
    http.stop();
    serving.join();
  }
};

bool WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

// A launcher folder of its own, pointed at the loopback server.
fs::path PrepareFolder(const fs::path& bin, const fs::path& scratch, bool browser, int port) {
  fs::create_directories(scratch);
  fs::copy_file(bin / "launcher.exe", scratch / "launcher.exe", fs::copy_options::overwrite_existing);
  if (fs::exists(bin / "resources.zip")) {
    fs::copy_file(bin / "resources.zip", scratch / "resources.zip", fs::copy_options::overwrite_existing);
  }
  if (browser) fs::create_directories(scratch / "cef");
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
  WriteText(scratch / "save/setting.json", "{\"GateURLs\": [\"" + base + "gate/\"], \"TrackURL\": \"" + base +
                                               "track\", \"ActivityURL\": \"" + base + "activity.html\"}");
  return scratch;
}

// User time plus system time of a process, in clock ticks.
long long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t end = text.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) utime = std::atoll(field.c_str());
    if (index == 15) {
      stime = std::atoll(field.c_str());
      break;
    }
  }
  return utime + stime;
}

// The processes whose parent is `pid` (WebKit's web and network processes).
std::vector<pid_t> Children(pid_t pid) {
  std::vector<pid_t> children;
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (pid_t child = 0; in >> child;) children.push_back(child);
  return children;
}

struct Run {
  double firstFrameMs = -1;
  pid_t pid = -1;
};

Run StartAndWaitForFrame(const zrn::tools::XScreen& screen, const fs::path& folder) {
  Run run;
  const auto start = Clock::now();
  std::string error;
  if (!zrn::platform::SpawnProcess({(folder / "launcher.exe").string()}, {}, &run.pid, &error)) {
    std::fprintf(stderr, "zrn-first-frame: %s\n", error.c_str());
    return run;
  }
  // Finding the window costs a process start per look; the window is mapped
  // before it is painted, so after that only a small area is captured.
  std::optional<zrn::tools::XWindowGeometry> logo;
  while (!logo && Clock::now() - start < std::chrono::seconds(30)) {
    const std::vector<uint64_t> windows = screen.FindVisibleByTitle(kMainWindowTitle);
    if (windows.size() == 1) logo = screen.Geometry(windows.front());
    if (!logo) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!logo) return run;
  *logo = {logo->x + kLogoArea.x, logo->y + kLogoArea.y, kLogoArea.width, kLogoArea.height};
  while (Clock::now() - start < std::chrono::seconds(30)) {
    if (screen.DistinctColours(*logo, kPaintedColours) == kPaintedColours) {
      run.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return run;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  if (zrn::platform::WaitProcess(pid, 10000) != zrn::platform::WaitResult::kExited) {
    ::kill(pid, SIGKILL);
    (void)zrn::platform::WaitProcess(pid, 10000);
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

// Idle CPU of the resting launcher (and, apart, of its browser processes)
// once the page has loaded, as percent of one core.
void MeasureIdle(Server& server, pid_t pid, int seconds) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (server.pageLoads == 0 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (server.pageLoads == 0) std::printf("the activity page was never requested\n");
  std::this_thread::sleep_for(std::chrono::seconds(3));  // the page's own start-up settles
  auto childTicks = [pid] {
    long long ticks = 0;
    for (pid_t child : Children(pid)) ticks += CpuTicks(child);
    return ticks;
  };
  const long long before = CpuTicks(pid), childrenBefore = childTicks();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const long long used = CpuTicks(pid) - before, childrenUsed = childTicks() - childrenBefore;
  const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::printf("idle with the page shown, %d s: launcher.exe %.3f %% of one core (%lld ticks); "
              "its browser processes %.3f %% (%lld ticks)\n",
              seconds, 100.0 * used / hz / seconds, used, 100.0 * childrenUsed / hz / seconds, childrenUsed);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: zrn-first-frame LAUNCHER_BUILD_BIN RUNS IDLE_SECONDS\n");
    return 2;
  }
  std::string why;
  if (!zrn::tools::XScreen::Available(&why)) {
    std::fprintf(stderr, "zrn-first-frame: %s\n", why.c_str());
    return 2;
  }
  const fs::path bin = fs::absolute(argv[1]);
  const int runs = std::max(1, std::atoi(argv[2]));
  const int idleSeconds = std::max(1, std::atoi(argv[3]));
  const fs::path scratch = fs::temp_directory_path() / ("zrn-first-frame-" + std::to_string(getpid()));
  // A private user: fonts, autostart entry and locks stay in the scratch folder.
  setenv("HOME", (scratch / "home").c_str(), 1);
  setenv("XDG_DATA_HOME", (scratch / "home/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (scratch / "home/config").c_str(), 1);
  setenv("ZRN_RUNTIME_DIR", (scratch / "runtime").c_str(), 1);
  fs::create_directories(scratch / "home");
  Server server;
  zrn::tools::XScreen screen;

  for (bool browser : {false, true}) {
    std::vector<double> times;
    pid_t last = -1;
    for (int run = 0; run < runs; ++run) {
      const fs::path folder = PrepareFolder(bin, scratch / ("run" + std::to_string(run)), browser, server.port);
      Run result = StartAndWaitForFrame(screen, folder);
      if (result.firstFrameMs >= 0) times.push_back(result.firstFrameMs);
      std::printf("%s run %d: first painted frame %.1f ms\n", browser ? "browser" : "no browser", run + 1,
                  result.firstFrameMs);
      if (browser && run + 1 == runs) {
        last = result.pid;
      } else {
        Stop(result.pid);
      }
      std::fflush(stdout);
    }
    std::printf("%s: median first painted frame %.1f ms over %zu runs\n", browser ? "with the browser" : "without",
                Median(times), times.size());
    if (last > 0) {
      MeasureIdle(server, last, idleSeconds);
      Stop(last);
    }
  }
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return 0;
}
