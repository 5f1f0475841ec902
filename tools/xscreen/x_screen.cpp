#include "tools/xscreen/x_screen.h"

#include <gdk/gdk.h>
#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>

namespace zrn::tools {
namespace {

struct PixbufDeleter {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, PixbufDeleter>;

// The screen's pixels under `area`, clipped to the screen; null when nothing is left.
PixbufPtr Capture(const XWindowGeometry& area) {
  GdkWindow* root = gdk_get_default_root_window();
  const int left = std::max(area.x, 0);
  const int top = std::max(area.y, 0);
  const int right = std::min(area.x + area.width, gdk_window_get_width(root));
  const int bottom = std::min(area.y + area.height, gdk_window_get_height(root));
  if (right <= left || bottom <= top) return nullptr;
  return PixbufPtr(gdk_pixbuf_get_from_window(root, left, top, right - left, bottom - top));
}

}  // namespace

XWindowGeometry Union(const XWindowGeometry& a, const XWindowGeometry& b) {
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width);
  const int bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

bool XScreen::Available(std::string* why) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    *why = "DISPLAY is not set";
    return false;
  }
  if (!gdk_init_check(nullptr, nullptr)) {
    *why = std::string("cannot open display ") + display;
    return false;
  }
  std::unique_ptr<gchar, decltype(&g_free)> xdotool(g_find_program_in_path("xdotool"), &g_free);
  if (!xdotool) {
    *why = "xdotool is not installed (scripts/setup.sh installs it)";
    return false;
  }
  return true;
}

bool XScreen::RunXdotool(const std::vector<std::string>& args, std::string* out) { return Run("xdotool", args, out); }

bool XScreen::Run(const char* program, const std::vector<std::string>& args, std::string* out) {
  std::vector<gchar*> argv{const_cast<gchar*>(program)};
  for (const std::string& arg : args) argv.push_back(const_cast<gchar*>(arg.c_str()));
  argv.push_back(nullptr);
  gchar* standardOut = nullptr;
  gint status = 0;
  const bool ran = g_spawn_sync(nullptr, argv.data(), nullptr,
                                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                                nullptr, &standardOut, nullptr, &status, nullptr);
  if (out != nullptr && standardOut != nullptr) *out = standardOut;
  g_free(standardOut);
  return ran && g_spawn_check_wait_status(status, nullptr);
}

std::vector<uint64_t> XScreen::FindVisibleByTitle(const std::string& title) const {
  std::string out;
  std::vector<uint64_t> windows;
  // xdotool exits 1 when nothing matches.
  if (!RunXdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}, &out)) return windows;
  std::istringstream lines(out);
  for (uint64_t id = 0; lines >> id;) windows.push_back(id);
  return windows;
}

std::vector<uint64_t> XScreen::FindVisibleByRole(const std::string& role) const {
  std::string out;
  std::vector<uint64_t> windows;
  if (!RunXdotool({"search", "--onlyvisible", "--name", ".*"}, &out)) return windows;
  std::istringstream lines(out);
  for (uint64_t id = 0; lines >> id;) {
    std::optional<XWindowIdentity> identity = Identity(id);
    if (identity && identity->role == role) windows.push_back(id);
  }
  return windows;
}

namespace {

// The quoted strings of an xprop value line ('NAME(TYPE) = "a", "b"'), or its
// bare atoms ('NAME(ATOM) = A, B') joined by ", ".
std::vector<std::string> PropertyValues(const std::string& value) {
  std::vector<std::string> values;
  if (value.find('"') == std::string::npos) {
    std::istringstream atoms(value);
    for (std::string atom; std::getline(atoms, atom, ',');) {
      atom.erase(0, atom.find_first_not_of(' '));
      values.push_back(atom);
    }
    return values;
  }
  for (size_t i = value.find('"'); i != std::string::npos && i < value.size();) {
    std::string text;
    size_t j = i + 1;
    for (; j < value.size() && value[j] != '"'; ++j) {
      if (value[j] == '\\' && j + 1 < value.size()) ++j;
      text += value[j];
    }
    values.push_back(text);
    i = value.find('"', j + 1);
  }
  return values;
}

}  // namespace

