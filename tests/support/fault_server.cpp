/*
 * An HTTP server on a loopback port, built on cpp-httplib, that serves in-memory files and answers
 * with scripted faults. Every GET or POST goes through Handle, which records the request, takes
 * the next fault queued for its path and passes both to Respond. Respond chooses a fault status, a
 * JSON reply to a POST, a 404 page, a 416, or a 200/206 slice that SendSlice streams in pieces
 * shaped by the fault. Files, faults, recorded requests and hold state are shared between test and
 * server threads under mutex_, and changed_ wakes waiters on new requests and holds.
 */
#include "tests/support/fault_server.h"

#include <httplib.h>

#include <algorithm>
#include <stdexcept>

namespace zrn::test {

namespace {

// This is the largest piece one provider call writes, so a 262144-byte hold mark is reached after
// four pieces.
constexpr size_t kPiece = 64 * 1024;
// The 404 body; tests compare the downloader's lastResponse with it.
constexpr char kErrorPage[] = "<html><body><h1>Error</h1></body></html>";

enum class RangeAsk { kNone, kSatisfiable, kUnsatisfiable };

// A single "bytes=a-b" or "bytes=a-" range.
RangeAsk ParseRange(const std::string& header, size_t size, size_t* begin, size_t* end) {
  const std::string prefix = "bytes=";
  // A missing or non-"bytes=" header means no range, and the whole file goes out with 200.
  if (header.rfind(prefix, 0) != 0) return RangeAsk::kNone;
  const std::string spec = header.substr(prefix.size());
  const size_t dash = spec.find('-');
  // Suffix ranges ("bytes=-500") and lists of ranges are also treated as no range.
  if (dash == std::string::npos || dash == 0 || spec.find(',') != std::string::npos) return RangeAsk::kNone;
  const unsigned long long first = std::stoull(spec.substr(0, dash));
  const std::string rest = spec.substr(dash + 1);
  // An open end means the last byte: with a 2000000-byte file, "bytes=262144-" gives 262144 to
  // 1999999.
  const unsigned long long last = rest.empty() ? size - 1 : std::stoull(rest);
  // A start past the file or an end before the start gives 416. An end past the file is clamped
  // instead.
  if (first >= size || last < first) return RangeAsk::kUnsatisfiable;
  *begin = first;
  *end = std::min<size_t>(last, size - 1);
  return RangeAsk::kSatisfiable;
}

}  // namespace

// One answer's slice of a file and the fault shaping how it is sent.
struct FaultServer::Answer {
  // The shared pointer keeps these bytes alive while streaming, even if SetFile replaces the
  // entry. heldDone makes a hold happen once per answer.
  std::shared_ptr<const std::string> file;
  size_t begin = 0;
  size_t length = 0;
  bool faulty = false;
  Fault fault;
  bool heldDone = false;
};

// One handler serves every path for GET and POST. The high keep-alive count lets a client reuse
// one connection for many requests.
FaultServer::FaultServer() : server_(std::make_unique<httplib::Server>()) {
  auto handler = [this](const httplib::Request& request, httplib::Response& response) { Handle(request, response); };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->set_keep_alive_max_count(1000);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("fault server: cannot bind a loopback port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only works once the loop runs; connections queue in the backlog meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

FaultServer::~FaultServer() {
  // Releasing first lets any response blocked in HoldUntilReleased finish before the server stops
  // and its thread is joined.
  ReleaseHeld();
  server_->stop();
  thread_.join();
}

// The trailing slash lets tests append a path directly.
std::string FaultServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void FaultServer::SetFile(const std::string& path, std::string bytes) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Replaces any earlier bytes for the path; answers already streaming keep the old ones.
  files_[path] = std::make_shared<const std::string>(std::move(bytes));
}

void FaultServer::AddFault(const std::string& path, Fault fault) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Faults queue per path and are taken front first by TakeFault.
  faults_[path].push_back(std::move(fault));
}

std::vector<RecordedRequest> FaultServer::Requests() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return requests_;
}

std::vector<RecordedRequest> FaultServer::RequestsFor(const std::string& path) const {
  std::vector<RecordedRequest> matching;
  // Requests() returns a copy made under the lock, so its entries can be moved out.
  for (RecordedRequest& request : Requests()) {
    if (request.path == path) matching.push_back(std::move(request));
  }
  return matching;
}

bool FaultServer::WaitForRequests(const std::string& path, size_t count, std::chrono::milliseconds deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Woken by Handle's notify after each recorded request; the count is taken under the mutex.
  return changed_.wait_for(lock, deadline, [&] {
    return static_cast<size_t>(std::count_if(requests_.begin(), requests_.end(),
                                             [&](const RecordedRequest& r) { return r.path == path; })) >= count;
  });
}

bool FaultServer::WaitForHeld(size_t count, std::chrono::milliseconds deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, deadline, [&] { return held_ >= count; });
}

void FaultServer::ReleaseHeld() {
  std::lock_guard<std::mutex> guard(mutex_);
  // released_ is never reset, so after one release every later hold passes at once.
  released_ = true;
  changed_.notify_all();
}

// Counts itself in held_ so WaitForHeld sees it. The true it returns becomes the answer's
// heldDone.
bool FaultServer::HoldUntilReleased() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++held_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return released_; });
  --held_;
  return true;
}

