/*
 * Runs blocking libcurl requests whose answers land in memory, and sends telemetry posts. Fetch
 * walks the mirrors with a MirrorCursor, and PerformAttempt makes each attempt on a fresh handle.
 * OnReceive caps the answer at its limit, OnProgress aborts once running_ clears, and Judge turns
 * the ended attempt into a TransferOutcome. Posts go out at once or wait in per-address queues,
 * which SendQueuedPost drains one record per call; the last post's reply stays in responseBuffer_.
 */
#include "transfer/memory_requests.h"

#include <json/json.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "files/json_util.h"
#include "transfer/error_detail.h"
#include "transfer/mirror_cursor.h"
#include "transfer/service_addresses.h"
#include "transfer/transfer_names.h"

namespace zrn {

using namespace transfer;

MemoryAnswer MemoryAnswer::Json(size_t limit) {
  // The parsed value is thrown away: only whether the text parses decides.
  return {limit, [](const std::string& text) {
            Json::Value parsed;
            return ParseJson(text, &parsed);
          }};
}

MemoryAnswer MemoryAnswer::Text(size_t limit) {
  // Any text is accepted here, though Judge still refuses an empty answer.
  return {limit, [](const std::string&) { return true; }};
}

MemoryRequests::MemoryRequests(const std::atomic<bool>& running, const TlsOptions& tls, const TraceLog& trace)
    : running_(running), tls_(tls), trace_(trace) {}

EasyHandle MemoryRequests::NewRequestHandle() const {
  EasyHandle handle(curl_easy_init());
  if (!handle) return handle;
  if (!tls_.Apply(handle.get())) {
    trace_.Write(kMsgProtocolOptions);
    return EasyHandle();
  }
  curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &MemoryRequests::OnReceive);
  return handle;
}

size_t MemoryRequests::OnReceive(char* data, size_t size, size_t count, void* answer) {
  auto* bounded = static_cast<BoundedAnswer*>(answer);
  const size_t n = size * count;
  // The room left is the limit minus the clamped size, so it never wraps. Example: with limit 100
  // and 90 bytes held, a 20-byte chunk finds room for 10, so the answer overflows.
  if (n > bounded->limit - std::min(bounded->limit, bounded->text->size())) {
    bounded->overflowed = true;
    return 0;  // libcurl aborts the transfer
  }
  try {
    bounded->text->append(data, n);
    return n;
  } catch (...) {
    return 0;  // out of memory: libcurl aborts the transfer
  }
}

// A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
int MemoryRequests::OnProgress(void* requests, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A request blocks the worker; shutdown must not wait out its time-out.
  return static_cast<MemoryRequests*>(requests)->running_ ? 0 : 1;
}

TransferOutcome MemoryRequests::PerformAttempt(const std::string& address, const std::string& body,
                                               const MemoryAnswer& expected, std::string* buffer) {
  // Every attempt gets a new handle, so attempts and mirrors share no handle state.
  EasyHandle handle = NewRequestHandle();
  if (!handle) return TransferOutcome::Of(TransferOutcome::Category::kStart, kMsgStartFailed);
  CURL* easy = handle.get();
  BoundedAnswer answer{buffer, expected.limit};
  curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
  // An announced length past the limit is refused before any byte arrives.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(expected.limit));
  curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kMemoryConnectTimeout);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, kMemoryTimeout);
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPIDLE, kKeepIdle);
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPINTVL, kKeepInterval);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &MemoryRequests::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  if (!body.empty()) {
    // libcurl does not copy POSTFIELDS; body is the caller's reference and outlives the perform
    // call.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  const CURLcode result = curl_easy_perform(easy);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return Judge(result, status, answer, expected);
}

TransferOutcome MemoryRequests::Judge(CURLcode result, long status, const BoundedAnswer& answer,
                                      const MemoryAnswer& expected) {
  using Category = TransferOutcome::Category;
  // Overflow is tested first: the aborted write also ends in a failing result code, which would
  // otherwise be reported as a plain transfer error.
  if (answer.overflowed || result == CURLE_FILESIZE_EXCEEDED) {
    return TransferOutcome::Of(Category::kRefused,
                               std::string(kMsgAnswerTooLarge) + " " + std::to_string(expected.limit) + " bytes");
  }
  // After redirects are followed, any final status other than 200 fails the attempt.
  if (result != CURLE_OK || status != 200) return TransferOutcome::Transfer(result, status, "");
  // An empty or rejected answer fails as kRefused with its status kept, so Fetch tries again.
  if (answer.text->empty() || !expected.read(*answer.text)) {
    TransferOutcome refused = TransferOutcome::Of(Category::kRefused);
    refused.httpStatus = status;
    return refused;
  }
  return TransferOutcome::Ok();
}

