/*
 * Builds the demo game's deterministic file list and decides, for each file and step, how that
 * file changes. The constructor fills files_ in a fixed order: the named fixed files and the
 * localization tables, each sized as a share of the total, then seeded asset files that split what
 * those shares leave, then files born at later steps. Each id is its position plus one.
 * SeededRandom and MixSeed supply every random choice. Each choice is seeded from the plan seed
 * plus a purpose tag, a step or a file id, so it does not depend on how many numbers other parts
 * drew.
 */
#include "tools/demo/demo_data_plan.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zrn::demo {

namespace {

// Shares of the total size held by the big, well-known files of a Unity game.
struct FixedFile {
  const char* name;
  Content content;
  double share;
};
// These shares, plus kLocalizationShare for each language, make up fixedShare in the constructor;
// the asset files share the rest of the total.
constexpr std::array<FixedFile, 18> kFixedFiles{{
    {"ZERATHYN_Data/sharedassets0.assets", Content::kBinary, 0.14},  // larger than one 32 MiB segment
    {"ZERATHYN_Data/resources.assets", Content::kBinary, 0.06},
    {"ZERATHYN_Data/level0", Content::kBinary, 0.025},
    {"ZERATHYN_Data/level1", Content::kBinary, 0.025},
    {"ZERATHYN_Data/level2", Content::kBinary, 0.025},
    {"ZERATHYN_Data/level3", Content::kBinary, 0.025},
    {"ZERATHYN_Data/level4", Content::kBinary, 0.025},
    {"UnityPlayer.dll", Content::kBinary, 0.03},
    {"ZERATHYN_Data/globalgamemanagers", Content::kBinary, 0.003},
    {"ZERATHYN_Data/Resources/unity_default_resources", Content::kBinary, 0.015},
    {"ZERATHYN_Data/Managed/Assembly-CSharp.dll", Content::kBinary, 0.01},
    {"MonoBleedingEdge/EmbedRuntime/mono-2.0-bdwgc.dll", Content::kBinary, 0.015},
    {"ZERATHYN.exe", Content::kBinary, 0.002},
    // Names as real games ship them: spaces, letters beyond ASCII and the
    // characters a URL reserves, each of which a request must encode.
    {"ZERATHYN_Data/StreamingAssets/voice pack/intro voice.bytes", Content::kBinary, 0.004},
    {"ZERATHYN_Data/StreamingAssets/donn\xC3\xA9""es/r\xC3\xA9sum\xC3\xA9.txt", Content::kText, 0.0005},
    {"ZERATHYN_Data/StreamingAssets/\xE8\xAF\xAD\xE9\x9F\xB3/\xE5\xAF\xB9\xE7\x99\xBD.bank", Content::kBinary, 0.002},
    {"ZERATHYN_Data/StreamingAssets/Mods/100% #1 a+b&c;d=e?f [g] 'h'.dat", Content::kBinary, 0.001},
    {"ZERATHYN_Data/StreamingAssets/%41 ..dots../notes [draft].txt", Content::kText, 0.0005},
}};

// One JSON table per language, each kLocalizationShare of the total.
constexpr std::array<const char*, 18> kLanguages{"en", "zh", "tw", "ja", "ko", "de", "fr", "es", "pt",
                                                 "ru", "it", "th", "vi", "id", "tr", "pl", "ar", "ms"};
constexpr std::array<const char*, 8> kBundleKinds{"characters", "weapons", "environments", "ui",
                                                  "audio",      "effects", "quests",       "creatures"};
constexpr std::array<const char*, 16> kWords{"ash",   "ember", "frost",  "gloom", "iron",  "lumen", "moss",  "nether",
                                             "onyx",  "pyre",  "quartz", "rune",  "shard", "thorn", "vale",  "wisp"};
constexpr double kLocalizationShare = 0.0002;
// Each late file gets 0.2 to 1.2 times this share of the total.
constexpr double kLateFileShare = 0.003;

}  // namespace

