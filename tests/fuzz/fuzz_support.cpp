/*
 * Gives each fuzzing process one scratch folder. It is made on the first ScratchFolder() call,
 * under /dev/shm or else $TMPDIR or /tmp, with HOME, the XDG folders and ZRN_RUNTIME_DIR
 * redirected inside it, and an exit handler removes it. ScratchPath, WriteScratchFile and
 * ResetScratchFolder all go through ScratchFolder, so whichever of them is called first creates
 * the folder and changes the environment. SplitAt, IsValidUtf8 and Fail keep no state.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zrn::fuzz {
namespace {

namespace fs = std::filesystem;

void RemoveScratch() {
  std::error_code ignored;
  // Errors are dropped because this runs as an exit handler, where a failure has nowhere to go.
  fs::remove_all(ScratchFolder(), ignored);
}

// A memory file system where there is one: the targets write files on every
// run, and some of the code under test syncs what it writes.
std::string ScratchParent() {
  // If /dev/shm is missing or not writable, the code falls back. An empty TMPDIR counts as unset.
  if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

std::string MakeScratch() {
  std::string pattern = ScratchParent() + "/zrn-fuzz-XXXXXX";
  // mkdtemp replaces the XXXXXX in pattern's own buffer, so pattern becomes the made folder's
  // path.
  if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make the scratch folder");
  for (const char* name : {"home", "config", "data", "cache", "runtime"}) {
    fs::create_directories(pattern + "/env/" + name);
  }
  ::setenv("HOME", (pattern + "/env/home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (pattern + "/env/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (pattern + "/env/data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (pattern + "/env/cache").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (pattern + "/env/runtime").c_str(), 1);
  ::setenv("ZRN_RUNTIME_DIR", (pattern + "/env/runtime").c_str(), 1);
  return pattern;
}

}  // namespace

const std::string& ScratchFolder() {
  // Never destroyed: the exit handler that removes the folder runs after
  // static destructors would have.
  static const std::string* folder = [] {
    // Static initialisation runs this once. The exit handler is registered only after the folder
    // exists.
    auto* made = new std::string(MakeScratch());
    std::atexit(RemoveScratch);
    return made;
  }();
  return *folder;
}

std::string ScratchPath(const std::string& relative) { return ScratchFolder() + "/" + relative; }

void WriteScratchFile(const std::string& relative, std::string_view bytes) {
  const fs::path path = ScratchPath(relative);
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  // If the stream failed to open, the write leaves it failed, so flush reports that case too.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) Fail("cannot write a scratch file");
}

void ResetScratchFolder(const std::string& relative) {
  const fs::path path = ScratchPath(relative);
  std::error_code ignored;
  // The folder is removed and then recreated, so it exists and is empty afterwards.
  fs::remove_all(path, ignored);
  fs::create_directories(path, ignored);
}

SplitInput SplitAt(std::string_view input, std::string_view separator) {
  const size_t at = input.find(separator);
  // For example, SplitAt("a\nb\nc", "\n") gives "a" and "b\nc".
  if (at == std::string_view::npos) return {input, {}};
  return {input.substr(0, at), input.substr(at + separator.size())};
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // kSmallest[length] is the smallest code point that needs that many bytes. For example, C0 80
    // decodes to 0, which is below 0x80, so this overlong form is refused.
    constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz oracle failed: %s\n", what);
  // abort does not run atexit handlers, so a failing run leaves its scratch folder in place.
  std::abort();
}

}  // namespace zrn::fuzz
