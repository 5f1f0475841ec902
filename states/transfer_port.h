// What the states use of the transfer engine. The launcher runs it over the
// Downloader (DownloaderPort); unit tests over a scripted double. Results of
// requests and file transfers go to the StateMachine with the requesting
// state's type as tag. Worker thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "states/answer_document.h"
#include "states/document_role.h"
#include "transfer/download_target.h"

namespace zrn::states {

class TransferPort {
 public:
  virtual ~TransferPort() = default;

  // Copies the gate addresses, or the download addresses, into the mirrors.
  virtual void UseGateMirrors() = 0;
  virtual void UseDownloadMirrors() = 0;
  virtual void SetDownloadAddresses(const std::vector<std::string>& addresses) = 0;
  [[nodiscard]] virtual std::vector<std::string> downloadAddresses() const = 0;
  // Whether the mirrors in use are none because every address of their list
  // was plain http, which the settings do not allow.
  [[nodiscard]] virtual bool MirrorsLostToPlainHttp() const = 0;

  // Fetches `path` (an address path: file names in it already encoded with
  // EncodeNamePath) from the mirrors into memory, read by `answer` as it
  // arrives; the outcome reaches the machine's request delivery before this
  // returns. With signatures in force the document must also carry the
  // `expected` role.
  virtual void DownloadMemory(const std::string& path, int32_t tag, AnswerDocument& answer,
                              const DocumentRole& expected) = 0;
  // Why a document handed over inside another (a map in the gate answer)
  // must not be used; empty when it may (or signatures are not in force).
  [[nodiscard]] virtual std::string RoleRefusal(std::string_view text, const DocumentRole& expected) const = 0;
  // Queues a verified, resumable file download of the raw name `path`; the outcome reaches the
  // machine's file delivery later (or before this returns).
  virtual void DownloadFile(const std::string& path, const DownloadTarget& target, const std::string& md5, int64_t size,
                            int32_t tag) = 0;

  virtual void CancelAll(int32_t mode) = 0;
  virtual void ResetSpeedStats() = 0;
  virtual void AddSpeedSample(double bytesPerSecond) = 0;
  virtual void SetTotalBytes(int64_t total) = 0;
  [[nodiscard]] virtual int64_t downloadedBytes() const = 0;
  virtual void ReportSpeedAndSize(const std::string& tag) = 0;
  virtual void ReportTransferSummary(const std::string& actionId, const std::string& eventName) = 0;
  virtual void SendQueuedPost() = 0;
  // Transfers queued or running, or posts waiting.
  [[nodiscard]] virtual bool IsBusy() const = 0;
};

}  // namespace zrn::states
