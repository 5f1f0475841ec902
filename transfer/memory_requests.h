// Requests into memory (gate answers, version maps, patch lists, signatures)
// and telemetry posts: blocking libcurl transfers, one at a time. A request
// walks its mirrors through a MirrorCursor; a post is sent once, or waits in
// its address's queue until the launcher sends it. Owned by the Downloader;
// worker thread (the running flag it watches may be cleared from any thread).
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "transfer/curl_handles.h"
#include "transfer/tls_options.h"
#include "transfer/trace_log.h"
#include "transfer/transfer_outcome.h"

namespace zrn {

// Result of a request into memory: (id, code, label, data, length, message).
// The data lives until the callback returns.
using MemoryCallback = std::function<void(int32_t id, int32_t code, const std::string& address, const char* data,
                                          size_t length, const std::string& message)>;

// What a request into memory takes: answers of at most `limit` bytes that
// `read` accepts. The reader sees the text of every answer that arrived
// whole with status 200, and may keep what it read; an answer it refuses
// fails that attempt, so the next one is made.
struct MemoryAnswer {
  size_t limit = 0;
  std::function<bool(const std::string& text)> read;
  // Receives the text of the last attempt when set (the callback's data then
  // points into it), so that a large answer is never copied.
  std::string* into = nullptr;

  // Any JSON document, or any text, of at most `limit` bytes.
  [[nodiscard]] static MemoryAnswer Json(size_t limit);
  [[nodiscard]] static MemoryAnswer Text(size_t limit);
};

class MemoryRequests {
 public:
  // `running` false stops a request between attempts and aborts a running one.
  MemoryRequests(const std::atomic<bool>& running, const TlsOptions& tls, const TraceLog& trace);

  // Posts to this address are a GET of address + "?" + body.
  void SetAttributionAddress(std::string address) { attributionAddress_ = std::move(address); }

  // Fetches `path` from `mirrors` (see Downloader::DownloadMemory).
  bool Fetch(const std::vector<std::string>& mirrors, const std::string& path, const std::string& body,
             const MemoryCallback& callback, int32_t id, const MemoryAnswer& answer);
  // Sends one record, blocking up to 6 s; the answer is kept in lastResponse().
  void Post(const std::string& body, const std::string& address);
  // Post now, or append to the address's queue.
  void QueuePost(const std::string& body, const std::string& address, bool sendNow);
  // Sends the first record of the first non-empty queue (in address order).
  void SendQueuedPost();
  [[nodiscard]] bool HasQueuedPosts() const;
  void DropQueuedPosts() { queuedPosts_.clear(); }

  [[nodiscard]] const std::string& lastResponse() const { return responseBuffer_; }
  void ClearLastResponse() { responseBuffer_.clear(); }

 private:
  // An answer stops at its limit.
  struct BoundedAnswer {
    std::string* text;
    size_t limit;
    bool overflowed = false;
  };

  [[nodiscard]] EasyHandle NewRequestHandle() const;
  [[nodiscard]] TransferOutcome PerformAttempt(const std::string& address, const std::string& body,
                                               const MemoryAnswer& expected, std::string* buffer);
  // Whether an ended attempt brought what was asked for.
  [[nodiscard]] static TransferOutcome Judge(CURLcode result, long status, const BoundedAnswer& answer,
                                             const MemoryAnswer& expected);
  static size_t OnReceive(char* data, size_t size, size_t count, void* answer);
  static int OnProgress(void* requests, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  const std::atomic<bool>& running_;
  const TlsOptions& tls_;
  const TraceLog& trace_;
  std::string attributionAddress_;
  std::string responseBuffer_;
  std::map<std::string, std::deque<std::string>> queuedPosts_;
};

}  // namespace zrn
