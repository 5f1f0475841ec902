// A large game's version map through the check chain: the server's answer
// (in memory, as it arrived) is read, the map text written byte for byte as
// the temporary map, checked, and compared with the installed map read from
// its file. The maps have the publisher's layout (list form, one tab per
// level) and names shaped like a Unity game's; the installed release differs
// from the server's in a few percent of its files. The peak is the process's
// resident high-water mark over each run, from the fixture's resident state.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "config/json_member.h"
#include "files/file_io.h"
#include "states/gate_document.h"
#include "states/map_document.h"
#include "states/version_map.h"
#include "transfer/transfer_names.h"

namespace {

using zrn::states::VersionMap;

uint64_t Mix(uint64_t value) {
  value += 0x9e3779b97f4a7c15;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9;
  value = (value ^ (value >> 27)) * 0x94d049bb133111eb;
  return value ^ (value >> 31);
}

std::string Hex(uint64_t high, uint64_t low) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text(32, '0');
  for (int i = 0; i < 16; ++i) {
    text[i] = kDigits[(high >> (60 - 4 * i)) & 15];
    text[16 + i] = kDigits[(low >> (60 - 4 * i)) & 15];
  }
  return text;
}

// File `index` of the game: folders by kind, stems of varied length chosen
// so that names average about `meanLength` bytes.
std::string FileName(uint64_t index, size_t meanLength) {
  static const char* const kKinds[] = {"Characters", "Environment/Props", "Environment/Terrain", "UI/Atlases",
                                       "Audio/Voice", "Audio/Music", "VFX", "Maps/Regions"};
  static const char* const kExtensions[] = {".bundle", ".bank", ".bytes", ".assets", ".resS"};
  // The parts around the stem average 55 bytes with a six-digit index.
  const size_t meanStem = meanLength > 60 ? meanLength - 55 : 5;
  const uint64_t bits = Mix(index);
  std::string name = "ZERATHYN_Data/StreamingAssets/";
  name += kKinds[bits % 8];
  name += "/";
  const std::string hex = Hex(bits, Mix(bits)) + Hex(Mix(bits + 1), Mix(bits + 2));
  name += hex.substr(0, meanStem / 2 + (bits >> 8) % (meanStem + 1));
  name += "_" + std::to_string(index);
  name += kExtensions[(bits >> 16) % 5];
  return name;
}

struct Release {
  uint64_t firstFile;  // files [firstFile, firstFile + count)
  uint64_t count;
  size_t nameLength;  // mean
  uint64_t revision;  // every changedEvery-th file has content of this revision
  uint64_t changedEvery;
};

// The release's map text as the publisher writes it.
std::string MapText(const Release& release) {
  std::vector<std::pair<std::string, uint64_t>> files;
  files.reserve(release.count);
  for (uint64_t i = release.firstFile; i < release.firstFile + release.count; ++i) {
    files.emplace_back(FileName(i, release.nameLength), i);
  }
  std::sort(files.begin(), files.end());
  std::string text = "{\n\t\"list\" : \n\t{\n";
  for (size_t i = 0; i < files.size(); ++i) {
    const uint64_t index = files[i].second;
    const uint64_t revision = index % release.changedEvery == 0 ? release.revision : 0;
    text += "\t\t\"" + files[i].first + "\" : \n\t\t{\n\t\t\t\"md5\" : \"" + Hex(Mix(index), Mix(revision)) +
            "\",\n\t\t\t\"size\" : " + std::to_string(Mix(index ^ revision) % (8 << 20)) + "\n\t\t}" +
            (i + 1 < files.size() ? ",\n" : "\n");
  }
  text += "\t},\n\t\"version\" : \"1_0_" + std::to_string(release.revision) + "\"\n}";
  return text;
}

// A gate answer carrying `map` in "CDN", as the publisher writes it (made by
// hand: a document tree of it would outgrow what is measured).
std::string GateAnswer(const std::string& map) {
  std::string answer = "{\n\t\"CDN\" : \"";
  answer.reserve(map.size() + map.size() / 4);
  for (const char c : map) {
    switch (c) {
      case '"': answer += "\\\""; break;
      case '\\': answer += "\\\\"; break;
      case '\n': answer += "\\n"; break;
      case '\t': answer += "\\t"; break;
      default: answer += c; break;
    }
  }
  answer += "\",\n\t\"DlcAddr\" : \"https://cdn.example/\"\n}";
  return answer;
}

