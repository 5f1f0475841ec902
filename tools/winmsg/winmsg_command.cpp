#include "tools/winmsg/winmsg_command.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

#include "platform/window_registry.h"

namespace zrn::tools {

namespace {

using platform::MessageResult;

constexpr char kUsage[] =
    "usage: zrn-winmsg list\n"
    "       zrn-winmsg post TARGET MESSAGE [WPARAM [LPARAM]]\n"
    "       zrn-winmsg send [--timeout MS] TARGET MESSAGE [WPARAM [LPARAM]]\n"
    "TARGET is one of:\n"
    "  --class NAME           the newest window of that class\n"
    "  --property NAME        the newest window whose property NAME holds its own handle\n"
    "  --property NAME=VALUE  the newest window whose property NAME is VALUE\n"
    "  --handle HANDLE        that window\n"
    "Numbers are decimal or 0x-hexadecimal; parameters default to 0, the send\n"
    "time-out to 5000 ms. list prints one window a line: handle, pid, class and\n"
    "name=value properties, separated by tabs. send prints the reply.\n"
    "Exit codes: 0 done, 1 no window or no answer, 2 bad command line.\n";

constexpr int64_t kDefaultTimeoutMs = 5000;

template <typename T>
std::optional<T> ParseNumber(const std::string& text) {
  std::string_view digits = text;
  bool negative = digits.starts_with('-');
  if (negative) digits.remove_prefix(1);
  int base = 10;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.remove_prefix(2);
    base = 16;
  }
  uint64_t magnitude = 0;
  auto [at, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  if (digits.empty() || error != std::errc() || at != digits.data() + digits.size()) return std::nullopt;
  if (negative) {
    if constexpr (std::is_unsigned_v<T>) return std::nullopt;
    if (magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return std::nullopt;
    return static_cast<T>(-static_cast<int64_t>(magnitude - 1) - 1);
  }
  if (magnitude > static_cast<uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
  return static_cast<T>(magnitude);
}

struct Request {
  bool send = false;
  int64_t timeout_ms = kDefaultTimeoutMs;
  std::string target_kind;
  std::string target;
  uint32_t message = 0;
  int64_t wparam = 0;
  int64_t lparam = 0;
};

// Fills `request` from the words after "post"/"send"; false on bad usage.
bool ParseRequest(const std::vector<std::string>& args, Request* request, std::ostream& err) {
  std::vector<std::string> numbers;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    bool is_target = word == "--class" || word == "--property" || word == "--handle";
    if (is_target || word == "--timeout") {
      if (i + 1 == args.size()) return (err << "zrn-winmsg: " << word << " needs a value\n", false);
      const std::string& value = args[++i];
      if (word == "--timeout") {
        auto timeout = ParseNumber<int64_t>(value);
        if (!request->send || !timeout || *timeout < 0) return (err << "zrn-winmsg: bad --timeout\n", false);
        request->timeout_ms = *timeout;
      } else {
        if (!request->target_kind.empty()) return (err << "zrn-winmsg: give one target\n", false);
        request->target_kind = word;
        request->target = value;
      }
    } else {
      numbers.push_back(word);
    }
  }
  if (request->target_kind.empty()) return (err << "zrn-winmsg: no target window given\n", false);
  if (numbers.empty() || numbers.size() > 3) return (err << "zrn-winmsg: give MESSAGE [WPARAM [LPARAM]]\n", false);
  auto message = ParseNumber<uint32_t>(numbers[0]);
  auto wparam = numbers.size() > 1 ? ParseNumber<int64_t>(numbers[1]) : std::optional<int64_t>(0);
  auto lparam = numbers.size() > 2 ? ParseNumber<int64_t>(numbers[2]) : std::optional<int64_t>(0);
  if (!message || !wparam || !lparam) return (err << "zrn-winmsg: bad number\n", false);
  request->message = *message;
  request->wparam = *wparam;
  request->lparam = *lparam;
  return true;
}

// The window the request names, 0 when none; -1 for a malformed target.
int64_t FindTarget(const Request& request) {
  if (request.target_kind == "--class") return platform::FindWindowByClass(request.target);
  if (request.target_kind == "--handle") {
    auto handle = ParseNumber<int64_t>(request.target);
    return handle && *handle > 0 ? *handle : -1;
  }
  size_t equals = request.target.rfind('=');
  if (equals == std::string::npos) return platform::FindWindowByOwnHandleProperty(request.target);
  auto value = ParseNumber<int64_t>(request.target.substr(equals + 1));
  if (!value || equals == 0) return -1;
  return platform::FindWindowByProperty(request.target.substr(0, equals), *value);
}

int List(std::ostream& out) {
  for (const platform::WindowInfo& window : platform::ListWindows()) {
    out << window.handle << '\t' << window.pid << '\t' << window.class_name;
    for (const auto& [name, value] : window.properties) out << '\t' << name << '=' << value;
    out << '\n';
  }
  return kWinmsgOk;
}

int Deliver(const Request& request, std::ostream& out, std::ostream& err) {
  int64_t handle = FindTarget(request);
  if (handle < 0) return (err << "zrn-winmsg: bad " << request.target_kind << " value\n" << kUsage, kWinmsgUsage);
  if (handle == 0) return (err << "zrn-winmsg: no window matches " << request.target << "\n", kWinmsgFailed);
  int64_t reply = 0;
  MessageResult result =
      request.send ? platform::SendMessage(handle, request.message, request.wparam, request.lparam,
                                           std::chrono::milliseconds(request.timeout_ms), &reply)
                   : platform::PostMessage(handle, request.message, request.wparam, request.lparam);
  if (result != MessageResult::kOk) {
    err << "zrn-winmsg: window " << handle << ": " << platform::MessageResultText(result) << "\n";
    return kWinmsgFailed;
  }
  if (request.send) out << reply << '\n';
  return kWinmsgOk;
}

}  // namespace

int RunWinmsg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && args[0] == "list") return List(out);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) return (out << kUsage, kWinmsgOk);
  Request request;
  request.send = !args.empty() && args[0] == "send";
  if (args.empty() || (args[0] != "post" && !request.send)) return (err << kUsage, kWinmsgUsage);
  if (!ParseRequest(args, &request, err)) return (err << kUsage, kWinmsgUsage);
  return Deliver(request, out, err);
}

}  // namespace zrn::tools