// One splitmix64 step: the state advances by a fixed odd increment, then the value is scrambled.
// The same seed always gives the same sequence.
uint64_t SeededRandom::Next() {
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Chains four generators so that every part changes the result. Unused parts default to zero, so
// MixSeed(s, t) equals MixSeed(s, t, 0, 0).
uint64_t MixSeed(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  SeededRandom random(a);
  uint64_t mixed = random.Next() ^ b;
  mixed = SeededRandom(mixed).Next() ^ c;
  mixed = SeededRandom(mixed).Next() ^ d;
  return SeededRandom(mixed).Next();
}

DemoDataPlan::DemoDataPlan(const PlanOptions& options) : seed_(options.seed) {
  // Totals below 1 MiB, including zero or negative ones, are raised to 1 MiB before any share is
  // taken.
  const int64_t total = std::max<int64_t>(options.totalBytes, 1 << 20);
  AddFixedFiles(total);
  double fixedShare = kLocalizationShare * kLanguages.size();
  for (const FixedFile& fixed : kFixedFiles) fixedShare += fixed.share;
  // Asset count is the requested file count minus the 36 fixed and localization files, but at
  // least 4; e.g. the default 300 gives 264. Late files are added on top.
  const int assets = std::max(4, options.files - static_cast<int>(files_.size()));
  // The fixed shares sum to 0.408, plus 18 × 0.0002 for localization, giving 0.4116. The assets
  // therefore share 0.5884 of the total, e.g. about 176.5 MiB of 300 MiB.
  AddAssetFiles(assets, static_cast<int64_t>(static_cast<double>(total) * (1.0 - fixedShare)));
  AddLateFiles(options.steps, total);
}

void DemoDataPlan::AddFixedFiles(int64_t total) {
  for (const FixedFile& fixed : kFixedFiles) {
    const auto size = static_cast<int64_t>(static_cast<double>(total) * fixed.share);
    // Each fixed file has a floor of 256 bytes. It is born at step 0 and never gone, and its id is
    // taken before the push, so ids start at 1.
    files_.push_back({fixed.name, fixed.content, std::max<int64_t>(size, 256), 0, 1 << 30, files_.size() + 1});
  }
  for (const char* language : kLanguages) {
    const auto size = static_cast<int64_t>(static_cast<double>(total) * kLocalizationShare);
    files_.push_back({std::string("ZERATHYN_Data/StreamingAssets/Localization/") + language + ".json", Content::kText,
                      std::max<int64_t>(size, 512), 0, 1 << 30, files_.size() + 1});
  }
}

// Asset bundles and assemblies: many files whose sizes spread over three
// orders of magnitude, as in a real game.
void DemoDataPlan::AddAssetFiles(int count, int64_t bytes) {
  // The tag keeps this stream apart from the other MixSeed uses of the same seed.
  SeededRandom random(MixSeed(seed_, 0xa55e7));
  std::vector<double> weights;
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    // The sum of three uniforms minus 1.5 lies in [-1.5, 1.5). Scaled by 2.4 and exponentiated,
    // the weights span about e^-3.6 to e^3.6, a ratio near 1300.
    const double normal = random.Unit() + random.Unit() + random.Unit() - 1.5;  // roughly normal
    weights.push_back(std::exp(normal * 2.4));
    sum += weights.back();
  }
  for (int i = 0; i < count; ++i) {
    std::string name;
    // Every seventh asset (i = 3, 10, 17, ...) is an assembly. The index in each name keeps names
    // unique even when the random words repeat.
    if (i % 7 == 3) {
      name = "ZERATHYN_Data/Managed/Zerathyn." + std::string(kWords[random.Below(kWords.size())]) + "Systems" +
             std::to_string(i) + ".dll";
    } else {
      const char* kind = kBundleKinds[random.Below(kBundleKinds.size())];
      name = std::string("ZERATHYN_Data/StreamingAssets/AssetBundles/") + kind + "/" +
             kWords[random.Below(kWords.size())] + "_" + kWords[random.Below(kWords.size())] + "_" +
             std::to_string(i) + ".bundle";
    }
    // Sizes follow the weights; truncation and the 64-byte floor mean the asset sizes need not add
    // up exactly to bytes.
    const auto size = static_cast<int64_t>(static_cast<double>(bytes) * weights[i] / sum);
    PlannedFile file{name, Content::kBinary, std::max<int64_t>(size, 64), 0, 1 << 30, files_.size() + 1};
    // About one asset in fifty is retired by each later release.
    for (int step = 1; step < 8; ++step) {
      // Steps 1 to 7 each get one roll, and the first hit sets goneAt. These rolls are drawn
      // whatever the plan's step count, so asset names and sizes do not change with options.steps.
      if (random.Below(50) == 0) {
        file.goneAt = step;
        break;
      }
    }
    files_.push_back(file);
  }
}

// New content arriving with later releases.
void DemoDataPlan::AddLateFiles(int steps, int64_t total) {
  // Step 0 gets no late files. Each later step draws 3 to 8 files from its own seed, so adding
  // steps leaves the earlier steps' files unchanged.
  for (int step = 1; step < steps; ++step) {
    SeededRandom random(MixSeed(seed_, 0x1a7e, static_cast<uint64_t>(step)));
    const int count = 3 + static_cast<int>(random.Below(6));
    for (int i = 0; i < count; ++i) {
      const auto size = static_cast<int64_t>(static_cast<double>(total) * kLateFileShare * (0.2 + random.Unit()));
      const std::string name = std::string("ZERATHYN_Data/StreamingAssets/AssetBundles/season") +
                               std::to_string(step) + "/" + kWords[random.Below(kWords.size())] + "_event_" +
                               std::to_string(i) + ".bundle";
      // bornAt is the step, so releases before it do not contain the file.
      files_.push_back({name, Content::kBinary, std::max<int64_t>(size, 64), step, 1 << 30, files_.size() + 1});
    }
  }
}

// The roll depends only on seed, file id and step, so steps can be asked in any order. Text files
// get no change 45%, edit 35% and shift 20%, never grow or rewrite. Binary files get 62/18/10/6/4
// percent across the five changes.
Change DemoDataPlan::ChangeAt(const PlannedFile& file, int step) const {
  SeededRandom random(MixSeed(seed_, file.id, static_cast<uint64_t>(step), 0xc4a9));
  const double roll = random.Unit();
  if (file.content == Content::kText) return roll < 0.45 ? Change::kNone : (roll < 0.8 ? Change::kEdit : Change::kShift);
  if (roll < 0.62) return Change::kNone;
  if (roll < 0.80) return Change::kEdit;
  if (roll < 0.90) return Change::kShift;
  if (roll < 0.96) return Change::kGrow;
  return Change::kRewrite;
}

}  // namespace zrn::demo