bool MemoryRequests::Fetch(const std::vector<std::string>& mirrors, const std::string& path, const std::string& body,
                           const MemoryCallback& callback, int32_t id, const MemoryAnswer& answer) {
  const std::string label = JoinAddress(path, body);
  // With no mirror, the callback hears kNoMirror at once and false is returned; every other path
  // returns true.
  if (mirrors.empty()) {
    const TransferOutcome none = TransferOutcome::Of(TransferOutcome::Category::kNoMirror);
    if (callback) callback(id, none.RequestCode(), label, nullptr, 0, none.RequestMessage());
    return false;
  }
  MirrorCursor mirror(std::make_shared<const std::vector<std::string>>(mirrors), kAttemptsPerMirror);
  TransferOutcome outcome;
  std::string ownBuffer;
  // When answer.into is set, the caller's string holds the text and the callback's data points
  // into it.
  std::string& buffer = answer.into != nullptr ? *answer.into : ownBuffer;
  do {
    // The buffer is cleared before each attempt, so the callback sees only the last attempt's
    // text, even when that attempt failed.
    buffer.clear();
    try {
      outcome = PerformAttempt(JoinAddress(mirror.Current(), path), body, answer, &buffer);
    } catch (const std::exception& error) {
      // An exception becomes a kInternal outcome and counts as a failed attempt like any other.
      outcome = TransferOutcome::Of(TransferOutcome::Category::kInternal, error.what());
    }
  } while (!outcome.ok() && mirror.CountFailure() && running_);
  // While stopping, no callback is made, although true is still returned.
  if (callback && running_) {
    callback(id, outcome.RequestCode(), label, buffer.data(), buffer.size(), CutErrorDetail(outcome.RequestMessage()));
  }
  return true;
}

void MemoryRequests::Post(const std::string& body, const std::string& address) {
  try {
    EasyHandle handle = NewRequestHandle();
    if (!handle) return;
    CURL* easy = handle.get();
    HeaderList headers(curl_slist_append(nullptr, kJsonContentType));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy, CURLOPT_HEADER, 0L);
    // A refused address sends nothing and leaves the previous reply in responseBuffer_.
    if (!tls_.Permits(address)) return;
    const bool attribution = address == attributionAddress_;
    // Example: body a=1 for the attribution address is sent as a GET of the address followed by
    // ?a=1.
    const std::string url = attribution ? address + "?" + body : address;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    if (attribution) {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    responseBuffer_.clear();
    // The reply is capped at kMaxPostReply bytes; a longer reply aborts the post.
    BoundedAnswer reply{&responseBuffer_, kMaxPostReply};
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kPostTimeout);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, kPostTimeout);
    // A post is never retried nor reported; its outcome is dropped.
    curl_easy_perform(easy);
  } catch (const std::exception&) {
  }
}

void MemoryRequests::QueuePost(const std::string& body, const std::string& address, bool sendNow) {
  if (sendNow) {
    Post(body, address);
    return;
  }
  // Records keep their order within each address's queue.
  queuedPosts_[address].push_back(body);
}

void MemoryRequests::SendQueuedPost() {
  // The map is ordered by address, so the first non-empty address drains before later ones, one
  // record per call.
  for (auto& [address, queue] : queuedPosts_) {
    if (queue.empty()) continue;
    const std::string body = std::move(queue.front());
    queue.pop_front();
    Post(body, address);
    return;
  }
}

bool MemoryRequests::HasQueuedPosts() const {
  // Emptied queues stay in the map, so each queue's contents are checked rather than the map's
  // size.
  return std::any_of(queuedPosts_.begin(), queuedPosts_.end(), [](const auto& queue) { return !queue.second.empty(); });
}

}  // namespace zrn
