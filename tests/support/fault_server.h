// An in-process HTTP/1.1 file server on a free loopback port that can answer
// wrongly on purpose: a status of our choice, a connection cut mid-body, a
// Range ignored or answered short, a body held until the test lets it go, a
// slow body. It records every request. Serving runs on the server's own
// threads; every method may be called from the test thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace zrn::test {

struct Fault {
  enum class Kind {
    kStatus,       // answer `status` with `body` as it stands (it may be empty)
    kCutAfter,     // announce the full answer, send `bytes` bytes, close the connection
    kIgnoreRange,  // answer 200 with the whole file whatever Range asked
    kShortRange,   // answer 206 with only the first `bytes` bytes of the asked range
    kHold,         // send `bytes` bytes, then wait until ReleaseHeld before the rest
    kSlow,         // send the body in `bytes`-byte pieces with `delay` between them
  };
  Kind kind = Kind::kStatus;
  int status = 500;
  std::string body{};
  size_t bytes = 0;
  std::chrono::milliseconds delay{0};
  int times = -1;  // how many requests it answers; -1: all of them
};

struct RecordedRequest {
  std::string method;
  std::string path;    // without the leading "/"
  std::string target;  // path and query as sent
  std::string range;   // the Range header, or empty
  std::string contentType;
  std::string body{};
};

class FaultServer {
 public:
  FaultServer();
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  [[nodiscard]] int port() const { return port_; }
  // "http://127.0.0.1:<port>/"
  [[nodiscard]] std::string BaseUrl() const;

  // Serves `bytes` at `path` (no leading "/"); GET honours a single Range.
  void SetFile(const std::string& path, std::string bytes);
  // Queues a fault for `path`; queued faults answer requests in order, then
  // the file is served normally. A POST without a fault is answered "{}".
  void AddFault(const std::string& path, Fault fault);

  [[nodiscard]] std::vector<RecordedRequest> Requests() const;
  [[nodiscard]] std::vector<RecordedRequest> RequestsFor(const std::string& path) const;
  // Waits until `count` requests of `path` arrived; false at the deadline.
  bool WaitForRequests(const std::string& path, size_t count, std::chrono::milliseconds deadline);
  // Waits until `count` answers are held at once; false at the deadline.
  bool WaitForHeld(size_t count, std::chrono::milliseconds deadline);
  // Lets every held answer (and every later kHold) go on.
  void ReleaseHeld();

 private:
  struct Answer;
  void Handle(const httplib::Request& request, httplib::Response& response);
  [[nodiscard]] bool TakeFault(const std::string& path, Fault* fault);
  void Respond(const RecordedRequest& request, const Fault* fault, httplib::Response& response);
  void SendSlice(std::shared_ptr<Answer> answer, httplib::Response& response);
  bool HoldUntilReleased();

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::shared_ptr<const std::string>> files_;
  std::map<std::string, std::deque<Fault>> faults_;
  std::vector<RecordedRequest> requests_;
  size_t held_ = 0;
  bool released_ = false;
};

}  // namespace zrn::test
