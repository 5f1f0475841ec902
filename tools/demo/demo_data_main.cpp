// zrn-demo-data: writes one release of the seeded demo game.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tools/demo/demo_release_writer.h"

namespace {

// Printed after every parse error, below the error itself.
constexpr char kUsage[] =
    "usage: zrn-demo-data --out DIR --step N [--seed S] [--size BYTES[K|M|G]] [--files N] [--game-exe PATH]\n"
    "  writes release step N (0 = first release) of the demo game into the new folder DIR;\n"
    "  the same seed, size and file count always give the same bytes\n";

// "300M" and the like; false for anything that is not a positive size.
bool ParseSize(const std::string& text, int64_t* size) {
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // Rejects text with no leading digits and any count of zero or less before the suffix is looked
  // at.
  if (end == text.c_str() || value <= 0) return false;
  const std::string unit(end);
  // The suffix picks a binary shift: e.g. "300M" gives 300 << 20 = 314572800 bytes. Any other
  // suffix, including lowercase letters or extra text, fails.
  const int shift = unit.empty() ? 0 : unit == "K" ? 10 : unit == "M" ? 20 : unit == "G" ? 30 : -1;
  if (shift < 0) return false;
  *size = static_cast<int64_t>(value) << shift;
  return true;
}

// Whole-string decimal parse: trailing characters or a value below minimum fail, and *number is
// written even when the parse fails.
bool ParseNumber(const std::string& text, long long minimum, long long* number) {
  char* end = nullptr;
  *number = std::strtoll(text.c_str(), &end, 10);
  return end != text.c_str() && *end == '\0' && *number >= minimum;
}

// Reads the words as name-value pairs, so every option takes a value and an odd word count fails
// on its last name. A repeated option overwrites the earlier value.
bool Parse(const std::vector<std::string>& words, zrn::demo::ReleaseWriteRequest* request, std::string* error) {
  bool haveStep = false;
  for (size_t i = 0; i < words.size(); i += 2) {
    const std::string& name = words[i];
    if (i + 1 >= words.size()) {
      *error = name + " needs a value";
      return false;
    }
    const std::string& value = words[i + 1];
    long long number = 0;
    bool ok = true;
    if (name == "--out") {
      request->folder = value;
    } else if (name == "--step") {
      // haveStep follows the last --step seen; a failed parse also stops the loop through ok.
      ok = haveStep = ParseNumber(value, 0, &number);
      request->step = static_cast<int>(number);
    } else if (name == "--seed") {
      ok = ParseNumber(value, 0, &number);
      request->plan.seed = static_cast<uint64_t>(number);
    } else if (name == "--size") {
      ok = ParseSize(value, &request->plan.totalBytes);
    } else if (name == "--files") {
      ok = ParseNumber(value, 1, &number);
      request->plan.files = static_cast<int>(number);
    } else if (name == "--game-exe") {
      request->gameExe = value;
    } else {
      *error = "unknown option " + name;
      return false;
    }
    if (!ok) {
      *error = "bad value for " + name + ": " + value;
      return false;
    }
  }
  // --seed, --size, --files and --game-exe may be left out and then keep whatever the request held
  // before parsing.
  if (request->folder.empty() || !haveStep) {
    *error = "--out and --step are required";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  zrn::demo::ReleaseWriteRequest request;
  std::string error;
  if (!Parse(std::vector<std::string>(argv + 1, argv + argc), &request, &error)) {
    std::cerr << "zrn-demo-data: " << error << "\n" << kUsage;
    // Exit 2 for a bad command line, 1 when writing the release fails.
    return 2;
  }
  zrn::demo::ReleaseWriteSummary summary;
  if (!zrn::demo::DemoReleaseWriter::Write(request, &summary, &error)) {
    std::cerr << "zrn-demo-data: " << error << "\n";
    return 1;
  }
  // summary.bytes >> 20 prints whole MiB rounded down, so a release under 1 MiB shows 0.
  std::cout << "step " << request.step << ": " << summary.files << " files, " << (summary.bytes >> 20)
            << " MiB in " << request.folder << "\n";
  return 0;
}
