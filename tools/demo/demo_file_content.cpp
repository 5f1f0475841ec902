/*
 * Produces a planned file's bytes at a step by generating its first content from a seed, then
 * replaying each step's planned change in order. NewBytes makes text or binary filler. Edit, Shift
 * and Apply's grow and rewrite cases change the buffer, and Cut moves text offsets to line starts.
 * Build seeds the first content and each step's change separately, so step N's bytes are step
 * N-1's with one more change applied.
 */
#include "tools/demo/demo_file_content.h"

#include <algorithm>
#include <array>

namespace zrn::demo {

namespace {

// Binary content is made in runs of at most this many bytes.
constexpr size_t kBlock = 4096;
constexpr std::array<const char*, 24> kText{
    "the",    "ember",  "gate",   "opens", "beyond", "frozen", "vale",   "where",
    "ancient", "runes", "guard",  "a",     "forgotten", "shard", "of",   "light",
    "hunters", "gather", "under", "the",   "pale",   "moon",   "await", "orders"};

// Binary content the way asset files look: random runs (compressed
// textures) between structured runs (tables of small numbers).
std::string BinaryBytes(SeededRandom& random, size_t size) {
  std::string bytes;
  bytes.reserve(size);
  while (bytes.size() < size) {
    const size_t run = std::min(kBlock, size - bytes.size());
    // One run in three is a repeating pattern with period stride; the other two are random bytes.
    if (random.Below(3) == 0) {
      const auto stride = static_cast<unsigned>(4 + random.Below(12));
      const auto base = static_cast<unsigned>(random.Below(256));
      // E.g. base 10 and stride 4 give 10, 17, 24, 31, 10, 17, ...
      for (size_t i = 0; i < run; ++i) bytes.push_back(static_cast<char>((base + (i % stride) * 7) & 0xff));
    } else {
      for (size_t i = 0; i < run; i += 8) {
        const uint64_t word = random.Next();
        // Takes the low byte first and stops at the run's end, so a run that is not a multiple of
        // 8 drops the rest of its last word.
        for (size_t j = 0; j < 8 && i + j < run; ++j) bytes.push_back(static_cast<char>((word >> (8 * j)) & 0xff));
      }
    }
  }
  return bytes;
}

// One entry line of a localization table.
std::string TextLine(SeededRandom& random) {
  std::string line = "\t\"STRING_" + std::to_string(random.Below(100000)) + "\": \"";
  const auto words = 3 + random.Below(10);
  for (uint64_t i = 0; i < words; ++i) {
    if (i > 0) line += ' ';
    line += kText[random.Below(kText.size())];
  }
  return line + "\",\n";
}

// Adds whole lines until size is reached, so text is usually longer than asked and always ends in
// a full line; size 0 gives empty text.
std::string TextBytes(SeededRandom& random, size_t size) {
  std::string text;
  while (text.size() < size) text += TextLine(random);
  return text;
}

std::string NewBytes(const PlannedFile& file, SeededRandom& random, size_t size) {
  return file.content == Content::kText ? TextBytes(random, size) : BinaryBytes(random, size);
}

// Text is changed at line starts so every line stays whole.
size_t Cut(const PlannedFile& file, const std::string& bytes, size_t offset) {
  // Binary offsets are only clamped. A text offset moves past the next newline, or to the end when
  // there is none, so an offset already at a line start moves on to the next line.
  offset = std::min(offset, bytes.size());
  if (file.content != Content::kText) return offset;
  const size_t line = bytes.find('\n', offset);
  return line == std::string::npos ? bytes.size() : line + 1;
}

void Edit(const PlannedFile& file, SeededRandom& random, std::string* bytes) {
  // Up to six regions, each at least 16 bytes long. Binary replacements are the same length as the
  // span, so the size stays the same. Text replacements are whole lines that may overshoot, so the
  // size may change. An empty buffer stops the loop.
  const auto regions = 1 + random.Below(6);
  for (uint64_t i = 0; i < regions && !bytes->empty(); ++i) {
    const size_t at = Cut(file, *bytes, random.Below(bytes->size()));
    const size_t end = Cut(file, *bytes, at + 16 + random.Below(4096));
    const std::string fresh = NewBytes(file, random, std::max<size_t>(end - at, 1));
    bytes->replace(at, end - at, fresh);
  }
}

void Shift(const PlannedFile& file, SeededRandom& random, std::string* bytes) {
  const auto operations = 1 + random.Below(3);
  for (uint64_t i = 0; i < operations; ++i) {
    // The insert point may equal the size, which appends. An erase is clipped at the end by Cut,
    // so it may remove less than length.
    const size_t at = Cut(file, *bytes, random.Below(bytes->size() + 1));
    const size_t length = 64 + random.Below(16384);
    if (random.Below(2) == 0) {
      bytes->insert(at, NewBytes(file, random, length));
    } else {
      bytes->erase(at, Cut(file, *bytes, at + length) - at);
    }
  }
}

void Apply(const PlannedFile& file, Change change, SeededRandom& random, std::string* bytes) {
  switch (change) {
    case Change::kNone:
      return;
    case Change::kEdit:
      Edit(file, random, bytes);
      return;
    case Change::kShift:
      Shift(file, random, bytes);
      return;
    // Grows by 2% plus up to a further 1/12 of the size, and always by at least one byte; e.g.
    // 12000 bytes gains 240 + Below(1001) + 1.
    case Change::kGrow:
      *bytes += NewBytes(file, random, bytes->size() / 50 + random.Below(bytes->size() / 12 + 1) + 1);
      return;
    // Replaces all content with new bytes: 90% to 110% of the old size, plus one.
    case Change::kRewrite:
      *bytes = NewBytes(file, random, bytes->size() * (90 + random.Below(21)) / 100 + 1);
      return;
  }
}

}  // namespace

std::string DemoFileContent::Build(const DemoDataPlan& plan, const PlannedFile& file, int step) {
  // The first content is seeded with bornAt and each change with its own step, so building step N
  // replays steps bornAt+1 to N. The cost grows with the step.
  SeededRandom first(MixSeed(plan.seed(), file.id, static_cast<uint64_t>(file.bornAt), 0xb0d1));
  std::string bytes = NewBytes(file, first, static_cast<size_t>(file.baseSize));
  for (int next = file.bornAt + 1; next <= step; ++next) {
    SeededRandom random(MixSeed(plan.seed(), file.id, static_cast<uint64_t>(next), 0xed17));
    Apply(file, plan.ChangeAt(file, next), random, &bytes);
  }
  // Text ends with its last line's comma and newline, so the character two from the end is that
  // comma.
  if (file.content == Content::kText) {
    // A JSON object of the lines: drop the last line's comma.
    if (bytes.size() >= 2) bytes.erase(bytes.size() - 2, 1);
    bytes = "{\n" + bytes + "}\n";
  }
  return bytes;
}

}  // namespace zrn::demo
