/*
 * Turns how a transfer ended into the codes and texts that requesters receive. The factories fill
 * category, code, HTTP status and detail. FileCode and FileMessage then read that value for a
 * file's requester, and RequestCode and RequestMessage for a document fetched into memory. The two
 * paths give different codes and texts for the same outcome.
 */
#include "transfer/transfer_outcome.h"

#include <cstdio>
#include <utility>

#include "transfer/transfer_names.h"

namespace zrn {

using namespace transfer;
using Category = TransferOutcome::Category;

namespace {

// Texts that once filled libcurl's error buffer keep its length limit.
std::string BufferText(const std::string& text) { return text.substr(0, CURL_ERROR_SIZE - 1); }

}  // namespace

TransferOutcome TransferOutcome::Of(Category category, std::string detail) {
  TransferOutcome outcome;
  outcome.category = category;
  outcome.detail = std::move(detail);
  return outcome;
}

TransferOutcome TransferOutcome::Transfer(CURLcode result, long status, std::string curlText) {
  // A libcurl failure outranks the status; with CURLE_OK the outcome is kHttp, so
  // Transfer(CURLE_OK, 404, "") has code 0 and status 404.
  TransferOutcome outcome = Of(result != CURLE_OK ? Category::kNetwork : Category::kHttp, std::move(curlText));
  outcome.code = static_cast<int32_t>(result);
  outcome.httpStatus = status;
  return outcome;
}

TransferOutcome TransferOutcome::OpenFailed(const std::string& file, int error) {
  TransferOutcome outcome = Of(Category::kFile, file);
  outcome.code = error;
  return outcome;
}

int32_t TransferOutcome::FileCode() const {
  switch (category) {
    case Category::kNone: return kCodeOk;
    case Category::kNoMirror:
    case Category::kShort:
    case Category::kInternal: return kCodeFailed;
    case Category::kFile:
    case Category::kStart:
    case Category::kRefused: return kCodeStartFailed;
    case Category::kNetwork:
    case Category::kHttp: return kCodeTransferFailed;
    case Category::kVerify: return kCodeMd5Failed;
  }
  // Reached only when category holds a value outside the enumerators; it then falls back to -1.
  return kCodeFailed;
}

std::string TransferOutcome::FileMessage() const {
  switch (category) {
    case Category::kNone: return "";
    case Category::kNoMirror: return kMsgNoFileMirror;
    case Category::kShort: return kMsgIncomplete + detail;
    // The errno goes into the text, and the whole text is cut to CURL_ERROR_SIZE - 1 bytes like
    // libcurl's own buffer.
    case Category::kFile: return BufferText("open:(" + detail + ") failed,errno:" + std::to_string(code));
    case Category::kStart: return BufferText(detail);
    case Category::kRefused: return kMsgBadTarget + detail;
    case Category::kNetwork:
    case Category::kHttp: {
      // A timeout, CURLcode 28, after status 0 with text "Operation timed out" gives
      // "28,0,Operation timed out"; without text it stays "28,0".
      std::string text = std::to_string(code) + "," + std::to_string(httpStatus);
      if (!detail.empty()) text += "," + detail;
      return text;
    }
    case Category::kVerify: return kMsgMd5Error;
    case Category::kInternal: return detail;
  }
  return detail;
}

// A request has always answered -2 for any failed attempt, -1 only without
// a mirror or when the engine itself failed.
int32_t TransferOutcome::RequestCode() const {
  switch (category) {
    case Category::kNone: return kCodeOk;
    case Category::kNoMirror:
    case Category::kInternal: return kCodeFailed;
    default: return kCodeStartFailed;
  }
}

std::string TransferOutcome::RequestMessage() const {
  switch (category) {
    case Category::kNone: return "";
    case Category::kNoMirror: return kMsgNoMemoryMirror;
    // The text is rebuilt from the stored CURLcode, so the libcurl buffer text kept in detail is
    // not shown to a memory requester.
    case Category::kNetwork: return curl_easy_strerror(static_cast<CURLcode>(code));
    case Category::kHttp: return std::to_string(httpStatus);
    // A refusal without a detail text falls back to the HTTP status number.
    case Category::kRefused: return detail.empty() ? std::to_string(httpStatus) : detail;
    default: return detail;
  }
}

}  // namespace zrn