// The installed map's file in a private folder removed at exit, and the
// server's answer for the next release (its map, or the gate answer that
// carries it): 1 % of the files changed, 0.5 % gone and 0.5 % new.
class Game {
 public:
  Game(uint64_t entries, size_t nameLength, bool inGateAnswer) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrn-bench-map-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
    const uint64_t moved = entries / 200;
    (void)zrn::WriteWholeFile(installedPath(), MapText({0, entries, nameLength, 0, 1}));
    serverAnswer_ = MapText({moved, entries, nameLength, 1, 100});
    if (inGateAnswer) serverAnswer_ = GateAnswer(serverAnswer_);
    // What made the texts is given back: the runs start from the answer alone.
    ::malloc_trim(0);
  }
  ~Game() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  [[nodiscard]] std::string installedPath() const { return folder_ + "/version_map.txt"; }
  [[nodiscard]] std::string temporaryPath() const { return folder_ + "/tmp_version_map.txt"; }
  [[nodiscard]] const std::string& serverAnswer() const { return serverAnswer_; }

 private:
  std::string folder_;
  std::string serverAnswer_;
};

// The process's resident high-water mark (VmHWM) in MiB since the last reset.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakResidentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}

// What the chain does once the server's map text was read into `server`:
// the text is written as it came, the map checked and compared with the
// installed one. The number of files to fetch, or -1 when refused.
int64_t WriteCheckAndDiff(const Game& game, std::string_view text, VersionMap* installed, const VersionMap& server) {
  if (!zrn::WriteWholeFileAtomic(game.temporaryPath(), text)) return -1;
  VersionMap update;
  std::vector<std::string> stale;
  zrn::states::Diff(installed, server, &update, &stale);
  if (!zrn::states::FirstUnsafeName(update).empty() || !zrn::states::FirstEntryWithoutMd5(server).empty()) return -1;
  return static_cast<int64_t>(update.size());
}

// The map as its own file: read by the request's document as it arrives.
int64_t ServerMapChain(const Game& game) {
  VersionMap installed;
  zrn::states::MapDocument answer(zrn::transfer::kMaxMapAnswer);
  if (!zrn::states::ReadVersionMapFile(game.installedPath(), &installed) || !answer.Read(game.serverAnswer()) ||
      !answer.result().read) {
    return -1;
  }
  const VersionMap server = answer.TakeEntries();
  return WriteCheckAndDiff(game, game.serverAnswer(), &installed, server);
}

// The map inside the gate answer: the answer is parsed as it arrives, the
// map read where the parsed answer holds its text.
int64_t MapInGateAnswerChain(const Game& game) {
  VersionMap installed;
  zrn::states::GateDocument answer;
  if (!zrn::states::ReadVersionMapFile(game.installedPath(), &installed) || !answer.Read(game.serverAnswer())) {
    return -1;
  }
  const Json::Value* cdn = zrn::FindMember(answer.root(), "CDN");
  const char* begin = nullptr;
  const char* end = nullptr;
  if (cdn == nullptr || !cdn->getString(&begin, &end)) return -1;
  const std::string_view text(begin, static_cast<size_t>(end - begin));
  VersionMap server;
  return zrn::states::ReadMapText(text, &server).read ? WriteCheckAndDiff(game, text, &installed, server) : -1;
}

// Runs `chain` once per iteration; reports the highest peak of the runs.
void Measure(benchmark::State& state, bool inGateAnswer, int64_t (*chain)(const Game&)) {
  const Game game(static_cast<uint64_t>(state.range(0)), static_cast<size_t>(state.range(1)), inGateAnswer);
  int64_t fetched = -1;
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetPeakResident();
    state.ResumeTiming();
    fetched = chain(game);
    peak = std::max(peak, PeakResidentMiB());
    if (fetched < 0) {
      state.SkipWithError("the maps cannot be read, written or checked");
      break;
    }
  }
  state.counters["fetched"] = static_cast<double>(fetched);
  state.counters["answer_MiB"] = static_cast<double>(game.serverAnswer().size()) / (1 << 20);
  state.counters["peak_MiB"] = peak;
}

void BM_ServerMap(benchmark::State& state) { Measure(state, false, ServerMapChain); }
void BM_MapInGateAnswer(benchmark::State& state) { Measure(state, true, MapInGateAnswerChain); }

// 500,000 files with names of 64 bytes on average, and of 96.
BENCHMARK(BM_ServerMap)->Args({500000, 64})->Args({500000, 96})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MapInGateAnswer)->Args({500000, 64})->Args({500000, 96})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
