// The states' transfer port over the process's Downloader: requests and file
// downloads carry the state's type as tag, and their results go to the
// StateMachine's tag-checked delivery. Owned by the launcher context; worker
// thread only.
#pragma once

#include "states/state_machine.h"
#include "states/transfer_port.h"
#include "transfer/downloader.h"

namespace zrn::states {

class DownloaderPort : public TransferPort {
 public:
  DownloaderPort(Downloader& downloader, StateMachine& machine) : downloader_(downloader), machine_(machine) {}

  void UseGateMirrors() override;
  void UseDownloadMirrors() override;
  void SetDownloadAddresses(const std::vector<std::string>& addresses) override;
  [[nodiscard]] std::vector<std::string> downloadAddresses() const override;
  void DownloadMemory(const std::string& path, int32_t tag) override;
  void DownloadFile(const std::string& path, const std::string& file, const std::string& md5, int64_t size,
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
  Downloader& downloader_;
  StateMachine& machine_;
};

}  // namespace zrn::states
