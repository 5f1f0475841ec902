// How a transfer or a request ended, as it travels inside the engine: the
// kind of failure, its code, the HTTP status and libcurl's error text. It
// becomes a callback's code (-1..-4) and its "result,status[,error]" text
// only where it is handed to a requester or traced. A value; any thread.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>

namespace zrn {

struct TransferOutcome {
  enum class Category {
    kNone,      // it succeeded
    kNoMirror,  // there was no mirror to ask
    kNetwork,   // libcurl failed; `code` is its CURLcode
    kHttp,      // the server answered another status
    kShort,     // a range ended before its last byte; `detail` is the range left
    kFile,      // the target could not be opened; `code` is errno, `detail` the file
    kStart,     // the transfer could not be started; `detail` says why
    kRefused,   // a target or an answer the engine does not take
    kVerify,    // the file does not match its MD5
    kInternal,  // the engine itself failed (out of memory); `detail` says why
  };

  Category category = Category::kNone;
  int32_t code = 0;
  long httpStatus = 0;
  std::string detail;

  [[nodiscard]] static TransferOutcome Ok() { return {}; }
  [[nodiscard]] static TransferOutcome Of(Category category, std::string detail = {});
  // A transfer libcurl ended with `result` after an answer of `status`.
  [[nodiscard]] static TransferOutcome Transfer(CURLcode result, long status, std::string curlText);
  [[nodiscard]] static TransferOutcome OpenFailed(const std::string& file, int error);

  [[nodiscard]] bool ok() const { return category == Category::kNone; }

  // What a file's requester is told: the code and its message.
  [[nodiscard]] int32_t FileCode() const;
  [[nodiscard]] std::string FileMessage() const;
  // What a requester of a document in memory is told.
  [[nodiscard]] int32_t RequestCode() const;
  [[nodiscard]] std::string RequestMessage() const;
};

}  // namespace zrn
