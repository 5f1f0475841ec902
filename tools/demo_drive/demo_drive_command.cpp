/*
 * Parses a zrn-demo-drive command line and runs one action on the X display through XScreen.
 * RunDemoDrive checks the word count and numbers, then checks that the display is available. It
 * then hands the action to a Driver, which looks a window up first by exact title and, failing
 * that, by role. Each action returns one of the kDrive exit codes, writing a window id to out
 * (find) and reasons to err.
 */
#include "tools/demo_drive/demo_drive_command.h"

#include <charconv>
#include <optional>

#include "tools/xscreen/x_screen.h"

namespace zrn::tools {

namespace {

constexpr char kUsage[] =
    "usage: zrn-demo-drive find TITLE\n"
    "       zrn-demo-drive painted TITLE [COLOURS]\n"
    "       zrn-demo-drive click TITLE X Y\n"
    "       zrn-demo-drive shot PNG [TITLE...]\n"
    "TITLE names a visible top-level window by its exact title, or else by its\n"
    "exact role (the launcher's window kinds, e.g. Launcher, MsgBox, whatever the\n"
    "language; the top one of several). find prints its id; painted succeeds once it shows at least\n"
    "COLOURS (16) distinct colours; click raises it and clicks the left button at\n"
    "(X, Y) relative to its top-left corner; shot raises every visible window with\n"
    "one of the titles, in the order given, and writes the screen area covering\n"
    "them (the whole screen without titles) as PNG.\n"
    "Exit codes: 0 done, 1 no such window or not done, 2 bad command line or no display.\n";

constexpr int kDefaultColours = 16;

// Accepts only a whole decimal int with nothing after it; empty text or a value out of int range
// gives nullopt.
std::optional<int> ParseInt(const std::string& text) {
  int value = 0;
  auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || at != text.data() + text.size()) return std::nullopt;
  return value;
}

class Driver {
 public:
  Driver(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  int Find(const std::string& title) {
    const uint64_t window = OneWindow(title);
    if (window == 0) return kDriveNotYet;
    out_ << window << '\n';
    return kDriveOk;
  }

  // Returns kDriveNotYet when the window is missing, has no geometry or shows fewer distinct
  // colours than asked, so the same call can be repeated.
  int Painted(const std::string& title, int colours) {
    const uint64_t window = OneWindow(title);
    const std::optional<XWindowGeometry> area = window != 0 ? screen_.Geometry(window) : std::nullopt;
    return area && screen_.DistinctColours(*area, colours) >= colours ? kDriveOk : kDriveNotYet;
  }

  int Click(const std::string& title, int x, int y) {
    const uint64_t window = OneWindow(title);
    if (window == 0) return kDriveNotYet;
    // Above windows of other programs (no window manager stacks them), so that the click reaches it.
    (void)screen_.Raise(window);
    // A failed raise is ignored; only the click's own result decides the exit code.
    if (screen_.ClickAt(window, x, y)) return kDriveOk;
    err_ << "zrn-demo-drive: the click on " << title << " failed\n";
    return kDriveNotYet;
  }

  int Shot(const std::string& png, const std::vector<std::string>& titles) {
    std::optional<XWindowGeometry> area;
    // With no titles the area is the whole screen. Otherwise it is the union of the geometries of
    // all matching windows, and a window without geometry adds nothing.
    if (titles.empty()) area = XScreen::ScreenArea();
    for (const std::string& title : titles) {
      for (uint64_t window : FindVisible(title)) {
        (void)screen_.Raise(window);  // in the order given: dialogs after the main window
        const std::optional<XWindowGeometry> part = screen_.Geometry(window);
        if (part) area = area ? Union(*area, *part) : *part;
      }
    }
    if (!area) {
      err_ << "zrn-demo-drive: no visible window to take a screenshot of\n";
      return kDriveNotYet;
    }
    if (screen_.SaveScreenshot(*area, png)) return kDriveOk;
    err_ << "zrn-demo-drive: cannot write " << png << "\n";
    return kDriveNotYet;
  }

 private:
  // The visible window titled `title` (the last one found when several: the
  // top of the stacking order); 0 when there is none.
  uint64_t OneWindow(const std::string& title) const {
    const std::vector<uint64_t> found = FindVisible(title);
    return found.empty() ? 0 : found.back();
  }

  // Falls back to the role only when no window has the exact title, so an exact title always wins
  // over a role.
  std::vector<uint64_t> FindVisible(const std::string& titleOrRole) const {
    std::vector<uint64_t> found = screen_.FindVisibleByTitle(titleOrRole);
    return found.empty() ? screen_.FindVisibleByRole(titleOrRole) : found;
  }

  std::ostream& out_;
  std::ostream& err_;
  XScreen screen_;
};

int Usage(std::ostream& err) { return (err << kUsage, kDriveUsage); }

}  // namespace

int RunDemoDrive(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Help goes to out with exit 0; any other single word is a usage error.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) return (out << kUsage, kDriveOk);
  if (args.size() < 2) return Usage(err);
  const std::string& command = args[0];
  // colours is the third word when there are exactly three words, else the default 16. x and y are
  // parsed only when there are four words. Commands that do not need a value ignore it.
  const std::optional<int> colours = args.size() == 3 ? ParseInt(args[2]) : kDefaultColours;
  const std::optional<int> x = args.size() == 4 ? ParseInt(args[2]) : std::nullopt;
  const std::optional<int> y = args.size() == 4 ? ParseInt(args[3]) : std::nullopt;
  // find takes exactly a title, and painted a title and an optional positive count. click needs
  // exactly title, X and Y, since x and y exist only for four words. shot takes a file and any
  // number of titles.
  const bool known = (command == "find" && args.size() == 2) ||
                     (command == "painted" && args.size() <= 3 && colours && *colours > 0) ||
                     (command == "click" && x && y) || command == "shot";
  if (!known) return Usage(err);
  std::string why;
  // A missing display exits 2 like a usage error, and is checked only once the command line is
  // valid.
  if (!XScreen::Available(&why)) return (err << "zrn-demo-drive: " << why << "\n", kDriveUsage);
  Driver driver(out, err);
  if (command == "find") return driver.Find(args[1]);
  if (command == "painted") return driver.Painted(args[1], *colours);
  if (command == "click") return driver.Click(args[1], *x, *y);
  // Words after the PNG path are the titles, raised in the order given.
  return driver.Shot(args[1], {args.begin() + 2, args.end()});
}

}  // namespace zrn::tools
