// MD5 of files and of memory, the launcher's hot path when it checks an
// installation or a finished download (FileMd5 reads 1 MiB blocks into EVP).
// Files live in the page cache: this measures the hashing and reading, not
// the disk.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "files/md5.h"

namespace {

std::string RandomBytes(size_t size) {
  std::mt19937_64 generator(20241213);
  std::string bytes(size, '\0');
  for (size_t i = 0; i + 8 <= size; i += 8) {
    const uint64_t word = generator();
    bytes.replace(i, 8, reinterpret_cast<const char*>(&word), 8);
  }
  return bytes;
}

// One file per size in a private folder removed at exit.
class BenchFiles {
 public:
  BenchFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrn-bench-md5-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
  }
  ~BenchFiles() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  // The path of a file of `size` random bytes, made on first use.
  std::string File(size_t size) {
    const std::string path = folder_ + "/" + std::to_string(size) + ".bin";
    if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary) << RandomBytes(size);
    return path;
  }

 private:
  std::string folder_;
};

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

void BM_FileMd5(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const std::string path = Files().File(size);
  std::string digest;
  int64_t read = 0;
  for (auto _ : state) {
    if (!zrn::FileMd5(path, &digest, &read)) state.SkipWithError("cannot read the file");
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_FileMd5)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

void BM_Md5Hex(benchmark::State& state) {
  const std::string bytes = RandomBytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(zrn::Md5Hex(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Md5Hex)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
