// The file plan of the demo game: which files exist in each release step and
// how each one changes from one step to the next, all derived from a seed so
// the same seed always gives byte-identical releases. Step 0 is the first
// release; every later step mutates the one before it the way game updates
// do (most files untouched, some edited in place, some with inserted or
// removed spans, a few rewritten, added or removed). Stateless after
// construction; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zrn::demo {

enum class Change { kNone, kEdit, kShift, kGrow, kRewrite };
enum class Content { kBinary, kText };

struct PlannedFile {
  std::string name;      // relative path with "/" separators
  Content content = Content::kBinary;
  int64_t baseSize = 0;  // size at its first step
  int bornAt = 0;        // first step that has the file
  int goneAt = 1 << 30;  // first step that no longer has it
  uint64_t id = 0;       // seeds its bytes and changes
};

struct PlanOptions {
  uint64_t seed = 1;
  int64_t totalBytes = 300LL << 20;  // about the size of step 0
  int files = 300;                   // about the number of files of step 0
  int steps = 3;                     // steps the plan covers (0 .. steps-1)
};

class DemoDataPlan {
 public:
  explicit DemoDataPlan(const PlanOptions& options);

  const std::vector<PlannedFile>& files() const { return files_; }
  uint64_t seed() const { return seed_; }

  // How `file` changes on the way into `step` (step >= 1, file present in both).
  [[nodiscard]] Change ChangeAt(const PlannedFile& file, int step) const;

 private:
  void AddFixedFiles(int64_t total);
  void AddAssetFiles(int count, int64_t bytes);
  void AddLateFiles(int steps, int64_t total);

  uint64_t seed_;
  std::vector<PlannedFile> files_;
};

// splitmix64: a small, fast, fully specified generator, so the data does not
// depend on the standard library's distributions.
class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // Uniform in [0, bound); bound > 0.
  uint64_t Below(uint64_t bound) { return Next() % bound; }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  uint64_t state_;
};

// A seed mixed from several parts (seed, file id, step, purpose).
[[nodiscard]] uint64_t MixSeed(uint64_t a, uint64_t b, uint64_t c = 0, uint64_t d = 0);

}  // namespace zrn::demo