bool FaultServer::TakeFault(const std::string& path, Fault* fault) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto queue = faults_.find(path);
  if (queue == faults_.end() || queue->second.empty()) return false;
  *fault = queue->second.front();
  // A positive times counts down, and the fault leaves the queue at zero (times 1 applies once). A
  // fault with times 0 or less stays at the front and applies to every later request for the path.
  if (queue->second.front().times > 0 && --queue->second.front().times == 0) queue->second.pop_front();
  return true;
}

void FaultServer::Handle(const httplib::Request& request, httplib::Response& response) {
  // The path drops its leading "/", so "/y.bin" is recorded as "y.bin", while target keeps the
  // query.
  RecordedRequest recorded{request.method,
                           request.path.empty() ? std::string() : request.path.substr(1),
                           request.target,
                           request.get_header_value("Range"),
                           request.get_header_value("Content-Type"),
                           request.body};
  {
    std::lock_guard<std::mutex> guard(mutex_);
    requests_.push_back(recorded);
  }
  changed_.notify_all();
  // Ranges are answered here, not by the library, so they can be answered wrongly.
  const_cast<httplib::Request&>(request).ranges.clear();
  Fault fault;
  const bool faulty = TakeFault(recorded.path, &fault);
  Respond(recorded, faulty ? &fault : nullptr, response);
}

void FaultServer::Respond(const RecordedRequest& request, const Fault* fault, httplib::Response& response) {
  // A status fault comes before everything else, POSTs and missing files included, and its body
  // goes out as HTML.
  if (fault != nullptr && fault->kind == Fault::Kind::kStatus) {
    response.status = fault->status;
    response.set_content(fault->body, "text/html");
    return;
  }
  // Any POST without a status fault gets "{}", whatever its path.
  if (request.method == "POST") {
    response.set_content("{}", "application/json");
    return;
  }
  std::shared_ptr<const std::string> file;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = files_.find(request.path);
    if (found != files_.end()) file = found->second;
  }
  if (!file) {
    response.status = 404;
    response.set_content(kErrorPage, "text/html");
    return;
  }
  // Shared with the content provider, which outlives this call.
  auto answer = std::make_shared<Answer>();
  answer->file = file;
  answer->length = file->size();
  answer->faulty = fault != nullptr;
  if (fault != nullptr) answer->fault = *fault;
  size_t end = 0;
  const bool ignoreRange = fault != nullptr && fault->kind == Fault::Kind::kIgnoreRange;
  // kIgnoreRange sends the whole file with 200 even when a range was asked for.
  const RangeAsk ask = ignoreRange ? RangeAsk::kNone : ParseRange(request.range, file->size(), &answer->begin, &end);
  if (ask == RangeAsk::kUnsatisfiable) {
    response.status = 416;
    // The 416 carries no body, only the total size in Content-Range.
    response.set_header("Content-Range", "bytes */" + std::to_string(file->size()));
    return;
  }
  response.status = 200;
  if (ask == RangeAsk::kSatisfiable) {
    answer->length = end - answer->begin + 1;
    // kShortRange announces and sends fewer bytes than asked: asking for 0-999 with bytes 100
    // gives "bytes 0-99/<size>".
    if (fault != nullptr && fault->kind == Fault::Kind::kShortRange) answer->length = std::min(answer->length, fault->bytes);
    response.status = 206;
    response.set_header("Content-Range", "bytes " + std::to_string(answer->begin) + "-" +
                                             std::to_string(answer->begin + answer->length - 1) + "/" +
                                             std::to_string(file->size()));
  }
  SendSlice(answer, response);
}

void FaultServer::SendSlice(std::shared_ptr<Answer> answer, httplib::Response& response) {
  const size_t length = answer->length;
  // The library calls this repeatedly with offset counted from the slice start, until the length
  // is sent or the lambda returns false.
  response.set_content_provider(length, "application/octet-stream",
                                [this, answer](size_t offset, size_t left, httplib::DataSink& sink) {
    const Fault::Kind kind = answer->fault.kind;
    const size_t mark = answer->fault.bytes;
    size_t piece = std::min(left, kPiece);
    // kCutAfter sends exactly `bytes` bytes, trimming the last piece, then fails the write.
    if (answer->faulty && kind == Fault::Kind::kCutAfter) {
      if (offset >= mark) return false;  // the connection closes mid-body
      piece = std::min(piece, mark - offset);
    }
    if (answer->faulty && kind == Fault::Kind::kHold) {
      // kHold sends up to the mark, then blocks once until released, then sends the rest.
      if (offset >= mark && !answer->heldDone) answer->heldDone = HoldUntilReleased();
      if (offset < mark) piece = std::min(piece, mark - offset);
    }
    if (answer->faulty && kind == Fault::Kind::kSlow) {
      // kSlow sends pieces of `bytes` bytes (at least 1) and sleeps `delay` before every piece but
      // the first.
      piece = std::min(piece, std::max<size_t>(mark, 1));
      if (offset > 0) std::this_thread::sleep_for(answer->fault.delay);  // a slow link, not a wait
    }
    // offset is relative to the slice, so begin is added to index into the file.
    sink.write(answer->file->data() + answer->begin + offset, piece);
    return true;
  });
}

}  // namespace zrn::test
