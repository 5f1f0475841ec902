#include "states/downloader_port.h"

namespace zrn::states {

void DownloaderPort::UseGateMirrors() { downloader_.SetMirrors(downloader_.gateAddresses()); }

void DownloaderPort::UseDownloadMirrors() { downloader_.SetMirrors(downloader_.downloadAddresses()); }

void DownloaderPort::SetDownloadAddresses(const std::vector<std::string>& addresses) {
  downloader_.SetDownloadAddresses(addresses);
}

std::vector<std::string> DownloaderPort::downloadAddresses() const { return downloader_.downloadAddresses(); }

void DownloaderPort::DownloadMemory(const std::string& path, int32_t tag) {
  StateMachine* machine = &machine_;
  downloader_.DownloadMemory(
      path, "",
      [machine](int32_t id, int32_t code, const std::string& address, const char* bytes, size_t length,
                const std::string& message) {
        machine->DeliverRequestDone(id, code, address, std::string(bytes == nullptr ? "" : bytes, length), message);
      },
      tag);
}

void DownloaderPort::DownloadFile(const std::string& path, const std::string& file, const std::string& md5,
                                  int64_t size, int32_t tag) {
  StateMachine* machine = &machine_;
  Downloader* downloader = &downloader_;
  downloader_.DownloadFile(
      path, file, md5, size,
      [machine](int32_t id, int32_t code, const std::string& address, const std::string& message) {
        machine->DeliverFileDone(id, code, address, message);
      },
      [machine, downloader](int32_t id, double bytesPerSecond) {
        if (machine->DeliverSpeedSample(id, bytesPerSecond)) downloader->AddSpeedSample(bytesPerSecond);
      },
      tag);
}

}  // namespace zrn::states
