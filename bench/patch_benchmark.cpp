// Micro benchmarks of the patch hot paths: creating a patch and applying it
// with the streaming and the in-memory applier, on seeded data with scattered
// edits. Run by hand: bench_patch [--benchmark_filter=...].
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "patch/apply_patch_file.h"
#include "patch/apply_patch_in_memory.h"
#include "files/file_io.h"
#include "tools/publish/patch_generator.h"

namespace {

// Asset-like data: blocks drawn from a small vocabulary, so the file repeats
// itself the way packed game data does.
std::string AssetLike(std::mt19937* random, size_t length) {
  // Each of the 512 words is 16 to 2063 random bytes, so the repeats are far apart and of uneven
  // length.
  std::vector<std::string> vocabulary(512);
  for (std::string& word : vocabulary) {
    word.resize(16 + (*random)() % 2048);
    for (char& byte : word) byte = static_cast<char>((*random)() & 0xff);
  }
  std::string bytes;
  // The last word appended can overshoot `length` by at most 2062 bytes, so this reserve avoids
  // any reallocation.
  bytes.reserve(length + 4096);
  while (bytes.size() < length) bytes += vocabulary[(*random)() % vocabulary.size()];
  bytes.resize(length);
  return bytes;
}

// Edits cycle insert, erase, XOR by `i % 3`, each at a random position over 1 to 256 bytes;
// `bytes` is taken by value so the caller's original stays unchanged.
std::string Edited(std::mt19937* random, std::string bytes, int edits) {
  for (int i = 0; i < edits; ++i) {
    const size_t at = (*random)() % bytes.size();
    const size_t length = 1 + (*random)() % 256;
    if (i % 3 == 0) {
      bytes.insert(at, std::string(length, static_cast<char>(i)));
    } else if (i % 3 == 1) {
      bytes.erase(at, length);
    } else {
      // The loop stops at the string's end, so an edit near the tail flips fewer bytes.
      for (size_t j = at; j < std::min(bytes.size(), at + length); ++j) bytes[j] = static_cast<char>(bytes[j] ^ 0x5a);
    }
  }
  return bytes;
}

// Old, new and patch files of `megabytes` MiB in a private folder.
class PatchFixture {
 public:
  explicit PatchFixture(size_t megabytes) {
    // `pattern` is filled in place by mkdtemp with the created folder's name.
    char pattern[] = "/tmp/zrn-bench-XXXXXX";
    folder_ = mkdtemp(pattern);
    // Seeding with the size makes each size's data the same in every benchmark that builds a
    // fixture of it.
    std::mt19937 random(static_cast<unsigned>(megabytes));
    old_ = AssetLike(&random, megabytes << 20);
    // Ten edits per MiB: a 32 MiB file gets 320 scattered edits.
    new_ = Edited(&random, old_, static_cast<int>(megabytes * 10));
    (void)zrn::WriteWholeFile(Path("old"), old_);
    (void)zrn::WriteWholeFile(Path("new"), new_);
    std::string error;
    (void)zrn::publish::CreatePatchFile(Path("old"), Path("new"), Path("p.patch"), &error);
  }
  ~PatchFixture() {
    // "out" is the file the apply benchmarks write; it must go before rmdir can remove the folder.
    for (const char* name : {"old", "new", "p.patch", "out"}) std::remove(Path(name).c_str());
    ::rmdir(folder_.c_str());
  }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  const std::string& old_bytes() const { return old_; }
  const std::string& new_bytes() const { return new_; }

 private:
  std::string folder_, old_, new_;
};

void BM_CreatePatch(benchmark::State& state) {
  // The fixture, including writing the files and creating the patch, is built before the timed
  // loop, so only the calls inside it are measured.
  PatchFixture fixture(static_cast<size_t>(state.range(0)));
  std::string patch, error;
  for (auto _ : state) {
    if (!zrn::publish::CreatePatchBytes(fixture.old_bytes(), fixture.new_bytes(), &patch, &error)) {
      state.SkipWithError(error.c_str());
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.new_bytes().size()));
  // `patch` holds the last iteration's result, reported as its size.
  state.counters["patch_bytes"] = static_cast<double>(patch.size());
}
BENCHMARK(BM_CreatePatch)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_ApplyStreaming(benchmark::State& state) {
  PatchFixture fixture(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    int32_t detail = 0;
    // A nonzero result counts as failure; `detail` receives extra information that is not checked
    // here.
    if (zrn::ApplyPatchFile(fixture.Path("old"), fixture.Path("out"), fixture.Path("p.patch"), &detail) != 0) {
      state.SkipWithError("apply failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.new_bytes().size()));
}
BENCHMARK(BM_ApplyStreaming)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_ApplyInMemory(benchmark::State& state) {
  PatchFixture fixture(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    if (zrn::ApplyPatchInMemory(fixture.Path("old"), fixture.Path("out"), fixture.Path("p.patch")) != 0) {
      state.SkipWithError("apply failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.new_bytes().size()));
}
BENCHMARK(BM_ApplyInMemory)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
