// Fixed stand-ins for what the records read: the launcher's values and the
// system probes. Shared by the record and attribution tests.
#pragma once

#include <cstdint>
#include <string>

#include "telemetry/system_probes.h"
#include "telemetry/telemetry_source.h"

namespace zrn::test {

// Returns the public fields that tests set and counts the Values and GameRunning calls, so a test
// can check how often the builder asks.
class FixedSource : public telemetry::TelemetrySource {
 public:
  telemetry::TelemetryValues Values() override {
    ++valueReads;
    return values;
  }
  // Not counted, unlike GameRunning.
  bool NewerPreDownloadWaiting() override { return newerPreDownload; }
  bool GameRunning() override {
    ++gameProbes;
    return gameRunning;
  }

  // localGameVersion feeds game_version, targetGameVersion the detail record's
  // download_game_version, remoteVersion the launcher record's download_game_version, installId
  // the channel, and downloadSpeed limit_speed.
  telemetry::TelemetryValues values{.languageCode = "de",
                                    .uiLanguageCode = "de",
                                    .gamePath = "/home/spieler/Zerathyn Game",
                                    .downloadSpeed = 4096,
                                    .installId = "gid-42",
                                    .localGameVersion = "1_2_3",
                                    .targetGameVersion = "1_2_4",
                                    .remoteVersion = "1_2_5"};
  bool newerPreDownload = false;
  bool gameRunning = false;
  int gameProbes = 0;
  int valueReads = 0;
};

class FixedProbes : public telemetry::SystemProbes {
 public:
  std::string MachineId() override { return machineId; }
  std::string ReadMachineGuid() override { return guid; }
  std::string CpuName() override { return cpu; }
  std::string OsVersionText() override { return osVersion; }
  std::string OsProductName() override { return product; }
  // The address is written even when empty; clearing ipv4 makes the call return false.
  bool FirstLocalIpv4(std::string* address) override {
    *address = ipv4;
    return !ipv4.empty();
  }
  // Keeps the path it was asked for, so a test can check which folder's free space was read.
  std::string FreeSpaceText(const std::string& path) override {
    freeSpacePath = path;
    return freeSpace;
  }
  int64_t NowSeconds() override { return now; }

  std::string machineId = "zrnhost41522";
  std::string guid = "c73c4054-3bfd-4699-a3ac-7c4decac8bb1";
  std::string cpu = "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz";
  std::string osVersion = "6.1.0-18-amd64";
  std::string product = "Debian GNU/Linux 12 (bookworm)";
  std::string ipv4 = "192.168.1.20";
  std::string freeSpace = "12.50G";
  std::string freeSpacePath;
  int64_t now = 1714571109;  // 2024-05-01 13:45:09 UTC
};

}  // namespace zrn::test
