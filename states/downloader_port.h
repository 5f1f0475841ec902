// The states' transfer port over the process's Downloader: requests and file
// downloads carry the state's type as tag, and their results go to the
// StateMachine's tag-checked delivery. Every document fetched into memory
// (gate answer, version maps, patch lists) is read into the requester's
// document as it arrives, and decides what is fetched, installed or run, so
// when the verifier requires signatures each one arrives only with a valid
// detached signature; otherwise it fails like an unreadable answer and its
// document is emptied.
// Files of a signed map are downloaded only with their MD5.
// Owned by the launcher context; worker thread only.
#pragma once

#include "states/state_machine.h"
#include "states/transfer_port.h"
#include "transfer/downloader.h"
#include "transfer/signature_verifier.h"

namespace zrn::states {

class DownloaderPort : public TransferPort {
 public:
  DownloaderPort(Downloader& downloader, StateMachine& machine, const SignatureVerifier& verifier)
      : downloader_(downloader), machine_(machine), verifier_(verifier) {}

  void UseGateMirrors() override;
  void UseDownloadMirrors() override;
  void SetDownloadAddresses(const std::vector<std::string>& addresses) override;
  [[nodiscard]] std::vector<std::string> downloadAddresses() const override;
  [[nodiscard]] bool MirrorsLostToPlainHttp() const override {
    return mirrorsLostPlainHttp_ && downloader_.mirrors().empty();
  }
  void DownloadMemory(const std::string& path, int32_t tag, AnswerDocument& answer,
                      const DocumentRole& expected) override;
  [[nodiscard]] std::string RoleRefusal(std::string_view text, const DocumentRole& expected) const override;
  void DownloadFile(const std::string& path, const DownloadTarget& target, const std::string& md5, int64_t size,
                    int32_t tag) override;
  void CancelAll(int32_t mode) override { downloader_.CancelAll(mode); }
  void ResetSpeedStats() override { downloader_.ResetSpeedStats(); }
  void AddSpeedSample(double bytesPerSecond) override { downloader_.AddSpeedSample(bytesPerSecond); }
  void SetTotalBytes(int64_t total) override { downloader_.SetTotalBytes(total); }
  [[nodiscard]] int64_t downloadedBytes() const override { return downloader_.downloadedBytes(); }
  void ReportSpeedAndSize(const std::string& tag) override { downloader_.ReportSpeedAndSize(tag); }
  void ReportTransferSummary(const std::string& actionId, const std::string& eventName) override {
    downloader_.ReportTransferSummary(actionId, eventName);
  }
  void SendQueuedPost() override { downloader_.SendQueuedPost(); }
  [[nodiscard]] bool IsBusy() const override { return downloader_.IsBusy(); }

 private:
  // Fetches the signature of the document at `path` and checks `body`
  // against it; false with the reason in `message` when it is refused.
  [[nodiscard]] bool SignatureAccepts(const std::string& path, const std::string& body, std::string* message);
  // Whether `body` carries the `expected` role; false with the reason in `message`.
  [[nodiscard]] bool RoleAccepts(const std::string& path, const std::string& body, const DocumentRole& expected,
                                 std::string* message);

  Downloader& downloader_;
  StateMachine& machine_;
  const SignatureVerifier& verifier_;
  bool mirrorsLostPlainHttp_ = false;
};

}  // namespace zrn::states