std::optional<XWindowIdentity> XScreen::Identity(uint64_t window) const {
  std::string out;
  if (!Run("xprop", {"-id", std::to_string(window), "_NET_WM_NAME", "WM_CLASS", "WM_WINDOW_ROLE", "_NET_WM_WINDOW_TYPE",
                     "_NET_WM_STATE", "WM_HINTS"},
           &out)) {
    return std::nullopt;
  }
  XWindowIdentity identity;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find(" = ");
    const std::string name = line.substr(0, line.find('('));
    const std::vector<std::string> values =
        equals == std::string::npos ? std::vector<std::string>{} : PropertyValues(line.substr(equals + 3));
    const std::string first = values.empty() ? "" : values.front();
    if (name == "_NET_WM_NAME") identity.title = first;
    else if (name == "WM_WINDOW_ROLE") identity.role = first;
    else if (name == "_NET_WM_WINDOW_TYPE") identity.type = first;
    else if (name == "WM_CLASS" && values.size() == 2) identity.instanceName = values[0], identity.className = values[1];
    else if (name == "_NET_WM_STATE") {
      for (const std::string& state : values) identity.states += (identity.states.empty() ? "" : ",") + state;
    } else if (line.find("Client accepts input or input focus: False") != std::string::npos) {
      identity.takesFocus = false;
    }
  }
  return identity;
}

std::optional<XWindowGeometry> XScreen::Geometry(uint64_t window) const {
  std::string out;
  if (!RunXdotool({"getwindowgeometry", "--shell", std::to_string(window)}, &out)) return std::nullopt;
  XWindowGeometry geometry;
  int found = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") geometry.x = value, ++found;
    else if (key == "Y") geometry.y = value, ++found;
    else if (key == "WIDTH") geometry.width = value, ++found;
    else if (key == "HEIGHT") geometry.height = value, ++found;
  }
  if (found != 4) return std::nullopt;
  return geometry;
}

// No --sync: it waits for the pointer to move, which never happens when the
// pointer already rests on the spot (a second click on the same button hung
// for seconds). The click follows the move on the same connection anyway.
bool XScreen::ClickAt(uint64_t window, int x, int y) const {
  return RunXdotool({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
                     "click", "1"},
                    nullptr);
}

bool XScreen::Raise(uint64_t window) const { return RunXdotool({"windowraise", std::to_string(window)}, nullptr); }

XWindowGeometry XScreen::ScreenArea() {
  GdkWindow* root = gdk_get_default_root_window();
  return {0, 0, gdk_window_get_width(root), gdk_window_get_height(root)};
}

bool XScreen::SaveScreenshot(const XWindowGeometry& area, const std::string& pngPath) const {
  PixbufPtr pixels = Capture(area);
  return pixels && gdk_pixbuf_save(pixels.get(), pngPath.c_str(), "png", nullptr, nullptr);
}

int XScreen::DistinctColours(const XWindowGeometry& area, int limit) const {
  PixbufPtr pixels = Capture(area);
  if (!pixels) return 0;
  const int width = gdk_pixbuf_get_width(pixels.get());
  const int height = gdk_pixbuf_get_height(pixels.get());
  const int stride = gdk_pixbuf_get_rowstride(pixels.get());
  const int channels = gdk_pixbuf_get_n_channels(pixels.get());
  const guchar* data = gdk_pixbuf_read_pixels(pixels.get());
  std::set<uint32_t> colours;
  for (int row = 0; row < height; row += 4) {
    for (int column = 0; column < width; column += 4) {
      const guchar* p = data + row * stride + column * channels;
      colours.insert(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
      if (static_cast<int>(colours.size()) >= limit) return limit;
    }
  }
  return static_cast<int>(colours.size());
}

}  // namespace zrn::tools
